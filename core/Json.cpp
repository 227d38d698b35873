/*
 * Builds JSON objects and arrays as juce::var from C++ values, and reads a list of social links
 * back through SocialLink's own fromJson.
 */
#include "core/Json.h"

#include "core/SocialLink.h"

namespace ravu::core
{

juce::var jsonObject (std::initializer_list<std::pair<const char*, juce::var>> pairs)
{
    // The returned var holds a counted reference that frees the object; a key given twice keeps
    // its last value.
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : pairs)
        object->setProperty (key, value);

    return juce::var (object);
}

juce::var toJson (const juce::StringArray& texts)
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated (texts.size());
    for (const auto& text : texts)
        array.add (text);

    return juce::var (std::move (array));
}

// The key is written even without a value, as null, so an empty field stays distinct from a
// missing one.
void putOptional (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<juce::String>& value)
{
    object.setProperty (key, value.has_value() ? juce::var (*value) : juce::var());
}

void putOptional (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<int>& value)
{
    object.setProperty (key, value.has_value() ? juce::var (*value) : juce::var());
}

void readSocialLinks (const juce::var& object, const juce::Identifier& key,
                      std::optional<std::vector<SocialLink>>& out)
{
    // A missing key or a non-array leaves out empty, while [] gives an empty vector; elements that
    // fail to parse are skipped.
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
