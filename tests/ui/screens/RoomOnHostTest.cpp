/*
 * Runs the room's screens and dialogs against a test host with a fake service, mostly in a room
 * that the user hosts. The fixtures build on each other: one creates the room, one puts the room
 * screen up with a second member let in, and one lets the session write the preferences file.
 * Requests, answers and triggered clicks arrive as messages, so a test acts and then lets the host
 * settle until a condition holds. Where nothing is supposed to happen, it settles on a condition
 * that is never true and checks afterwards. The last tests cover a lost jam server, the file
 * player, closing or changing the room, and the own mute switch.
 */
#include "ui/app/UiHost.h"

#include "core/app/JamPrefs.h"
#include "core/model/UserPrefs.h"
#include "support/Utf8.h"
#include "ui/app/AppRoot.h"
#include "ui/modals/JoinRequestList.h"
#include "ui/modals/LobbyTesting.h"
#include "ui/modals/ManageMemberModal.h"
#include "ui/modals/RoomSettingsModal.h"
#include "ui/screens/ChatPanel.h"
#include "ui/screens/FilePlayer.h"
#include "ui/screens/MemberRow.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/SurfaceShadow.h"
#include "ui/toolkit/UiTesting.h"

#include "../toolkit/AnimationTesting.h"
#include "jamnet/Server.h"
#include "support/SilentServers.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <tuple>


namespace ravu::ui
{
namespace
{

using ravu::test::u;

/** The program's look-and-feel on a shown part for as long as this lives (declare it after the part). */
struct ProgramLook
{
    // The body runs after lnf has been built, although part is set first, so the component gets a
    // finished look-and-feel.
    explicit ProgramLook (juce::Component& c) : part (c) { part.setLookAndFeel (&lnf); }
    // The component must let go of the look-and-feel before lnf is destroyed, which happens right
    // after this body.
    ~ProgramLook() { part.setLookAndFeel (nullptr); }
    juce::Component& part;
    LookAndFeel lnf;
};

/** The user hosts a public room that asks for approval; a requester of the fake is let in. */
struct HostedRoom : ::testing::Test
{
    // The assertion macros that return early cannot be used in a constructor, so the outcome goes
    // into inRoom and the tests assert that first.
    explicit HostedRoom (test::UiHost::Options options = {}) : host (std::move (options))
    {
        core::RoomCreate create;
        create.type = "public";
        create.entryMode = "approval";
        create.title = u ("저녁 합주");
        create.capacity = 4;
        bool answered = false;
        host.core().homeController()->createRoom (create, [&] (core::Result<core::RoomDetail>) { answered = true; });
        // The order of the checks matters: the session is asked for only once the answer has come
        // and the store holds the room.
        inRoom = host.ready() && host.settle ([&] { return answered && store().currentRoom.has_value(); })
              && host.core().jamSession() != nullptr;
    }

    // A reference to the live state, so a later read sees later changes. currentRoom is empty once
    // the room has been left, and most callers here dereference it without checking.
    const core::AppStore::State& store() { return host.core().appStore().state(); }
    // Needs a running jam session, so it may be called only after inRoom has been asserted.
    core::ChatChannel& chat() { return host.core().jamSession()->chat(); }

    /** A join request arrives and the host accepts it from the list; true once the member is in. */
    bool admitRequester (JoinRequestList& list)
    {
        // Taken before the request, so the wait at the end is for one member more than now,
        // whatever the room already holds.
        const int before = store().currentRoom->memberCount;
        host.fake().simulateJoinRequest();
        // Waits for exactly one row, so the list must start without pending requests. The last
        // wait leaves it empty again, which is why the call can be repeated for a second member.
        if (! host.settle ([&] { return list.getRows().size() == 1; }))
            return false;
        // The click is delivered as a message and the service answers later still, so nothing has
        // changed yet when this line returns.
        list.getRows()[0]->acceptButton.triggerClick();
        return host.settle ([&] { return store().currentRoom->memberCount == before + 1 && list.getRows().isEmpty(); });
    }

    juce::String otherMemberId()
    {
        // Finds the first member who is not the user; with the host alone in the room the result
        // is an empty string, which callers have to check. With several others it does not tell
        // them apart.
        for (const auto& m : store().currentRoom->members)
            if (m.user.id != store().me->id)
                return m.user.id;
        return {};
    }

    test::UiHost host;
    bool inRoom = false;
};

TEST_F (HostedRoom, AJoinRequestIsAcceptedFromTheList)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    int layouts = 0;
    list.onLayoutChanged = [&] { ++layouts; };
    ASSERT_TRUE (host.show (list, 360, 200));
    EXPECT_EQ (list.preferredHeight(), 91);

    host.fake().simulateJoinRequest();
    ASSERT_TRUE (host.settle ([&] { return list.getRows().size() == 1; }));
    // One row needs 94 where the empty list needed 91, so a parent has to lay the list out again,
    // and the callback counted below is what tells it to.
    EXPECT_EQ (list.preferredHeight(), 94);
    EXPECT_GT (layouts, 0);
    EXPECT_TRUE (list.getRows()[0]->acceptButton.isEnabled());
    list.getRows()[0]->acceptButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return store().currentRoom->memberCount == 2 && list.getRows().isEmpty(); }));
    EXPECT_TRUE (store().joinRequests.empty());
}

// The clicked row goes with the request it declines, and the service still hears which one.
TEST_F (HostedRoom, AJoinRequestIsDeclinedFromTheList)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    host.fake().simulateJoinRequest();
    // Both sides must know the request before the decline; otherwise the empty check further down
    // could pass before the request had ever reached the service.
    ASSERT_TRUE (host.settle ([&] { return list.getRows().size() == 1 && host.fake().pendingJoinRequests().size() == 1; }));

    list.getRows()[0]->declineButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return list.getRows().isEmpty() && host.fake().pendingJoinRequests().empty(); }));
    EXPECT_TRUE (store().joinRequests.empty());
    // Only the host is left in the count: declining removes the request without adding anyone.
    EXPECT_EQ (store().currentRoom->memberCount, 1);
}

TEST_F (HostedRoom, ChatMessagesGoOutAndArrive)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    ASSERT_TRUE (admitRequester (list));

    // The second argument turns a member id into a name; here the id itself is good enough.
    ChatPanel panel (chat(), [] (const juce::String& id) { return id; });
    ASSERT_TRUE (host.show (panel, 340, 520));
    panel.input.setText (u ("안녕하세요 https://example.com/a 🎸"), true);
    panel.sendChat();
    // Looks in the channel, not the panel: the message must have got as far as Sent, not merely
    // have been added as the user's own.
    ASSERT_TRUE (host.settle ([&] {
        const auto& e = chat().entries;
        return std::any_of (e.begin(), e.end(), [] (const auto& x) { return x.kind == core::ChatChannel::Own && x.state == core::ChatChannel::Sent; });
    }));

    host.fake().simulateIncomingChat (1);
    // Looks at the items of the view this time, so the incoming message has come through the
    // channel and onto the panel. The panel must still follow the newest message afterwards.
    ASSERT_TRUE (host.settle ([&] {
        const auto& items = panel.view.getItems();
        return std::any_of (items.begin(), items.end(), [] (const auto& i) { return i.entry.kind == core::ChatChannel::Other; });
    }));
    EXPECT_TRUE (panel.isStuckToBottom());
}

