// The keyboard shortcut group: the room screen's keys in the forms Latin and Korean two-set
// layouts deliver, keys that must do nothing, the chat input keeping its letters, and the room
// keys resting while the room is minimised.
#include "ui/selftest/ShortcutTests.h"

#include "core/base/Text.h"
#include "ui/modals/SettingsModal.h"

#include <sstream>

namespace ravu::ui
{
namespace
{
using core::text::utf8;

// commandModifier is Command on macOS and Ctrl on the other platforms, so a single constant covers
// the combination that the labels write as ⌘/Ctrl.
const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier), ctrl (juce::ModifierKeys::commandModifier),
    alt (juce::ModifierKeys::altModifier);

constexpr juce::juce_wchar eu = 0x3161, u = 0x315C, mieum = 0x3141; // ㅡ on M, ㅜ on N, ㅁ on A

// One key press as a keyboard layout reports it. The key code and the character are kept apart
// because they need not agree: the same physical key can give code 'M' with the character m or ㅡ.
struct KeyCase
{
    // UTF-8 bytes, which go through utf8() before they are joined to a check's text.
    const char* label;
    int code;
    juce::ModifierKeys mods;
    // 0 stands for a press that delivers no character.
    juce::juce_wchar character;
};

// Each press should flip the send mute once. From the unmuted start the four presses give on, off,
// on, off, so the table needs no reset between rows and ends where it began.
const KeyCase sendKeys[] = {
    { "M (리눅스: 키 코드 m · 글자 m)", 'm', none, 'm' },
    { "M (맥·윈도우: 키 코드 M · 글자 m)", 'M', none, 'm' },
    { "한글 ㅡ (맥 두벌식: 키 코드 M · 글자 ㅡ)", 'M', none, eu },
    { "한글 Shift+ㅡ", 'M', shift, eu },
};
// The same four forms for the monitor mute, again an even number of flips that ends unmuted.
const KeyCase monitorKeys[] = {
    { "N (리눅스)", 'n', none, 'n' },
    { "N (맥·윈도우)", 'N', none, 'n' },
    { "한글 ㅜ (맥 두벌식: 키 코드 N · 글자 ㅜ)", 'N', none, u },
    { "한글 Shift+ㅜ", 'N', shift, u },
};
// Each row is one change away from a real shortcut: M with a modifier it must not have, the ㅡ key
// with Alt, a Korean letter on another key, and the up arrow without its modifier.
const KeyCase nearMisses[] = {
    { "⌘/Ctrl+M (맥은 ⌘ 면 글자 0)", 'M', ctrl, 0 },
    { "Alt+ㅡ", 'M', alt, eu },
    { "한글 ㅁ (A 자리)", 'A', none, mieum },
    { "↑ (⌘/Ctrl 없이)", juce::KeyPress::upKey, none, 0 },
};

juce::KeyPress keyOf (const KeyCase& k) { return juce::KeyPress (k.code, k.mods, k.character); }
// This comma carries no character. The form that does carry ',' is pressed separately in
// addSettingsSteps.
const juce::KeyPress ctrlComma (',', ctrl, 0), escape (juce::KeyPress::escapeKey);
juce::String bit (bool b) { return b ? "1" : "0"; }

bool settingsOpen (const UiSelfTest& t) { return t.findSettingsModal() != nullptr; }

// Null when there is no room screen. Steps that have already checked jam() use the result
// directly, while the cleanup step tests it because it has to run either way.
TextInput* chatInputOf (const UiSelfTest& t)
{
    auto* j = t.jam();
    return j != nullptr ? &j->chatPanel().input : nullptr;
}

// True only when the chat is unfolded and the text editor itself has the focus. The false argument
// leaves out focus held by a child component.
bool chatFocused (const UiSelfTest& t)
{
    auto* j = t.jam();
    return j != nullptr && j->isChatOpen() && j->chatPanel().input.getEditor().hasKeyboardFocus (false);
}
} // namespace

