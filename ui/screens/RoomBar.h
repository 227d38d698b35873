#pragma once

#include "core/service/ChatChannel.h"
#include "engine/session/JamSession.h"
#include "ui/screens/HomeScreen.h"
#include "ui/toolkit/Button.h"

namespace ravu::ui
{

/** Width of a count pill: its label at 400/12, the letter-spaced count at 600/12 and 16 px. */
int countPillWidth (const juce::String& label, int count);
/** Draws a count pill centred on y from x; returns its width. */
int drawCountPill (juce::Graphics& g, int x, int centreY, const juce::String& label, int count, juce::Colour fill,
                   juce::Colour labelColour);

/** The lobby's one-line bar of the current room while its screen is minimised: title, members
    and capacity, new chat messages, waiting join requests for the host and "나가기" on a second
    press. A click brings the room screen back. Message thread only. */
class HomeScreen::RoomBar : public juce::Component,
                            public juce::SettableTooltipClient,
                            public core::ChatChannel::Listener
{
public:
    explicit RoomBar (HomeScreen& owner);
    ~RoomBar() override;

    Button leaveButton { ButtonVariant::secondary, juce::String::fromUTF8 ("나가기") };

    /** The title's width at the bar's current width (0 when the counts need all of it). */
    int titleWidth() const;
    int requestCount() const;
    int chatCount() const;

    void chatChanged() override { repaint(); }
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Hover : juce::MouseListener
    {
        explicit Hover (RoomBar& b) : bar (b) {}
        void mouseEnter (const juce::MouseEvent&) override { bar.repaint(); }
        void mouseExit (const juce::MouseEvent&) override { bar.repaint(); }
        RoomBar& bar;
    };

    juce::String countText() const;
    void armedChanged();

    Hover hover { *this };
    HomeScreen& owner;
    core::JamSession* jamSession;

    JUCE_DECLARE_NON_COPYABLE (RoomBar)
};

} // namespace ravu::ui