TEST_F (HostedRoom, TheHostRoleGoesOverOnTheSecondPress)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    ASSERT_TRUE (admitRequester (list));
    const auto other = otherMemberId();
    ASSERT_TRUE (other.isNotEmpty());

    // The dialog needs the session's form of the member, which is found here by the id from the
    // store. The assertion after the loop catches a member the session does not have yet.
    core::JamSession::Member member;
    for (const auto& m : host.core().jamSession()->members())
        if (m.userId == other)
            member = m;
    ASSERT_EQ (member.userId, other);

    ManageMemberModal modal (host.core(), member);
    int closes = 0;
    modal.onClose = [&] { ++closes; };
    ASSERT_TRUE (host.show (modal, 480, 360));

    modal.transferButton.triggerClick();
    // The condition never holds, so this uses up the whole wait. A transfer wrongly sent by the
    // first press would have time to show in the checks below.
    host.settle ([] { return false; }, 300);
    EXPECT_TRUE (modal.transferButton.isArmed());
    EXPECT_EQ (store().currentRoom->hostId, store().me->id);
    EXPECT_EQ (closes, 0);

    modal.transferButton.triggerClick();
    // The role must have moved in the store and the dialog must have closed exactly once.
    ASSERT_TRUE (host.settle ([&] { return store().currentRoom->hostId == other && closes == 1; }));
}

// Mix changes made elsewhere (the dock, the keys, another dialog) reach the rows through the session.
TEST_F (HostedRoom, MemberRowsFollowTheSessionsMix)
{
    ASSERT_TRUE (inRoom);
    AppRoot root (host.core(), {});
    ProgramLook look (root);
    ASSERT_TRUE (host.show (root, 1280, 800));
    ASSERT_TRUE (host.settle ([&] { return root.jamScreen() != nullptr; }));
    JoinRequestList list (host.core());
    ASSERT_TRUE (admitRequester (list));
    auto& screen = *root.jamScreen();
    // The row comes after the member is in the store, so it needs a wait of its own; until then
    // the probe's row is null.
    ASSERT_TRUE (host.settle ([&] { return screen.memberRowBounds (1).row != nullptr; }));

    auto& jam = *host.core().jamSession();
    const auto own = screen.memberRowBounds (0);
    const bool ownMuted = own.mute->isMuted();
    // Passing ownMuted always flips the switch: a row shown as muted has its monitor off and gets
    // true, an unmuted one gets false. The test therefore does not depend on the default.
    jam.setSelfMonitor (ownMuted); // the own row shows the self-monitor switched off as muted
    EXPECT_TRUE (host.settle ([&] { return own.mute->isMuted() != ownMuted; }));

    // The probe holds plain pointers into the row. Comparing the row again at the end shows that a
    // mix change leaves such pointers valid.
    const auto peer = screen.memberRowBounds (1);
    ASSERT_FALSE (peer.row->getMember().isMe);
    jam.setPeerMuted (peer.row->getMember().userId, true);
    EXPECT_TRUE (host.settle ([&] { return peer.mute->isMuted(); }));
    EXPECT_EQ (screen.memberRowBounds (1).row, peer.row) << "updated in place, not rebuilt";
}

/** The room screen in the root, in the program's window size. */
struct RoomScreenInRoot
{
    // The root works on the room's core, so this object must be destroyed before the fixture it
    // was given.
    explicit RoomScreenInRoot (HostedRoom& room) : root (room.host.core(), {})
    {
        shown = room.host.show (root, 1280, 800) && room.host.settle ([&] { return root.jamScreen() != nullptr; });
    }
    // Valid only after shown has been asserted, as there may be no room screen before that.
    JamScreen& screen() { return *root.jamScreen(); }

    AppRoot root;
    // Declared after root so that it is destroyed first and takes its look-and-feel off a root
    // that still exists.
    ProgramLook look { root };
    bool shown = false;
};

/** The room on the screen in the root, with a requester let in: the second row is theirs. */
struct HostedRoomWithPeer : HostedRoom
{
    // The setup is here and not in a constructor because the assertions need a function they can
    // return from; a failure here also keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE (inRoom);
        room = std::make_unique<RoomScreenInRoot> (*this);
        ASSERT_TRUE (room->shown);
        // This list serves only to accept the requester and goes away at the end of the setup. The
        // row on the room screen stays.
        JoinRequestList list (host.core());
        ASSERT_TRUE (admitRequester (list));
        ASSERT_TRUE (host.settle ([&] { return room->screen().memberRowBounds (1).row != nullptr; }));
        peer = room->screen().memberRowBounds (1);
    }

    // As a member of the derived fixture it is destroyed before the host in the base, which its
    // root still uses.
    std::unique_ptr<RoomScreenInRoot> room;
    MemberRowProbe peer;
};

/** A hosted room whose jam session writes the preferences file, as the program's does. */
struct HostedRoomSavingPrefs : HostedRoom
{
    HostedRoomSavingPrefs() : HostedRoom (savingOptions()) {}

    // Static, because it is called to make the argument for the base, before any part of this
    // object exists.
    static test::UiHost::Options savingOptions()
    {
        test::UiHost::Options options;
        // The result of the save is handed back to the session, which is how a failed write can be
        // noticed and said.
        options.saveJamPrefs = [] (const core::JamPrefs& p) { return core::saveJamPrefs (p, false); };
        return options;
    }
};

