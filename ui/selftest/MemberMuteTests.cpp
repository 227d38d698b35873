// The send stop and member mute group: stopping one's own send silences the self-monitor and
// stops the own row's meter but marks nothing on the own row as muted; muting another member
// from their row reaches the jam session and changes that row's button and fader, never the photo.
#include "ui/selftest/MemberMuteTests.h"

#include "core/base/Text.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;

// A muted meter does not count as moving even while it is live, and a missing one counts as still,
// so callers may pass a row's meter unchecked.
bool moving (const Meter* m) { return m != nullptr && m->isLive() && ! m->isMuted(); }

/** The mute button's frame, read at the middle of its box's top edge. */
juce::Colour frameOf (MuteButton& button)
{
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    // The box is centred in the button in case the button is larger than 19×19; at scale 1 its
    // coordinates are also those of the image.
    const auto box = button.getLocalBounds().withSizeKeepingCentre (19, 19);
    // An image that could not be made gives the default colour, transparent black, which is far
    // from the light greys and pinks the callers expect.
    return image.isValid() ? image.getPixelAt (box.getCentreX(), box.getY()) : juce::Colour();
}

/** Whether the button's face is the colour at two inner corners, and how many of its pixels are
    the icon's colour (the hover colour while the pointer is over it: the pointer, not isOver(),
    which a press held down also sets). */
std::pair<bool, int> muteButtonPixels (MuteButton& button, juce::Colour face, juce::Colour icon, juce::Colour hoverIcon)
{
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    const int w = image.getWidth(), h = image.getHeight();
    // The size test keeps both sample points inside the image. For a 19×19 button they are (3, 3)
    // and (15, 15), three pixels in from opposite corners.
    const bool faceOk = w > 4 && h > 4 && coloursNear (image.getPixelAt (3, 3), face, 2) && coloursNear (image.getPixelAt (w - 4, h - 4), face, 2);
    const auto wanted = button.isMouseOver() ? hoverIcon : icon;
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            count += coloursNear (image.getPixelAt (x, y), wanted, 24) ? 1 : 0;
    return { faceOk, count };
}
} // namespace

// Looks the row up afresh on each call, and callers keep the user id and not the probe, since rows
// may be rebuilt between steps. An unknown user, an empty id or no room screen gives an empty
// probe, so a caller tests the pointer it needs.
MemberRowProbe UiSelfTest::memberRowOf (const juce::String& userId) const
{
    auto* j = jam();
    if (j == nullptr || userId.isEmpty())
        return {};
    // The loop has no upper bound of its own: it ends at the first index for which the screen
    // returns a null row.
    for (int i = 0;; ++i)
    {
        auto probe = j->memberRowBounds (i);
        if (probe.row == nullptr)
            return {};
        if (probe.row->getMember().userId == userId)
            return probe;
    }
}

bool UiSelfTest::selfMonitorSetting()
{
    auto* session = core.jamSession();
    // This is the stored choice, kept separately for VST mode and device mode. Whether the user
    // really hears themselves is selfMonitorState(), and the steps compare the two.
    return session != nullptr && (session->isVstMode() ? session->prefs().selfMonitorPlugin : session->prefs().selfMonitor);
}

bool UiSelfTest::sendMuted()
{
    auto* engine = core.engine();
    return engine != nullptr && engine->isSendMuted();
}

// Despite its name this is a question and not a step: the steps call it to read the other member's
// meter now and compare it with otherMeterLive.
bool MemberMuteTests::memberMuteStep3() const { return moving (t.memberRowOf (otherUserId).meter); }

