#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** Percent-encodes a query value taken from data: ASCII letters and digits and "_", "-", ".",
    "~", "(" and ")" stay; every other byte of the UTF-8 form becomes "%" and two upper-case
    hexadecimal digits. Any thread. */
juce::String encodeQueryValue (const juce::String& value);

/** Percent-encodes a path piece taken from data (an id, a photo version) like a query value,
    and also writes a piece that is "." or ".." as "%2E" or "%2E%2E", so that no URL resolver
    can treat a piece from data as a step up or a same-folder step. Any thread. */
juce::String encodePathPiece (const juce::String& piece);

} // namespace ravu::core
