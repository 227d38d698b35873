#include "core/model/SanctionItem.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const SanctionItem& s)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("id", s.id);
    o->setProperty ("kind", s.kind);
    o->setProperty ("reason", s.reason);
    o->setProperty ("created_at", s.createdAt);
    o->setProperty ("status", s.status);

    if (s.kind == "suspension")
    {
        putOptional (*o, "starts_at", s.startsAt);
        putOptional (*o, "ends_at", s.endsAt);
        o->setProperty ("permanent", s.permanent);
    }

    return juce::var (o);
}

bool fromJson (const juce::var& value, SanctionItem& s)
{
    FieldReader r (value);
    readText (r, "id", s.id);
    readText (r, "kind", s.kind);
    readText (r, "reason", s.reason);
    readText (r, "created_at", s.createdAt);
    readText (r, "status", s.status);
    readOptionalText (r, "starts_at", s.startsAt);
    readOptionalText (r, "ends_at", s.endsAt);
    readIfPresent (r, "permanent", s.permanent, readFlag);
    return r.ok;
}

} // namespace ravu::core