void MemberMuteTests::memberMuteStep2()
{
    auto* session = core.jamSession();
    if (! expect (session != nullptr && jam() != nullptr, utf8 ("방 화면·세션")))
        return;
    const auto mine = t.memberRowOf (myUserId);
    if (! expect (mine.mute != nullptr, utf8 ("내 행")))
        return;
    check (t.sendMuted(), utf8 ("송출 정지 켜짐"));
    // The two must differ here: stopping the send silences the monitor but must leave the setting
    // on, so that step 5 can find it heard again without setting it.
    check (! session->selfMonitorState() && t.selfMonitorSetting(), utf8 ("송출 정지 중: 셀프 모니터 안 들림 (설정값은 켬 그대로)"));
    check (! moving (mine.meter), utf8 ("송출 정지 중: 내 행 미터 멈춤"));
    // Compared with the reading taken before the stop, not with true, because the other member may
    // have been silent all along.
    check (memberMuteStep3() == otherMeterLive, utf8 ("송출 정지 중: 다른 멤버 미터는 그대로"));
    check (! mine.mute->isMuted() && mine.mute->getTooltip() == utf8 ("음소거"), utf8 ("송출 정지 중: 내 행 마이크 아이콘에 음소거 표시 없음"));
    check (mine.gain != nullptr && ! mine.gain->isMuted() && mine.gain->isEnabled() && mine.gain->getAlpha() == 1.0f,
           utf8 ("송출 정지 중: 내 행 볼륨에 음소거 표시 없음"));
    check (mine.avatar != nullptr && ! mine.avatar->isDimmed(), utf8 ("송출 정지 중: 내 프로필 사진 그대로"));
    auto* r = root();
    // The dock's input meter is muted and live at once: it keeps moving in grey, whereas the own
    // row's meter has stopped. Without a dock this check is left out.
    if (auto* dock = r != nullptr ? r->audioDock() : nullptr)
        check (dock->getSendButton().isOn() && dock->getInputBox().meter.isMuted() && dock->getInputBox().meter.isLive(),
               utf8 ("내 오디오: 송출 정지 켜짐 표시, 입력 미터는 회색으로 움직임 (그대로)"));
    // Resumes the send as the last act, so that step 5 reads the result after the 300 ms pause.
    session->setSendMuted (false);
}

void MemberMuteTests::memberMuteStep5()
{
    auto* session = core.jamSession();
    if (! expect (session != nullptr && jam() != nullptr, utf8 ("방 화면·세션")))
        return;
    const auto mine = t.memberRowOf (myUserId);
    if (! expect (mine.meter != nullptr, utf8 ("내 행")))
        return;
    check (session->selfMonitorState(), utf8 ("재개: 셀프 모니터 설정대로 다시 들림"));
    check (moving (mine.meter), utf8 ("재개: 내 행 미터 다시 움직임"));
    check (memberMuteStep3() == otherMeterLive, utf8 ("재개: 다른 멤버 미터 그대로"));
    auto* r = root();
    if (auto* dock = r != nullptr ? r->audioDock() : nullptr)
        check (! dock->getSendButton().isOn() && ! dock->getInputBox().meter.isMuted(), utf8 ("재개: 송출 정지 표시 꺼짐"));
    // The room's own settings go back after the readings above, which need the send running and
    // the monitor on.
    session->setSendMuted (roomSendMuted);
    session->setSelfMonitor (roomSelfMonitor);
}

void MemberMuteTests::memberMuteStep4()
{
    if (! expect (jam() != nullptr, utf8 ("방 화면")))
        return;
    const auto other = t.memberRowOf (otherUserId);
    if (! expect (other.mute != nullptr, utf8 ("다른 멤버 행")))
        return;
    // The member may be muted already when the room is entered. Then this step just unmutes them
    // and skips the look at rest; the pause after it lets the click land before the next step
    // mutes them.
    if (other.mute->isMuted())
    {
        other.mute->triggerClick();
        return;
    }
    check (other.mute->getTooltip() == utf8 ("음소거") && other.gain != nullptr && ! other.gain->isMuted() && ! other.mute->getToggleState(),
           utf8 ("평소: 툴팁 \"음소거\", 볼륨 채움 핑크"));
    const auto [face, icons] = muteButtonPixels (*other.mute, juce::Colour (0xfffcfcfc), juce::Colour (0xff767676), juce::Colour (0xff1a1a1a));
    check (other.mute->getWidth() == 19 && other.mute->getHeight() == 19 && face && icons > 5,
           utf8 ("평소: 19×19, 면 #FCFCFC, 마이크 아이콘 #767676 (마우스를 올리면 #1A1A1A) (아이콘 픽셀 ") + juce::String (icons) + ")");
    const auto frame = frameOf (*other.mute);
    check (coloursNear (frame, juce::Colour (0xffe0e0e0), 2), utf8 ("평소: 테두리 #E0E0E0 (") + frame.toDisplayString (false) + ")");
}

