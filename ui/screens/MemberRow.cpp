/*
 * Keeps one row per jam member and turns each row's controls into calls on the jam session. The
 * list takes a member snapshot, updates the rows in place when ids and order match, and rebuilds
 * them otherwise. A row draws on two sources: its copy of the member record, and values read live
 * from the session, engine and app store. Control callbacks change the session first and then call
 * refresh, which pushes the values into the child components, remembers what was shown, lays the
 * row out and repaints it. Painting and hit testing rely on the bounds set by that layout.
 */
#include "ui/screens/MemberRow.h"

#include "core/base/Text.h"
#include "ui/modals/ManageMemberModal.h"
#include "ui/screens/JamScreen.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Tag.h"

namespace ravu::ui
{
namespace
{

using Member = core::JamSession::Member;

using core::text::utf8;

// Shared by measuring and painting, so the computed name width matches the drawn text.
juce::Font nameFont() { return theme::emojiFont (600, 14.0f); }

// Width the newcomer mark takes from the name: its ink scaled by 14/24 and rounded up, plus the 3
// px gap that paint leaves before it. Zero for other members.
int sproutAllowance (const Member& m)
{
    return m.isNewcomer ? (int) std::ceil (sproutMarkBox().getWidth() * 14.0f / 24.0f) + 3 : 0;
}

// Compares position by position, so a reordering counts as a change. isMe is part of the test
// because a row wires its callbacks for one case or the other in its constructor. The size check
// comes first and keeps the indexing in range.
bool sameMembers (const juce::OwnedArray<MemberRow>& rows, const std::vector<Member>& members)
{
    if ((size_t) rows.size() != members.size())
        return false;
    for (size_t k = 0; k < members.size(); ++k)
        if (rows[(int) k]->getMember().userId != members[k].userId || rows[(int) k]->getMember().isMe != members[k].isMe)
            return false;
    return true;
}

} // namespace

MemberList::MemberList (core::RavuCore& c) : core (c) {}

MemberList::~MemberList() = default;

bool MemberList::setMembers (const std::vector<Member>& members)
{
    if (sameMembers (rows, members))
    {
        // Keeping the row objects lets a fader drag go on while new reports arrive.
        for (size_t k = 0; k < members.size(); ++k)
            rows[(int) k]->update (members[k]);
        return false;
    }
    rows.clear();
    for (const auto& m : members)
        addAndMakeVisible (rows.add (new MemberRow (*this, m)));
    // The list's own size may be unchanged after a rebuild, so the new rows are placed here rather
    // than by a resize.
    resized();
    return true;
}

void MemberList::resized()
{
    // Rows stack without gaps: the third one (i = 2) starts at y = 118.
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, 59 * i, getWidth(), 59);
}

// Wires the controls once, according to isMe: the own row edits the self-monitor preferences,
// another member's row edits the user's mix of that peer. Ends with refresh, so the row has its
// values before it is first shown.
MemberRow::MemberRow (MemberList& l, const Member& m) : list (l), member (m)
{
    resetButton.setTooltip (utf8 ("볼륨 0 dB · 패닝 가운데로"));
    manageButton.setTooltip (utf8 ("방장 전용 · 내보내기, 방장 넘기기"));
    meterBox.meter.setTooltip (utf8 ("레벨"));
    for (auto* child : std::initializer_list<juce::Component*> { &avatar, &muteButton, &gainSlider, &panKnob, &resetButton,
                                                                 &pingBadge, &meterBox })
        addAndMakeVisible (child);
    // Added hidden; refresh shows it when the user is host and the row is someone else's.
    addChildComponent (manageButton);

    const auto id = member.userId;
    if (member.isMe)
    {
        // Own-row edits go through changeRoomPrefs, so a failed save is reported through the list.
        // The list's callback is read at the time of the edit, so it can be set after the rows
        // exist. The refresh then reads the preferences back.
        const auto change = [this] (const std::function<void()>& f) {
            changeRoomPrefs (session(), f, list.onPrefsNotSaved);
            refresh();
        };
        muteButton.onClick = [this, change] { change ([this] { session().setSelfMonitor (! selfMonitorWish()); }); };
        gainSlider.onChange = [this, change] (float dB) { change ([this, dB] { session().setSelfMonitorGainDb (dB); }); };
        panKnob.onChange = [this, change] (int p) { change ([this, p] { session().setSelfMonitorPan (p); }); };
        resetButton.onPress = [this, change] { change ([this] { session().setSelfMonitorGainDb (0.0f); session().setSelfMonitorPan (0); }); };
        meterBox.meter.setSource (2, [this] (int channel) { return session().inputLevel (channel); });
    }
    else
    {
        // The session's notice may refresh this row before the call returns: take the new state first.
        muteButton.onClick = [this, id] {
            // Computed once, before the call. If the notice has already stored true in mutedByMe,
            // negating it again afterwards would record false.
            const bool mute = ! member.mutedByMe;
            session().setPeerMuted (id, mute);
            member.mutedByMe = mute;
            refresh();
        };
        // The local copy is changed along with the session, so refresh shows the new gain without
        // waiting for the next member report.
        gainSlider.onChange = [this, id] (float dB) { session().setPeerGainDb (id, dB); member.gainDb = dB; refresh(); };
        panKnob.onChange = [this, id] (int p) { session().setPeerPan (id, p); member.pan = p; refresh(); };
        resetButton.onPress = [this, id] { session().resetPeerMix (id); member.gainDb = 0.0f; member.pan = 0; refresh(); };
        pingBadge.setTitle (utf8 ("핑"));
        meterBox.meter.setSource (2, [this, id] (int channel) { return session().peerLevel (id, channel); });
    }
    meterBox.meter.setLive (true);
    manageButton.onPress = [this] {
        if (list.showModal)
            list.showModal (std::make_unique<ManageMemberModal> (list.getCore(), member));
    };
    avatar.setUserId (member.userId);
    // The avatar lies in the profile zone: its clicks are the row's.
    avatar.setInterceptsMouseClicks (false, false);
    refresh();
}

