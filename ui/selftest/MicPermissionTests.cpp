/*
 * Drives the microphone permission through the hooks' pretended statuses and checks what the app
 * does with each: ask, reopen the device, warn, or stay quiet in VST mode. Each round sets a
 * status, waits for the store or the hook counters to settle, then checks the toasts and the audio
 * page of the settings. The rounds run in a fixed order, since each starts from the status, room
 * and mode the one before left. In a plugin the group adds a single skip message and nothing else.
 */
#include "ui/selftest/MicPermissionTests.h"

#include "core/base/Text.h"
#include "ui/modals/SettingsModal.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
} // namespace

UiSelfTest::MicPermissionHooks& UiSelfTest::micPermissionHooks()
{
    // One static instance, made on first use, so whoever fills in the hooks and the steps that
    // call them share the same functions and counters.
    static MicPermissionHooks hooks;
    return hooks;
}

bool MicPermissionTests::micNoticeState() const
{
    const auto& state = core.appStore().state();
    // Worked out from mode and status together, so it changes with the mode even when the status
    // stays: status 3 is a notice in device mode and none in VST mode. Status 4 is treated like 3.
    return ! state.vstMode && (state.micPermission == 3 || state.micPermission == 4);
}

int MicPermissionTests::micToastCount() const
{
    // A count and not a yes or no, so that a toast shown twice is told from one shown once.
    int n = 0;
    if (auto* r = root())
        for (auto& t : r->toasts())
            n += t != nullptr && t->title == AppRoot::micPermissionNotice() ? 1 : 0;
    return n;
}

void MicPermissionTests::build (UiSelfTest& t) { std::make_shared<MicPermissionTests> (t)->addSteps(); }

