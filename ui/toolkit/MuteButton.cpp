/*
 * Draws a 19 by 19 microphone box and keeps its picture, tooltip and accessible title in step with
 * muted. A click flips only the JUCE toggle state; muted, which paintButton reads, changes in
 * setMuted alone.
 */
#include "ui/toolkit/MuteButton.h"

#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

MuteButton::MuteButton()
    : juce::Button ({})
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false); // a click leaves the keys with the screen, so Return never presses it again
    const auto title = juce::String::fromUTF8 ("음소거");
    setTooltip (title);
    setTitle (title);
}

void MuteButton::setMuted (bool m)
{
    const bool changed = m != muted;
    muted = m;
    // Without a notification, so setting the state from code is not reported to listeners as a
    // click.
    setToggleState (muted, juce::dontSendNotification);
    // The text names what the next click does, not the current state.
    const auto title = juce::String::fromUTF8 (muted ? "음소거 해제" : "음소거");
    setTooltip (title);
    setTitle (title);
    if (changed)
        repaint();
}

void MuteButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (19.0f, 19.0f);
    g.setColour (muted ? palette::dangerSoft : palette::canvas);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (muted ? palette::dangerSoftLine : palette::track);
    // The half-pixel inset keeps the 1-pixel outline inside the 19-pixel box and on whole pixels.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, 18.0f, 18.0f, 5.0f, 1.0f);
    const auto colour = muted ? (highlighted ? palette::dangerInk : palette::danger)
                              : (highlighted ? palette::ink : palette::inkSecondary);
    drawIcon (g, muted ? Icon::micOff : Icon::mic, { box.getX() + 3.5f, box.getY() + 3.5f, 12.0f, 12.0f }, colour, 0.0f);
}

} // namespace ravu::ui