MemberRow::~MemberRow()
{
    meterBox.meter.setLive (false);
}

core::JamSession& MemberRow::session()
{
    auto* jam = list.getCore().jamSession();
    jassert (jam != nullptr); // rows exist only while a jam session lists members
    return *jam;
}

// False while there is no current room or no signed-in user; both optionals are tested before they
// are read.
bool MemberRow::amHost() const
{
    const auto& state = list.getCore().appStore().state();
    return state.currentRoom.has_value() && state.me.has_value() && state.currentRoom->hostId == state.me->id;
}

// The record alone is not enough for the comparison: the own mix, host status and send mute live
// outside it and can change while the record stays equal.
void MemberRow::update (const Member& m)
{
    // The session reports at its monitor's pace; an unchanged row is not painted again.
    if (m == member && sessionLook() == shownLook)
        return;
    member = m;
    refresh();
}

// Tuple order is muted, gain, pan, host, sending; refresh reads sending by its index 4. The own
// row counts as not sending when there is no engine, while a peer counts as sending unless the
// user muted them.
std::tuple<bool, float, int, bool, bool> MemberRow::sessionLook()
{
    const bool sending = member.isMe ? (list.getCore().engine() != nullptr && ! list.getCore().engine()->isSendMuted())
                                     : ! member.mutedByMe;
    return { muted(), gain(), pan(), amHost(), sending };
}

// Both limits belong to the middle level: 24 gives 0, 25 and 40 give 1, 41 gives 2.
int MemberRow::latencyLevel (int sumMs)
{
    return sumMs < 25 ? 0 : (sumMs <= 40 ? 1 : 2);
}

// The own row reads the preferences on each call, since its mix is not taken from the member
// record.
float MemberRow::gain() { return member.isMe ? session().prefs().selfMonitorDb : member.gainDb; }
int MemberRow::pan() { return member.isMe ? session().prefs().selfMonitorPan : member.pan; }
// The session keeps one self-monitor switch for VST mode and one for the device.
bool MemberRow::selfMonitorWish()
{
    auto& s = session();
    return s.isVstMode() ? s.prefs().selfMonitorPlugin : s.prefs().selfMonitor;
}

// On the own row, muted means that self-monitoring is switched off for the current mode.
bool MemberRow::muted() { return member.isMe ? ! selfMonitorWish() : member.mutedByMe; }

