/*
 * Checks what a jam session does with room chat: under which names and in which order lines reach
 * the transcript, how a failed send is recorded, and that nothing is fetched without a room.
 * ChatRig stands in for the service, so a send stays pending until a test runs its stored answer.
 * The transcript tests read the file back from the "chat" folder of the rig.
 */
#include "SessionRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ravu;
using core::JamSession;
using ::testing::ElementsAre;

namespace
{
/** Lines of the transcript without their "[HH:MM:SS] " time stamps. */
std::vector<juce::String> transcriptLines (const juce::File& file)
{
    // Lines without a leading bracket, such as the header, are skipped. The cut is at the first "]
    // ", so a message that contains the same characters keeps its text whole.
    std::vector<juce::String> lines;
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        if (line.startsWith ("["))
            lines.push_back (line.fromFirstOccurrenceOf ("] ", false, false));
    return lines;
}

struct ChatRig : test::SessionRig
{
    // Answers of the sends still pending, in sending order; running one with a result or an error
    // completes that send.
    std::vector<std::function<void (core::Result<core::ChatMessage>)>> sends;
    int fetches = 0;

    JamSession& startWithChat()
    {
        JamSession::Config config;
        config.sendChatMessage = [this] (auto&&, auto&&, auto&&, auto answer) { sends.push_back (std::move (answer)); };
        config.fetchChatMessages = [this] (auto&&, auto&&, auto&&) { ++fetches; };
        return start (std::move (config));
    }
};

TEST (JamSessionChat, EntriesBeforeTheJoinAreWrittenRightAfterTheHeaderInOrder)
{
    ChatRig rig;
    rig.startWithChat();
    const auto room = test::SessionRig::room ("A");
    // Sets the room without completing the join, unlike joinRoom, so the first two entries arrive
    // while the session is not yet in the group and have to be held back.
    rig.store.setCurrentRoom (room);

    rig.session->postMemberNotice ("bob", "first");
    ASSERT_EQ (rig.session->chat().send ("second"), core::ChatChannel::Accepted);
    rig.engine.raiseServerConnected (true);
    rig.engine.raiseGroupJoined (true, "g-A");
    rig.session->postMemberNotice ("bob", "third");

    // Indexing a JUCE array out of range yields an empty File, so a missing transcript shows up as
    // failed expectations and not as a crash.
    const auto file = rig.folder.getChildFile ("chat").findChildFiles (juce::File::findFiles, false)[0];
    EXPECT_EQ (file.getFileNameWithoutExtension(), rig.session->report().file.getFileNameWithoutExtension());
    EXPECT_THAT (transcriptLines (file), ElementsAre ("bob-name: first", "Mina: second", "bob-name: third"));
    EXPECT_TRUE (file.loadFileAsString().contains ("Room A"));
}

// Another member's lines go under their display name, the user's own under the nickname; both
// under the user id when there is no such name.
TEST (JamSessionChat, TranscriptLinesGoUnderTheSendersNameElseTheUserId)
{
    ChatRig rig;
    rig.startWithChat();
    auto room = test::SessionRig::room ("A", { "u-me", "bob", "carol", "dan" });
    // One member for each step of the lookup: bob has a nickname, carol just a user name, and dan
    // neither, which leaves his id.
    room.members[1].user.nickname = juce::String ("Bobby");
    room.members[3].user.username = {};
    rig.joinRoom (room);
    rig.session->postMemberNotice ("bob", "1");
    rig.session->postMemberNotice ("carol", "2");
    rig.session->postMemberNotice ("dan", "3");
    // The nickname is dropped after the join, on a copy handed back through the store. The line
    // then goes under "u-me", so the own name is not one remembered from joining.
    auto me = *rig.store.state().me;
    me.nickname.reset();
    rig.store.setMe (me);
    ASSERT_EQ (rig.session->chat().send ("4"), core::ChatChannel::Accepted);

    const auto file = rig.folder.getChildFile ("chat").findChildFiles (juce::File::findFiles, false)[0];
    EXPECT_THAT (transcriptLines (file), ElementsAre ("Bobby: 1", "carol-name: 2", "dan: 3", "u-me: 4"));
}

TEST (JamSessionChat, JoinNoticeOfAMemberWithoutNicknameNamesHimByHisUserName)
{
    ChatRig rig;
    rig.startWithChat();
    rig.joinRoom (test::SessionRig::room ("A"));
    // Marks the peer connected without raising an engine event; the session has to notice it as
    // the scheduler advances.
    rig.engine.peer ("bob").connected = true;
    rig.scheduler.advance (400);
    rig.store.setCurrentRoom (std::nullopt);

    const auto file = rig.folder.getChildFile ("chat").findChildFiles (juce::File::findFiles, false)[0];
    // Looks for the notice among the lines, as the transcript may hold others besides it.
    EXPECT_THAT (transcriptLines (file), ::testing::Contains (core::text::utf8 ("* bob-name님이 입장했어요")));
}

TEST (JamSessionChat, SuspendedSendRecordsTheSuspensionAndReportsTheFailure)
{
    ChatRig rig;
    rig.startWithChat();
    rig.joinRoom (test::SessionRig::room ("A"));
    rig.session->chat().send ("hello");
    ASSERT_EQ (rig.sends.size(), 1u);

    // The suspension travels as JSON inside the error. The session must both report the failed
    // send and copy the suspension to the user in the store.
    core::ApiError error (core::ErrorCode::suspended);
    error.suspension = core::toJson (core::Suspension { juce::String ("2030-01-01T00:00:00Z"), false, "spam" });
    rig.sends[0] (core::Result<core::ChatMessage> (error));

    // Read after the failure: the entry stays in the chat, and its client id is what ties the
    // reported event to it.
    const auto clientId = rig.session->chat().entries.back().clientId;
    EXPECT_THAT (rig.reportEvents ("chatSendFailed"),
                 ElementsAre (clientId + " suspended " + juce::String (error.httpStatus)));
    ASSERT_TRUE (rig.store.state().me->suspension.has_value());
    EXPECT_EQ (rig.store.state().me->suspension->reason, "spam");
}

TEST (JamSessionChat, ResyncWhileIdleLeavesTheChatAlone)
{
    ChatRig rig;
    rig.startWithChat();
    // A hello from the service is what makes a session catch up on its chat; with no current room
    // there is nothing to fetch, and the chat must not take on a room id.
    rig.store.helloReceived ({});
    EXPECT_EQ (rig.fetches, 0);
    EXPECT_TRUE (rig.session->chat().roomId.isEmpty());
}

TEST (JamSessionChat, MemberNoticeFromSomeoneNotInTheRoomComesFromLeft)
{
    ChatRig rig;
    rig.startWithChat();
    rig.joinRoom (test::SessionRig::room ("A"));
    // "ghost" is not among the room's members, yet the notice is kept under the id as given.
    rig.session->postMemberNotice ("ghost", "boo");
    const auto& entry = rig.session->chat().entries.back();
    EXPECT_EQ (entry.userId, "ghost");
    EXPECT_EQ (entry.text, "boo");
    EXPECT_TRUE (entry.id.startsWith ("m_preview_"));
}

} // namespace
