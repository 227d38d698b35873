/*
 * Maps a dB range onto a 19 px knob and back. Pointer positions go through valueAt, which snaps
 * unless the slider is plain; setValue only clamps. Both end in the base class's store, and
 * painting and the bubble derive the knob's place from the stored value through travel.
 */
#include "ui/toolkit/DbSlider.h"

#include "ui/toolkit/Palette.h"

#include <cmath>

namespace ravu::ui
{

juce::String formatDb (float dB)
{
    return (dB > 0.0f ? "+" : "") + juce::String (dB, 1) + " dB";
}

DbSlider::DbSlider (float min, float max, bool isPlain)
    : ValueControl (! isPlain), minDb (min), maxDb (max), plain (isPlain)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

DbSlider::~DbSlider() = default;

float DbSlider::travel() const
{
    // An empty range puts the knob at the left instead of dividing by zero.
    return maxDb > minDb ? (getValue() - minDb) / (maxDb - minDb) : 0.0f;
}

void DbSlider::setValue (float dB, bool notify)
{
    store (juce::jlimit (minDb, maxDb, dB), notify);
}

void DbSlider::setMuted (bool m)
{
    if (m == muted)
        return;
    muted = m;
    repaint();
}

float DbSlider::valueAt (float fraction) const
{
    auto v = minDb + (maxDb - minDb) * juce::jlimit (0.0f, 1.0f, fraction);
    if (! plain)
    {
        v = std::round (v * 2.0f) / 2.0f; // std::round takes halves away from zero
        // Zero catches its neighbours: 1.2 rounds to 1.0 and becomes 0, while 1.3 rounds to 1.5
        // and stays.
        if (std::abs (v) <= 1.0f)
            v = 0.0f;
    }
    // Rounding can step past a limit: with a maximum of 5.8, the top rounds to 6.0 and is brought
    // back.
    return juce::jlimit (minDb, maxDb, v);
}

void DbSlider::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto y0 = ((float) getHeight() - 19.0f) / 2.0f;
    const auto knobX = travel() * (w - 19.0f);

    g.setColour (palette::track);
    g.fillRoundedRectangle ({ 0.0f, y0 + 7.5f, w, 4.0f }, 2.0f);
    g.setColour (muted || ! isEnabled() ? palette::lineStrong : palette::accent);
    g.fillRoundedRectangle ({ 0.0f, y0 + 7.5f, juce::jmax (knobX + 9.5f, 0.0f), 4.0f }, 2.0f);
    g.setColour (juce::Colours::white);
    g.fillEllipse (knobX, y0, 19.0f, 19.0f);
    g.setColour (palette::lineStrong);
    g.drawEllipse (knobX + 0.5f, y0 + 0.5f, 18.0f, 18.0f, 1.0f);
}

void DbSlider::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    setHeld (true);
    // A press alone already moves the knob to the pointer.
    mouseDrag (e);
}

void DbSlider::mouseDrag (const juce::MouseEvent& e)
{
    // The knob's centre travels from 9.5 px to the width less 9.5. At width 119, x = 59.5 gives 50
    // / 100 = 0.5.
    if (isHeld())
        store (valueAt ((e.position.x - 9.5f) / juce::jmax ((float) getWidth() - 19.0f, 1.0f)), true);
}

void DbSlider::mouseUp (const juce::MouseEvent&)
{
    if (! isHeld())
        return;
    setHeld (false);
    if (onDragEnd)
        onDragEnd();
}

void DbSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (plain || ! isEnabled())
        return;
    // Resets to 0 dB, or to the nearest limit if the range excludes it.
    store (juce::jlimit (minDb, maxDb, 0.0f), true);
}

juce::Rectangle<int> DbSlider::bubbleArea() const
{
    return { (int) std::round (travel() * ((float) getWidth() - 19.0f)), (getHeight() - 19) / 2, 19, 19 };
}

juce::String DbSlider::bubbleText() const
{
    return formatValue ? formatValue (getValue()) : formatDb (getValue());
}

} // namespace ravu::ui
