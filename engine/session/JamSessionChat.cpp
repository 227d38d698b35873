/*
 * Carries chat between the store, the chat channel and the transcript on disk. A store message
 * reaches the channel only when it belongs to the current room. Entries the channel announces come
 * back through messageAdded, which writes them to the transcript or holds them in pendingChat
 * until beginTranscript has opened it. A failed send goes to the session report and can update the
 * store's suspension.
 */
#include "engine/session/JamSession.h"

#include "core/base/IsoTime.h"
#include "core/base/ThreadCheck.h"
#include "core/model/DisplayName.h"

namespace ravu::core
{
namespace
{

/** The transcript names a sender by the name given, else by the user id. */
juce::String transcriptName (const juce::String& name, const juce::String& userId)
{
    return name.isNotEmpty() ? name : userId;
}

} // namespace

void JamSession::chatMessageReceived (const ChatMessage& message)
{
    if (currentRoomId.isNotEmpty() && message.roomId == currentRoomId)
        chatChannel->messageReceived (message);
}

void JamSession::storeResynced()
{
    if (currentRoomId.isNotEmpty())
        chatChannel->refresh();
}

juce::String JamSession::memberName (const juce::String& userId) const
{
    juce::String name;
    if (const auto& room = store.state().currentRoom)
        for (const auto& m : room->members)
            if (m.user.id == userId && name.isEmpty())
                name = displayName (m.user);
    return transcriptName (name, userId);
}

void JamSession::messageAdded (const ChatChannel::Entry& entry)
{
    if (! chatLog->isActive())
    {
        // Entries that come before the transcript is open wait here in order of arrival; without a
        // room they are dropped.
        if (currentRoomId.isNotEmpty())
            pendingChat.push_back (entry);
        return;
    }

    switch (entry.kind)
    {
        case ChatChannel::Notice:
            chatLog->append (ChatLog::notice, {}, entry.text);
            break;
        case ChatChannel::Own:
        case ChatChannel::Other:
        {
            // The user's own lines go under their nickname, the others' under their display name.
            auto name = entry.displayName;
            if (entry.kind == ChatChannel::Own)
            {
                const auto& me = store.state().me;
                // With no signed-in user or no nickname the name stays empty, so transcriptName
                // falls back to the user id.
                name = me ? me->nickname.value_or (juce::String()) : juce::String();
            }
            chatLog->append (entry.kind == ChatChannel::Own ? ChatLog::ownMessage : ChatLog::memberMessage,
                             transcriptName (name, entry.userId), entry.text);
            break;
        }
        default: break;
    }
}

void JamSession::beginTranscript()
{
    // The transcript takes its name from the report's file, so that file has to be set before this
    // call.
    const auto& room = store.state().currentRoom;
    chatLog->begin (sessionReport->file.getFileNameWithoutExtension(), room ? room->title : juce::String(),
                    room ? room->inviteCode.value_or (juce::String()) : juce::String());

    // The list is emptied before the loop because messageAdded appends to pendingChat again if the
    // log is still inactive, which would invalidate an iteration over the member itself.
    const auto pending = std::exchange (pendingChat, {});
    for (const auto& entry : pending)
        messageAdded (entry);
}

void JamSession::sendFailed (const ChatChannel::Entry& entry, const ApiError& error)
{
    if (sessionReport->active)
    {
        auto detail = entry.clientId + " " + errorCodeName (error.code);
        // The status is added only when there is one, so the detail ends in the error code or in,
        // say, " 403".
        if (error.httpStatus > 0)
            detail << " " << error.httpStatus;
        addReportEvent ("chatSendFailed", detail);
    }

    if (error.code == ErrorCode::suspended)
        if (Suspension suspension; fromJson (error.suspension, suspension))
            store.setSuspension (suspension);
}

void JamSession::postMemberNotice (const juce::String& userId, const juce::String& textIn)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Builds the message locally and hands it straight to the channel under the channel's own room
    // id, so the room check of chatMessageReceived is not involved. The random id keeps two
    // notices apart even when sender and text are equal.
    ChatMessage message;
    message.id = "m_preview_" + juce::Uuid().toString().substring (0, 12);
    message.roomId = chatChannel->roomId;
    message.sender.id = userId;
    // This name remains only if the user is not among the room's members; otherwise the whole
    // sender is replaced below.
    message.sender.username = "left";
    if (const auto& room = store.state().currentRoom)
        for (const auto& m : room->members)
            if (m.user.id == userId)
                message.sender = m.user;
    message.text = textIn;
    message.sentAt = formatIsoTime (juce::Time::currentTimeMillis());
    chatChannel->messageReceived (message);
}

} // namespace ravu::core