// A mix choice of the room (the dock, the keys, the own row) that the preferences file does not
// take is said once for its run of changes, a dragged fader's steps too; the session keeps it and
// the next save that works writes it.
TEST_F (HostedRoomSavingPrefs, AMixChoiceWhoseSaveFailsIsSaidOncePerRun)
{
    ASSERT_TRUE (inRoom);
    RoomScreenInRoot room (*this);
    ASSERT_TRUE (room.shown);
    auto& root = room.root;
    auto& jam = *host.core().jamSession();
    auto* dock = root.audioDock();
    ASSERT_NE (dock, nullptr);
    const auto own = room.screen().memberRowBounds (0);
    ASSERT_NE (own.row, nullptr);
    // Six steps from -1 to -6 dB, each reported as a change, as a hand on the fader would do. That
    // gives six chances to complain in one case, and only one toast is allowed.
    const auto drag = [] (DbSlider& fader) {
        for (int step = 1; step <= 6; ++step)
            fader.setValue (-(float) step, true);
    };
    const auto keys = [&] (const juce::KeyPress& key, int times) {
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE (root.handleKey (key));
    };
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<bool (const core::JamPrefs&)> kept;
    };
    // The cases share one session and depend on their order. The send key undoes the mute that the
    // send button made, and the three master keys go down from the -6 dB the fader left, 1 dB
    // each, to -9. The starting value of the own monitor is captured while this table is built,
    // before any case has changed it.
    const Case cases[] = {
        { "send fader", [&] { drag (dock->getSendFader()); }, [] (const core::JamPrefs& p) { return p.sendGainDb == -6.0f; } },
        { "master fader", [&] { drag (dock->getMasterFader()); }, [] (const core::JamPrefs& p) { return p.masterVolumeDb == -6.0f; } },
        { "send button", [&] { dock->getSendButton().triggerClick(); }, [] (const core::JamPrefs& p) { return p.sendMuted; } },
        { "send key", [&] { keys (juce::KeyPress ('m', {}, 'm'), 1); }, [] (const core::JamPrefs& p) { return ! p.sendMuted; } },
        { "master keys", [&] { keys (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier, 0), 3); },
          [] (const core::JamPrefs& p) { return p.masterVolumeDb == -9.0f; } },
        { "own gain", [&] { drag (*own.gain); }, [] (const core::JamPrefs& p) { return p.selfMonitorDb == -6.0f; } },
        { "own mute", [&] { own.mute->triggerClick(); }, [wasOn = jam.prefs().selfMonitor] (const core::JamPrefs& p) { return p.selfMonitor != wasOn; } },
    };

    const auto file = core::UserPrefs::file();
    // Counts only toasts with both the title and the body of a failed save, so some other message
    // cannot make up the number.
    const auto said = [&] {
        int n = 0;
        for (const auto& t : root.toasts())
            n += t->title == u ("설정을 저장하지 못했어요") && t->body == u ("설정 폴더에 쓸 수 없어요") ? 1 : 0;
        return n;
    };
    for (const auto& c : cases)
    {
        for (const auto& t : root.toasts())
            root.closeToast (t.get());
        // Closed toasts may take a while to go, and one left from the case before would be counted
        // in this one.
        ASSERT_TRUE (host.settle ([&] { return root.toasts().empty(); }));
        // A folder where the file should be: every save of the preferences fails, as on a full disk.
        file.deleteRecursively();
        ASSERT_TRUE (file.createDirectory());
        c.change();
        // A button's click comes as a message.
        EXPECT_TRUE (host.settle ([&] { return c.kept (jam.prefs()); })) << c.what << ": the session keeps the choice";
        EXPECT_EQ (said(), 1) << c.what;
        // With the folder gone a file can be written again. The save that follows also ends the
        // run of failures, so the next case must be told anew.
        ASSERT_TRUE (file.deleteRecursively());
        jam.savePrefs();
        EXPECT_EQ (said(), 1) << c.what << ": a save that works says nothing";
    }
    // Read back from the file and not from the session, which already had the values. The defaults
    // of 0 would show up if a value had never been written.
    core::UserPrefs saved;
    EXPECT_EQ ((float) saved.getDoubleValue ("sendGainDb", 0.0), -6.0f) << "the next save that works wrote what failed before";
    EXPECT_EQ ((float) saved.getDoubleValue ("masterVolumeDb", 0.0), -9.0f);
    EXPECT_EQ ((float) saved.getDoubleValue ("selfMonitorDb", 0.0), -6.0f);
}

// The profile zone of a member row is its name line left of x 222 and the avatar: a click
// anywhere in it, on the avatar too, opens the member's profile; a click beside it opens nothing.
TEST_F (HostedRoomWithPeer, AClickInAMemberRowsProfileZoneOpensTheProfile)
{
    auto& screen = room->screen();
    ASSERT_FALSE (peer.row->getMember().isMe);

    struct Case
    {
        const char* name;
        juce::Point<int> at; // in the row
        bool opens;
    };
    // The points sit just on either side of the zone's borders: x 230 is past 222, and y 55 is
    // near the bottom of the row, well under the name line.
    const Case cases[] = {
        { "the avatar", peer.avatar->getBounds().getCentre(), true },
        { "the avatar's edge", peer.avatar->getBounds().getBottomLeft() + juce::Point<int> (20, -2), true },
        { "the name", peer.nameArea.getCentre(), true },
        { "right of the name line", { 230, 12 }, false },
        { "below the name line, beside the avatar", { peer.avatar->getRight() + 4, 55 }, false },
    };
    for (const auto& c : cases)
    {
        // A profile left open by the case before would make the next check pass without a click.
        screen.closePopups();
        test::clickInWindow (*peer.row, c.at);
        if (c.opens)
            EXPECT_TRUE (host.settle ([&] { return screen.hasOpenModal(); }, 5000)) << c.name;
        else
        {
            // Opening takes time, so the check that nothing opened has to wait first; asking at
            // once would prove nothing.
            host.settle ([] { return false; }, 200);
            EXPECT_FALSE (screen.hasOpenModal()) << c.name;
        }
    }
    screen.closePopups();
}

// The member rows scroll inside the members card: a window too short for them all shows a scroll
// bar that reaches the last row, and a window tall enough places every row as a plain stack.
TEST_F (HostedRoom, MemberRowsThatDoNotFitScrollInTheMembersCard)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    // Two requesters and the host make the three rows, which the room's capacity of 4 allows.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (admitRequester (list));
    RoomScreenInRoot room (*this);
    ASSERT_TRUE (room.shown);
    auto& screen = room.screen();
    ASSERT_TRUE (host.settle ([&] { return screen.memberList().getRows().size() == 3; }));
    const auto& rows = screen.memberList().getRows();
    // Three rows of 59 px, 177 in all.
    const int listHeight = 3 * 59;

    struct Case
    {
        const char* name;
        int windowHeight;
        bool fits;
    };
    const Case cases[] = {
        { "tall", 800, true },
        { "short", 330, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        room.root.setSize (1280, c.windowHeight);
        auto& card = screen.membersCardView();
        // The card keeps 1 px of border above and below, so it needs 179 px to show the rows. This
        // first makes sure that the window height really gives the case its name promises.
        ASSERT_EQ (card.getHeight() >= listHeight + 2, c.fits);
        auto* port = screen.memberList().findParentComponentOfClass<juce::Viewport>();
        ASSERT_NE (port, nullptr);
        ASSERT_TRUE (card.isParentOf (port));
        EXPECT_EQ (port->getBounds(), card.getLocalBounds().reduced (1));
        EXPECT_EQ (screen.memberList().getHeight(), listHeight);
        EXPECT_EQ (port->getVerticalScrollBar().isVisible(), ! c.fits);
        // The scroll bar takes 8 px from the rows when it shows, and nothing when it does not.
        EXPECT_EQ (screen.memberList().getWidth(), port->getWidth() - (c.fits ? 0 : 8));

        // The positions are checked only when the rows fit. The third row then starts at 1 + 2 *
        // 59 = 119.
        for (int i = 0; c.fits && i < rows.size(); ++i)
            EXPECT_EQ (card.getLocalArea (rows[i], rows[i]->getLocalBounds()), juce::Rectangle<int> (1, 1 + 59 * i, card.getWidth() - 2, 59))
                << "row " << i;

        // The row is converted to the viewport's coordinates, so the scroll position is taken into
        // account. The whole row must be inside, not just a part of it.
        auto lastInView = [&] { return port->getLocalBounds().contains (port->getLocalArea (rows.getLast(), rows.getLast()->getLocalBounds())); };
        EXPECT_EQ (lastInView(), c.fits);
        // 177 is further than the list can scroll and the viewport limits it to the end; when
        // everything fits it stays at 0.
        port->setViewPosition (0, listHeight);
        EXPECT_TRUE (lastInView()) << "scrolled to the end";
        port->setViewPosition (0, 0);
    }
}

