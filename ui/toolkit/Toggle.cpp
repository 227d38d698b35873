/*
 * Draws and animates a switch. Clicks and setOn both go through moveTo, which flips the logical
 * state at once and gives the knob a new target; the display's refresh callback then steps the
 * knob until it rests.
 */
#include "ui/toolkit/Toggle.h"

#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

Toggle::Toggle()
    : vblank (this, [this] { step (nowMs()); })
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Toggle::moveTo (bool newOn, bool animate, double now)
{
    on = newOn;
    knob.setTarget (on ? 1.0f : 0.0f, animate && ! prefersReducedMotion() ? 150.0 : 0.0, now);
    // Needed when the target is unchanged: setTarget then returns early, and a knob still sliding
    // there would not jump.
    if (! animate)
        knob.current = knob.target;
    repaint();
}

void Toggle::setOn (bool newOn, bool animate)
{
    moveTo (newOn, animate, nowMs());
}

void Toggle::step (double now)
{
    if (knob.update (now))
        repaint();
}

void Toggle::paint (juce::Graphics& g)
{
    const auto track = getLocalBounds().toFloat().withSizeKeepingCentre (26.0f, 16.0f);
    g.setColour (palette::track.interpolatedWith (palette::accent, knob.current));
    g.fillRoundedRectangle (track, 8.0f);
    g.setColour (juce::Colours::white);
    // The knob's travel of 10 is the track's 26 less the knob's 12 and a margin of 2 on both
    // sides.
    g.fillEllipse (track.getX() + 2.0f + 10.0f * knob.current, track.getY() + 2.0f, 12.0f, 12.0f);
}

void Toggle::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! getLocalBounds().contains (e.getPosition()))
        return;
    moveTo (! on, true, nowMs());
    if (onChange)
        onChange (on);
}

} // namespace ravu::ui
