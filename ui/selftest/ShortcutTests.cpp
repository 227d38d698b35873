// The keyboard shortcut group: the room screen's keys in the forms Latin and Korean two-set
// layouts deliver, keys that must do nothing, the chat input keeping its letters, and the room
// keys resting while the room is minimised.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "ui/modals/SettingsModal.h"

#include <sstream>

namespace ravu::ui
{
namespace
{
using core::text::utf8;

const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier), ctrl (juce::ModifierKeys::commandModifier),
    alt (juce::ModifierKeys::altModifier);

constexpr juce::juce_wchar eu = 0x3161, u = 0x315C, mieum = 0x3141; // ㅡ on M, ㅜ on N, ㅁ on A

struct KeyCase
{
    const char* label;
    int code;
    juce::ModifierKeys mods;
    juce::juce_wchar character;
};

const KeyCase sendKeys[] = {
    { "M (리눅스: 키 코드 m · 글자 m)", 'm', none, 'm' },
    { "M (맥·윈도우: 키 코드 M · 글자 m)", 'M', none, 'm' },
    { "한글 ㅡ (맥 두벌식: 키 코드 M · 글자 ㅡ)", 'M', none, eu },
    { "한글 Shift+ㅡ", 'M', shift, eu },
};
const KeyCase monitorKeys[] = {
    { "N (리눅스)", 'n', none, 'n' },
    { "N (맥·윈도우)", 'N', none, 'n' },
    { "한글 ㅜ (맥 두벌식: 키 코드 N · 글자 ㅜ)", 'N', none, u },
    { "한글 Shift+ㅜ", 'N', shift, u },
};
const KeyCase nearMisses[] = {
    { "⌘/Ctrl+M (맥은 ⌘ 면 글자 0)", 'M', ctrl, 0 },
    { "Alt+ㅡ", 'M', alt, eu },
    { "한글 ㅁ (A 자리)", 'A', none, mieum },
    { "↑ (⌘/Ctrl 없이)", juce::KeyPress::upKey, none, 0 },
};

juce::KeyPress keyOf (const KeyCase& k) { return juce::KeyPress (k.code, k.mods, k.character); }
const juce::KeyPress ctrlComma (',', ctrl, 0), escape (juce::KeyPress::escapeKey);
juce::String bit (bool b) { return b ? "1" : "0"; }
} // namespace

/** What the shortcut group's steps share: the mix right before a key, and at the group's start. */
struct UiSelfTest::Shortcuts
{
    bool sendMuted = false, monitorMuted = false;
    float masterDb = 0.0f;
    bool savedSendMuted = false, savedMonitorMuted = false;
    float savedMasterDb = 0.0f;
};

namespace
{
bool settingsOpen (const UiSelfTest& t) { return t.findSettingsModal() != nullptr; }

TextInput* chatInputOf (const UiSelfTest& t)
{
    auto* j = t.jam();
    return j != nullptr ? &j->chatPanel().input : nullptr;
}

bool chatFocused (const UiSelfTest& t)
{
    auto* j = t.jam();
    return j != nullptr && j->isChatOpen() && j->chatPanel().input.getEditor().hasKeyboardFocus (false);
}
} // namespace

void UiSelfTest::addShortcutTests()
{
    auto shared = std::make_shared<Shortcuts>();
    addSection (utf8 ("단축키: 합주 방 · M·N (영문·한글 두벌식)"));
    addShortcutMuteKeySteps (shared);
    addSection (utf8 ("단축키: 합주 방 · 단축키가 아닌 것"));
    addShortcutNearMissSteps (shared);
    addSection (utf8 ("단축키: 합주 방 · ⌘/Ctrl+↑↓ 마스터 볼륨"));
    addShortcutMasterVolumeSteps (shared);
    addSection (utf8 ("단축키: 합주 방 · Enter 채팅 입력"));
    addShortcutEnterChatSteps (shared);
    addSection (utf8 ("단축키: 채팅 입력 중에는 글자를 입력 칸이 받는다"));
    addShortcutChatTypingSteps (shared);
    addSection (utf8 ("단축키: 합주 방 · ⌘/Ctrl+, 설정 열기·닫기, 단축키 탭"));
    addShortcutSettingsSteps (shared);
    addSection (utf8 ("단축키: 합주 방 · Esc 팝오버 닫기"));
    addShortcutEscapePopoverSteps();
    addSection (utf8 ("단축키: 공개 방 (방 최소화) · 합주 단축키는 쉬고 ⌘/Ctrl+, 는 됨"));
    addShortcutLobbySteps (shared);
    addSection (utf8 ("단축키: 정리"));
    addShortcutCleanupSteps (shared);
}

