#include "core/model/ChatMessage.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const ChatMessage& message)
{
    return jsonObject ({ { "id", message.id },
                         { "room_id", message.roomId },
                         { "sender", toJson (message.sender) },
                         { "text", message.text },
                         { "sent_at", message.sentAt },
                         { "client_id", message.clientId } });
}

bool fromJson (const juce::var& value, ChatMessage& message)
{
    FieldReader r (value);
    readText (r, "id", message.id);
    readText (r, "room_id", message.roomId);
    readRecord (r, "sender", message.sender);
    readText (r, "text", message.text);
    readText (r, "sent_at", message.sentAt);
    readIfPresent (r, "client_id", message.clientId, readText);
    return r.ok;
}

} // namespace ravu::core
