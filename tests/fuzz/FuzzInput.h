#pragma once

#include "core/base/Text.h"

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <juce_core/juce_core.h>

namespace ravu::fuzz
{

/** The input as lines (LF-separated, no line end kept): the fuzz targets that drive an object
    through a sequence of steps read one step per line, so seeds stay readable text. */
inline std::vector<std::string_view> lines (const uint8_t* data, size_t size)
{
    std::vector<std::string_view> out;
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    size_t start = 0;
    while (start <= text.size())
    {
        const auto end = std::min (text.find ('\n', start), text.size());
        out.push_back (text.substr (start, end - start));
        start = end + 1;
    }
    return out;
}

/** The bytes as text when they are UTF-8, as the transports hand text on (they drop anything
    else: a juce::String must hold valid UTF-8); else nothing. */
inline std::optional<juce::String> utf8Text (std::string_view bytes)
{
    // Only what the transports can hand on: their reader refuses overlong forms (which the
    // framework's own check lets through, "C0 80" among them) and never yields a zero.
    if (std::memchr (bytes.data(), 0, bytes.size()) != nullptr || ! ravu::core::text::isValidUtf8 (bytes.data(), bytes.size()))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

/** The input after its first byte (which the target reads as a setting) as text, as utf8Text
    gives it; nothing for an empty input. */
inline std::optional<juce::String> utf8TextAfterFirstByte (const uint8_t* data, size_t size)
{
    if (size == 0)
        return std::nullopt;
    return utf8Text ({ reinterpret_cast<const char*> (data) + 1, size - 1 });
}

/** The record types that read from the service's JSON, for targets that try each in turn. */
template <typename... Records>
struct RecordTypes
{
    template <typename Function>
    static void forEach (Function&& function)
    {
        (function (Records {}), ...);
    }
};

} // namespace ravu::fuzz
