/*
 * Paints an icon button whose style, fixed at construction, sets its box and its resting colour.
 * Painting goes from box to icon to badge, and the box step also picks the background colour that
 * the badge's ring uses later.
 */
#include "ui/toolkit/IconButton.h"

#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

IconButton::IconButton (Icon i, IconButtonStyle s, float size)
    : juce::Button ({}), icon (i), style (s), iconSize (size)
{
    const bool boxed = style == IconButtonStyle::outlined || style == IconButtonStyle::soft;
    normalColour = boxed ? palette::inkSecondary : palette::inkTertiary;
    highlightedColour = palette::ink;
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false); // a click leaves the keys with the screen, so Return never presses it again
}

void IconButton::setBadge (bool b)
{
    if (b == badge)
        return;
    badge = b;
    repaint();
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // Indexed by the enumerators' order (plain, outlined, bare, soft), so reordering
    // IconButtonStyle means reordering these sizes too.
    static constexpr float boxSizes[] = { 24.0f, 32.0f, 19.0f, 32.0f };
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (boxSizes[(int) style], boxSizes[(int) style]);
    auto background = palette::surface;

    switch (style)
    {
        case IconButtonStyle::outlined:
            background = highlighted ? palette::fill : palette::surface;
            g.setColour (background);
            g.fillRoundedRectangle (box, 6.0f);
            g.setColour (palette::line);
            // Inset by half a pixel and 31 wide, so the 1 px stroke lies wholly inside the 32 px
            // box.
            g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, 31.0f, 31.0f, 6.0f, 1.0f);
            background = palette::surface;
            break;
        case IconButtonStyle::soft:
        case IconButtonStyle::plain:
            if (highlighted)
            {
                g.setColour (palette::fill);
                g.fillRoundedRectangle (box, style == IconButtonStyle::soft ? 6.0f : 5.0f);
                background = palette::fill;
            }
            break;
        case IconButtonStyle::bare:
            break;
    }

    drawIcon (g, icon, box.withSizeKeepingCentre (iconSize, iconSize), highlighted ? highlightedColour : normalColour);

    if (badge && (style == IconButtonStyle::outlined || style == IconButtonStyle::soft))
    {
        // The dot ends 7 px short of the box's right edge: with the box at x = 0 it spans 17 to
        // 25.
        const juce::Point<float> at (box.getX() + 32.0f - 7.0f - 8.0f, box.getY() + 6.0f);
        g.setColour (palette::badge);
        g.fillEllipse (at.x, at.y, 8.0f, 8.0f);
        g.setColour (background);
        // The ring's outer edge meets the dot's: inset 0.75 with a 1.5 stroke, it covers the outer
        // 1.5 px and leaves 5 px of badge colour.
        g.drawEllipse (at.x + 0.75f, at.y + 0.75f, 6.5f, 6.5f, 1.5f);
    }
}

} // namespace ravu::ui