/** A dialog shown while a popover is open closes the popover first: the room settings, a member's
    "관리", and a requester's profile clicked in the join requests themselves. */
/** The showing descendant of the component that is a T and passes the test, or null. */
template <typename T>
T* findShowing (juce::Component& c, const std::function<bool (T&)>& test)
{
    // The component itself is tried before its children. The test runs only on a T that is
    // showing, so hidden parts of the screen with the same type are never returned.
    if (auto* t = dynamic_cast<T*> (&c); t != nullptr && c.isShowing() && test (*t))
        return t;
    // Depth first in child order, so with several matches the first one in the tree wins.
    for (auto* child : c.getChildren())
        if (auto* found = findShowing (*child, test))
            return found;
    return nullptr;
}

// A click on a button of the room leaves the keys with the room: Return then unfolds the chat
// and puts the keyboard in its input, as it does everywhere in the room, and never presses the
// clicked button again (unmuting the member just muted, folding the chat, closing the list).
TEST_F (HostedRoomWithPeer, ReturnAfterAClickOnAButtonOfTheRoomGoesToTheChat)
{
    auto& screen = room->screen();
    auto& jam = *host.core().jamSession();
    auto& input = screen.chatPanel().input.getEditor();
    auto* chatCard = screen.chatPanel().input.findParentComponentOfClass<Card>();
    ASSERT_NE (chatCard, nullptr);
    const auto peerId = peer.row->getMember().userId;
    // What another press of one of these buttons could change: the own send, the mute on the peer
    // and whether a popover is open. The fold of the chat is checked separately.
    const auto state = [&] {
        bool peerMuted = false;
        for (const auto& m : jam.members())
            if (m.userId == peerId)
                peerMuted = m.mutedByMe;
        return std::make_tuple (host.core().engine()->isSendMuted(), peerMuted, screen.openPopover() != nullptr);
    };

    // The buttons are found through functions and looked up anew in each case, because some appear
    // only while the screen is in a certain state.
    const struct
    {
        const char* button;
        std::function<juce::Component*()> find;
    } cases[] = {
        { "the member's mute button", [&] { return screen.memberRowBounds (1).mute; } },
        { "the own mute button", [&] { return screen.memberRowBounds (0).mute; } },
        { "the chat's fold button", [&]() -> juce::Component* { return chatCard->getCollapseButton(); } },
        { "the join requests button", [&]() -> juce::Component* {
              return findShowing<IconButton> (screen, [] (IconButton& b) { return b.getTooltip() == u ("입장 요청"); });
          } },
    };
    for (const auto& c : cases)
    {
        screen.closePopups();
        // The fold case is about folding an open chat, and the click of an earlier case must not
        // decide how this one starts.
        if (! screen.isChatOpen())
            screen.togglePanel ("chat");
        screen.grabKeyboardFocus();
        auto* button = c.find();
        ASSERT_NE (button, nullptr) << c.button;
        ASSERT_TRUE (host.settle ([&] { return button->isShowing(); })) << c.button;
        test::clickInWindow (*button, button->getLocalBounds().getCentre());
        host.settle();
        // Taken after the click, because the click itself is meant to change something. Only a
        // further change made by Return is wrong.
        const auto clicked = state();
        ASSERT_NE (button->getPeer(), nullptr) << c.button;
        // The key goes in at the window, which passes it to whatever has the keyboard focus. A
        // button that had kept the focus would get it and be pressed again.
        button->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        host.settle();
        // In the fold case the click has just closed the chat, so this also shows that Return
        // unfolds it.
        EXPECT_TRUE (screen.isChatOpen()) << c.button;
        EXPECT_TRUE (input.hasKeyboardFocus (false)) << c.button;
        EXPECT_EQ (state(), clicked) << c.button << ": Return pressed it again";
    }
    screen.closePopups();
}

TEST_F (HostedRoomWithPeer, ADialogClosesTheOpenPopoverFirst)
{
    auto& screen = room->screen();
    // This request is never answered, so it stays in the list for the cases that open the popover.
    host.fake().simulateJoinRequest();
    ASSERT_TRUE (host.settle ([&] { return store().joinRequests.size() == 1; }));
    // Takes the list from the popover that is open at that moment, as each opening may bring a new
    // one. An assertion that fails here leaves only this function, not the test.
    const auto clickRequester = [&] {
        auto* list = test::findIn<JoinRequestList> (*screen.openPopover());
        ASSERT_NE (list, nullptr);
        ASSERT_TRUE (host.settle ([&] { return list->getRows().size() == 1; }));
        auto* row = list->getRows()[0];
        test::clickInWindow (*row, { 30, row->getHeight() / 2 });
    };

    struct Case
    {
        const char* popover;
        // A pointer to the method that opens the popover, so one loop can serve both kinds.
        void (JamScreen::*toggle)();
        const char* dialog;
        std::function<void()> open;
    };
    const Case cases[] = {
        { "join requests", &JamScreen::toggleJoinRequests, "room settings", [&] { screen.openRoomSettings(); } },
        { "join requests", &JamScreen::toggleJoinRequests, "관리", [&] { peer.row->manageButton.triggerClick(); } },
        { "join requests", &JamScreen::toggleJoinRequests, "a requester's profile", clickRequester },
        { "notifications", &JamScreen::toggleNotifications, "room settings", [&] { screen.openRoomSettings(); } },
    };
    for (const auto& c : cases)
    {
        screen.closePopups();
        (screen.*c.toggle)();
        ASSERT_NE (screen.openPopover(), nullptr) << c.popover;
        c.open();
        EXPECT_TRUE (host.settle ([&] { return screen.hasOpenModal(); }, 5000)) << c.dialog;
        // Asked after the dialog is up, when the popover must already be gone.
        EXPECT_EQ (screen.openPopover(), nullptr) << c.popover << " left open under " << c.dialog;
    }
    screen.closePopups();
}

