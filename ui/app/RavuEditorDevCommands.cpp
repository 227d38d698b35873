// The editor's developer command: preview states of a development build, and the start of the
// self-test. Every delayed step holds the editor weakly and does nothing once it is gone.
#include "ui/app/RavuEditor.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "ui/app/DevCommands.h"
#include "ui/toolkit/DevOptions.h"

#include <iostream>

namespace ravu
{
using core::text::utf8;

RavuEditor::SelfTestMaker& RavuEditor::selfTestMaker()
{
    static SelfTestMaker maker;
    return maker;
}

void RavuEditor::quitWith (int code)
{
    juce::MessageManager::callAsync ([code] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
        {
            app->setApplicationReturnValue (code);
            app->systemRequestedQuit();
        }
    });
}

namespace
{
template <typename Fn>
void later (RavuEditor* editor, int ms, Fn&& fn)
{
    juce::Timer::callAfterDelay (ms, [safe = juce::Component::SafePointer<RavuEditor> (editor), fn = std::forward<Fn> (fn)]() mutable {
        if (safe != nullptr)
            fn (*safe);
    });
}
} // namespace

void RavuEditor::applyDevCommand()
{
    if (appRoot == nullptr)
        return;
    const auto& options = ui::devOptions().values;
    const auto chrome = options["chrome"];
    if (chrome == "mac" || chrome == "flat" || chrome == "win")
    {
        appRoot->forceChrome (chrome == "mac" ? 0 : 1);
        appRoot->resized();
        appRoot->repaint();
    }
    if (options["sidebar"] == "collapsed")
        appRoot->sidebar().setCollapsed (true);
    juce::StringArray tokens;
    tokens.addTokens (options["anim-seq"], ",", "");
    tokens.trim();
    tokens.removeEmptyStrings();
    for (int i = 0; i < tokens.size(); ++i)
    {
        const auto token = tokens[i];
        const int at = ui::devcommand::animStepDelayMs (i);
        later (this, at, [token] (RavuEditor& e) { e.runAnimationStep (token); });
        for (int repaintAt : { at + 700, at + 850 })
            later (this, repaintAt, [] (RavuEditor& e) { e.repaint(); });
    }
    applyCommand (ui::devOptions().devCommand);
}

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
    std::cerr << "RAVU dev: anim " << token.toRawUTF8() << std::endl;
}

void RavuEditor::applyCommand (const juce::String& command)
{
    auto& root = *appRoot;
    auto& homeScreen = root.homeScreen();
    auto* fake = core->fakeServer();
    auto* jam = core->jamSession();
    const auto& store = core->appStore();

    if (command == "uitest")
    {
        uiSelfTest.reset();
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
    else if (command == "notifinv")
    {
        if (fake != nullptr)
            fake->simulateFriendInvite();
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
        if (i >= 0 && core->homeController() != nullptr)
            core->homeController()->joinRoom (store.state().publicRooms[(size_t) i].id, [] (auto) {});
    }
    else if (command == "jam" || command.startsWith ("jam:"))
        createDevRoom (command);
    else if (command.startsWith ("settings"))
        openSettings (ui::devcommand::settingsPage (command));
    else if (command.startsWith ("disc") || command.startsWith ("roomlost"))
    {
        const auto o = ui::devcommand::outage (command);
        if (o.invite && fake != nullptr)
            fake->simulateFriendInvite();
        later (this, o.invite ? 4000 : 1, [o] (RavuEditor& e) {
            if (o.roomLost)
            {
                if (e.appRoot != nullptr)
                {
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

void RavuEditor::createDevRoom (const juce::String& command)
{
    auto* hc = core->homeController();
    if (hc == nullptr)
        return;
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
        else if (command == "jam:wide")
            later (safe.getComponent(), 300, [] (RavuEditor& e) {
                if (e.appRoot != nullptr && e.appRoot->jamScreen() != nullptr)
                    e.appRoot->jamScreen()->setSidePanelWidth (100000, false);
            });
    });
}

} // namespace ravu