void UiSelfTest::addSettingsShownWait (bool open)
{
    addWaitOr (utf8 (open ? "설정 열림" : "설정 닫힘"), [this, open] { return settingsOpen (*this) == open; }, 2000, [] {});
}

void UiSelfTest::addSettingsShownCheck (bool open, const char* detail, int pauseMs)
{
    addStep ([this, open, detail] { check (settingsOpen (*this) == open, utf8 (detail)); }, pauseMs);
}

/** M and N, in English and two-set Korean layouts, flip the send and the monitor mute. */
void UiSelfTest::addShortcutMuteKeySteps (std::shared_ptr<Shortcuts> shared)
{
    addStep ([this] {
        leaveAnyRoom();
    }, 0);
    addWait (utf8 ("방 밖"), [this] { return ! inRoom() && jam() == nullptr; }, 6000);
    addEnterRoomSteps (false);
    addToastClosedWait();
    addStep ([this, shared] {
        auto* session = core.jamSession();
        if (! expect (session != nullptr, utf8 ("합주 세션")))
            return;
        auto* engine = core.engine();
        shared->savedSendMuted = engine != nullptr && engine->isSendMuted();
        shared->savedMonitorMuted = session->isMonitorMuted();
        shared->savedMasterDb = session->masterVolumeDb();
        session->setSendMuted (false);
        session->setMonitorMuted (false);
        session->setMasterVolumeDb (-10.0f);
    }, 100);
    for (const auto& k : sendKeys)
    {
        addShortcutKeyStep (shared, keyOf (k));
        addShortcutEffectCheck (shared, utf8 (k.label) + utf8 (" → 송출 정지 바뀜"), true, false, 0.0f);
    }
    for (const auto& k : monitorKeys)
    {
        addShortcutKeyStep (shared, keyOf (k));
        addShortcutEffectCheck (shared, utf8 (k.label) + utf8 (" → 전체 음소거 바뀜"), false, true, 0.0f);
    }
}

/** Keys near the shortcuts change nothing. */
void UiSelfTest::addShortcutNearMissSteps (std::shared_ptr<Shortcuts> shared)
{
    for (const auto& k : nearMisses)
    {
        addShortcutKeyStep (shared, keyOf (k));
        addShortcutEffectCheck (shared, utf8 (k.label) + utf8 (" → 아무것도 바뀌지 않음"), false, false, 0.0f);
    }
}

/** Ctrl+Up and Ctrl+Down move the master volume by one dB. */
void UiSelfTest::addShortcutMasterVolumeSteps (std::shared_ptr<Shortcuts> shared)
{
    addShortcutKeyStep (shared, juce::KeyPress (juce::KeyPress::upKey, ctrl, 0));
    addShortcutEffectCheck (shared, utf8 ("⌘/Ctrl+↑ → 마스터 +1 dB (한글 자판도 같은 KeyPress)"), false, false, 1.0f);
    addShortcutKeyStep (shared, juce::KeyPress (juce::KeyPress::downKey, ctrl, 0));
    addShortcutEffectCheck (shared, utf8 ("⌘/Ctrl+↓ → 마스터 -1 dB"), false, false, -1.0f);
}

/** Enter unfolds the chat and gives its input the keys. */
void UiSelfTest::addShortcutEnterChatSteps (std::shared_ptr<Shortcuts> shared)
{
    addStep ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        chatInputOf (*this)->setText ({}, true);
        if (j->isChatOpen())
            j->togglePanel ("chat");
    }, 0);
    addRestWait (utf8 ("채팅 접힘"));
    addShortcutKeyStep (shared, juce::KeyPress (juce::KeyPress::returnKey));
    addWaitOr (utf8 ("Enter → 채팅 입력 칸"), [this] { return chatFocused (*this); }, 2000, [] {});
    addStep ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        check (chatFocused (*this),
               utf8 ("Enter → 접힌 채팅을 펴고 입력 칸에 포커스 (한글 자판도 같은 KeyPress)"));
    }, 0);
}

