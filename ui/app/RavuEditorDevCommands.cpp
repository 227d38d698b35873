// The editor's developer command: preview states of a development build, and the start of the
// self-test. Every delayed step holds the editor weakly and does nothing once it is gone.
#include "ui/app/RavuEditor.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "ui/app/DevCommands.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/DevOptions.h"

#include <iostream>

namespace ravu
{
using core::text::utf8;

// The function-local static is built on the first call, so the program can fill it from another
// file's start-up code whatever the initialisation order. The caller gets a reference to assign
// to; until then the function is empty, which applyCommand tests before calling it.
RavuEditor::SelfTestMaker& RavuEditor::selfTestMaker()
{
    static SelfTestMaker maker;
    return maker;
}

void RavuEditor::quitWith (int code)
{
    // Posted rather than run in place, so the caller's stack unwinds first; the self-test reports
    // its end from inside its own callback. Nothing of the editor is captured, so the quit still
    // happens if the editor is gone by then.
    juce::MessageManager::callAsync ([code] {
        // Null when no JUCE application object exists, as when a host loads the code as a plugin;
        // the request is then dropped.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
        {
            // Set before the quit request, because this is the value the process exits with.
            app->setApplicationReturnValue (code);
            app->systemRequestedQuit();
        }
    });
}

namespace
{
// Runs fn once after ms milliseconds on the message thread and hands it the live editor. Callers
// use that reference and capture no raw this, which would slip past the weak check.
template <typename Fn>
void later (RavuEditor* editor, int ms, Fn&& fn)
{
    // A callAfterDelay call cannot be cancelled, so it may fire after the editor's destruction;
    // the SafePointer reads null from then on.
    juce::Timer::callAfterDelay (ms, [safe = juce::Component::SafePointer<RavuEditor> (editor), fn = std::forward<Fn> (fn)]() mutable {
        if (safe != nullptr)
            fn (*safe);
    });
}
} // namespace

void RavuEditor::applyDevCommand()
{
    // Keeps the precondition of applyCommand, which dereferences the root without a check of its
    // own.
    if (appRoot == nullptr)
        return;
    const auto& options = ui::devOptions().values;
    const auto chrome = options["chrome"];
    if (chrome == "mac" || chrome == "flat" || chrome == "win")
    {
        // "mac" maps to 0, while "flat" and "win" both map to 1.
        appRoot->forceChrome (chrome == "mac" ? 0 : 1);
        // Forcing the chrome changes no bounds here, so layout and painting are asked for by hand.
        appRoot->resized();
        appRoot->repaint();
    }
    if (options["sidebar"] == "collapsed")
        appRoot->sidebar().setCollapsed (true);
    // Blank entries are dropped before the steps are numbered, so they take up no time slot:
    // "sidebar, ,close" gives sidebar as step 0 and close as step 1.
    juce::StringArray tokens;
    tokens.addTokens (options["anim-seq"], ",", "");
    tokens.trim();
    tokens.removeEmptyStrings();
    for (int i = 0; i < tokens.size(); ++i)
    {
        const auto token = tokens[i];
        const int at = ui::devcommand::animStepDelayMs (i);
        // All steps are scheduled now, each with its own delay from this moment, instead of one
        // starting the next. A step that finds nothing to do therefore does not hold up the later
        // ones.
        later (this, at, [token] (RavuEditor& e) { e.runAnimationStep (token); });
        // Two full repaints follow each step: one that runs at 1000 ms is repainted at 1700 and
        // 1850 ms.
        for (int repaintAt : { at + 700, at + 850 })
            later (this, repaintAt, [] (RavuEditor& e) { e.repaint(); });
    }
    // Runs straight away, ahead of the animation steps above, which wait for the message loop.
    applyCommand (ui::devOptions().devCommand);
}

// Plays one "anim-seq" token. "sidebar" and the section names flip the present state, so giving
// one twice restores it, while "min" and "unmin" set a fixed state. An unknown token changes
// nothing.
void RavuEditor::runAnimationStep (const juce::String& token)
{
    if (appRoot != nullptr)
    {
        auto& side = appRoot->sidebar();
        auto* jam = appRoot->jamScreen();
        if (token == "sidebar")
            side.setCollapsed (! side.isCollapsed());
        else if (token == "rooms" || token == "friends" || token == "offline")
            side.toggleSection (token);
        else if (token == "min" || token == "unmin")
            appRoot->setJamMinimised (token == "min");
        else if (token == "modal" && side.onAddFriend)
            side.onAddFriend();
        else if (token == "close")
        {
            appRoot->homeScreen().closeModals();
            if (jam != nullptr)
                jam->closePopups();
        }
    }
    // Written for every token, even one that had no effect, so the output marks when each step
    // ran.
    std::cerr << "RAVU dev: anim " << token.toRawUTF8() << std::endl;
}

// Runs one command through a chain where the first match wins, so order matters: the jam: names
// that join a public room must stay above the general "jam:" prefix, which would otherwise create
// a room for them. Needs a live appRoot.
void RavuEditor::applyCommand (const juce::String& command)
{
    auto& root = *appRoot;
    auto& homeScreen = root.homeScreen();
    // The fake server and the jam session can each be null, so every branch tests them before use.
    auto* fake = core->fakeServer();
    auto* jam = core->jamSession();
    const auto& store = core->appStore();

    if (command == "uitest")
    {
        // Destroys an earlier run before the next is made, so two runners never act on the editor
        // together.
        uiSelfTest.reset();
        // Calling an empty std::function throws, so a missing runner ends the process with code 1
        // instead. When one is present, any failure count other than 0 also becomes 1: 3 failures
        // exit with 1.
        if (! selfTestMaker())
        {
            core::AppLog::write ("dev", utf8 ("이 빌드에는 UI 자가 테스트가 없음"));
            quitWith (1);
            return;
        }
        // The runner starts its timer itself once its steps are built.
        uiSelfTest = selfTestMaker() (*this, ui::devOptions().values["uitest"], [] (int failures) { quitWith (failures != 0 ? 1 : 0); });
    }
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
    else if (command.startsWith ("sidebar="))
    {
        const auto f = ui::devcommand::sidebarFold (command);
        root.sidebar().setFoldPreview (f.open, f.value);
    }
    else if (command == "notifinv")
    {
        if (fake != nullptr)
            fake->simulateFriendInvite();
        // The panel is toggled 2.5 seconds after the invite, so it opens if it was closed and
        // closes if it was already open.
        later (this, 2500, [] (RavuEditor& e) {
            if (e.appRoot != nullptr)
                e.appRoot->homeScreen().toggleNotifications();
        });
    }
    else if (command == "sendoff")
    {
        if (jam != nullptr)
            jam->setSendMuted (true);
    }
    else if (command == "fail")
        root.showJoinFailure (0);
    else if (command == "toast" || command == "toastline")
    {
        if (fake != nullptr)
            fake->simulateFriendInvite();
        // The first form has a title and a detail line; the other passes an empty detail to show
        // the single-line layout.
        if (command == "toast")
            root.showToast (utf8 ("방장이 방을 닫았어요"), utf8 ("금요일 밤 홍대 밴드 합주"), 0, 6000);
        else
            root.showToast (utf8 ("친구가 지금 오프라인이에요"), {}, 0, 6000);
    }
    else if (command == "ping")
        core->appStore().setMyRtt (8);
    else if (command == "jam:chat" || command == "jam:links" || command == "jam:chatwide" || command == "jam:ping")
    {
        const int i = ui::devcommand::chooseRoom (store.state().publicRooms, false);
        // A negative index means no room was chosen; it must be ruled out before the cast to
        // size_t, which would turn it into a huge index.
        if (i >= 0 && core->homeController() != nullptr)
            core->homeController()->joinRoom (store.state().publicRooms[(size_t) i].id,
                                              [safe = SafePointer<RavuEditor> (this), command] (auto) {
                                                  // The join can complete after the editor has closed.
                                                  // Its result is ignored, because the preview methods
                                                  // check for a session and a current room themselves.
                                                  if (safe == nullptr)
                                                      return;
                                                  if (command == "jam:ping")
                                                      safe->runLatencyPreview();
                                                  else
                                                      later (safe.getComponent(), 800, [command] (RavuEditor& e) { e.runChatSamples (command); });
                                              });
    }
    else if (command == "jam" || command.startsWith ("jam:"))
        createDevRoom (command);
    else if (command.startsWith ("settings"))
    {
        openSettings (ui::devcommand::settingsPage (command));
        // The profile page takes the named picture as if it had been picked in the file chooser.
        if (const auto path = ui::devOptions().values["pick-photo"]; path.isNotEmpty())
            later (this, 800, [path] (RavuEditor& e) {
                // The dialog is held as a plain component and may have been closed during the
                // delay; the cast gives null in that case.
                if (auto* dialog = dynamic_cast<ui::SettingsModal*> (e.settingsDialog()))
                    dialog->pickPhotoFile (juce::File::getCurrentWorkingDirectory().getChildFile (path));
            });
    }
    else if (command.startsWith ("disc") || command.startsWith ("roomlost"))
    {
        const auto o = ui::devcommand::outage (command);
        if (o.invite && fake != nullptr)
            fake->simulateFriendInvite();
        // With an invite the outage waits 4 seconds, otherwise 1 ms, which still puts it after
        // this call returns. The lambda looks the fake server up again instead of keeping the
        // pointer from above.
        later (this, o.invite ? 4000 : 1, [o] (RavuEditor& e) {
            if (o.roomLost)
            {
                if (e.appRoot != nullptr)
                {
                    // Hands the notice straight to the root, so the store's own state is left as
                    // it was.
                    core::AppStore::Notice n;
                    n.kind = core::AppStore::roomLostWhileAway;
                    e.appRoot->noticeReceived (n);
                }
            }
            else if (auto* f = e.core->fakeServer())
                f->simulateRealtimeOutage (o.seconds);
        });
    }
    else if (command.isNotEmpty())
        core::AppLog::write ("dev", utf8 ("이 빌드에서 하지 않는 개발 명령: ") + command);
}

void RavuEditor::runLatencyPreview()
{
    // Fixed pairs handed out by member position and reused after six: the seventh member (k = 6)
    // gets 9 and 21 again.
    static const int pairs[6][2] { { 9, 21 }, { 5, 31 }, { 14, 27 }, { 12, 51 }, { 4, 18 }, { 20, 38 } };
    auto* jam = core->jamSession();
    const auto& room = core->appStore().state().currentRoom;
    if (jam == nullptr || ! room.has_value())
        return;
    for (size_t k = 0; k < room->members.size(); ++k)
        jam->setPreviewLatency (room->members[k].user.id, pairs[k % 6][0], pairs[k % 6][1]);
}

void RavuEditor::runChatSamples (const juce::String& command)
{
    auto* jam = core->jamSession();
    const auto& state = core->appStore().state();
    if (jam == nullptr || ! state.currentRoom.has_value())
        return;
    // Ids of the members other than the user, in room order, to serve as senders. If the own
    // profile is not known yet, everyone counts as another.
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
        // Notices carry another member's id as sender, while say sends through the user's own
        // chat, so both sides of the list get links.
        jam->postMemberNotice (others[0], utf8 ("악보는 여기 있어요 https://example.com/scores/setlist.pdf"));
        jam->postMemberNotice (others[0], utf8 ("참고 영상 (example.com/watch?v=1) https://example.com/a, https://example.com/b"));
        say ("녹음본은여기https://example.com/rec");
        say ("https://example.com/very/long/path/to/a/recording/of/the/whole/jam?session=20261227&part=drums&take=3&format=flac");
        return;
    }
    // Asks for far more width than a window has, before the messages go in.
    if (command == "jam:chatwide" && appRoot != nullptr && appRoot->jamScreen() != nullptr)
        appRoot->jamScreen()->setSidePanelWidth (100000, false);
    jam->postMemberNotice (others[0], utf8 ("다들 들어오셨네요! 오늘은 셋리스트 순서대로 가 볼게요"));
    jam->postMemberNotice (others[0], utf8 ("첫 곡 템포 92로 맞춰 주세요"));
    // The samples adapt to the room: with two others the second speaks, and the third line below
    // needs a third.
    if (others.size() > 1)
        jam->postMemberNotice (others[1], utf8 ("넵 좋아요. 브릿지에서 한 번 쉬고 들어가는 거 맞죠? 지난번에 거기서 다들 엇갈려서 이번엔 제가 손으로 신호 드릴게요"));
    say ("좋아요, 저는 준비됐어요");
    if (command == "jam:chatwide")
        say ("패널을 넓히면 내 말풍선도 넓어져요. 목록 안쪽 폭의 75% 까지, 최대 420 이에요. 상대 메시지는 전체 폭을 써요");
    if (others.size() > 2)
        jam->postMemberNotice (others[2], utf8 ("드럼 소리 잘 들려요?"));
    // This id is not taken from the member list, so the message has a sender who cannot be found
    // in the room.
    jam->postMemberNotice ("u_left_preview", utf8 ("저는 먼저 나갈게요 (방을 나간 사람: 파트를 몰라 빈 원)"));
}