// The sections depend on their order. The mute steps enter the room and save the user's mix, the
// sections after them work in that same room, the lobby steps leave it minimised, and the cleanup
// brings it back, restores the mix and leaves.
void ShortcutTests::build (UiSelfTest& t)
{
    auto group = std::make_shared<ShortcutTests> (t);
    group->addSection (utf8 ("단축키: 합주 방 · M·N (영문·한글 두벌식)"));
    group->addMuteKeySteps();
    group->addSection (utf8 ("단축키: 합주 방 · 단축키가 아닌 것"));
    group->addNearMissSteps();
    group->addSection (utf8 ("단축키: 합주 방 · ⌘/Ctrl+↑↓ 마스터 볼륨"));
    group->addMasterVolumeSteps();
    group->addSection (utf8 ("단축키: 합주 방 · Enter 채팅 입력"));
    group->addEnterChatSteps();
    group->addSection (utf8 ("단축키: 채팅 입력 중에는 글자를 입력 칸이 받는다"));
    group->addChatTypingSteps();
    group->addSection (utf8 ("단축키: 합주 방 · ⌘/Ctrl+, 설정 열기·닫기, 단축키 탭"));
    group->addSettingsSteps();
    group->addSection (utf8 ("단축키: 합주 방 · Esc 팝오버 닫기"));
    group->addEscapePopoverSteps();
    group->addSection (utf8 ("단축키: 공개 방 (방 최소화) · 합주 단축키는 쉬고 ⌘/Ctrl+, 는 됨"));
    group->addLobbySteps();
    group->addSection (utf8 ("단축키: 정리"));
    group->addCleanupSteps();
}

void ShortcutTests::addSettingsShownWait (bool open)
{
    // The last handler is empty because each wait is followed by a step that checks the same
    // state, and the result is reported there. The flag is captured by value since the condition
    // is evaluated after this method has returned.
    waitOr (utf8 (open ? "설정 열림" : "설정 닫힘"), [this, open] { return settingsOpen (t) == open; }, 2000, [] {});
}

void ShortcutTests::addSettingsShownCheck (bool open, const char* detail, int pauseMs)
{
    // detail is captured as a bare pointer and read when the step runs, so callers must pass text
    // that outlives the queue, such as a string literal.
    step ([this, open, detail] { check (settingsOpen (t) == open, utf8 (detail)); }, pauseMs);
}

/** M and N, in English and two-set Korean layouts, flip the send and the monitor mute. */
void ShortcutTests::addMuteKeySteps()
{
    step ([this] {
        t.leaveAnyRoom();
    }, 0);
    // Both conditions must hold: the room has been left and its screen is gone. Entering the next
    // room then starts from a known state.
    wait (utf8 ("방 밖"), [this] { return ! inRoom() && jam() == nullptr; }, 6000);
    t.addEnterRoomSteps (false);
    t.addToastClosedWait();
    step ([this] {
        auto* session = core.jamSession();
        if (! expect (session != nullptr, utf8 ("합주 세션")))
            return;
        // The send mute is read from the engine although it is set through the session. Without an
        // engine it reads as unmuted.
        auto* engine = core.engine();
        savedSendMuted = engine != nullptr && engine->isSendMuted();
        savedMonitorMuted = session->isMonitorMuted();
        savedMasterDb = session->masterVolumeDb();
        // The user's values are saved above before this fixed mix replaces them. Starting at -10
        // dB lets the volume keys show a full step both ways; at a limit of the range one of them
        // could have no effect.
        session->setSendMuted (false);
        session->setMonitorMuted (false);
        session->setMasterVolumeDb (-10.0f);
    }, 100);
    for (const auto& k : sendKeys)
    {
        addKeyStep (keyOf (k));
        addEffectCheck (utf8 (k.label) + utf8 (" → 송출 정지 바뀜"), true, false, 0.0f);
    }
    for (const auto& k : monitorKeys)
    {
        addKeyStep (keyOf (k));
        addEffectCheck (utf8 (k.label) + utf8 (" → 전체 음소거 바뀜"), false, true, 0.0f);
    }
}

