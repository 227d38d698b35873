#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ravu::core
{

/** The body of PATCH "/rooms/" + id: each present member is a change. The entry mode has its
    own flag, so a patch can clear the mode (flag set, no mode). Plain value; any thread. */
struct RoomPatch
{
    std::optional<juce::String> title;
    std::optional<juce::String> description;
    std::optional<juce::String> type;
    std::optional<int> capacity;
    bool changesEntryMode = false;
    std::optional<juce::String> entryMode;

    bool operator== (const RoomPatch&) const = default;
};

/** Only the changes, in the order "title", "description", "capacity", "type", "entry_mode"
    (null when the flag is set without a mode); nothing carried gives an empty object. */
juce::var toJson (const RoomPatch& patch);

/** Looks only at the keys the body holds, leaving the other members as they were; a value that
    is no object leaves the whole patch as it was and fails. */
bool fromJson (const juce::var& value, RoomPatch& patch);

} // namespace ravu::core
