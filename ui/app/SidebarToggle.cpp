/*
 * A small icon button whose look, cursor and tooltip follow four flags: hovered, inert, disabled
 * and expanded. The setters change a flag and update what depends on it, and the mouse handlers
 * ignore input while the button is inert or disabled. A valid click is posted as onClick.
 */
#include "ui/app/SidebarToggle.h"

#include "core/base/Text.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

SidebarToggle::SidebarToggle()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateTooltip();
}

// Needs no repaint, because paint() does not read this flag.
void SidebarToggle::setExpanded (bool e)
{
    expanded = e;
    updateTooltip();
}

void SidebarToggle::setDisabled (bool d)
{
    if (disabled == d)
        return;
    disabled = d;
    // Clears the highlight now, since mouseEnter() won't set it again while disabled. Mouse events
    // still arrive, so the tooltip can explain the state.
    if (disabled)
        hovered = false;
    setMouseCursor (disabled ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    updateTooltip();
    repaint();
}

void SidebarToggle::setInert (bool i)
{
    if (inert == i)
        return;
    inert = i;
    if (inert)
        hovered = false;
    // With clicks no longer intercepted the component gets no further mouse events of its own, so
    // hovered is cleared above.
    setInterceptsMouseClicks (! inert, false);
    repaint();
}

void SidebarToggle::updateTooltip()
{
    using core::text::utf8;
    setTooltip (disabled ? utf8 ("창을 넓히면 펼칠 수 있어요") : expanded ? utf8 ("사이드바 접기") : utf8 ("사이드바 펼치기"));
}

void SidebarToggle::paint (juce::Graphics& g)
{
    if (hovered && ! inert && ! disabled)
    {
        g.setColour (palette::fillPressed);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    }
    auto colour = disabled ? palette::inkTertiary : hovered ? palette::ink : palette::inkSecondary;
    if (inert)
        colour = colour.overlaidWith (palette::scrim);
    drawIcon (g, Icon::sidebar, juce::Rectangle<float> (18.0f, 18.0f).withCentre (getLocalBounds().toFloat().getCentre()), colour);
}

void SidebarToggle::mouseEnter (const juce::MouseEvent&)
{
    if (inert || disabled)
        return;
    hovered = true;
    repaint();
}

void SidebarToggle::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void SidebarToggle::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, even when the pointer has left it,
    // hence the bounds check.
    if (inert || disabled || e.mouseWasDraggedSinceMouseDown() || ! getLocalBounds().contains (e.getPosition()))
        return;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SidebarToggle> (this)]
    {
        if (safe != nullptr && safe->onClick)
            safe->onClick();
    });
}

} // namespace ravu::ui