/** Keys near the shortcuts change nothing. */
void ShortcutTests::addNearMissSteps()
{
    // With no flips and a change of zero, a press that alters the send mute, the monitor mute or
    // the volume fails the check.
    for (const auto& k : nearMisses)
    {
        addKeyStep (keyOf (k));
        addEffectCheck (utf8 (k.label) + utf8 (" → 아무것도 바뀌지 않음"), false, false, 0.0f);
    }
}

/** Ctrl+Up and Ctrl+Down move the master volume by one dB. */
void ShortcutTests::addMasterVolumeSteps()
{
    // Each check compares with the volume recorded just before its own key, so from -10 dB the
    // first expects -9 and the second expects -10 again.
    addKeyStep (juce::KeyPress (juce::KeyPress::upKey, ctrl, 0));
    addEffectCheck (utf8 ("⌘/Ctrl+↑ → 마스터 +1 dB (한글 자판도 같은 KeyPress)"), false, false, 1.0f);
    addKeyStep (juce::KeyPress (juce::KeyPress::downKey, ctrl, 0));
    addEffectCheck (utf8 ("⌘/Ctrl+↓ → 마스터 -1 dB"), false, false, -1.0f);
}

/** Enter unfolds the chat and gives its input the keys. */
void ShortcutTests::addEnterChatSteps()
{
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        chatInputOf (t)->setText ({}, true);
        // This is a toggle, so it is called only on an open chat; on a folded one it would unfold
        // it and leave Enter nothing to do.
        if (j->isChatOpen())
            j->togglePanel ("chat");
    }, 0);
    t.addRestWait (utf8 ("채팅 접힘"));
    // addKeyStep focuses the room screen first, so focus found in the input afterwards was moved
    // there by Enter.
    addKeyStep (juce::KeyPress (juce::KeyPress::returnKey));
    waitOr (utf8 ("Enter → 채팅 입력 칸"), [this] { return chatFocused (t); }, 2000, [] {});
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        check (chatFocused (t),
               utf8 ("Enter → 접힌 채팅을 펴고 입력 칸에 포커스 (한글 자판도 같은 KeyPress)"));
    }, 0);
}

/** While the chat input holds the keys, it takes the letters; Ctrl+, still opens the settings. */
void ShortcutTests::addChatTypingSteps()
{
    step ([this] {
        if (! expect (jam() != nullptr, utf8 ("합주 화면")))
            return;
        // addKeyStep is not used here because it would take the focus away from the input. The
        // three presses must leave exactly ㅡmㅜ, which shortcutsStep1 checks and shortcutsStep4
        // checks again, so nothing between them may edit the text.
        chatInputOf (t)->grabFocus();
        shortcutsStep5();
        pressKey (juce::KeyPress ('M', none, eu));
        pressKey (juce::KeyPress ('m', none, 'm'));
        pressKey (juce::KeyPress ('N', none, u));
    }, 150);
    step ([this] { shortcutsStep1(); }, 0);
    // Either outcome is accepted for the volume keys here: the text editor may use the arrow
    // before the shortcut sees it. The result is therefore logged with info and not checked.
    for (const bool up : { true, false })
    {
        step ([this, up] {
            if (! expect (jam() != nullptr, utf8 ("합주 화면")))
                return;
            chatInputOf (t)->grabFocus();
            shortcutsStep5();
            pressKey (juce::KeyPress (up ? juce::KeyPress::upKey : juce::KeyPress::downKey, ctrl, 0));
        }, 150);
        step ([this, up] {
            auto* session = core.jamSession();
            if (! expect (session != nullptr, utf8 ("합주 세션")))
                return;
            const float now = session->masterVolumeDb();
            const bool moved = std::abs (now - masterDb) > 0.01f;
            std::ostringstream volumes;
            volumes << masterDb << " -> " << now;
            info (utf8 ("단축키: 채팅 입력 포커스에서 ⌘/Ctrl+") + utf8 (up ? "↑" : "↓") + utf8 (" → 마스터 ")
                  + utf8 (moved ? "바뀜" : "그대로 (입력 칸 TextEditor 가 먼저 씀)") + " (" + juce::String (volumes.str()) + " dB)");
            // Puts the volume back, so the down pass starts from the same level as the up pass.
            if (moved)
                session->setMasterVolumeDb (masterDb);
        }, 0);
    }
    step ([this] {
        if (! expect (jam() != nullptr, utf8 ("합주 화면")))
            return;
        chatInputOf (t)->grabFocus();
        pressKey (ctrlComma);
    }, 0);
    addSettingsShownWait (true);
    step ([this] {
        check (settingsOpen (t), utf8 ("채팅 입력 포커스에서 ⌘/Ctrl+, (맥·윈도우: 키 코드 , · 글자 0) → 설정 열림"));
        // Esc is pressed in the step that saw the settings open; the wait and shortcutsStep4 then
        // confirm that they closed.
        pressKey (escape);
    }, 0);
    addSettingsShownWait (false);
    step ([this] { shortcutsStep4(); }, 300);
}

