#pragma once

#include "core/model/Room.h"

namespace ravu::core
{

/** A room invite that the user received. Plain value; any thread. */
struct Invite
{
    juce::String id;
    UserPublic from;
    RoomBrief room;
    juce::String createdAt;

    bool operator== (const Invite&) const = default;
};

/** {"id", "from", "room": {"id", "title"}, "created_at"}. */
juce::var toJson (const Invite& invite);
bool fromJson (const juce::var& value, Invite& invite);

} // namespace ravu::core
