#pragma once

#include <juce_core/juce_core.h>

namespace ravu::update
{

/** The updater's texts are UTF-8 literals; a plain juce::String would read them as Latin-1. */
inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

} // namespace ravu::update