void MemberRow::refresh()
{
    const bool isMuted = muted();
    muteButton.setMuted (isMuted);
    const float g = gain();
    const int p = pan();
    // A report arriving during a drag must not move the fader under the user's hand.
    if (! gainSlider.isMouseButtonDown())
        gainSlider.setValue (g, false);
    gainSlider.setTooltip (formatDb (g) + utf8 (" · 더블클릭하면 0 dB"));
    gainSlider.setHelpText (gainSlider.getTooltip());
    gainSlider.setMuted (isMuted);
    panKnob.setValue (p, false);
    if (member.isMe)
    {
        // Pan is locked while self-monitoring is off; a muted peer's pan knob stays usable.
        panKnob.setEnabled (! isMuted);
        panKnob.setAlpha (isMuted ? 0.4f : 1.0f);
    }
    resetButton.setInert (g == 0.0f && p == 0);
    manageButton.setVisible (amHost() && ! member.isMe);
    avatar.setUserId (member.userId);

    if (member.isMe)
    {
        pingBadge.setText (utf8 ("나"));
        pingBadge.setTooltip ({});
    }
    else
    {
        const auto& l = member.latency;
        const bool split = l.has_value() && l->detailed;
        // With a detailed latency the badge shows the sum: 12 net, 10 buffer and 8 device give 30
        // ms, level 1. Otherwise it falls back to the latency's ping, then to the member's own
        // ping value, and the level stays 0.
        pingBadge.setPing (split ? std::optional<int> (l->netMs + l->bufferMs + l->endsMs)
                                 : (l.has_value() ? std::optional<int> (l->pingMs) : member.pingMs));
        const int level = split ? latencyLevel (l->netMs + l->bufferMs + l->endsMs) : 0;
        if (level != pingBadge.level)
        {
            pingBadge.level = level;
            pingBadge.repaint();
        }
        pingBadge.setTooltip (split ? utf8 ("인터넷 ") + juce::String (l->netMs) + utf8 (" ms · 버퍼 ") + juce::String (l->bufferMs)
                                          + utf8 (" ms · 장치 ") + juce::String (l->endsMs) + " ms"
                                    : juce::String());
    }
    // Stored after the children are set, so the next update compares against what the row now
    // shows.
    shownLook = sessionLook();
    meterBox.meter.setMuted (! std::get<4> (shownLook));
    // The manage button's visibility may have changed, and the fader and meter widths depend on
    // it.
    resized();
    repaint();
}

// Takes the text's natural width up to a cap measured from the mute button, so it needs the layout
// done first. With that button ending at x = 81, the cap is 169 px, less the newcomer mark's
// allowance.
juce::Rectangle<int> MemberRow::nameArea() const
{
    const int natural = (int) std::ceil (theme::stringWidth (nameFont(), member.displayName)) + 1;
    const int room = juce::jmax (40, muteButton.getRight() + 88 - sproutAllowance (member));
    return { 62, 9, juce::jmin (room, natural), 17 };
}

// Right edge of the text itself, which can lie slightly left of the area's edge because nameArea
// rounds up and adds a pixel.
float MemberRow::nameEnd() const
{
    const auto area = nameArea();
    return (float) area.getX() + juce::jmin ((float) area.getWidth(), theme::stringWidth (nameFont(), member.displayName));
}

MemberRowProbe MemberRow::probe()
{
    MemberRowProbe p;
    p.mute = &muteButton;
    p.gain = &gainSlider;
    p.avatar = &avatar;
    p.meter = &meterBox.meter;
    p.row = this;
    p.ping = &pingBadge;
    p.nameArea = nameArea();
    p.nameEnd = nameEnd();
    if (member.isNewcomer)
    {
        // Uses the same arguments as paint, so the probe reports the mark where it is drawn. For
        // other members afterSprout keeps its default of -1.
        const auto mark = sproutMarkArea (p.nameEnd + 3.0f, 17.5f, 14.0f);
        p.sproutArea = mark.image;
        p.sproutBox = mark.ink;
        p.afterSprout = mark.ink.getRight() + 5.0f;
    }
    p.nameNaturalWidth = (int) std::ceil (theme::stringWidth (nameFont(), member.displayName)) + 1;
    const int markMinimum = member.isNewcomer ? 105 + (int) std::ceil (sproutMarkBox().getWidth() * 14.0f / 24.0f) : 102;
    p.minimumWidth = juce::jmax (markMinimum, muteButton.getRight() + 150);
    return p;
}