void MemberMuteTests::memberMuteStep1()
{
    auto* session = core.jamSession();
    if (! expect (jam() != nullptr && session != nullptr, utf8 ("방 화면·세션")))
        return;
    const auto other = t.memberRowOf (otherUserId);
    if (! expect (other.mute != nullptr, utf8 ("다른 멤버 행")))
        return;
    // The mute has to reach the session's member list as well as the button, so the entry with
    // this user's id must carry mutedByMe.
    bool inSession = false;
    for (const auto& m : session->members())
        inSession = inSession || (m.userId == otherUserId && m.mutedByMe);
    check (inSession && other.mute->getToggleState() && other.mute->getTooltip() == utf8 ("음소거 해제"),
           utf8 ("음소거: 세션에 반영, 툴팁 \"음소거 해제\""));
    const auto [face, icons] = muteButtonPixels (*other.mute, juce::Colour (0xfffef3f2), juce::Colour (0xffd92d20), juce::Colour (0xffb42318));
    // The label says when the pointer was over the button, because the pixels were then counted
    // against the hover colour.
    check (face && icons > 5, utf8 ("음소거: 면 #FEF3F2, 마이크 끔 아이콘 #D92D20 (마우스를 올리면 #B42318) (아이콘 픽셀 ") + juce::String (icons)
                                  + (other.mute->isMouseOver() ? utf8 (", 마우스 올림") : juce::String()) + ")");
    const auto frame = frameOf (*other.mute);
    check (coloursNear (frame, juce::Colour (0xfff4c7c3), 2), utf8 ("음소거: 테두리 #F4C7C3 (") + frame.toDisplayString (false) + ")");
    check (other.gain != nullptr && other.gain->isMuted(), utf8 ("음소거: 볼륨 채움 #D5D5D5"));
    check (other.avatar != nullptr && ! other.avatar->isDimmed(), utf8 ("음소거해도 프로필 사진은 흐려지지 않는다"));
    // Presses again to unmute once the muted look has been read; the wait after this step looks
    // for the result.
    other.mute->triggerClick();
}

void MemberMuteTests::memberMuteStep6()
{
    const auto other = t.memberRowOf (otherUserId);
    if (! expect (other.mute != nullptr, utf8 ("다른 멤버 행")))
        return;
    check (other.mute->getTooltip() == utf8 ("음소거") && other.gain != nullptr && ! other.gain->isMuted(), utf8 ("해제: 툴팁 \"음소거\", 볼륨 채움 핑크"));
}

void MemberMuteTests::build (UiSelfTest& t) { std::make_shared<MemberMuteTests> (t)->addSteps(); }

