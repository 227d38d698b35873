/*
 * Builds juce::var trees for outgoing JSON. Both object builders pass through one template, so
 * pair order and repeated keys work alike for literal and run-time keys, while the putOptional
 * overloads write into an object the caller already holds.
 */
#include "core/base/Json.h"


namespace ravu::core
{

namespace
{
template <typename Pairs>
juce::var objectFrom (const Pairs& pairs)
{
    // The object is reference-counted: the var returned below takes the first reference and frees
    // it with the last one.
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : pairs)
        object->setProperty (key, value);

    return juce::var (object);
}

} // namespace

juce::var jsonObject (std::initializer_list<std::pair<const char*, juce::var>> pairs)
{
    return objectFrom (pairs);
}

juce::var jsonObjectFromPairs (const std::vector<std::pair<juce::Identifier, juce::var>>& pairs)
{
    return objectFrom (pairs);
}

juce::var toJson (const juce::StringArray& texts)
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated (texts.size());
    for (const auto& text : texts)
        array.add (text);

    return juce::var (std::move (array));
}

void putOptional (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<juce::String>& value)
{
    object.setProperty (key, value.has_value() ? juce::var (*value) : juce::var());
}

void putOptional (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<int>& value)
{
    object.setProperty (key, value.has_value() ? juce::var (*value) : juce::var());
}


} // namespace ravu::core
