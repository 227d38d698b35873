// The VST mode group: switching the DAW link on and off through the core, outside a room and in
// one: the logo's fade, the link toasts, the own input's label, the settings pages of each mode,
// the separate self-monitor switch of VST mode and the meter rows for mono and stereo sending.
#include "ui/selftest/VstModeTests.h"

#include "core/base/Text.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Logo.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;

// The connect toast checked in a room spells this name out in its own literal, so the two have to
// change together.
const char* const dawHost = "Logic Pro";

// An absent meter gives -1 rather than 0, so it can never equal the 1 or 2 rows that vstStep4
// expects.
int rowsOf (const Meter* m) { return m != nullptr ? (int) m->channels().size() : -1; }
} // namespace

// Looks through the toasts held at this moment for an exact title, whatever their order. Without
// an app screen the answer is false, so a check built on it fails instead of crashing.
bool VstModeTests::vstStep3 (const juce::String& title) const
{
    auto* r = root();
    if (r != nullptr)
        for (const auto& toast : r->toasts())
            if (toast->title == title)
                return true;
    return false;
}

// Runs once the link is on outside a room. Its last act opens the settings, which vstStep2 and
// then vstStep1 read, so the three have to stay in this order.
void VstModeTests::vstStep5()
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    // A plugin counts as being in VST mode whatever the store says.
    check (core.configuration().isPlugin || core.appStore().state().vstMode, utf8 ("VST 모드"));
    // This is an exact count against the one taken just before switching, so a toast that closed
    // in between would fail it as surely as a new one.
    check ((int) r->toasts().size() == toastsBefore, utf8 ("방 밖에서 붙으면 토스트 없음 (결정 57)"));
    check (r->homeScreen().ownInputText() == utf8 ("DAW 입력"), utf8 ("홈 입력 이름 \"DAW 입력\" (결정 71)"));
    if (auto* session = core.jamSession())
    {
        check (session->isVstMode(), utf8 ("합주 세션도 VST 모드"));
        check (! t.selfMonitorSetting(), utf8 ("VST 모드 셀프 모니터는 따로, 기본 꺼짐 (결정 71)"));
    }
    check (theme::logoWidth (24.0f, 0) > 63.09956f, utf8 ("워드마크가 VST 로고 (폭이 더 넓다)"));
    if (r->onOpenSettings)
        r->onOpenSettings (3);
}

// Each described row is split at "|" into title, top and height. Titles have to match the given
// list in content and order, and each row has to start where the one before it ended.
void VstModeTests::checkJamSettingsRows (SettingsModal& settings, const juce::StringArray& titles, const juce::String& label)
{
    const auto rows = settings.describeRows();
    juce::StringArray shown;
    bool packed = true;
    // The first row has to start at 9. With rows "A|9|60" and "B|69|60", end goes 9, 69, 129 and
    // packed stays true; a B starting at 70 would clear it.
    int end = 9;
    for (const auto& row : rows)
    {
        juce::StringArray parts;
        parts.addTokens (row, "|", {});
        shown.add (parts[0]);
        packed = packed && parts[1].getIntValue() == end;
        end = parts[1].getIntValue() + parts[2].getIntValue();
    }
    check (shown == titles, label + utf8 (": 설정 › 합주 줄 차례 (") + shown.joinIntoString (", ") + ")");
    check (! shown.contains (utf8 ("버퍼 모드 기본값")), label + utf8 (": \"버퍼 모드 기본값\" 줄 없음"));
    // packed is still true after an empty list, so emptiness is ruled out separately.
    check (! rows.isEmpty() && packed, label + utf8 (": 줄이 맨 위(9)부터 빈틈 없이 붙음 (") + rows.joinIntoString (", ") + ")");

    // The rows' descriptions; the ear guard's follows its mode and is left to its own group.
    const bool daw = core.configuration().isPlugin || core.appStore().state().vstMode;
    // The self-monitor text is the one that depends on the mode; the others are expected to read
    // the same in both.
    const std::pair<const char*, const char*> descriptions[] = {
        { "보내는 채널", "DAW 트랙의 소리를 모노 또는 스테레오로 보내요. 파일 소리도 같은 채널에 섞여요" },
        { "셀프 모니터 기본값", daw ? "플러그인으로 쓸 때는 DAW에서 이미 내 소리를 듣고 있어서 기본이 꺼짐이에요" : "내 소리를 Ravu에서 함께 들을지 정해요" },
        { "마스터 볼륨 기억", "방을 나갔다 들어와도 마지막 볼륨을 유지해요" },
        { "재생할 파일", "합주 방에서 파일을 틀어 함께 들을 수 있는 칸이에요" },
    };
    // Rows the caller did not list are passed over, which is how device mode avoids asking for the
    // send channel row.
    for (const auto& [title, text] : descriptions)
        if (titles.contains (utf8 (title)))
        {
            // The description comes back with its colour name after a "|", so wording and colour
            // are compared in one go.
            const auto d = settings.describeRow (utf8 (title));
            check (d == utf8 (text) + "|grey", label + ": " + utf8 (title) + utf8 (" 설명 (") + d + ")");
        }
}