void MemberMuteTests::addSteps()
{
    // The wait that uses this copies it, since the lambda is a local of addSteps and the wait runs
    // later. It finds the button anew on each poll.
    auto otherMuteShown = [this] (bool muted) {
        auto* b = t.memberRowOf (otherUserId).mute;
        return b != nullptr && b->isMuted() == muted;
    };
    addSection (utf8 ("송출 정지 · 멤버 음소거"));
    // Starts from outside any room, as the next check needs the monitor set to on with no room to
    // hear it in.
    step ([this] { t.leaveAnyRoom(); }, 0);
    wait (utf8 ("방 밖"), [this] {
        auto* h = home();
        return ! inRoom() && jam() == nullptr && h != nullptr && h->isShowing();
    }, 6000);
    step ([this] {
        auto* session = core.jamSession();
        if (! expect (session != nullptr, utf8 ("세션")))
            return;
        // The two settings are read before the setters below change them; they go back once the
        // room has been entered and the monitor checked.
        savedSelfMonitor = t.selfMonitorSetting();
        savedSendMuted = t.sendMuted();
        session->setSendMuted (false);
        session->setSelfMonitor (true);
        check (! session->selfMonitorState(), utf8 ("방 밖: 셀프 모니터를 켜 둬도 안 들림"));
    }, 0);
    wait (utf8 ("다른 멤버가 있는 공개 방"), [this] { return t.pickJoinableRoom (true, {}).isNotEmpty(); }, 4000);
    step ([this] {
        // The room is picked again here and not kept from the wait, since the list may have
        // changed in between; an empty id joins nothing.
        const auto id = t.pickJoinableRoom (true, {});
        if (id.isNotEmpty())
            if (auto* hc = core.homeController())
                hc->joinRoom (id, [] (auto) {});
    }, 0);
    wait (utf8 ("방 화면"), [this] {
        auto* j = jam();
        return inRoom() && j != nullptr && j->isShowing() && core.jamSession() != nullptr;
    }, 6000);
    // This wait also fills in the two ids that the later steps look their rows up by.
    wait (utf8 ("내 행과 다른 멤버 행"), [this] {
        auto* session = core.jamSession();
        const auto& me = core.appStore().state().me;
        if (jam() == nullptr || session == nullptr || ! me.has_value())
            return false;
        myUserId = me->id;
        // Cleared on each poll, so a member found earlier who has since lost their row is not
        // kept. The first session member other than oneself with a row on screen is taken.
        otherUserId = {};
        for (const auto& m : session->members())
            if (m.userId != me->id && t.memberRowOf (m.userId).row != nullptr)
            {
                otherUserId = m.userId;
                break;
            }
        return t.memberRowOf (myUserId).row != nullptr && otherUserId.isNotEmpty();
    }, 4000);
    step ([this] {
        auto* session = core.jamSession();
        if (! expect (session != nullptr, utf8 ("세션")))
            return;
        check (session->selfMonitorState(), utf8 ("방에 들어가면 셀프 모니터 설정(켬)대로 들림"));
        session->setSelfMonitor (savedSelfMonitor);
        session->setSendMuted (savedSendMuted);
    }, 0);
    step ([this] {
        auto* session = core.jamSession();
        if (! expect (session != nullptr && jam() != nullptr, utf8 ("방 화면·세션")))
            return;
        // Read again inside the room, apart from the values saved outside it; step 5 puts these
        // back.
        roomSendMuted = t.sendMuted();
        roomSelfMonitor = t.selfMonitorSetting();
        // The group needs the send running to compare before and after, so a stop that was already
        // on is lifted. The 300 ms pause gives the meters time to start.
        if (roomSendMuted)
            session->setSendMuted (false);
        session->setSelfMonitor (true);
    }, 300);
    step ([this] {
        auto* session = core.jamSession();
        if (! expect (session != nullptr && jam() != nullptr, utf8 ("방 화면·세션")))
            return;
        const auto mine = t.memberRowOf (myUserId);
        if (! expect (mine.meter != nullptr, utf8 ("내 행")))
            return;
        check (session->selfMonitorState() && moving (mine.meter), utf8 ("송출 중: 셀프 모니터 들림, 내 행 미터 움직임"));
        // Must be read before the send is stopped on the next line: steps 2 and 5 use it as the
        // baseline for the other member's meter.
        otherMeterLive = memberMuteStep3();
        session->setSendMuted (true);
    }, 0);
    step ([this] { memberMuteStep2(); }, 300);
    step ([this] { memberMuteStep5(); }, 300);
    step ([this] { memberMuteStep4(); }, 300);
    step ([this] {
        // Clicks just when the member is not muted, as a click on a muted one would undo the state
        // that the wait below looks for.
        if (auto* b = t.memberRowOf (otherUserId).mute; b != nullptr && ! b->isMuted())
            b->triggerClick();
    }, 0);
    // triggerClick holds the button down for a moment, drawn as hovered: the muted look is read
    // once it is let go.
    wait (utf8 ("음소거 누름 → 음소거"), [this] {
        auto* b = t.memberRowOf (otherUserId).mute;
        return b != nullptr && b->isMuted() && b->getState() == juce::Button::buttonNormal;
    }, 2000);
    step ([this] { memberMuteStep1(); }, 0);
    wait (utf8 ("다시 누름 → 음소거 해제"), [otherMuteShown] { return otherMuteShown (false); }, 2000);
    step ([this] { memberMuteStep6(); }, 0);
    t.addLeaveRoomSteps (utf8 ("방에서 나감"));
}

} // namespace ravu::ui