/** While the chat input holds the keys, it takes the letters; Ctrl+, still opens the settings. */
void UiSelfTest::addShortcutChatTypingSteps (std::shared_ptr<Shortcuts> shared)
{
    addStep ([this, shared] {
        if (! expect (jam() != nullptr, utf8 ("합주 화면")))
            return;
        chatInputOf (*this)->grabFocus();
        shortcutsStep5 (*shared);
        pressKey (juce::KeyPress ('M', none, eu));
        pressKey (juce::KeyPress ('m', none, 'm'));
        pressKey (juce::KeyPress ('N', none, u));
    }, 150);
    addStep ([this, shared] { shortcutsStep1 (*shared); }, 0);
    for (const bool up : { true, false })
    {
        addStep ([this, shared, up] {
            if (! expect (jam() != nullptr, utf8 ("합주 화면")))
                return;
            chatInputOf (*this)->grabFocus();
            shortcutsStep5 (*shared);
            pressKey (juce::KeyPress (up ? juce::KeyPress::upKey : juce::KeyPress::downKey, ctrl, 0));
        }, 150);
        addStep ([this, shared, up] {
            auto* session = core.jamSession();
            if (! expect (session != nullptr, utf8 ("합주 세션")))
                return;
            const float now = session->masterVolumeDb();
            const bool moved = std::abs (now - shared->masterDb) > 0.01f;
            std::ostringstream volumes;
            volumes << shared->masterDb << " -> " << now;
            info (utf8 ("단축키: 채팅 입력 포커스에서 ⌘/Ctrl+") + utf8 (up ? "↑" : "↓") + utf8 (" → 마스터 ")
                  + utf8 (moved ? "바뀜" : "그대로 (입력 칸 TextEditor 가 먼저 씀)") + " (" + juce::String (volumes.str()) + " dB)");
            if (moved)
                session->setMasterVolumeDb (shared->masterDb);
        }, 0);
    }
    addStep ([this] {
        if (! expect (jam() != nullptr, utf8 ("합주 화면")))
            return;
        chatInputOf (*this)->grabFocus();
        pressKey (ctrlComma);
    }, 0);
    addSettingsShownWait (true);
    addStep ([this] {
        check (settingsOpen (*this), utf8 ("채팅 입력 포커스에서 ⌘/Ctrl+, (맥·윈도우: 키 코드 , · 글자 0) → 설정 열림"));
        pressKey (escape);
    }, 0);
    addSettingsShownWait (false);
    addStep ([this] { shortcutsStep4(); }, 300);
}

/** Ctrl+, opens and closes the settings, whose page lists the shortcuts. */
void UiSelfTest::addShortcutSettingsSteps (std::shared_ptr<Shortcuts> shared)
{
    addShortcutKeyStep (shared, ctrlComma);
    addSettingsShownWait (true);
    addStep ([this] {
        check (settingsOpen (*this), utf8 ("방 화면에서 ⌘/Ctrl+, (맥·윈도우: 키 코드 , · 글자 0) → 설정 열림"));
        auto* modal = dynamic_cast<SettingsModal*> (findSettingsModal());
        if (expect (modal != nullptr, utf8 ("설정 창")))
            modal->showPage (6);
    }, 300);
    addStep ([this] { shortcutsStep2(); }, 0);
    addSettingsShownWait (false);
    addSettingsShownCheck (false, "설정에서 ⌘/Ctrl+, → 설정 닫힘", 300);
    addShortcutKeyStep (shared, juce::KeyPress (',', ctrl, ','));
    addSettingsShownWait (true);
    addStep ([this] {
        check (settingsOpen (*this), utf8 ("⌘/Ctrl+, (리눅스: 글자 ,) → 설정 열림"));
        pressKey (escape);
    }, 0);
    addSettingsShownWait (false);
    addSettingsShownCheck (false, "Esc → 설정 닫힘", 300);
}

