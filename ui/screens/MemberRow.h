#pragma once

#include "engine/app/RavuCore.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/MuteButton.h"
#include "ui/toolkit/PanKnob.h"
#include "ui/toolkit/PingBadge.h"

#include <functional>
#include <memory>
#include <tuple>

namespace ravu::ui
{

class MemberRow;

/** What the self-test reads of one member row. */
struct MemberRowProbe
{
    MuteButton* mute = nullptr;
    DbSlider* gain = nullptr;
    Avatar* avatar = nullptr;
    Meter* meter = nullptr;
    MemberRow* row = nullptr;
    PingBadge* ping = nullptr;
    juce::Rectangle<int> nameArea;
    float nameEnd = 0.0f;
    juce::Rectangle<float> sproutArea, sproutBox;
    float afterSprout = -1.0f;
    int nameNaturalWidth = 0;
    int minimumWidth = 0;
};

/** The room's members, one 59-px row each in the jam session's order; what a row needs from
    the screen around it comes through the callbacks. Message thread only. */
class MemberList : public juce::Component
{
public:
    explicit MemberList (core::RavuCore& core);
    ~MemberList() override;

    std::function<void (std::unique_ptr<Modal>)> showModal;
    std::function<void (const juce::String& userId)> showMemberProfile;
    std::function<void()> onPrefsNotSaved; // see changeRoomPrefs
    bool pluginMode = false;

    /** Rebuilds the rows when the member set changed (then true), else updates them in place. */
    bool setMembers (const std::vector<core::JamSession::Member>& members);
    const juce::OwnedArray<MemberRow>& getRows() const { return rows; }
    core::RavuCore& getCore() { return core; }

    void resized() override;

private:
    core::RavuCore& core;
    juce::OwnedArray<MemberRow> rows;

    JUCE_DECLARE_NON_COPYABLE (MemberList)
};

/** One member: avatar, name, part, host pill and link state, the user's mix of that member (or,
    on the own row, of their own monitor), the latency badge and a live level meter; the host
    gets "관리" on the other rows. Message thread only. */
class MemberRow : public juce::Component
{
public:
    MemberRow (MemberList& list, const core::JamSession::Member& member);
    ~MemberRow() override;

    void update (const core::JamSession::Member& member);
    void refresh();

    /** 0 below 25 ms, 1 up to 40 ms, 2 above, from internet + buffer + device. */
    static int latencyLevel (int sumMs);

    const core::JamSession::Member& getMember() const { return member; }
    juce::Rectangle<int> nameArea() const;
    float nameEnd() const;
    MemberRowProbe probe();

    Avatar avatar { 41.0f, 20.0f };
    MuteButton muteButton;
    DbSlider gainSlider { -60.0f, 6.0f };
    PanKnob panKnob;
    Button resetButton { ButtonVariant::chip, juce::String::fromUTF8 ("초기화") };
    PingBadge pingBadge;
    MeterBox meterBox { juce::String::fromUTF8 ("레벨") };
    Button manageButton { ButtonVariant::chip, juce::String::fromUTF8 ("관리") };

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    core::JamSession& session();
    bool amHost() const;
    bool inProfileZone (juce::Point<int> p) const;
    float gain();
    int pan();
    bool muted();
    /** What the row shows beside its member's record: the mix it reads from the session, the
        host's button and the send state. */
    std::tuple<bool, float, int, bool, bool> sessionLook();
    bool selfMonitorWish();

    MemberList& list;
    core::JamSession::Member member;
    std::tuple<bool, float, int, bool, bool> shownLook;

    JUCE_DECLARE_NON_COPYABLE (MemberRow)
};

} // namespace ravu::ui
