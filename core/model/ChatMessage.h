#pragma once

#include "core/model/UserPublic.h"

namespace ravu::core
{

/** One message of a room's chat, from the chat answers and the "chat.message" event.
    Plain value; any thread. */
struct ChatMessage
{
    juce::String id;
    juce::String roomId;
    UserPublic sender;
    juce::String text;
    juce::String sentAt;
    juce::String clientId; // the sending client's own id for the message; empty when none

    bool operator== (const ChatMessage&) const = default;
};

/** {"id", "room_id", "sender", "text", "sent_at", "client_id"}; "client_id" also when empty. */
juce::var toJson (const ChatMessage& message);

/** A missing "client_id" is empty without failure; a present one must be a string. */
bool fromJson (const juce::var& value, ChatMessage& message);

} // namespace ravu::core
