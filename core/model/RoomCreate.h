#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ravu::core
{

/** The body of POST "/rooms". Plain value; any thread. */
struct RoomCreate
{
    juce::String type;                     // "public" or "private"
    std::optional<juce::String> entryMode; // "instant" or "approval" for a public room
    juce::String title;
    juce::String description;
    int capacity = 0;

    bool operator== (const RoomCreate&) const = default;
};

/** "entry_mode" only when present. */
juce::var toJson (const RoomCreate& create);

/** A missing "description" reads as empty without failure; "entry_mode" null or missing is none. */
bool fromJson (const juce::var& value, RoomCreate& create);

} // namespace ravu::core