void RavuEditor::runFillSamples (int count)
{
    auto* jam = core->jamSession();
    if (jam == nullptr || appRoot == nullptr || appRoot->jamScreen() == nullptr)
        return;
    // Counts from 1 and lengthens every third message: a count of 40 gives 13 long ones, numbers 3
    // to 39.
    for (int i = 1; i <= count; ++i)
        jam->chat().send (utf8 ("미리 보기 메시지 ") + juce::String (i)
                          + (i % 3 == 0 ? utf8 (" · 조금 길게 써서 두 줄로 넘어가는지 보는 문장이에요") : juce::String()));
}

void RavuEditor::createDevRoom (const juce::String& command)
{
    auto* hc = core->homeController();
    if (hc == nullptr)
        return;
    // These commands need a public room with approval entry, as several go on to simulate join
    // requests; the rest get a private room and leave entryMode unset.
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
    hc->createRoom (r, [safe = SafePointer<RavuEditor> (this), command] (auto) {
        if (safe == nullptr)
            return;
        // Both are fetched after the room call has completed, not captured beforehand. Commands
        // that match no branch below, such as plain "jam", stop with the room made.
        auto* fake = safe->core->fakeServer();
        auto* jam = safe->core->jamSession();
        if (command == "jam:sendoff" && jam != nullptr)
        {
            jam->setSelfMonitor (true);
            jam->setSendMuted (true);
        }
        else if ((command == "jam:disc" || command == "jam:discback") && fake != nullptr)
            fake->simulateRealtimeOutage (command == "jam:disc" ? 60 : 4);
        else if (command == "jam:host" && fake != nullptr)
            fake->simulateJoinRequest();
        else if (command.startsWith ("jam:mini"))
        {
            // Decided by the room that now exists, not by the command's name. A private room gets
            // neither join requests nor notices and is just minimised.
            const bool approval = safe->core->appStore().state().currentRoom.has_value()
                               && safe->core->appStore().state().currentRoom->isApprovalRoom();
            // "jam:minireqs" queues two requests, the other approval commands one.
            if (approval && fake != nullptr)
                for (int i = 0; i < (command == "jam:minireqs" ? 2 : 1); ++i)
                    fake->simulateJoinRequest();
            later (safe.getComponent(), 800, [approval] (RavuEditor& e) {
                if (e.appRoot == nullptr)
                    return;
                // Minimised first, so that the three notices arrive while the jam screen is
                // already small.
                e.appRoot->setJamMinimised (true);
                if (auto* j = e.core->jamSession(); approval && j != nullptr)
                    for (int i = 1; i <= 3; ++i)
                        j->postMemberNotice ("u_left_preview", utf8 ("미리 보기 채팅 ") + juce::String (i));
            });
        }
        else if (command == "jam:headerarm")
            later (safe.getComponent(), 3500, [] (RavuEditor& e) {
                if (e.appRoot != nullptr && e.appRoot->jamScreen() != nullptr)
                    e.appRoot->jamScreen()->leaveButton().triggerClick();
            });
        else if (command.startsWith ("jam:fold=") || command == "jam:chatfill")
            later (safe.getComponent(), 800, [command] (RavuEditor& e) { e.runFillSamples (command == "jam:chatfill" ? 300 : 40); });
        else if (command == "jam:wide")
            later (safe.getComponent(), 300, [] (RavuEditor& e) {
                if (e.appRoot != nullptr && e.appRoot->jamScreen() != nullptr)
                    e.appRoot->jamScreen()->setSidePanelWidth (100000, false);
            });
    });
}

} // namespace ravu