// Places the controls from the left and the meter and ping badge from the right edge, then shares
// the spare width between meter and fader.
void MemberRow::resized()
{
    const int w = getWidth(), h = getHeight();
    const int inner = juce::jmax (0, juce::jmax (0, w - 12) - 18);
    const int gap = list.pluginMode ? 24 : 18;
    const int manageReserve = manageButton.isVisible() ? manageButton.preferredWidth() + 9 : 0;
    // 175 is the sum of the fixed parts: avatar, mute button, pan knob, ping badge and the spacing
    // around them. A control added or resized below has to be counted here too.
    const int rest = inner - manageReserve - gap - resetButton.preferredWidth() - 175;
    // The meter grows first, then the fader: rest 180 gives 120 and 60, rest 250 gives 150 and
    // 100. Below 144 both stay at their minimum.
    const int meterWidth = juce::jlimit (84, 150, rest - 60);
    const int faderWidth = juce::jlimit (60, 150, rest - meterWidth);

    const int right = 12 + inner;
    meterBox.setBounds (right - meterWidth, (h - 19) / 2, meterWidth, 19);
    pingBadge.setBounds (meterBox.getX() - 12 - 48, (h - 19) / 2, 48, 19);

    avatar.setBounds (12, (h - 41) / 2, 41, 41);
    const int x = avatar.getRight() + 9;
    muteButton.setBounds (x, 31, 19, 19);
    gainSlider.setBounds (x + 28, 31, faderWidth, 19);
    panKnob.setBounds (gainSlider.getRight() + 9, 31, 19, 19);
    resetButton.setBounds (panKnob.getRight() + 9, 31, resetButton.preferredWidth(), 19);
    manageButton.setBounds (resetButton.getRight() + 9, 31, manageButton.preferredWidth(), 19);
}

// Draws the title line from left to right, with x carrying the end of one part to the next, so
// optional parts leave no holes.
void MemberRow::paint (juce::Graphics& g)
{
    const auto area = nameArea();
    theme::drawTextEllipsized (g, member.displayName, nameFont(), palette::ink, area.toFloat(), juce::Justification::centredLeft);
    float x = (float) area.getRight() + 5.0f;
    if (member.isNewcomer)
    {
        const auto mark = sproutMarkArea (nameEnd() + 3.0f, 17.5f, 14.0f);
        drawSproutMark (g, mark.image);
        x = mark.ink.getRight() + 5.0f;
    }
    g.setColour (palette::inkTertiary);
    g.fillEllipse (x, 15.5f, 2.0f, 2.0f);
    x += 7.0f;

    const auto f = theme::font (400, 12.0f);
    const auto label = partLabel (member.part.isNotEmpty() ? member.part : juce::String ("other")) + (member.isMe ? utf8 (" · 나") : juce::String());
    const float labelWidth = theme::stringWidth (f, label) + 1.0f;
    g.setColour (palette::inkSecondary);
    g.setFont (f);
    g.drawText (label, juce::Rectangle<float> (x, 9.0f, labelWidth, 17.0f), juce::Justification::centredLeft, false);
    x += labelWidth;

    if (member.isHost && ! member.isMe)
    {
        const auto pillFont = theme::font (500, 11.0f);
        const auto pill = utf8 ("방장");
        const float pw = theme::stringWidth (pillFont, pill) + 10.0f;
        drawPill (g, { x + 8.0f, 10.0f, pw, 15.0f }, pill, pillFont);
        x += 8.0f + pw;
    }
    // State 1 adds no text, nor does a value outside 0 to 3. State 2 appends the drop count when
    // it is above zero.
    if (! member.isMe && member.peerState != 1)
    {
        juce::String state;
        juce::Colour colour = palette::danger;
        if (member.peerState == 0)
            state = utf8 ("연결 중"), colour = palette::inkTertiary;
        else if (member.peerState == 2)
            state = utf8 ("소리 끊김") + (member.dropCount > 0 ? " " + juce::String (member.dropCount) + utf8 ("회") : juce::String());
        else if (member.peerState == 3)
            state = utf8 ("연결 실패");
        if (state.isNotEmpty())
            theme::drawTextEllipsized (g, state, theme::font (500, 12.0f), colour, { x + 8.0f, 9.0f, 120.0f, 17.0f },
                                       juce::Justification::centredLeft);
    }
    // The separator belongs to the lower of two rows, so the first row, at y = 0, has none.
    if (getY() > 0)
    {
        g.setColour (palette::line);
        g.fillRect (0, 0, getWidth(), 1);
    }
}

// Covers the title strip, which ends above the controls at y = 31, and the avatar's full height.
bool MemberRow::inProfileZone (juce::Point<int> p) const
{
    return (p.x < 222 && p.y < 29) || avatar.getBounds().contains (p);
}

void MemberRow::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (inProfileZone (e.getPosition()) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

// A press that turned into a drag does not open the profile.
void MemberRow::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && inProfileZone (e.getPosition()) && list.showMemberProfile)
        list.showMemberProfile (member.userId);
}

} // namespace ravu::ui
