/*
 * Converts a sanction to and from JSON through two field tables, so writing and reading share the
 * same keys. The second table is written for one kind but read for all of them.
 */
#include "core/model/SanctionItem.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<SanctionItem> sanctionFields[] = {
    field<&SanctionItem::id> ("id"),
    field<&SanctionItem::kind> ("kind"),
    field<&SanctionItem::reason> ("reason"),
    field<&SanctionItem::createdAt> ("created_at"),
    field<&SanctionItem::status> ("status"),
};

// Written for suspensions only; read whatever the kind.
constexpr Field<SanctionItem> suspensionFields[] = {
    field<&SanctionItem::startsAt> ("starts_at"),
    field<&SanctionItem::endsAt> ("ends_at"),
    field<&SanctionItem::permanent, FieldForm::ifPresent> ("permanent"),
};
} // namespace

juce::var toJson (const SanctionItem& s)
{
    auto* o = new juce::DynamicObject();
    writeFields (*o, sanctionFields, s);
    // The exact text "suspension" decides; a "warning" leaves with the five common keys.
    if (s.kind == "suspension")
        writeFields (*o, suspensionFields, s);
    return juce::var (o);
}

bool fromJson (const juce::var& value, SanctionItem& s)
{
    FieldReader r (value);
    readFields (r, sanctionFields, s);
    // The same reader goes through both tables, so r.ok speaks for the two together.
    readFields (r, suspensionFields, s);
    return r.ok;
}

} // namespace ravu::core