/** Esc closes the room screen's popover. */
void UiSelfTest::addShortcutEscapePopoverSteps()
{
    addStep ([this] {
        if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
            j->toggleNotifications();
    }, 400);
    addStep ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        check (j->notificationPopover() != nullptr, utf8 ("방 화면 알림 팝오버 열림"));
        j->grabKeyboardFocus();
        pressKey (escape);
    }, 300);
    addStep ([this] {
        auto* j = jam();
        if (expect (j != nullptr, utf8 ("합주 화면")))
            check (j->notificationPopover() == nullptr && ! j->hasOpenModal(), utf8 ("Esc → 방 화면 알림 팝오버 닫힘"));
    }, 0);
}

/** In the lobby with the room minimised the jam keys rest and Ctrl+, works. */
void UiSelfTest::addShortcutLobbySteps (std::shared_ptr<Shortcuts> shared)
{
    // The lobby keeps its current-room bar while the room is minimised, so the wait asks only
    // for the minimised room and its sidebar row.
    addClickSidebarItem (utf8 ("공개 방"));
    addWait (utf8 ("최소화 (홈 + 사이드바 참여 중)"), [this] {
        auto* r = root();
        const auto& room = core.appStore().state().currentRoom;
        if (r == nullptr || ! r->isJamMinimised() || ! r->homeScreen().isShowing() || ! room.has_value())
            return false;
        const auto b = r->sidebar().itemBounds (room->title);
        return b.getWidth() >= 1 && b.getHeight() >= 1;
    }, 4000);
    addStep ([this, shared] {
        if (auto* h = home())
            h->grabKeyboardFocus();
        shortcutsStep5 (*shared);
        pressKey (juce::KeyPress ('M', none, 'm'));
        pressKey (juce::KeyPress ('M', none, eu));
        pressKey (juce::KeyPress ('N', none, 'n'));
        pressKey (juce::KeyPress (juce::KeyPress::upKey, ctrl, 0));
    }, 200);
    addShortcutEffectCheck (shared, utf8 ("공개 방: M·ㅡ·N·⌘/Ctrl+↑ 는 쉰다 (합주 방 화면에서만)"), false, false, 0.0f);
    addStep ([this] {
        if (auto* h = home())
            h->grabKeyboardFocus();
        pressKey (ctrlComma);
    }, 0);
    addSettingsShownWait (true);
    addStep ([this] {
        check (settingsOpen (*this), utf8 ("공개 방에서 ⌘/Ctrl+, (맥·윈도우 모양) → 설정 열림"));
        pressKey (ctrlComma);
    }, 0);
    addSettingsShownWait (false);
    addSettingsShownCheck (false, "공개 방: 설정에서 ⌘/Ctrl+, → 설정 닫힘", 300);
}

/** Restores the mix and leaves the room. */
void UiSelfTest::addShortcutCleanupSteps (std::shared_ptr<Shortcuts> shared)
{
    addStep ([this] {
        if (auto* r = root())
            r->setJamMinimised (false);
    }, 300);
    addStep ([this, shared] {
        if (auto* session = core.jamSession())
        {
            session->setSendMuted (shared->savedSendMuted);
            session->setMonitorMuted (shared->savedMonitorMuted);
            session->setMasterVolumeDb (shared->savedMasterDb);
        }
        if (auto* input = chatInputOf (*this))
            input->setText ({}, true);
        leaveAnyRoom();
    }, 0);
    addWait (utf8 ("방에서 나감"), [this] {
        auto* h = home();
        return ! inRoom() && jam() == nullptr && h != nullptr && h->isShowing();
    }, 6000);
}

//==============================================================================
void UiSelfTest::addShortcutKeyStep (std::shared_ptr<Shortcuts> shared, const juce::KeyPress& key)
{
    addStep ([this, shared, key] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        j->grabKeyboardFocus();
        shortcutsStep5 (*shared);
        pressKey (key);
    }, 150);
}

void UiSelfTest::addShortcutEffectCheck (std::shared_ptr<Shortcuts> shared, const juce::String& label, bool sendFlips, bool muteFlips,
                                         float masterChange)
{
    addStep ([this, shared, label, sendFlips, muteFlips, masterChange] { shortcutsStep3 (*shared, label, sendFlips, muteFlips, masterChange); }, 0);
}