TEST_F (HostedRoom, TheBellOpensTheNotificationsAndMarksThemRead)
{
    ASSERT_TRUE (inRoom);
    RoomScreenInRoot room (*this);
    ASSERT_TRUE (room.shown);
    host.fake().simulateFriendRequest();
    ASSERT_TRUE (host.settle ([&] { return ! store().friendRequests.empty() && store().hasUnreadNotifications; }));

    auto& screen = room.screen();
    // The bell is found by its place among the header icons; if the icon there is of another kind,
    // the cast gives null and the assertion stops the test.
    auto* bell = dynamic_cast<IconButton*> (screen.headerIcons()[3]);
    ASSERT_NE (bell, nullptr);
    EXPECT_TRUE (bell->hasBadge()) << "unread notifications and a friend request light the bell";
    screen.toggleNotifications();
    ASSERT_TRUE (screen.notificationsOpen());
    auto* popover = screen.openPopover();
    ASSERT_NE (popover, nullptr);
    const int m = SurfaceShadow::margin();
    // The popover's bounds include room for its shadow, which is taken off first, and the height
    // is set to 0 to leave it out of the comparison. In a window of 1280 the left edge is 928 and
    // the right one 1268, 12 px from the border.
    EXPECT_EQ (popover->getBounds().reduced (m).withHeight (0), juce::Rectangle<int> (screen.getWidth() - 352, screen.isNarrow() ? 61 : 68, 340, 0));
    EXPECT_GT (popover->getContentHeight(), 53) << "the request is listed, not the empty list";
    // The store is changed by the opening itself, without a wait.
    EXPECT_FALSE (store().hasUnreadNotifications) << "opening marks them read";

    screen.toggleNotifications();
    EXPECT_FALSE (screen.notificationsOpen());
    EXPECT_EQ (screen.openPopover(), nullptr);
}

// The count beside the popover's title is set when it opens and follows requests that come while it is open.
TEST_F (HostedRoom, TheJoinRequestPopoverCountsThePendingRequests)
{
    ASSERT_TRUE (inRoom);
    RoomScreenInRoot room (*this);
    ASSERT_TRUE (room.shown);
    auto& screen = room.screen();
    // A closed popover gives a word of its own, because an empty text already means open without
    // requests.
    const auto count = [&] { return screen.joinRequestPopover() != nullptr ? screen.openPopover()->subtitle : juce::String ("closed"); };

    screen.toggleJoinRequests();
    EXPECT_EQ (count(), juce::String()) << "no count without requests";
    host.fake().simulateJoinRequest();
    EXPECT_TRUE (host.settle ([&] { return count() == "1"; })) << count();
    screen.toggleJoinRequests();

    // Sent while the popover is closed. The first request is still unanswered, so the next opening
    // must count 2 without having seen the change.
    host.fake().simulateJoinRequest();
    ASSERT_TRUE (host.settle ([&] { return store().joinRequests.size() == 2; }));
    screen.toggleJoinRequests();
    EXPECT_EQ (count(), "2") << "set when the popover opens";
}

TEST_F (HostedRoomWithPeer, AMemberWhoLeftKeepsTheirNameInTheRoom)
{
    auto& screen = room->screen();
    // A copy, since the row it comes from is removed by the kick and the name is still needed
    // afterwards.
    const auto member = peer.row->getMember();
    ASSERT_TRUE (member.displayName.isNotEmpty());
    EXPECT_EQ (screen.memberName (member.userId), member.displayName);

    host.core().roomController()->kick (member.userId, [] (auto) {});
    ASSERT_TRUE (host.settle ([&] { return screen.memberRowBounds (1).row == nullptr; }));
    EXPECT_EQ (screen.memberName (member.userId), member.displayName);
    // An id the room has never seen gets the general word for a member, not an empty name.
    EXPECT_EQ (screen.memberName ("nobody-here"), u ("멤버"));

    // The notice carries only the member's id, so its text shows whether the chat also finds the
    // name of someone who has left.
    chat().addNotice ({}, member.userId);
    ASSERT_TRUE (host.settle ([&] {
        const auto& items = screen.chatPanel().view.getItems();
        return ! items.empty() && items.back().shown.endsWith (member.displayName + u ("님이 입장했어요"));
    }));
}

TEST_F (HostedRoomWithPeer, AMemberWithoutNicknameIsNamedByTheirUserName)
{
    auto& screen = room->screen();
    const auto id = otherMemberId();
    // A copy of the stored room is changed and then set as a whole, which is how the screen gets
    // to hear of it.
    auto detail = *store().currentRoom;
    juce::String username;
    for (auto& m : detail.members)
        if (m.user.id == id)
        {
            m.user.nickname.reset();
            username = m.user.username;
        }
    ASSERT_TRUE (username.isNotEmpty());
    host.core().appStore().setCurrentRoom (detail);
    // The old row may still be there for a moment, so the wait is for the new name and not just
    // for a row.
    ASSERT_TRUE (host.settle ([&] {
        const auto* row = screen.memberRowBounds (1).row;
        return row != nullptr && row->getMember().displayName == username;
    }));
    EXPECT_EQ (screen.memberName (id), username);
}

TEST_F (HostedRoom, TheChatFoldsThroughItsInBetweenHeights)
{
    ASSERT_TRUE (inRoom);
    // Motion is switched on for this test alone. The destructor switches it off again even when an
    // assertion ends the test early, and being declared first it does so after the screen and the
    // clock are gone.
    struct MotionOn
    {
        MotionOn() { ::setenv ("RAVU_REDUCE_MOTION", "0", 1); }
        ~MotionOn() { ::setenv ("RAVU_REDUCE_MOTION", "1", 1); }
    } motion;
    RoomScreenInRoot room (*this);
    ASSERT_TRUE (room.shown);
    auto& screen = room.screen();
    const int open = screen.chatCardBounds().getHeight();
    ASSERT_GT (open, 200);
    // The list's size with the card open; it must come through the whole movement unchanged.
    const int listHeight = screen.chatPanel().getHeight();

    // The clock moves only by hand, so a busy machine cannot put a step between a press and
    // the check after it.
    test::ManualAnimationClock clock;
    // A press starts the move: the card is still open when the call returns, folded later.
    screen.togglePanel ("chat");
    EXPECT_FALSE (screen.isChatOpen());
    EXPECT_EQ (screen.chatCardBounds().getHeight(), open);
    // Part of the way: the card must have left its open height without having reached the 48 px of
    // a folded one.
    clock.advance (90.0);
    EXPECT_TRUE (host.settle ([&] { return screen.chatCardBounds().getHeight() < open; }));
    EXPECT_GT (screen.chatCardBounds().getHeight(), 48);
    // Together with the 90 before this is 290, enough to finish the movement.
    clock.advance (200.0);
    EXPECT_TRUE (host.settle ([&] { return screen.chatCardBounds().getHeight() == 48; }));

    screen.togglePanel ("chat");
    EXPECT_EQ (screen.chatCardBounds().getHeight(), 48);
    clock.advance (200.0);
    EXPECT_TRUE (host.settle ([&] { return screen.chatCardBounds().getHeight() == open; }));
    EXPECT_EQ (screen.chatPanel().getHeight(), listHeight);

    // Held on the way, the card has the height in between and the list keeps the open size.
    screen.setPanelFold ("chat", 0.5);
    // Half of what lies between folded and open is added to the folded height: with an open height
    // of 448 it would be 400 * 0.5 + 48 = 248.
    EXPECT_EQ (screen.chatCardBounds().getHeight(), (int) std::lround ((open - 48) * 0.5 + 48));
    EXPECT_EQ (screen.chatPanel().getHeight(), listHeight) << "not wrapped again for each step";
    // A value under 0 counts as fully folded; taken literally it would give a height below 48.
    screen.setPanelFold ("chat", -1.0);
    EXPECT_EQ (screen.chatCardBounds().getHeight(), 48);
}

