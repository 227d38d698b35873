/*
 * Converts links to and from JSON through one field table that writer and reader share, so a key
 * changed there changes in both directions.
 */
#include "core/model/SocialLink.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<SocialLink> linkFields[] = {
    field<&SocialLink::platform> ("platform"),
    field<&SocialLink::handle> ("handle"),
};
} // namespace

juce::var toJson (const SocialLink& link) { return writeFields (linkFields, link); }
bool fromJson (const juce::var& value, SocialLink& link) { return readFields (value, linkFields, link); }

juce::var toJson (const std::vector<SocialLink>& links)
{
    return toJsonArray (links);
}

juce::var putSocialLinks (juce::var object, const std::optional<std::vector<SocialLink>>& links)
{
    // A juce::var shares its object by reference count, so the property also appears on the
    // caller's object; a value that holds no object comes back unchanged.
    if (auto* o = object.getDynamicObject(); o != nullptr && links.has_value())
        o->setProperty ("social_links", toJson (*links));
    return object;
}

void readSocialLinks (const juce::var& object, const juce::Identifier& key,
                      std::optional<std::vector<SocialLink>>& out)
{
    readLeniently (FieldReader (object), key, out);
}

} // namespace ravu::core
