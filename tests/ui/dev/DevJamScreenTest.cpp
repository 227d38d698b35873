/*
 * Exercises the development jam screen against a host with a fake service and checks the labels,
 * rows and buttons that result. The fixture readies the host, builds the screen on the host's core
 * and shows it at 1280 by 800, in that order. A test then clicks a control or calls a controller,
 * and host.settle runs until the store or a label shows the expected result. The tests read the
 * screen's own child components, so they depend on their names and on the exact Korean texts.
 */
#include "ui/dev/DevJamScreen.h"

#include "ui/app/UiHost.h"
#include "core/base/Text.h"
#include "ui/toolkit/Icons.h"

#include <gtest/gtest.h>

#include <sstream>

using ravu::core::text::utf8;
using ravu::ui::DevJamScreen;

namespace
{
/** Standard error as the test reads it while it lives. */
struct CapturedError
{
    // rdbuf with an argument installs the new buffer and returns the old one, so a single
    // initialiser both redirects and remembers. It relies on text being declared before previous,
    // and therefore built first.
    CapturedError() : previous (std::cerr.rdbuf (text.rdbuf())) {}
    // Runs on an early return from a failed ASSERT too. Without it std::cerr would keep pointing
    // at the buffer of a destroyed stream.
    ~CapturedError() { std::cerr.rdbuf (previous); }
    std::stringstream text;
    std::streambuf* previous;
};

struct DevJamScreenOnHost : ::testing::Test
{
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test dereferences an
        // empty screen.
        ASSERT_TRUE (host.ready());
        screen = std::make_unique<DevJamScreen> (host.core());
        ASSERT_TRUE (host.show (*screen, 1280, 800));
    }

    void TearDown() override { screen.reset(); }

    // Declared before host because host's initialiser uses it. The device test assigns it after
    // the host is built and expects the change to be noticed.
    juce::AudioDeviceManager* lent = nullptr; // what the host's program lends as its device manager
    ravu::test::UiHost host { ravu::test::UiHost::lending (lent) };
    std::unique_ptr<DevJamScreen> screen;
};
} // namespace

TEST_F (DevJamScreenOnHost, APrivateRoomPrintsItsCodeAndADemoMembersRowReachesTheJoinedState)
{
    auto& s = *screen;
    const auto& state = host.core().appStore().state();
    EXPECT_EQ (s.roomLine.getText(), utf8 ("방에 들어가 있지 않아요"));
    {
        // The capture begins before the click, so the code line cannot slip past it, and ends with
        // the block.
        CapturedError err;
        s.createButton.triggerClick();
        ASSERT_TRUE (host.settle ([&] { return state.currentRoom.has_value(); }));
        const auto code = state.currentRoom->inviteCode.value_or (juce::String());
        EXPECT_TRUE (code.isNotEmpty());
        EXPECT_NE (err.text.str().find ("RAVU dev: room code " + code.toStdString() + "\n"), std::string::npos) << err.text.str();
        EXPECT_TRUE (s.roomLine.getText().startsWith (utf8 ("입장 코드 ") + code));
    }
    EXPECT_TRUE (s.leaveButton.isVisible());
    EXPECT_FALSE (s.createButton.isVisible() || s.codeInput.isVisible() || s.joinButton.isVisible());
    EXPECT_EQ (s.actionLine.getText(), "");

    const juce::String peer = "u_show_01";
    host.fake().addRoomPeer (peer, utf8 ("김민준"), "guitar", false);
    ASSERT_TRUE (host.settle ([&] { return s.rows().size() == 2; }));
    // Finds the peer's row by id, so the test does not depend on row order. It looks the row up
    // again on each call instead of keeping a pointer across updates.
    const auto rowOf = [&] { return s.rows()[0]->memberId() == peer ? s.rows()[0].get() : s.rows()[1].get(); };
    EXPECT_EQ (rowOf()->detail.getText(), utf8 ("연결 중"));
    EXPECT_TRUE (rowOf()->avatar.isDimmed());

    ravu::core::Engine::PeerStatus status;
    // The engine's status carries the member id as its name, not the display name; this is what
    // ties it to the row.
    status.name = peer;
    status.connected = true;
    status.pingMs = 12.0f;
    host.engine().peerList.push_back (status);
    ASSERT_TRUE (host.settle ([&] {
        // The condition ticks the monitor itself on each poll, so the new peer status is picked up
        // while settling.
        host.core().jamSession()->monitorTick();
        return rowOf()->detail.getText() == utf8 ("연결됨");
    }));
    EXPECT_EQ (rowOf()->name.getText(), utf8 ("김민준  ") + ravu::ui::partLabel ("guitar"));
    EXPECT_FALSE (rowOf()->avatar.isDimmed());
    EXPECT_TRUE (rowOf()->mute.isVisible());

    // The mirror image of rowOf: of the two rows, the one that is not the peer's is the user's
    // own.
    const auto* me = s.rows()[0]->memberId() == peer ? s.rows()[1].get() : s.rows()[0].get();
    EXPECT_EQ (me->badge.getText(), utf8 ("나"));
    EXPECT_EQ (me->detail.getText(), utf8 ("—"));
    EXPECT_FALSE (me->mute.isVisible() || me->fader.isVisible() || me->knob.isVisible());
}