TEST_F (HostedRoom, PicturesOfTheChatTheMemberRowsAndTheSettings)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    ASSERT_TRUE (admitRequester (list));
    host.fake().simulateIncomingChat (1);

    // One message fails on the service's side, so it shows its resend link.
    host.fake().respondOverride = [] (const core::HttpRequest& request) -> std::optional<core::HttpResponse> {
        // Only the message with this word in its text is refused, so the other one is sent in the
        // same run.
        if (request.method == "POST" && request.path.endsWith ("/messages") && request.body["text"].toString().contains ("fails"))
        {
            core::HttpResponse answer;
            answer.status = 500;
            answer.body = juce::JSON::parse (R"({"error":{"code":"internal","message":"x"}})");
            return answer;
        }
        // No answer of its own here means that the fake answers the request as usual.
        return std::nullopt;
    };
    ChatPanel panel (chat(), [] (const juce::String& id) { return id; });
    ProgramLook chatLook (panel);
    ASSERT_TRUE (host.show (panel, 340, 560));
    for (const char* text : { "링크: www.example.com/합주 그리고 https://example.org/x(1) 👍🇰🇷", "this one fails 😅" })
    {
        panel.input.setText (u (text), true);
        panel.sendChat();
    }
    // The picture needs all three kinds of message at once, and an exact count also shows that
    // none came twice.
    ASSERT_TRUE (host.settle ([&] {
        const auto& e = chat().entries;
        const auto failed = std::count_if (e.begin(), e.end(), [] (const auto& x) { return x.state == core::ChatChannel::Failed; });
        const auto sent = std::count_if (e.begin(), e.end(), [] (const auto& x) { return x.state == core::ChatChannel::Sent; });
        const auto others = std::count_if (e.begin(), e.end(), [] (const auto& x) { return x.kind == core::ChatChannel::Other; });
        return failed == 1 && sent == 1 && others == 1;
    }));
    host.fake().respondOverride = nullptr;
    // The history page's times and the join notice's clock vary with the run: picture the messages only.
    panel.updateChatLayout();
    test::expectMatchesPicture (host.picture(), "ui/screens/references/chat");

    MemberList members (host.core());
    ProgramLook membersLook (members);
    members.setMembers (host.core().jamSession()->members());
    // Held meters: a live one's peak marker falls on its own clock, which a picture cannot wait for.
    for (auto* row : members.getRows())
        row->meterBox.meter.setLive (false);
    ASSERT_TRUE (host.show (members, 560, 59 * 2));
    ASSERT_TRUE (host.settle());
    ASSERT_EQ (members.getRows().size(), 2);
    // The user's own row must not offer the button for managing a member.
    EXPECT_FALSE (members.getRows()[0]->manageButton.isVisible() && members.getRows()[0]->getMember().isMe);
    test::expectMatchesPicture (host.picture(), "ui/screens/references/member-rows");

    RoomSettingsModal settings (host.core());
    ProgramLook settingsLook (settings);
    // A dialog that has just been filled from the room must not count as changed.
    EXPECT_FALSE (settings.hasChanges());
    ASSERT_TRUE (host.show (settings, 520, 720));
    ASSERT_TRUE (host.settle());
    test::expectMatchesPicture (host.picture(), "ui/modals/references/room-settings");
}

} // namespace
} // namespace ravu::ui

namespace ravu::ui
{
namespace
{

TEST_F (HostedRoom, RoomSettingsSendOnlyWhatChanged)
{
    ASSERT_TRUE (inRoom);
    std::vector<juce::var> patches;
    // Keeps the body of every PATCH, so the test can see both what was sent and that nothing was.
    host.fake().onRequest = [&] (const core::HttpRequest& request) {
        if (request.method == "PATCH")
            patches.push_back (request.body);
    };
    RoomSettingsModal settings (host.core());
    ASSERT_TRUE (host.show (settings, 520, 720));
    EXPECT_FALSE (settings.hasChanges());

    const auto title = settings.nameInput.getText();
    // Blanks at the end do not make a new title, since they are cut off before the comparison. The
    // same goes for the blank outside ASCII below.
    settings.nameInput.setText (title + "   ", false);
    EXPECT_FALSE (settings.hasChanges());
    settings.nameInput.setText (title + u ("\xe3\x80\x80"), false);
    EXPECT_FALSE (settings.hasChanges());
    // A title of nothing but blanks must not be saved, whichever kind of blank it is, even when
    // save is called directly.
    for (const auto* blank : { "   ", "\xc2\xa0", "\xe3\x80\x80" })
    {
        settings.nameInput.setText (u (blank), false);
        // The text was set without a notice, so the dialog is told to look at its fields again.
        settings.refresh();
        settings.save();
    }
    // A request that should not have gone out gets time to arrive before the list is checked.
    host.settle ([] { return false; }, 200);
    EXPECT_TRUE (patches.empty());

    settings.nameInput.setText (u ("새 이름 "), false);
    settings.visibilityChoice.setSelectedId ("private");
    settings.refresh();
    EXPECT_FALSE (settings.entryChoice.isVisible());
    int closes = 0;
    settings.onClose = [&] { ++closes; };
    settings.save();
    ASSERT_TRUE (host.settle ([&] { return closes == 1; }));
    // Exactly one request: the saves with a blank title before it have left nothing behind.
    ASSERT_EQ (patches.size(), 1u);
    EXPECT_EQ (patches[0]["title"].toString(), u ("새 이름"));
    EXPECT_EQ (patches[0]["type"].toString(), "private");
    // A private room has no entry mode, so the field is sent with a null value. Leaving it out
    // would mean that it had not changed, as it does for capacity below.
    EXPECT_TRUE (patches[0].hasProperty ("entry_mode"));
    EXPECT_TRUE (patches[0]["entry_mode"].isVoid());
    EXPECT_FALSE (patches[0].hasProperty ("capacity"));
    EXPECT_EQ (store().currentRoom->type, "private");
}

TEST_F (HostedRoom, CapacityBelowTheMembersIsRefusedWithItsText)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    ASSERT_TRUE (admitRequester (list));
    // The refusal is forced: 3 places would be enough for the two members here, so the test
    // depends only on how the answer is handled.
    host.fake().respondOverride = [] (const core::HttpRequest& request) -> std::optional<core::HttpResponse> {
        if (request.method != "PATCH")
            return std::nullopt;
        core::HttpResponse answer;
        answer.status = 409;
        answer.body = juce::JSON::parse (R"({"error":{"code":"capacity_below_members","message":"x"}})");
        return answer;
    };
    RoomSettingsModal settings (host.core());
    ASSERT_TRUE (host.show (settings, 520, 720));
    // The room was made with 4 places, so 3 is a change and there is something to save.
    settings.capacitySelect.setSelectedId ("3", false);
    settings.refresh();
    ASSERT_TRUE (settings.hasChanges());
    settings.save();
    ASSERT_TRUE (host.settle ([&] { return settings.footer.getMessage().isNotEmpty(); }));
    // The text is chosen by the error code; the message in the answer, "x", must not be shown.
    EXPECT_EQ (settings.footer.getMessage(), u ("지금 인원보다 적게는 줄일 수 없어요"));
    host.fake().respondOverride = nullptr;
}

TEST_F (HostedRoom, KickGoesAtTheFirstPress)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    ASSERT_TRUE (admitRequester (list));
    const auto other = otherMemberId();
    core::JamSession::Member member;
    member.userId = other;
    // Five characters twelve times make a name of 60, far more than the dialog has room for. The
    // button below must keep its place all the same.
    member.displayName = juce::String::repeatedString (u ("아주긴이름"), 12);
    ManageMemberModal modal (host.core(), member);
    int closes = 0;
    modal.onClose = [&] { ++closes; };
    ASSERT_TRUE (host.show (modal, 480, 360));
    EXPECT_EQ (modal.transferButton.getX(), 204);
    // One press is enough here, unlike handing over the host role, which has to be armed first.
    modal.kickButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return store().currentRoom->memberCount == 1 && closes == 1; }));
}