// Reads the settings pages while the link is on, then drops the link with the window still open,
// so that vstStep1 can see the same window change over to device mode.
void VstModeTests::vstStep2()
{
    auto* settings = dynamic_cast<SettingsModal*> (t.findSettingsModal());
    if (expect (settings != nullptr, utf8 ("설정 열림")))
    {
        const auto& tabs = settings->getTabs();
        check (std::find (tabs.begin(), tabs.end(), 2) == tabs.end(), utf8 ("VST 모드: 설정 › 오디오 탭 없음 (결정 71)"));
        check (std::find (tabs.begin(), tabs.end(), 7) != tabs.end(), utf8 ("정보 탭은 그대로 (업데이트는 앱, 결정 71)"));
        check (settings->hasRow (utf8 ("보내는 채널")), utf8 ("설정 › 합주에 보내는 채널"));
        checkJamSettingsRows (*settings, { utf8 ("보내는 채널"), utf8 ("셀프 모니터 기본값"), utf8 ("마스터 볼륨 기억"), utf8 ("귀 테러 방지"), utf8 ("재생할 파일") },
                              utf8 ("VST 모드"));
    }
    // This stands outside the condition: the link goes off even when the settings did not open,
    // because the later wait needs the logo to fade back.
    core.setVstMode (false, {});
}