/** Ctrl+, opens and closes the settings, whose page lists the shortcuts. */
void ShortcutTests::addSettingsSteps()
{
    // The settings are opened and closed twice: opened by the comma without a character and closed
    // by the same key at the end of shortcutsStep2, then opened by the comma with its character
    // and closed by Esc.
    addKeyStep (ctrlComma);
    addSettingsShownWait (true);
    step ([this] {
        check (settingsOpen (t), utf8 ("방 화면에서 ⌘/Ctrl+, (맥·윈도우: 키 코드 , · 글자 0) → 설정 열림"));
        auto* modal = dynamic_cast<SettingsModal*> (t.findSettingsModal());
        // Page 6 holds the shortcut rows that shortcutsStep2 reads, so it must be showing before
        // that step runs.
        if (expect (modal != nullptr, utf8 ("설정 창")))
            modal->showPage (6);
    }, 300);
    step ([this] { shortcutsStep2(); }, 0);
    addSettingsShownWait (false);
    addSettingsShownCheck (false, "설정에서 ⌘/Ctrl+, → 설정 닫힘", 300);
    addKeyStep (juce::KeyPress (',', ctrl, ','));
    addSettingsShownWait (true);
    step ([this] {
        check (settingsOpen (t), utf8 ("⌘/Ctrl+, (리눅스: 글자 ,) → 설정 열림"));
        pressKey (escape);
    }, 0);
    addSettingsShownWait (false);
    addSettingsShownCheck (false, "Esc → 설정 닫힘", 300);
}

/** Esc closes the room screen's popover. */
void ShortcutTests::addEscapePopoverSteps()
{
    step ([this] {
        if (auto* j = jam(); expect (j != nullptr, utf8 ("합주 화면")))
            j->toggleNotifications();
    }, 400);
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        // The step before toggled the popover, so this also confirms that none was open at the
        // start.
        check (j->notificationPopover() != nullptr, utf8 ("방 화면 알림 팝오버 열림"));
        // Focus returns to the room screen so that Esc is tried as one of its keys.
        j->grabKeyboardFocus();
        pressKey (escape);
    }, 300);
    step ([this] {
        auto* j = jam();
        // hasOpenModal() must be false as well, so Esc must not leave a modal over the room
        // screen.
        if (expect (j != nullptr, utf8 ("합주 화면")))
            check (j->notificationPopover() == nullptr && ! j->hasOpenModal(), utf8 ("Esc → 방 화면 알림 팝오버 닫힘"));
    }, 0);
}