/** Every state the connection banner is told, in order. */
struct BannerStates : core::ConnectionWatch::Listener
{
    // Registers itself and unregisters in the destructor, so it has to be destroyed before the
    // watch: declare it after the host that owns the core.
    explicit BannerStates (core::ConnectionWatch& w) : watch (w) { watch.addListener (this); }
    ~BannerStates() override { watch.removeListener (this); }
    void connectionStateChanged (core::ConnectionWatch::State state) override { seen.push_back (state); }

    core::ConnectionWatch& watch;
    std::vector<core::ConnectionWatch::State> seen;
};

/** The room's jam server is never reached (a closed port), or goes away once joined, and may
    come back: the banner says the link is lost, and it says "다시 연결됐어요" only when the link
    came back; leaving the room takes it away without a word of a reconnection. */
TEST (RoomWithoutAJamServer, TheBannerSaysReconnectedOnlyWhenTheLinkCameBack)
{
    using S = core::ConnectionWatch::State;
    struct Case { const char* what; bool joinedFirst, comesBack; };
    const Case cases[] = {
        { "a closed port", false, false },
        { "the server goes away", true, false },
        { "the server goes away and comes back", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ravu::test::LoopbackSocket closedPort (SOCK_STREAM); // bound and never listening: refuses
        jamnet::Server server;
        // Port 0 lets the system choose a free one, and an empty string from start means success.
        // The closed port case never starts the server.
        ASSERT_TRUE (! c.joinedFirst || server.start (0).empty());
        const int port = c.joinedFirst ? server.port() : closedPort.port();
        test::UiHost host (test::UiHost::Options { .corvel = true, .jamServerPort = port });
        ASSERT_TRUE (host.ready());
        AppRoot root (host.core(), {});
        ProgramLook look (root);
        root.setSize (1280, 800);
        BannerStates banner (host.core().connectionWatch());
        const auto titled = [&root] (const char* title) {
            return std::any_of (root.toasts().begin(), root.toasts().end(), [&] (auto& t) { return t->title == u (title); });
        };
        // The room itself is entered through the service and works without the jam server; only
        // the link to that server fails.
        ASSERT_TRUE (host.enterOwnRoom (u ("서버 없는 방")));
        if (c.joinedFirst)
        {
            // The link must have been up before it is cut, otherwise the case would be the same as
            // the closed port.
            ASSERT_TRUE (host.settle ([&] { return host.core().jamSession()->state() == core::JamSession::joined; }));
            server.stop();
        }
        // The list is checked for being empty first, as no state may have been told yet. Noticing
        // the loss can take a while, hence the long limit.
        ASSERT_TRUE (host.settle ([&] { return ! banner.seen.empty() && banner.seen.back() == S::lost; }, 20000));
        EXPECT_TRUE (titled ("연결이 끊겼어요"));

        if (c.comesBack)
        {
            // The same port as before, since that is where the session keeps trying.
            ASSERT_EQ (server.start (port), "");
            ASSERT_TRUE (host.settle ([&] { return banner.seen.back() == S::reconnected; }, 40000));
            EXPECT_TRUE (titled ("다시 연결됐어요"));
            continue;
        }
        host.core().homeController()->leaveRoom();
        ASSERT_TRUE (host.settle ([&] { return ! host.core().appStore().state().currentRoom.has_value() && root.toasts().empty(); }));
        EXPECT_EQ (banner.seen.back(), S::normal);
        // The whole list is searched and not just its end, because a reconnection told in passing
        // would be wrong as well.
        EXPECT_EQ (std::count (banner.seen.begin(), banner.seen.end(), S::reconnected), 0) << "nothing came back";
    }
}

TEST (FilePlayerOnTheEngineHost, RefusedFormatsShowTheirFailureAndWavPlays)
{
    test::UiHost host (test::UiHost::Options { false, true });
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (host.enterOwnRoom (u ("파일 재생")));
    FilePlayer player (host.core());
    ASSERT_TRUE (host.show (player, 340, 105));

    // This only makes up a name that is not in use, so a folder can be created under it.
    const auto folder = juce::File::createTempFile ("ravu-files");
    ASSERT_TRUE (folder.createDirectory());
    const auto wma = folder.getChildFile ("song.wma");
    ASSERT_TRUE (wma.replaceWithText ("not audio"));
    EXPECT_FALSE (player.load (wma));
    EXPECT_EQ (player.failureText(), u ("이 파일은 재생할 수 없어요"));
    EXPECT_FALSE (player.playButton.isVisible());

    const auto wav = folder.getChildFile ("tone.wav");
    {
        // Three seconds of sound at 48000 samples a second.
        juce::AudioBuffer<float> tone (1, 48000 * 3);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.1f * std::sin ((float) i * 0.05f));
        // The writer takes over the stream and deletes it. The block around it ends before the
        // file is loaded, so that everything has been written and the file is closed by then.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (wav), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    EXPECT_TRUE (player.load (wav));
    // The failure of the first file must be gone, not just covered by the new one.
    EXPECT_TRUE (player.failureText().isEmpty());
    EXPECT_TRUE (player.playButton.isVisible());
    EXPECT_EQ (player.openButton.getButtonText(), u ("파일 변경"));
    player.closeButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return ! player.playButton.isVisible(); }));
    folder.deleteRecursively();
}

} // namespace
} // namespace ravu::ui

#include "ui/modals/RoomClosedOverlay.h"

