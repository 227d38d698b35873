#pragma once

#include "core/base/FieldReader.h" // the list reader of every record

#include <juce_core/juce_core.h>

#include <optional>

namespace ravu::core
{

/** The public face of any user, embedded by nearly every other record: room members, friends,
    requests, invites, chat senders, blocked and recent users. Plain value; any thread. */
struct UserPublic
{
    juce::String id;
    juce::String username;
    std::optional<juce::String> nickname;
    std::optional<juce::String> part;         // "vocal", "guitar", "bass", "drums", "keys" or "other"
    std::optional<juce::String> photoVersion; // absent when the user has no photo

    bool operator== (const UserPublic&) const = default;
};

/** {"id", "username", "nickname", "part", "photo_version"}; absent optionals as null. */
juce::var toJson (const UserPublic& user);

/** Id and user name are required texts, the rest optional texts. */
bool fromJson (const juce::var& value, UserPublic& user);

} // namespace ravu::core