void MicPermissionTests::addSteps()
{
    if (core.configuration().isPlugin)
    {
        step ([this] { info (utf8 ("micpermission: 플러그인이라 건너뜀 (DAW 가 입력을 받는다)")); }, 0);
        return;
    }
    // The lambdas below keep a reference to the hooks after addSteps has returned; that holds
    // because they live in a static.
    auto& hooks = UiSelfTest::micPermissionHooks();
    // Written out here and not taken from AppRoot, so that the settings' warning and the toast
    // title are both compared with a fixed text.
    const auto notice = utf8 ("마이크 권한이 꺼져 있어서 내 소리가 들어오지 않아요");
    // An empty hook makes this and comeBack do nothing; the first check below reports that the
    // hooks are absent.
    auto fake = [&hooks] (int status, bool allow) { if (hooks.fakeStatus) hooks.fakeStatus (status, allow); };
    auto comeBack = [&hooks] (int status) { if (hooks.returnWithStatus) hooks.returnWithStatus (status); };
    auto permission = [this] { return core.appStore().state().micPermission; };
    auto settings = [this] { return dynamic_cast<SettingsModal*> (t.findSettingsModal()); };
    auto openAudioPage = [this] { if (auto* r = root(); r != nullptr && r->onOpenSettings) r->onOpenSettings (2); };
    auto escape = [settings] { if (auto* m = settings()) m->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };
    auto vst = [this] (bool on) { core.setVstMode (on, on ? juce::String ("Logic Pro") : juce::String()); };

    addSection (utf8 ("마이크 권한"));
    // The start is made the same for each run: no room and device mode, since VST mode keeps the
    // permission prompt from appearing.
    step ([this, vst] {
        t.leaveAnyRoom();
        vst (false);
    }, 0);
    wait (utf8 ("방 밖·장치 모드"), [this] {
        auto* h = home();
        return ! inRoom() && h != nullptr && h->isShowing() && ! core.configuration().isPlugin && ! core.appStore().state().vstMode;
    }, 6000);
    t.addToastClosedWait();
    step ([this, &hooks] { check (hooks.fakeStatus != nullptr && hooks.returnWithStatus != nullptr, utf8 ("셸의 흉내 훅 (독립 앱)")); }, 0);
    step ([fake] { fake (1, true); }, 0);
    wait (utf8 ("묻지 않음 → 허용 창 → 허용됨 → 장치 다시 엶"), [&hooks, permission] {
        return hooks.promptCount == 1 && hooks.reopenCount == 1 && permission() == 2;
    }, 3000);
    step ([this, &hooks] {
        check (hooks.promptCount == 1, utf8 ("허용 창은 한 번만 (") + juce::String (hooks.promptCount) + ")");
        check (hooks.reopenCount == 1, utf8 ("장치는 한 번만 다시 엶 (") + juce::String (hooks.reopenCount) + ")");
        check (! micNoticeState(), utf8 ("허용됨: 안내 없음"));
    }, 400);
    // The round before ended with one reopening and this one expects none, so the counters are
    // taken to start over with each fakeStatus call.
    step ([fake] { fake (1, false); }, 0);
    wait (utf8 ("묻지 않음 → 거부됨"), [&hooks, permission] { return hooks.promptCount == 1 && permission() == 3; }, 3000);
    step ([this, &hooks, openAudioPage] {
        check (hooks.reopenCount == 0, utf8 ("거부: 장치를 다시 열지 않음"));
        check (micNoticeState(), utf8 ("거부: 안내 상태"));
        openAudioPage();
    }, 300);
    wait (utf8 ("설정 › 오디오 열림"), [settings] {
        auto* m = settings();
        return m != nullptr && m->getCurrentPage() == 2 && m->isShowing();
    }, 3000);
    step ([this, &hooks, notice, settings, escape] {
        auto* m = settings();
        if (! expect (m != nullptr, utf8 ("설정 열림")))
            return;
        const auto d = m->describeMicNotice();
        check (d == notice + utf8 ("|시스템 설정 열기|1"), utf8 ("입력 장치 줄 아래 경고 + [시스템 설정 열기]: ") + d);
        m->pressMicSettingsButton();
    }, 600);
    // The press reaches the button through the message loop.
    waitOr (utf8 ("시스템 설정 요청"), [&hooks] { return hooks.systemSettingsCount > 0; }, 1000, [] {});
    step ([this, &hooks, escape] {
        check (hooks.systemSettingsCount == 1, utf8 ("[시스템 설정 열기] → 시스템 설정 (") + juce::String (hooks.systemSettingsCount) + ")");
        escape();
    }, 0);
    wait (utf8 ("설정 닫힘"), [settings] { return settings() == nullptr; }, 3000);
    t.addToastClosedWait();
    // The room is entered while the status is still denied, which is what should raise the toast.
    t.addEnterRoomSteps (false);
    step ([this, notice] {
        const int n = micToastCount();
        check (n == 1, utf8 ("방에 들어가면 토스트 한 번 (") + juce::String (n) + ")");
        check (AppRoot::micPermissionNotice() == notice, utf8 ("토스트 제목: ") + AppRoot::micPermissionNotice());
        if (auto* r = root())
            for (auto& t : r->toasts())
                if (t != nullptr && t->title == AppRoot::micPermissionNotice())
                    check (t->style == 1, utf8 ("경고 토스트"));
    }, 300);
    // Returning with status 2 must clear the toast and reopen the device; the count was still 0
    // from the denied round, so 1 means this return did it.
    step ([comeBack] { comeBack (2); }, 0);
    wait (utf8 ("켜고 돌아옴 → 토스트 사라짐·장치 다시 엶"), [this, &hooks] {
        return micToastCount() == 0 && hooks.reopenCount == 1 && ! micNoticeState();
    }, 3000);
    // Allow is true, yet an already denied status must not prompt, so the answer must never be
    // asked for.
    step ([fake] { fake (3, true); }, 0);
    step ([this, &hooks, openAudioPage] {
        check (hooks.promptCount == 0, utf8 ("이미 거부됨: 허용 창을 띄우지 않음"));
        check (micNoticeState(), utf8 ("거부: 안내 상태"));
        openAudioPage();
    }, 300);
    wait (utf8 ("설정 › 오디오에 경고"), [settings] {
        auto* m = settings();
        return m != nullptr && m->describeMicNotice().isNotEmpty();
    }, 3000);
    // The settings stay open across the return, so the warning has to vanish from the page already
    // shown.
    step ([comeBack] { comeBack (2); }, 300);
    wait (utf8 ("켜고 돌아옴 → 설정 경고 사라짐·입력과 함께 다시 엶"), [&hooks, settings] {
        auto* m = settings();
        return m != nullptr && m->describeMicNotice().isEmpty() && hooks.reopenCount == 1;
    }, 3000);
    step (escape, 300);
    wait (utf8 ("설정 닫힘"), [settings] { return settings() == nullptr; }, 3000);
    step ([this] { if (auto* hc = core.homeController()) hc->leaveRoom(); }, 0);
    wait (utf8 ("방 나감"), [this] {
        auto* h = home();
        return ! inRoom() && h != nullptr && h->isShowing();
    }, 6000);
    t.addToastClosedWait();
    step ([vst] { vst (true); }, 300);
    // The prompt must not come here, and an absence cannot be waited for, so the 600 ms pause
    // gives a wrong prompt time to appear before the counts are read.
    step ([fake] { fake (1, true); }, 600);
    step ([this, &hooks, permission, vst] {
        check (hooks.promptCount == 0, utf8 ("VST 모드: 허용 창을 띄우지 않음 (") + juce::String (hooks.promptCount) + ")");
        check (hooks.reopenCount == 0 && permission() == 1, utf8 ("VST 모드: 장치를 다시 열지 않음"));
        vst (false);
    }, 600);
    // The status was still 1, not asked, when VST mode ended, so leaving the mode alone has to set
    // off the prompt that was held back.
    wait (utf8 ("VST 모드에서 나옴 → 허용 창 → 허용됨 → 장치 다시 엶"), [&hooks, permission] {
        return hooks.promptCount == 1 && hooks.reopenCount == 1 && permission() == 2;
    }, 3000);
    // The same pair of modes with a denied status: quiet in VST mode, then the notice on leaving
    // it, without another fake call in between.
    step ([vst] { vst (true); }, 300);
    step ([fake] { fake (3, true); }, 300);
    step ([this, vst] {
        check (! micNoticeState(), utf8 ("VST 모드: 거부여도 안내 없음 (DAW 가 입력을 받는다)"));
        vst (false);
    }, 300);
    step ([this] { check (micNoticeState(), utf8 ("VST 모드에서 나오면 거부 안내")); }, 300);
    // Ends on the allowed status, so that no denied notice is left standing in the store for what
    // runs next.
    step ([fake] { fake (2, true); }, 300);
    step ([this] { check (! micNoticeState(), utf8 ("끝: 허용됨")); }, 0);
    t.addToastClosedWait();
}

} // namespace ravu::ui