void UiSelfTest::shortcutsStep5 (Shortcuts& s)
{
    auto* session = core.jamSession();
    if (session == nullptr)
        return;
    auto* engine = core.engine();
    s.sendMuted = engine != nullptr && engine->isSendMuted();
    s.monitorMuted = session->isMonitorMuted();
    s.masterDb = session->masterVolumeDb();
}

void UiSelfTest::shortcutsStep3 (Shortcuts& s, const juce::String& label, bool sendFlips, bool muteFlips, float masterChange)
{
    auto* session = core.jamSession();
    if (! expect (session != nullptr, utf8 ("합주 세션")))
        return;
    auto* engine = core.engine();
    const bool send = engine != nullptr && engine->isSendMuted();
    const bool mute = session->isMonitorMuted();
    const float master = session->masterVolumeDb();
    const bool ok = send == (s.sendMuted != sendFlips) && mute == (s.monitorMuted != muteFlips)
                    && std::abs (master - (s.masterDb + masterChange)) < 0.01f;
    check (ok, label + utf8 (" (송출 정지 ") + bit (s.sendMuted) + "->" + bit (send) + utf8 (" · 전체 음소거 ") + bit (s.monitorMuted) + "->"
                   + bit (mute) + utf8 (" · 마스터 ") + juce::String (s.masterDb, 1) + "->" + juce::String (master, 1) + ")");
}

void UiSelfTest::shortcutsStep1 (Shortcuts& s)
{
    auto* j = jam();
    auto* session = core.jamSession();
    if (! expect (j != nullptr && session != nullptr, utf8 ("합주 화면")))
        return;
    const auto text = j->chatPanel().input.getText();
    auto* engine = core.engine();
    const bool send = engine != nullptr && engine->isSendMuted();
    check (text == utf8 ("ㅡmㅜ") && send == s.sendMuted && session->isMonitorMuted() == s.monitorMuted,
           utf8 ("채팅 입력 포커스: ㅡ·m·ㅜ 는 입력 칸에 (송출 정지·전체 음소거 그대로, 글 ") + text + ")");
}

void UiSelfTest::shortcutsStep4()
{
    check (findSettingsModal() == nullptr, utf8 ("설정에서 Esc → 설정 닫힘"));
    auto* j = jam();
    if (j == nullptr)
        return;
    auto& input = j->chatPanel().input;
    check (input.getText() == utf8 ("ㅡmㅜ"), utf8 ("⌘/Ctrl+, 는 채팅 입력에 글자를 넣지 않음 (글 ") + input.getText() + ")");
    input.setText ({}, true);
    j->grabKeyboardFocus();
}

void UiSelfTest::shortcutsStep2()
{
    auto* modal = dynamic_cast<SettingsModal*> (findSettingsModal());
    if (! expect (modal != nullptr, utf8 ("설정 창")))
        return;
    const auto rows = modal->describeRows();
    juce::StringArray titles;
    bool inPlace = ! rows.isEmpty();
    int nextTop = 9;
    for (const auto& row : rows)
    {
        juce::StringArray parts;
        parts.addTokens (row, "|", {});
        titles.add (parts[0]);
        const int top = parts[1].getIntValue(), height = parts[2].getIntValue();
        inPlace = inPlace && top == nextTop;
        nextTop = top + height;
    }
    const juce::StringArray expected { utf8 ("내 송출 끄기 / 켜기"), utf8 ("모니터 끄기 / 켜기"), utf8 ("마스터 볼륨 올리기"),
                                       utf8 ("마스터 볼륨 내리기"), utf8 ("채팅 입력"), utf8 ("설정 열기"), utf8 ("창 닫기") };
    check (titles == expected, utf8 ("단축키 탭 줄 차례 (") + titles.joinIntoString (", ") + ")");
    check (inPlace, utf8 ("단축키 탭: 맨 위 안내 없이 줄이 머리말 바로 아래(9)부터 빈틈 없이 (") + rows.joinIntoString (", ") + ")");
    pressKey (ctrlComma);
}

} // namespace ravu::ui
