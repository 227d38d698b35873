#include "core/model/SocialLink.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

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

juce::var putSocialLinks (juce::var object, const std::optional<std::vector<SocialLink>>& links)
{
    if (auto* o = object.getDynamicObject(); o != nullptr && links.has_value())
        o->setProperty ("social_links", toJson (*links));
    return object;
}

void readSocialLinks (const juce::var& object, const juce::Identifier& key,
                      std::optional<std::vector<SocialLink>>& out)
{
    out.reset();
    const auto* array = object[key].getArray();
    if (array == nullptr)
        return;

    out.emplace();
    for (const auto& element : *array)
        if (SocialLink link; fromJson (element, link))
            out->push_back (std::move (link));
}

} // namespace ravu::core
