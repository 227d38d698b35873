/*
 * Converts social links to and from JSON and attaches a list of them to an object that is already
 * built.
 */
#include "core/SocialLink.h"

#include "core/FieldReader.h"
#include "core/Json.h"

namespace ravu::core
{

juce::var toJson (const SocialLink& link)
{
    return jsonObject ({ { "platform", link.platform }, { "handle", link.handle } });
}

bool fromJson (const juce::var& value, SocialLink& link)
{
    FieldReader reader (value);
    readText (reader, "platform", link.platform);
    readText (reader, "handle", link.handle);
    return reader.ok;
}

juce::var toJson (const std::vector<SocialLink>& links)
{
    return toJsonArray (links);
}

// The var shares its DynamicObject, so the caller's object changes too. No list leaves the key
// out, while an empty list is still written.
juce::var putSocialLinks (juce::var object, const std::optional<std::vector<SocialLink>>& links)
{
    if (auto* o = object.getDynamicObject(); o != nullptr && links.has_value())
        o->setProperty ("social_links", toJson (*links));
    return object;
}

} // namespace ravu::core