TEST_F (DevJamScreenOnHost, TheCodeInputSaysWhichCharactersItRefusesAndAShortCodeSendsNothing)
{
    auto& s = *screen;
    // Five characters, one short of the six the message asks for.
    s.codeInput.setCode ("H5T8Z");
    s.joinButton.triggerClick();
    EXPECT_TRUE (host.settle ([&] { return s.actionLine.getText() == utf8 ("방장에게 받은 6자리 코드를 입력하세요"); }));
    EXPECT_FALSE (host.core().appStore().state().currentRoom.has_value());
    s.codeInput.onReject ('O');
    EXPECT_EQ (s.actionLine.getText(), utf8 ("0·1·O·I는 코드에 쓰지 않아요"));
}

TEST_F (DevJamScreenOnHost, TheChatKeepsItsLastEightLinesNamesStrangersByTheirIdAndResendsTheLastFailure)
{
    auto& s = *screen;
    ASSERT_TRUE (host.enterOwnRoom (utf8 ("채팅 방")));
    // Has to be set before the message is sent; the resend further down is expected to succeed.
    host.fake().chatFailNext = 1;
    s.chatInput.setText (utf8 ("첫 메시지"), false);
    s.chatInput.onReturn();
    EXPECT_EQ (s.chatInput.getText(), "");
    ASSERT_TRUE (host.settle ([&] { return s.resendTarget().isNotEmpty(); }));
    EXPECT_TRUE (s.resendButton.isVisible());
    ASSERT_TRUE (s.chatLines().contains (utf8 ("나: 첫 메시지   ⚠ 보내지 못함")));

    // Eight notices after the failed line make nine, and eight are kept, so the failed one falls
    // out and notice 1 moves to index 0. The sender has no known name, so its id is cut to eight
    // characters: u_strangerxyz1 shows as u_strang.
    for (int i = 1; i <= 8; ++i)
        host.core().jamSession()->postMemberNotice ("u_strangerxyz1", juce::String (i));
    ASSERT_TRUE (host.settle ([&] { return s.chatLines().size() == 8 && s.chatLines()[7] == "u_strang: 8"; })) << s.chatLines().joinIntoString ("|");
    EXPECT_EQ (s.chatLines()[0], "u_strang: 1") << "the failed line has dropped out";
    EXPECT_TRUE (s.resendButton.isVisible()) << "its message can still be sent again";

    s.resendButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return s.resendTarget().isEmpty(); }));
    EXPECT_FALSE (s.resendButton.isVisible());
}

TEST_F (DevJamScreenOnHost, TheDeviceButtonOpensTheDeviceSelectorOnlyWhenTheShellLendsADeviceManager)
{
    // Counts by type and title, so the window that holds the screen is not mistaken for a device
    // dialog.
    const auto dialogs = [] {
        int n = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* d = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)); d != nullptr && d->getName() == utf8 ("오디오 장치"))
                ++n;
        return n;
    };
    screen->openAudioDeviceDialog();
    EXPECT_EQ (dialogs(), 0);

    juce::AudioDeviceManager manager; // no device opened: the selector still comes up
    lent = &manager;
    screen->openAudioDeviceDialog();
    EXPECT_TRUE (host.settle ([&] { return dialogs() == 1; }));
    // The manager is a local while the host lives on in the fixture, so the pointer is withdrawn
    // before the manager goes.
    lent = nullptr;
    // Deleting a window takes it off the desktop's list, so the walk goes from the end to keep the
    // remaining indices valid. The dialogs must go while the manager they were opened for still
    // exists.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* d = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            delete d;
}
