/*
 * Runs a two-step press: clicked arms the button, then a second click, the 3 s timer or the
 * outside-press callback ends that state, all through disarm. This keeps the timer, the outside
 * watch, the tooltip and onArmChange in step with the armed flag.
 */
#include "ui/toolkit/ConfirmIconButton.h"

#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

ConfirmIconButton::ConfirmIconButton (Icon i)
    : juce::Button ({}), icon (i)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

void ConfirmIconButton::setIdleTooltip (const juce::String& text)
{
    idleTooltip = text;
    if (! armed)
        setTooltip (text);
}

void ConfirmIconButton::disarm()
{
    // Makes repeated calls harmless: onArmChange fires only on a real change.
    if (! armed)
        return;
    armed = false;
    stopTimer();
    outside.detach();
    setTooltip (idleTooltip);
    repaint();
    if (onArmChange)
        onArmChange();
}

void ConfirmIconButton::clicked()
{
    if (armed)
    {
        // Disarming comes first, so onPress runs with the button already idle and after
        // onArmChange.
        disarm();
        if (onPress)
            onPress();
        return;
    }
    armed = true;
    setTooltip ({});
    startTimer (3000);
    outside.attach();
    repaint();
    if (onArmChange)
        onArmChange();
}

void ConfirmIconButton::timerCallback()
{
    disarm();
}

void ConfirmIconButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (32.0f, 32.0f);
    if (armed)
    {
        g.setColour (juce::Colour (0xFFFDECEAu));
        g.fillRoundedRectangle (box, 6.0f);
    }
    if (highlighted)
    {
        g.setColour (juce::Colours::black.withAlpha (0.04f));
        g.fillRoundedRectangle (box, 6.0f);
    }
    drawIcon (g, icon, { box.getX() + 7.0f, box.getY() + 7.0f, 18.0f, 18.0f }, palette::danger, 0.0f);
}

} // namespace ravu::ui
