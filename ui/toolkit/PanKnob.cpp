/*
 * Turns vertical drags into a pan value and draws it as a rotated pointer. Drags, double-clicks
 * and setValue all end in store, and the value and held state live in ValueControl.
 */
#include "ui/toolkit/PanKnob.h"

#include "ui/toolkit/Palette.h"

#include <cmath>

namespace ravu::ui
{

juce::String panText (int pan)
{
    if (pan == 0)
        return "C";
    return pan < 0 ? "L " + juce::String (-pan) : "R " + juce::String (pan);
}

PanKnob::PanKnob() : ValueControl (true)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

PanKnob::~PanKnob() = default;

int PanKnob::snapped (int pan)
{
    // Clamping comes first, so 250 gives 100; then -2 to 2 become 0 while 3 stays 3.
    const int v = juce::jlimit (-100, 100, pan);
    return std::abs (v) < 3 ? 0 : v;
}

void PanKnob::setValue (int pan, bool notify)
{
    store (snapped (pan), notify);
}

void PanKnob::paint (juce::Graphics& g)
{
    const auto c = getLocalBounds().toFloat().getCentre();
    const juce::Rectangle<float> circle (c.x - 9.5f, c.y - 9.5f, 19.0f, 19.0f);
    g.setColour (palette::canvas);
    g.fillEllipse (circle);
    g.setColour (palette::track);
    g.drawEllipse (circle.reduced (0.5f), 1.0f);

    juce::Path pointer;
    pointer.addRoundedRectangle (c.x - 1.0f, circle.getY() + 1.0f, 2.0f, 5.0f, 1.0f);
    // 1.35 degrees per step puts the ends at 135 degrees either side of upright.
    pointer.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians ((float) getValue() * 1.35f), c.x, c.y));
    g.setColour (palette::inkTertiary);
    g.fillPath (pointer);
}

void PanKnob::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    dragStartValue = getValue();
    setHeld (true);
}

void PanKnob::mouseDrag (const juce::MouseEvent& e)
{
    // Measured from the press, not the last event, so the snap cannot trap a slow drag: from 0, 2
    // pixels up gives 0 and 5 gives 5. A press on a disabled knob never sets held, so its drag is
    // ignored.
    if (isHeld())
        store (snapped ((int) std::round ((float) dragStartValue - (float) e.getDistanceFromDragStartY())), true);
}

void PanKnob::mouseUp (const juce::MouseEvent&)
{
    setHeld (false);
}

void PanKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    store (0, true);
}

} // namespace ravu::ui
