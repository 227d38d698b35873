// The editor's developer command: preview states of a development build, and the start of the
// self-test and the showcase. Delayed steps are the runner's own and are dropped with it (the
// editor owns it); answers of the service hold it weakly.
#include "ui/dev/DevCommandRunner.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "core/fake/FakeRavuServer.h"
#include "ui/dev/DevCommands.h"
#include "ui/modals/ProfileDialogHost.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/ReportModal.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/DevOptions.h"

#include <iostream>

namespace ravu::ui::dev
{
using core::text::utf8;

namespace
{
/** The dialog the room screen's profile slot shows (a profile or a report), or null. */
ui::Modal* roomPersonDialog (ui::AppRoot* root)
{
    // A null at one step makes the next step null too, and the cast gives null when the open modal
    // is not a ProfileDialogHost. Callers therefore test just the end result, after casting it to
    // the dialog they expect.
    auto* screen = root != nullptr ? root->jamScreen() : nullptr;
    auto* host = screen != nullptr ? dynamic_cast<ui::ProfileDialogHost*> (screen->openModal()) : nullptr;
    return host != nullptr ? host->shown() : nullptr;
}
} // namespace

// The runner does its work in its constructor, so calling the returned function already starts the
// options and the command. The editor's root has to exist by then, or the run does nothing.
RavuEditor::DevCommandMaker DevCommandRunner::maker()
{
    return [] (RavuEditor& editor) { return std::make_unique<DevCommandRunner> (editor); };
}

// Everything starts from here: the chrome and sidebar options are applied at once, the animation
// steps are queued, and the command runs last. The test for a missing root comes first because
// applyCommand() dereferences the root without a test of its own.
DevCommandRunner::DevCommandRunner (RavuEditor& e) : editor (e), core (&e.getCore())
{
    if (appRoot() == nullptr)
        return;
    const auto& options = ui::devOptions().values;
    const auto chrome = options["chrome"];
    if (chrome == "mac" || chrome == "flat" || chrome == "win")
    {
        // "mac" picks 0, while "flat" and "win" both pick 1; another value leaves the chrome as it
        // is. The layout and repaint follow by hand so that the forced chrome shows at once.
        appRoot()->forceChrome (chrome == "mac" ? 0 : 1);
        appRoot()->resized();
        appRoot()->repaint();
    }
    if (options["sidebar"] == "collapsed")
        appRoot()->sidebar().setCollapsed (true);
    // The sequence is a comma-separated list. Blank entries are dropped before the steps are
    // numbered, so "send,,chat" gives two steps with no pause for the gap between them.
    juce::StringArray tokens;
    tokens.addTokens (options["anim-seq"], ",", "");
    tokens.trim();
    tokens.removeEmptyStrings();
    for (int i = 0; i < tokens.size(); ++i)
    {
        const auto token = tokens[i];
        // Step 0 runs at 2500 ms and step 1 at 3500 ms. The repaints of step 0 come at 3200 and
        // 3350 ms, so both are done before the next step begins.
        const int at = ui::devcommand::animStepDelayMs (i);
        delayedCalls.after (at, [this, token] { runAnimationStep (token); });
        for (int repaintAt : { at + 700, at + 850 })
            delayedCalls.after (repaintAt, [this] { editor.repaint(); });
    }
    // This runs now, ahead of the queued animation steps, the first of which waits 2500 ms. A
    // sequence can therefore act on the state that the command has set up, if that state is ready
    // by then.
    applyCommand (ui::devOptions().devCommand);
}

// Plays one token of the sequence. Most tokens toggle, so naming one twice brings the first state
// back, whereas "min" and "unmin" set a definite state. Panel tokens need an open jam screen and
// are skipped without one.
void DevCommandRunner::runAnimationStep (const juce::String& token)
{
    // The root is looked up when the step fires, not when it was queued, because it may have gone
    // in between.
    if (appRoot() != nullptr)
    {
        auto& side = appRoot()->sidebar();
        auto* jam = appRoot()->jamScreen();
        if (token == "sidebar")
            side.setCollapsed (! side.isCollapsed());
        else if (token == "rooms" || token == "friends" || token == "offline")
            side.toggleSection (token);
        else if ((token == "send" || token == "mon" || token == "chat") && jam != nullptr)
            jam->togglePanel (token);
        else if (token == "min" || token == "unmin")
            appRoot()->setJamMinimised (token == "min");
        else if (token == "modal" && side.onAddFriend)
            side.onAddFriend();
        else if (token == "close")
        {
            // The home screen's modals close whether or not a jam screen exists; the room's popups
            // close as well when there is one.
            appRoot()->homeScreen().closeModals();
            if (jam != nullptr)
                jam->closePopups();
        }
    }
    // The token is printed even when it matched nothing or the root was gone, so this line tells
    // that the step's time came, not that it had an effect.
    std::cerr << "RAVU dev: anim " << token.toRawUTF8() << std::endl;
}

// The first matching branch wins, so order matters: the exact "jam:chat" group and "jam:mod=" must
// stand before the general "jam:" prefix, which would otherwise send them to createDevRoom(). The
// caller must have checked that the root exists. The fake server and the jam session may be null,
// and the branches that use them test for that.
void DevCommandRunner::applyCommand (const juce::String& command)
{
    auto& root = *appRoot();
    auto& homeScreen = root.homeScreen();
    auto* fake = core->fakeServer();
    auto* jam = core->jamSession();
    const auto& store = core->appStore();

    if (command == "uitest")
        editor.startSelfTest();
    else if (command == "showcase")
        editor.startShowcase();
    else if (command == "create")
        homeScreen.openCreateRoom();
    else if (command == "filter")
        homeScreen.openFilterModal();
    else if (command == "code")
        homeScreen.openJoinCodeModal();
    else if (command == "notif")
        homeScreen.toggleNotifications();
    else if (command == "profilemenu")
    {
        if (root.sidebar().onProfileButton)
            root.sidebar().onProfileButton();
    }
    else if (command == "rooms")
        root.showHomeSection (1);
    else if (command.startsWith ("addfriend"))
        homeScreen.openAddFriendWith (ui::devcommand::addFriendText (command));
    else if (command.startsWith ("sidebar="))
    {
        const auto f = ui::devcommand::sidebarFold (command);
        root.sidebar().setFoldPreview (f.open, f.value);
    }
    else if (command == "notifinv")
    {
        if (fake != nullptr)
            fake->simulateFriendInvite();
        // The list opens 2.5 s after the simulated invitation, which gives the invitation time to
        // arrive first. The root is tested again because the step runs later.
        delayedCalls.after (2500, [this] {
            if (appRoot() != nullptr)
                appRoot()->homeScreen().toggleNotifications();
        });
    }
    else if (command == "sendoff")
    {
        if (jam != nullptr)
            jam->setSendMuted (true);
    }
    else if (command == "profile" || command == "friendreq" || command == "profilereq")
        applyFriendCommand (command);
    else if (command == "fail")
        root.showJoinFailure (0);
    else if (command == "toast" || command == "toastline")
    {
        // Both toast commands also start an invitation when there is a fake server. They differ in
        // the toast itself: "toast" passes a second text, "toastline" leaves it empty.
        if (fake != nullptr)
            fake->simulateFriendInvite();
        if (command == "toast")
            root.showToast (utf8 ("방장이 방을 닫았어요"), utf8 ("금요일 밤 홍대 밴드 합주"), 0, 6000);
        else
            root.showToast (utf8 ("친구가 지금 오프라인이에요"), {}, 0, 6000);
    }
    else if (command == "ping")
        core->appStore().setMyRtt (8);
    else if (command == "jam:chat" || command == "jam:links" || command == "jam:chatwide" || command == "jam:ping")
    {
        // The choice is an index into the public rooms, or -1 when no room qualifies, in which
        // case nothing is joined.
        const int i = ui::devcommand::chooseRoom (store.state().publicRooms, false);
        if (i >= 0 && core->homeController() != nullptr)
            core->homeController()->joinRoom (store.state().publicRooms[(size_t) i].id,
                                              [safe = juce::WeakReference<DevCommandRunner> (this), command] (auto) {
                                                  // The answer may come after the runner has been
                                                  // destroyed, so the weak reference is tested before
                                                  // anything else is touched. The result itself is
                                                  // ignored: the preview methods return by themselves
                                                  // when there is no current room.
                                                  if (safe == nullptr)
                                                      return;
                                                  // The latency preview runs straight away, while the
                                                  // chat samples wait 800 ms. A plain pointer is
                                                  // enough inside the delayed step, because pending
                                                  // steps are dropped together with the runner.
                                                  if (command == "jam:ping")
                                                      safe->runLatencyPreview();
                                                  else
                                                      safe->delayedCalls.after (800, [e = safe.get(), command] { e->runChatSamples (command); });
                                              });
    }
    else if (command.startsWith ("jam:mod="))
        startModerationPreview (command.fromFirstOccurrenceOf ("=", false, false));
    else if (command == "jam" || command.startsWith ("jam:"))
        createDevRoom (command);
    else if (command.startsWith ("settings"))
    {
        // A plain "settings" opens page 0, and so does a page name that is not known.
        editor.openSettings (ui::devcommand::settingsPage (command));
        // The profile page takes the named picture as if it had been picked in the file chooser.
        if (const auto path = ui::devOptions().values["pick-photo"]; path.isNotEmpty())
            delayedCalls.after (800, [this, path] {
                // The dialog is looked up after the delay, and the cast skips the step if it has
                // been closed or another kind is open. A relative path is resolved against the
                // working directory; an absolute one is used as given.
                if (auto* dialog = dynamic_cast<ui::SettingsModal*> (editor.settingsDialog()))
                    dialog->pickPhotoFile (juce::File::getCurrentWorkingDirectory().getChildFile (path));
            });
    }
    else if (command.startsWith ("disc") || command.startsWith ("roomlost"))
    {
        // The command may combine two parts: "discbackinvite" asks for an invitation first and a
        // four-second outage after it.
        const auto o = ui::devcommand::outage (command);
        if (o.invite && fake != nullptr)
            fake->simulateFriendInvite();
        // With an invitation the outage waits 4 s, so that the invitation can come through while
        // the connection is still up. Without one it starts after 1 ms, which still puts it
        // outside the constructor's call.
        delayedCalls.after (o.invite ? 4000 : 1, [this, o] {
            if (o.roomLost)
            {
                if (appRoot() != nullptr)
                {
                    // No outage is simulated for a lost room. The notice is built here and handed
                    // straight to the root, so this path works without a fake server.
                    core::AppStore::Notice n;
                    n.kind = core::AppStore::roomLostWhileAway;
                    appRoot()->noticeReceived (n);
                }
            }
            else if (auto* f = core->fakeServer())
                f->simulateRealtimeOutage (o.seconds);
        });
    }
    else if (command.isNotEmpty())
        core::AppLog::write ("dev", utf8 ("이 빌드에서 하지 않는 개발 명령: ") + command);
}

// Three commands share this method through two negative tests: "profile" just shows the friend's
// profile, "friendreq" just joins the friend's room, and "profilereq" does both, with the join
// first. Nothing happens when the store has no such friend.
void DevCommandRunner::applyFriendCommand (const juce::String& command)
{
    const auto* found = core->appStore().findFriend (ui::devcommand::previewFriendId);
    if (found == nullptr)
        return;
    // Copied: joining changes the store that holds the entry.
    const auto entry = *found;
    if (command != "profile")
        if (auto* hc = core->homeController())
            hc->joinFriendRoom (entry, [] (auto) {});
    if (command != "friendreq" && appRoot() != nullptr)
        appRoot()->homeScreen().showProfile (entry.user);
}

// Gives each member of the current room, the user included, made-up latency figures by position.
// Nothing is set when there is no session or no current room, as after a failed join.
void DevCommandRunner::runLatencyPreview()
{
    auto* jam = core->jamSession();
    const auto& room = core->appStore().state().currentRoom;
    if (jam == nullptr || ! room.has_value())
        return;
    for (size_t k = 0; k < room->members.size(); ++k)
    {
        const auto [latency, total] = ui::devcommand::previewLatency (k);
        jam->setPreviewLatency (room->members[k].user.id, latency, total);
    }
}

// Fills the chat with sample lines. Lines from others are posted under real member ids taken from
// the room, and the user's own go through the normal send path, so both kinds of entry appear.
void DevCommandRunner::runChatSamples (const juce::String& command)
{
    auto* jam = core->jamSession();
    const auto& state = core->appStore().state();
    if (jam == nullptr || ! state.currentRoom.has_value())
        return;
    // Collects everyone but the user; if the store does not know the user, all members count as
    // others. From the empty test on, others[0] exists, while others[1] and others[2] need the
    // size tests made further down.
    juce::StringArray others;
    for (const auto& m : state.currentRoom->members)
        if (! state.me.has_value() || m.user.id != state.me->id)
            others.add (m.user.id);
    if (others.isEmpty())
        return;
    auto& chat = jam->chat();
    auto say = [&chat] (const char* text) { chat.send (utf8 (text)); };
    if (command == "jam:links")
    {
        // The link samples vary what surrounds a link: a space before it, brackets and commas
        // around it, Korean text directly against it, and one address too long for a line. The
        // method returns after them, so the ordinary conversation is not added.
        jam->postMemberNotice (others[0], utf8 ("악보는 여기 있어요 https://example.com/scores/setlist.pdf"));
        jam->postMemberNotice (others[0], utf8 ("참고 영상 (example.com/watch?v=1) https://example.com/a, https://example.com/b"));
        say ("녹음본은여기https://example.com/rec");
        say ("https://example.com/very/long/path/to/a/recording/of/the/whole/jam?session=20261227&part=drums&take=3&format=flac");
        return;
    }
    if (command == "jam:chatwide" && appRoot() != nullptr && appRoot()->jamScreen() != nullptr)
        appRoot()->jamScreen()->setSidePanelWidth (100000, false);
    jam->postMemberNotice (others[0], utf8 ("다들 들어오셨네요! 오늘은 셋리스트 순서대로 가 볼게요"));
    jam->postMemberNotice (others[0], utf8 ("첫 곡 템포 92로 맞춰 주세요"));
    if (others.size() > 1)
        jam->postMemberNotice (others[1], utf8 ("넵 좋아요. 브릿지에서 한 번 쉬고 들어가는 거 맞죠? 지난번에 거기서 다들 엇갈려서 이번엔 제가 손으로 신호 드릴게요"));
    say ("좋아요, 저는 준비됐어요");
    if (command == "jam:chatwide")
        say ("패널을 넓히면 내 말풍선도 넓어져요. 목록 안쪽 폭의 75% 까지, 최대 420 이에요. 상대 메시지는 전체 폭을 써요");
    if (others.size() > 2)
        jam->postMemberNotice (others[2], utf8 ("드럼 소리 잘 들려요?"));
    // This sender id is not taken from the member list. It stands for someone who has left, so the
    // chat has to draw the line without knowing the person's part.
    jam->postMemberNotice ("u_left_preview", utf8 ("저는 먼저 나갈게요 (방을 나간 사람: 파트를 몰라 빈 원)"));
}

// Serves two commands: "jam:chatfill" sends 300 messages and then works the panels, while
// "jam:fold=" sends 40 and then sets one panel's fold. The jam screen must be open in both cases.
void DevCommandRunner::runFillSamples (const juce::String& command)
{
    auto* jam = core->jamSession();
    if (jam == nullptr || appRoot() == nullptr || appRoot()->jamScreen() == nullptr)
        return;
    const bool fill = command == "jam:chatfill";
    // Every third message carries a longer tail, so the list mixes short and long rows instead of
    // having one uniform height.
    for (int i = 1; i <= (fill ? 300 : 40); ++i)
        jam->chat().send (utf8 ("미리 보기 메시지 ") + juce::String (i)
                          + (i % 3 == 0 ? utf8 (" · 조금 길게 써서 두 줄로 넘어가는지 보는 문장이에요") : juce::String()));
    if (fill)
    {
        // Each panel is named twice in a row, so it is toggled and then toggled back a second
        // later: chat at 1 and 2 s, send at 3 and 4 s, mon at 5 and 6 s. The panels end in the
        // state they began in.
        const char* panels[] { "chat", "chat", "send", "send", "mon", "mon" };
        for (int k = 0; k < 6; ++k)
            delayedCalls.after (1000 * (k + 1), [this, panel = juce::String (panels[k])] {
                if (appRoot() != nullptr && appRoot()->jamScreen() != nullptr)
                    appRoot()->jamScreen()->togglePanel (panel);
            });
        return;
    }
    // The send and monitor cards are the dock's; the room screen hands their folds to it.
    const auto f = ui::devcommand::panelFold (command);
    // The fold is applied after the messages have been sent. If the root has no dock, the 40
    // messages are all that this command leaves.
    if (auto* dock = appRoot()->audioDock())
        dock->setPanelFold (f.panel, f.value);
}

// Sends three awkward texts: a received one with a blank line inside, an own one with two lines,
// and an own one with a long run that has no spaces. The draft is set last, so it is what stays in
// the input field.
void DevCommandRunner::runInputSamples (const juce::String& command)
{
    auto* jam = core->jamSession();
    auto* screen = appRoot() != nullptr ? appRoot()->jamScreen() : nullptr;
    if (jam == nullptr || screen == nullptr)
        return;
    jam->postMemberNotice ("u_left_preview", utf8 ("받은 여러 줄 메시지예요\n둘째 줄\n\n한 줄 띄고 넷째 줄"));
    jam->chat().send (utf8 ("내 여러 줄 메시지\n두 번째 줄이에요"));
    jam->chat().send (utf8 ("긴단어도줄끝에서끊겨요ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
    screen->chatPanel().setChatDraft (ui::devcommand::inputDraft (command));
}

// The first three previews belong to the sidebar and the home screen and work even if the room was
// not made. The last three need the jam screen and are skipped without it, as is an unknown name.
void DevCommandRunner::runPopupPreview (const juce::String& what)
{
    if (appRoot() == nullptr)
        return;
    auto& side = appRoot()->sidebar();
    auto* screen = appRoot()->jamScreen();
    if (what == "profile")
    {
        // The handler is a function object that may be unset, and calling an empty one would
        // throw, hence the test.
        if (side.onProfileButton)
            side.onProfileButton();
    }
    else if (what == "addfriend")
    {
        if (side.onAddFriend)
            side.onAddFriend();
    }
    else if (what == "notifmenu")
        appRoot()->homeScreen().toggleNotifications();
    else if (screen != nullptr && what == "requests")
        screen->toggleJoinRequests();
    else if (screen != nullptr && what == "notif")
        screen->toggleNotifications();
    else if (screen != nullptr && what == "gear")
        screen->openRoomSettings();
}

// Uses the first friend in the store who can be invited, and returns after that one. If nobody can
// be invited, nothing opens.
void DevCommandRunner::runInvitePreview (bool pending)
{
    auto* screen = appRoot() != nullptr ? appRoot()->jamScreen() : nullptr;
    if (screen == nullptr)
        return;
    for (const auto& f : core->appStore().state().friends)
        if (f.canInvite)
        {
            // A friend who can be invited is not in the room: the profile opens from the record.
            const auto user = f.user;
            screen->showProfileFor (user);
            // The invitation is sent 2.5 s after the profile opens, so the profile is already on
            // screen when its state changes. Just the id is kept for the delayed step.
            if (pending)
                delayedCalls.after (2500, [this, id = user.id] {
                    if (auto* hc = core->homeController())
                        hc->inviteUser (id, [] (auto) {});
                });
            return;
        }
}

// Joins a public room that already has someone in it, since the previews need a person to act on.
// The member list is tested apart from the count that chooseRoom() looks at, because front() on an
// empty list is undefined.
void DevCommandRunner::startModerationPreview (const juce::String& value)
{
    const auto& rooms = core->appStore().state().publicRooms;
    const int i = ui::devcommand::chooseRoom (rooms, true);
    auto* hc = core->homeController();
    if (i < 0 || hc == nullptr || rooms[(size_t) i].members.empty())
        return;
    // The id and the member are copied before joining, because joining changes the store that the
    // rooms reference points into.
    const auto roomId = rooms[(size_t) i].id;
    const auto member = rooms[(size_t) i].members.front().user;
    // The history is seeded before the join, so that it is already in the room when the user
    // enters.
    if (auto* fake = core->fakeServer())
        fake->addSeedChat (roomId, 60);
    // The join's result is not looked at; after a failure runModerationPreview() finds no jam
    // screen and returns.
    hc->joinRoom (roomId, [safe = juce::WeakReference<DevCommandRunner> (this), value, member] (auto) {
        if (safe != nullptr)
            safe->delayedCalls.after (900, [e = safe.get(), value, member] { e->runModerationPreview (value, member); });
    });
}

// Runs one of the moderation previews in the joined room. All of them need the fake server and the
// jam screen; the jam session is tested just in "history", the one branch that uses it.
void DevCommandRunner::runModerationPreview (const juce::String& value, const core::UserPublic& member)
{
    auto* fake = core->fakeServer();
    auto* screen = appRoot() != nullptr ? appRoot()->jamScreen() : nullptr;
    auto* jam = core->jamSession();
    if (fake == nullptr || screen == nullptr)
        return;
    if (value == "history")
    {
        if (jam == nullptr)
            return;
        // The failure is armed before the message is sent, so that this very message is the one
        // that fails.
        fake->chatFailNext = 1;
        jam->chat().send (utf8 ("이 메시지는 보내지 못했어요"));
    }
    else if (value == "menu" || value == "reported")
    {
        const auto& room = core->appStore().state().currentRoom;
        if (value == "reported" && room.has_value())
        {
            // The reports are recorded before the profile opens, so that it can show them from the
            // start. The photo report carries no room id and is added just for a member who has a
            // photo.
            fake->addReport (member.id, room->id, "abuse");
            if (member.photoVersion.has_value())
                fake->addReport (member.id, {}, "photo");
        }
        screen->showProfileFor (member);
        // The profile gets 600 ms to open and is then looked up afresh. The menu is toggled just
        // when it is closed, since toggling an open one would hide it.
        delayedCalls.after (600, [this] {
            auto* profile = dynamic_cast<ui::ProfileModal*> (roomPersonDialog (appRoot()));
            if (profile != nullptr && ! profile->isMoreMenuOpen())
                profile->toggleMoreMenu();
        });
    }
    else if (value == "report")
    {
        screen->openReportFor (member);
        delayedCalls.after (900, [this] {
            auto* report = dynamic_cast<ui::ReportModal*> (roomPersonDialog (appRoot()));
            if (report == nullptr)
                return;
            // The form is submitted twice: first with a reason and no description, then again with
            // the description filled in. The field is changed between the two calls, so their
            // order must stay.
            report->reasonChoice.setSelectedId ("noise");
            report->submit();
            report->descriptionInput.setText (utf8 ("합주 중에 일부러 큰 소리를 계속 냈어요"), true);
            report->submit();
        });
    }
    else if (value == "notif")
    {
        // The sanctions come in two rounds. After 800 ms the suspension is lifted and an "other"
        // warning is issued, directly followed by voidLatestSanction(), so that warning is the
        // latest one at that moment. The list opens another 1500 ms later, 2.3 s after the start.
        fake->issueWarning ("noise");
        fake->issueSuspension (10080, "abuse");
        delayedCalls.after (800, [this] {
            if (auto* f = core->fakeServer())
            {
                f->liftSuspension();
                f->issueWarning ("other");
                f->voidLatestSanction();
            }
            delayedCalls.after (1500, [this] {
                if (appRoot() != nullptr)
                    appRoot()->homeScreen().toggleNotifications();
            });
        });
    }
}

// Makes a room with the settings the preview needs and leaves the rest to runRoomFollowUp().
// Without a home controller neither happens.
void DevCommandRunner::createDevRoom (const juce::String& command)
{
    auto* hc = core->homeController();
    if (hc == nullptr)
        return;
    // The commands named here get a public room with entry by approval, most of them because their
    // follow-up simulates a join request. Other commands get a private room.
    const bool approval = command == "jam:host" || command == "jam:minihost" || command == "jam:miniarm" || command == "jam:wide"
                       || command == "jam:minireqs" || command.startsWith ("jam:pop=");
    core::RoomCreate r;
    r.type = approval ? "public" : "private";
    if (approval)
        r.entryMode = juce::String ("approval");
    if (command == "jam:minihost" || command == "jam:miniarm")
        r.title = utf8 ("금요일 밤 홍대 밴드 합주 셋리스트 처음부터 끝까지");
    else if (command == "jam:headerarm")
        r.title = utf8 ("금요일 밤 홍대 밴드 합주 셋리스트를 처음부터 끝까지");
    else
        r.title = utf8 ("금요일 밤 합주");
    r.capacity = 6;
    // The follow-up runs after a failure too, on whatever screens there are.
    hc->createRoom (r, [safe = juce::WeakReference<DevCommandRunner> (this), command, approval] (auto) {
        if (safe != nullptr)
            safe->runRoomFollowUp (command, approval);
    });
}

// Carries out the part of a preview that needs the room. The prefixes are tested before the exact
// names, and a plain "jam" matches no branch, so it ends with just the room.
void DevCommandRunner::runRoomFollowUp (const juce::String& command, bool approval)
{
    auto* fake = core->fakeServer();
    auto* jam = core->jamSession();
    // Wraps an action on the jam screen for a delayed call. The screen is looked up when the call
    // fires, and the action is skipped if the screen has gone by then.
    auto onScreen = [this] (std::function<void (ui::JamScreen&)> fn) {
        return [this, fn = std::move (fn)] {
            if (appRoot() != nullptr && appRoot()->jamScreen() != nullptr)
                fn (*appRoot()->jamScreen());
        };
    };
    if (command.startsWith ("jam:mini"))
    {
        // "jam:minireqs" brings two join requests and the other approval previews one. A
        // "jam:mini" command without approval brings none.
        if (approval && fake != nullptr)
            for (int i = 0; i < (command == "jam:minireqs" ? 2 : 1); ++i)
                fake->simulateJoinRequest();
        // The text after "jam:mini" becomes the preview's key, so "jam:minihost" passes "host" to
        // the home screen.
        delayedCalls.after (800, [this, approval, key = command.fromFirstOccurrenceOf ("jam:mini", false, false)] {
            if (appRoot() == nullptr)
                return;
            // The jam is minimised before the three messages are posted, so they arrive while the
            // room is out of view. The home preview is applied last, on top of that state.
            appRoot()->setJamMinimised (true);
            if (auto* j = core->jamSession(); approval && j != nullptr)
                for (int i = 1; i <= 3; ++i)
                    j->postMemberNotice ("u_left_preview", utf8 ("미리 보기 채팅 ") + juce::String (i));
            appRoot()->homeScreen().applyPreview (key);
        });
    }
    else if (command.startsWith ("jam:input"))
        delayedCalls.after (500, [this, command] { runInputSamples (command); });
    else if (command.startsWith ("jam:pop="))
    {
        // Each popup command simulates a join request first, so the requests popup has an entry to
        // show. The popup opens 1.2 s later.
        if (fake != nullptr)
            fake->simulateJoinRequest();
        delayedCalls.after (1200, [this, what = command.fromFirstOccurrenceOf ("=", false, false)] { runPopupPreview (what); });
    }
    else if (command == "jam:headerarm")
        delayedCalls.after (3500, onScreen ([] (ui::JamScreen& s) { s.leaveButton().triggerClick(); }));
    else if (command == "jam:wide")
        delayedCalls.after (300, onScreen ([] (ui::JamScreen& s) { s.setSidePanelWidth (100000, false); }));
    else if (command == "jam:sendoff")
    {
        if (jam != nullptr)
        {
            jam->setSelfMonitor (true);
            jam->setSendMuted (true);
        }
    }
    else if (command.startsWith ("jam:fold=") || command == "jam:chatfill")
        delayedCalls.after (800, [this, command] { runFillSamples (command); });
    else if (command == "jam:invite" || command == "jam:invite=pending")
        delayedCalls.after (800, [this, pending = command.endsWith ("pending")] { runInvitePreview (pending); });
    else if (command == "jam:disc" || command == "jam:discback")
    {
        // "jam:disc" asks for a 60-second outage and "jam:discback" for 4 seconds, the same
        // lengths that the commands without "jam:" use.
        if (fake != nullptr)
            fake->simulateRealtimeOutage (command == "jam:disc" ? 60 : 4);
    }
    else if (command == "jam:host" && fake != nullptr)
        fake->simulateJoinRequest();
}

} // namespace ravu::ui::dev
