#pragma once

#include "core/model/UserPublic.h"

namespace ravu::core
{

/** A request to join an approval room, as its host sees it. Plain value; any thread. */
struct JoinRequest
{
    juce::String id;
    juce::String roomId;
    UserPublic user;
    bool viaInvite = false;
    juce::String createdAt;
    juce::String expiresAt;

    bool operator== (const JoinRequest&) const = default;
};

/** {"id", "room_id", "user", "via_invite", "created_at", "expires_at"}, all required. */
juce::var toJson (const JoinRequest& request);
bool fromJson (const juce::var& value, JoinRequest& request);

} // namespace ravu::core