// Checks the settings window that vstStep2 left open, now in device mode, and closes it at the
// end.
void VstModeTests::vstStep1()
{
    auto* settings = dynamic_cast<SettingsModal*> (t.findSettingsModal());
    if (! expect (settings != nullptr, utf8 ("설정 열림")))
        return;
    const auto& tabs = settings->getTabs();
    check (std::find (tabs.begin(), tabs.end(), 2) != tabs.end(), utf8 ("장치 모드로 돌아가면 오디오 탭이 다시 생긴다"));
    check (! settings->hasRow (utf8 ("보내는 채널")), utf8 ("장치 모드: 보내는 채널 줄 없음"));
    checkJamSettingsRows (*settings, { utf8 ("셀프 모니터 기본값"), utf8 ("마스터 볼륨 기억"), utf8 ("귀 테러 방지"), utf8 ("재생할 파일") }, utf8 ("장치 모드"));
    // Losing the link is announced outside a room as well, unlike gaining it, which vstStep5
    // expects to be silent.
    check (vstStep3 (utf8 ("DAW 연결이 끊겼어요")), utf8 ("끊기면 토스트 \"DAW 연결이 끊겼어요\" (결정 57)"));
    // The value to compare with was taken only if a session existed before the switch.
    if (core.jamSession() != nullptr)
        check (t.selfMonitorSetting() == selfMonitorBefore, utf8 ("셀프 모니터는 앱 값으로 돌아감"));
    // The wait that follows passes only when no settings window is found, so this key press has to
    // reach it.
    settings->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

// Compares three meter row counts. Only the own-audio meter follows the expected number n; the
// member list shows what is heard and has to keep 2 rows for everyone, even while sending mono.
void VstModeTests::vstStep4 (int n, const juce::String& label)
{
    auto* r = root();
    auto* dock = r != nullptr ? r->audioDock() : nullptr;
    const int b = dock != nullptr ? rowsOf (&dock->getInputBox().meter) : -1;
    // Both start at -1, meaning nothing found, so an empty member list or an unknown own user
    // fails the checks below.
    int c = -1, d = -1;
    if (auto* j = jam())
    {
        const auto& me = core.appStore().state().me;
        // There is no member count to go by: the loop ends at the first index whose probe has no
        // row.
        for (int i = 0;; ++i)
        {
            const auto probe = j->memberRowBounds (i);
            if (probe.row == nullptr)
                break;
            const int rows = rowsOf (probe.meter);
            // The first row seeds the minimum and later ones can only lower it: rows of 2, 1 and 2
            // leave d at 1.
            d = d < 0 ? rows : juce::jmin (d, rows);
            if (me.has_value() && probe.row->getMember().userId == me->id)
                c = rows;
        }
    }
    check (b == n, label + utf8 (": 합주 화면 내 오디오 미터 ") + juce::String (b) + utf8 ("줄 (") + juce::String (n) + utf8 ("줄이어야 함)"));
    check (c == 2, label + utf8 (": 멤버 목록 내 행 미터 ") + juce::String (c) + utf8 ("줄 (듣는 소리라 늘 2줄)"));
    check (d == 2, label + utf8 (": 멤버 목록 모든 행 미터 2줄 (가장 적은 행 ") + juce::String (d) + ")");
}

void VstModeTests::build (UiSelfTest& t) { std::make_shared<VstModeTests> (t)->addSteps(); }

void VstModeTests::addSteps()
{
    // Steps take copies of these two lambdas, since the locals are gone by the time the steps run.
    auto on = [this] { core.setVstMode (true, dawHost); };
    auto off = [this] { core.setVstMode (false, {}); };
    addSection (utf8 ("VST 모드"));
    // The group starts from a known state, outside any room with the link off, and waits until the
    // logo has faded fully back.
    step ([this, off] { t.leaveAnyRoom(); off(); }, 0);
    wait (utf8 ("방 밖·장치 모드"), [this] { return t.homeShownOutsideRoom() && theme::logoBlend() <= 0.0f; }, 6000);
    t.addToastClosedWait();
    step ([this, on] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        // Both values have to be read before on() is called, as they describe the state before the
        // switch.
        toastsBefore = (int) r->toasts().size();
        if (core.jamSession() != nullptr)
            selfMonitorBefore = t.selfMonitorSetting();
        check (r->homeScreen().ownInputText() != utf8 ("DAW 입력"), utf8 ("장치 모드: 입력 이름은 장치"));
        on();
    }, 0);
    wait (utf8 ("로고가 VST 로 (페이드)"), [] { return theme::logoBlend() >= 1.0f; }, 2000);
    // These three form a chain: the first opens the settings, the second reads them and drops the
    // link, the third reads them again and closes them.
    step ([this] { vstStep5(); }, 700);
    step ([this] { vstStep2(); }, 700);
    step ([this] { vstStep1(); }, 300);
    wait (utf8 ("설정 닫힘·로고 보통"), [this] { return t.findSettingsModal() == nullptr && theme::logoBlend() <= 0.0f; }, 3000);
    t.addToastClosedWait();
    t.addJoinPickedRoomSteps (utf8 ("방에 들어감"));
    t.addToastClosedWait();
    step (on, 500);
    step ([this, off] {
        auto* r = root();
        // The newest toast's title is added to the message only to show what appeared instead; it
        // does not affect the result.
        const auto newest = r != nullptr && ! r->toasts().empty() ? r->toasts().back()->title : juce::String();
        check (vstStep3 (utf8 ("Logic Pro에 연결됐어요")), utf8 ("합주 중에 붙으면 토스트 \"Logic Pro에 연결됐어요\" (결정 57): ") + newest);
        off();
    }, 500);
    step ([this] { check (vstStep3 (utf8 ("DAW 연결이 끊겼어요")), utf8 ("합주 중에 끊겨도 토스트")); }, 300);
    t.addToastClosedWait();
    step ([this, on] {
        auto* session = core.jamSession();
        if (session != nullptr)
        {
            // The session's own channel choices are saved before anything changes them, and the
            // last step of the group writes them back. Without a session the member defaults
            // remain.
            sendChannels = session->pluginSendChannels();
            inputFirst = session->prefs().inputChannelStart;
            inputCount = session->prefs().inputChannelCount;
        }
        on();
        if (session != nullptr)
            session->setPluginSendChannels (1);
    }, 1000);
    // From here each step checks what the step before it set and then sets the next value, so the
    // meters have time to follow: 1, then 2, then 1 again.
    step ([this] {
        vstStep4 (1, utf8 ("VST 모드 모노"));
        if (auto* session = core.jamSession())
        {
            auto* engine = core.engine();
            check (engine != nullptr && engine->inputChannelCount() == 1, utf8 ("엔진이 모노로 보낸다"));
            session->setPluginSendChannels (2);
        }
    }, 1000);
    step ([this] {
        vstStep4 (2, utf8 ("VST 모드 스테레오"));
        if (auto* session = core.jamSession())
            session->setPluginSendChannels (1);
    }, 1000);
    step ([this, off] {
        vstStep4 (1, utf8 ("VST 모드 다시 모노"));
        off();
        // Device mode has its own input choice, so one channel from the first is selected here to
        // make the next step's meter mono too.
        if (auto* session = core.jamSession())
            session->setInputChannels (0, 1);
    }, 1000);
    step ([this] { vstStep4 (1, utf8 ("독립 앱 입력 모노")); }, 0);
    t.addToastClosedWait();
    t.addLeaveRoomSteps (utf8 ("방에서 나옴"));
    // The lobby of this build has no own-audio meter, so the meter rows outside a room are not
    // there to count; the room screen's steps above count them in both modes.
    step ([this, on] {
        on();
        info (utf8 ("vst: 홈에 내 오디오 미터가 없는 배치라 홈 미터 줄 수는 건너뜀 (합주 화면에서 모노·스테레오를 본다)"));
    }, 1200);
    step ([this] {
        if (auto* session = core.jamSession())
            session->setPluginSendChannels (2);
    }, 1200);
    // Leaves VST mode first, then puts back the send channels and the input range saved inside the
    // room.
    step ([this, off] {
        off();
        if (auto* session = core.jamSession())
        {
            session->setPluginSendChannels (sendChannels);
            session->setInputChannels (inputFirst, inputCount);
        }
    }, 800);
    t.addToastClosedWait();
}

} // namespace ravu::ui