/** In the lobby with the room minimised the jam keys rest and Ctrl+, works. */
void ShortcutTests::addLobbySteps()
{
    // The lobby keeps its current-room bar while the room is minimised, so the wait asks only
    // for the minimised room and its sidebar row.
    t.addClickSidebarItem (utf8 ("공개 방"));
    wait (utf8 ("최소화 (홈 + 사이드바 참여 중)"), [this] {
        auto* r = root();
        const auto& room = core.appStore().state().currentRoom;
        if (r == nullptr || ! r->isJamMinimised() || ! r->homeScreen().isShowing() || ! room.has_value())
            return false;
        // The row is looked up by the room's title, and it counts as present once it has a size of
        // at least 1 × 1.
        const auto b = r->sidebar().itemBounds (room->title);
        return b.getWidth() >= 1 && b.getHeight() >= 1;
    }, 4000);
    // The keys go to the home screen here, because addKeyStep would focus the room screen. The mix
    // is recorded after the focus change and before the first key, and the effect check that
    // follows reads the session, which must still exist while the room is minimised.
    step ([this] {
        if (auto* h = home())
            h->grabKeyboardFocus();
        shortcutsStep5();
        pressKey (juce::KeyPress ('M', none, 'm'));
        pressKey (juce::KeyPress ('M', none, eu));
        pressKey (juce::KeyPress ('N', none, 'n'));
        pressKey (juce::KeyPress (juce::KeyPress::upKey, ctrl, 0));
    }, 200);
    addEffectCheck (utf8 ("공개 방: M·ㅡ·N·⌘/Ctrl+↑ 는 쉰다 (합주 방 화면에서만)"), false, false, 0.0f);
    step ([this] {
        if (auto* h = home())
            h->grabKeyboardFocus();
        pressKey (ctrlComma);
    }, 0);
    addSettingsShownWait (true);
    step ([this] {
        check (settingsOpen (t), utf8 ("공개 방에서 ⌘/Ctrl+, (맥·윈도우 모양) → 설정 열림"));
        pressKey (ctrlComma);
    }, 0);
    addSettingsShownWait (false);
    addSettingsShownCheck (false, "공개 방: 설정에서 ⌘/Ctrl+, → 설정 닫힘", 300);
}

/** Restores the mix and leaves the room. */
void ShortcutTests::addCleanupSteps()
{
    step ([this] {
        if (auto* r = root())
            r->setJamMinimised (false);
    }, 300);
    // Null tests stand in for expect, so the rest of the cleanup still runs when an earlier
    // section has failed. The mix is restored before leaving because it is set through the
    // session.
    step ([this] {
        if (auto* session = core.jamSession())
        {
            session->setSendMuted (savedSendMuted);
            session->setMonitorMuted (savedMonitorMuted);
            session->setMasterVolumeDb (savedMasterDb);
        }
        if (auto* input = chatInputOf (t))
            input->setText ({}, true);
        t.leaveAnyRoom();
    }, 0);
    // Waits for the home screen as well, so the next group does not start on a room that is still
    // closing.
    wait (utf8 ("방에서 나감"), [this] {
        auto* h = home();
        return ! inRoom() && jam() == nullptr && h != nullptr && h->isShowing();
    }, 6000);
}

//==============================================================================
void ShortcutTests::addKeyStep (const juce::KeyPress& key)
{
    step ([this, key] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 ("합주 화면")))
            return;
        j->grabKeyboardFocus();
        // Recording in the same step as the press makes the baseline include what earlier keys
        // changed, so each check measures this key alone.
        shortcutsStep5();
        pressKey (key);
    }, 150);
}

void ShortcutTests::addEffectCheck (const juce::String& label, bool sendFlips, bool muteFlips, float masterChange)
{
    step ([this, label, sendFlips, muteFlips, masterChange] { shortcutsStep3 (label, sendFlips, muteFlips, masterChange); }, 0);
}

// Without a session the previous values stay and nothing is reported here; the steps that compare
// the mix report the missing session themselves.
void ShortcutTests::shortcutsStep5()
{
    auto* session = core.jamSession();
    if (session == nullptr)
        return;
    auto* engine = core.engine();
    sendMuted = engine != nullptr && engine->isSendMuted();
    monitorMuted = session->isMonitorMuted();
    masterDb = session->masterVolumeDb();
}

