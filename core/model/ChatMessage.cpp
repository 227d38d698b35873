/*
 * Converts a chat message to and from JSON through one field table, so a key added there takes
 * part in both directions. The client id is the one key that may be missing when reading.
 */
#include "core/model/ChatMessage.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<ChatMessage> messageFields[] = {
    field<&ChatMessage::id> ("id"),
    field<&ChatMessage::roomId> ("room_id"),
    field<&ChatMessage::sender> ("sender"),
    field<&ChatMessage::text> ("text"),
    field<&ChatMessage::sentAt> ("sent_at"),
    field<&ChatMessage::clientId, FieldForm::ifPresent> ("client_id"),
};
} // namespace

juce::var toJson (const ChatMessage& message) { return writeFields (messageFields, message); }
bool fromJson (const juce::var& value, ChatMessage& message) { return readFields (value, messageFields, message); }

} // namespace ravu::core