namespace ravu::ui
{
namespace
{

TEST_F (HostedRoom, ClosingTheRoomOnTheSecondPressShowsTheClosedOverlay)
{
    ASSERT_TRUE (inRoom);
    AppRoot root (host.core(), {});
    ProgramLook look (root);
    ASSERT_TRUE (host.show (root, 1280, 800));
    ASSERT_TRUE (host.settle ([&] { return root.jamScreen() != nullptr; }));

    // The room screen holds the member rows, the chat and the file player, and opens the host's dialogs.
    auto& screen = *root.jamScreen();
    const auto own = screen.memberRowBounds (0);
    ASSERT_NE (own.row, nullptr);
    EXPECT_TRUE (own.row->getMember().isMe);
    EXPECT_EQ (own.row->getWidth(), screen.membersArea().getWidth());
    // The row must keep at least 150 px to the right of its mute button, even at its smallest.
    EXPECT_GE (own.minimumWidth, own.mute->getRight() + 150);
    // Nobody else is in the room, and a row that does not exist comes back as null.
    EXPECT_EQ (screen.memberRowBounds (1).row, nullptr);
    EXPECT_EQ (screen.chatPanel().getBounds(), screen.chatArea().getLocalBounds());
    screen.openRoomSettings();
    EXPECT_TRUE (screen.hasOpenModal());
    screen.closePopups();
    screen.toggleJoinRequests();
    EXPECT_NE (screen.joinRequestPopover(), nullptr);
    screen.toggleJoinRequests();
    EXPECT_EQ (screen.joinRequestPopover(), nullptr) << "a second press closes the join requests";

    RoomSettingsModal settings (host.core());
    settings.closeButton.triggerClick();
    // The first press only arms the button, and the wait gives a wrong closing time to show before
    // the room is checked.
    host.settle ([] { return false; }, 200);
    EXPECT_TRUE (store().currentRoom.has_value());
    settings.closeButton.triggerClick();

    // Searched for again at each call, since the overlay appears some time after the room has
    // closed and is removed once its button is pressed.
    const auto overlay = [&]() -> RoomClosedOverlay* {
        for (auto* child : root.getChildren())
            if (auto* o = dynamic_cast<RoomClosedOverlay*> (child))
                return o;
        return nullptr;
    };
    ASSERT_TRUE (host.settle ([&] { return ! store().currentRoom.has_value() && overlay() != nullptr; }));
    EXPECT_EQ (overlay()->getBounds(), root.getLocalBounds());
    overlay()->homeButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return overlay() == nullptr; }));
}

// The current room can change under the room screen (a room entered on another device while the
// channel was down, the later of two joins): the settings dialog of the room before, whose close
// button closes the current room, must not stay open over the new one.
TEST_F (HostedRoom, TheRoomSettingsOfTheRoomBeforeCloseWhenTheRoomChanges)
{
    ASSERT_TRUE (inRoom);
    RoomScreenInRoot room (*this);
    ASSERT_TRUE (room.shown);
    auto& screen = room.screen();
    screen.openRoomSettings();
    ASSERT_NE (dynamic_cast<RoomSettingsModal*> (screen.openModal()), nullptr);

    // As a hello naming the room the user hosts elsewhere puts it in the store.
    auto elsewhere = *store().currentRoom;
    // The id is what makes it another room; the rest is copied from the one that was open.
    elsewhere.id = "room-elsewhere";
    elsewhere.title = u ("다른 방");
    host.core().appStore().setCurrentRoom (elsewhere);
    ASSERT_TRUE (host.settle());
    // The screen is the same object as before, so the dialog was not lost with an old screen: the
    // screen had to close it.
    ASSERT_EQ (room.root.jamScreen(), &screen);
    EXPECT_FALSE (screen.hasOpenModal());
}

TEST_F (HostedRoom, MixChangesReachTheMemberRowsAtOnce)
{
    ASSERT_TRUE (inRoom);
    AppRoot root (host.core(), {});
    ASSERT_TRUE (host.show (root, 1280, 800));
    ASSERT_TRUE (host.settle ([&] { return root.jamScreen() != nullptr; }));
    auto& jam = *host.core().jamSession();
    const auto own = root.jamScreen()->memberRowBounds (0);
    ASSERT_NE (own.row, nullptr);

    jam.setSelfMonitor (true);
    jam.setSendMuted (true);
    // Checked without settling in between: the session's notice must have reached the row by the
    // time the call returns.
    EXPECT_TRUE (own.meter->isMuted()) << "a stopped send greys the own row's meter";
    EXPECT_FALSE (own.mute->isMuted()) << "the send stop is not a self-monitor mute";
    jam.setSendMuted (false);
    EXPECT_FALSE (own.meter->isMuted());

    // Another member's mute button, pressed, stays muted though the session's notice refreshes
    // the row before the press has finished.
    JoinRequestList list (host.core());
    // The list gets its own place on the host only to let the requester in; the row is then looked
    // for in the root as before.
    ASSERT_TRUE (host.show (list, 360, 200));
    ASSERT_TRUE (admitRequester (list));
    ASSERT_TRUE (host.settle ([&] { return root.jamScreen()->memberRowBounds (1).row != nullptr; }));
    auto other = root.jamScreen()->memberRowBounds (1);
    other.mute->triggerClick();
    ASSERT_TRUE (host.settle ([&] { return other.mute->isMuted(); }, 10000));
    // The mute greys the gain beside it as well, not only the button.
    EXPECT_TRUE (other.gain->isMuted());
    other.mute->triggerClick();
    ASSERT_TRUE (host.settle ([&] { return ! other.mute->isMuted(); }, 10000));
}

TEST_F (HostedRoom, TheOwnMuteButtonWorksTheSwitchOfTheRunningMode)
{
    ASSERT_TRUE (inRoom);
    AppRoot root (host.core(), {});
    ASSERT_TRUE (host.show (root, 1280, 800));
    ASSERT_TRUE (host.settle ([&] { return root.jamScreen() != nullptr; }));
    auto& jam = *host.core().jamSession();
    auto own = root.jamScreen()->memberRowBounds (0);
    ASSERT_NE (own.row, nullptr);
    jam.setSelfMonitor (true);
    host.core().setVstMode (true, "Host");
    // The switch of modes takes time, and a change made before it is done would go to the device's
    // own monitor setting.
    ASSERT_TRUE (host.settle ([&] { return jam.isVstMode(); }, 10000));
    // In VST mode this call changes the plugin's switch, while the one for the device keeps the
    // true set above.
    jam.setSelfMonitor (false);
    own.row->refresh();
    EXPECT_TRUE (own.mute->isMuted()) << "VST mode's switch is off";

    own.mute->triggerClick();
    ASSERT_TRUE (host.settle ([&] { return jam.prefs().selfMonitorPlugin; }, 10000));
    EXPECT_FALSE (own.mute->isMuted());
    EXPECT_TRUE (jam.prefs().selfMonitor) << "the device's switch is left alone";
    // Puts the mode back before the root and the host are taken down.
    host.core().setVstMode (false, {});
}

} // namespace
} // namespace ravu::ui