void ShortcutTests::shortcutsStep3 (const juce::String& label, bool sendFlips, bool muteFlips, float masterChange)
{
    auto* session = core.jamSession();
    if (! expect (session != nullptr, utf8 ("합주 세션")))
        return;
    auto* engine = core.engine();
    const bool send = engine != nullptr && engine->isSendMuted();
    const bool mute = session->isMonitorMuted();
    const float master = session->masterVolumeDb();
    // The != acts as an exclusive or that gives the expected mute: a recorded true with a flip
    // expects false, and without one expects true. The volume is compared within 0.01 dB because
    // it is a float.
    const bool ok = send == (sendMuted != sendFlips) && mute == (monitorMuted != muteFlips)
                    && std::abs (master - (masterDb + masterChange)) < 0.01f;
    check (ok, label + utf8 (" (송출 정지 ") + bit (sendMuted) + "->" + bit (send) + utf8 (" · 전체 음소거 ") + bit (monitorMuted) + "->"
                   + bit (mute) + utf8 (" · 마스터 ") + juce::String (masterDb, 1) + "->" + juce::String (master, 1) + ")");
}

void ShortcutTests::shortcutsStep1()
{
    auto* j = jam();
    auto* session = core.jamSession();
    if (! expect (j != nullptr && session != nullptr, utf8 ("합주 화면")))
        return;
    const auto text = j->chatPanel().input.getText();
    auto* engine = core.engine();
    const bool send = engine != nullptr && engine->isSendMuted();
    // The text must match exactly and in order, which shows that each letter reached the input
    // once, while the two mutes show that no letter also worked as a shortcut.
    check (text == utf8 ("ㅡmㅜ") && send == sendMuted && session->isMonitorMuted() == monitorMuted,
           utf8 ("채팅 입력 포커스: ㅡ·m·ㅜ 는 입력 칸에 (송출 정지·전체 음소거 그대로, 글 ") + text + ")");
}

void ShortcutTests::shortcutsStep4()
{
    check (t.findSettingsModal() == nullptr, utf8 ("설정에서 Esc → 설정 닫힘"));
    auto* j = jam();
    if (j == nullptr)
        return;
    auto& input = j->chatPanel().input;
    // The text must be the same as before the settings were opened, so neither the comma nor Esc
    // may have typed anything. It is cleared afterwards and the focus goes back to the room screen
    // for the next section.
    check (input.getText() == utf8 ("ㅡmㅜ"), utf8 ("⌘/Ctrl+, 는 채팅 입력에 글자를 넣지 않음 (글 ") + input.getText() + ")");
    input.setText ({}, true);
    j->grabKeyboardFocus();
}

void ShortcutTests::shortcutsStep2()
{
    auto* modal = dynamic_cast<SettingsModal*> (t.findSettingsModal());
    if (! expect (modal != nullptr, utf8 ("설정 창")))
        return;
    const auto rows = modal->describeRows();
    juce::StringArray titles;
    // An empty list starts as a failure; otherwise the loop below would pass without looking at a
    // row.
    bool inPlace = ! rows.isEmpty();
    int nextTop = 9;
    // Each row reads title|top|height, and its top must equal the bottom of the row before, the
    // first being 9. With heights of 40, for example, the tops must be 9, 49 and 89. A row with
    // missing fields reads as top 0 and fails, and one failure holds for the rest of the loop.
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
    // StringArray equality covers order and length too, so a moved, added or missing row fails.
    check (titles == expected, utf8 ("단축키 탭 줄 차례 (") + titles.joinIntoString (", ") + ")");
    check (inPlace, utf8 ("단축키 탭: 맨 위 안내 없이 줄이 머리말 바로 아래(9)부터 빈틈 없이 (") + rows.joinIntoString (", ") + ")");
    // Pressed whatever the two checks found, because the steps that follow wait for the settings
    // to close.
    pressKey (ctrlComma);
}

} // namespace ravu::ui
