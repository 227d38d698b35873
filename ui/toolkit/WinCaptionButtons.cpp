/*
 * Draws three caption buttons side by side, follows the pointer over them and runs a callback on
 * release. The mouse handlers turn a position into an index through buttonAt() and keep it in
 * hover and pressed. glyphColourFor() combines those two with the maximise state set from outside
 * into a background, and paint() puts the glyphs on top, aligned through PixelGrid.
 */
#include "ui/toolkit/WinCaptionButtons.h"

#include "core/base/Text.h"
#include "ui/toolkit/Palette.h"

#include <cmath>

namespace ravu::ui
{
namespace
{

constexpr int glyphSize = 10;
constexpr int glyphInset = 18;
constexpr int glyphTop = 21;
// Fully transparent, and also the marker paint() compares with to tell whether a button has a
// background.
const juce::Colour noBackground (0x00FFFFFFu);

/** Places glyph geometry on the component's physical pixel grid. */
struct PixelGrid
{
    // The stroke is a whole number of physical pixels, at least one: scale 1.5 gives 1 pixel or
    // 0.67 units, scale 2 gives 2 pixels or 1 unit.
    PixelGrid (juce::Graphics& g, const juce::Component& c)
        : scale (g.getInternalContext().getPhysicalPixelScaleFactor()),
          origin (c.getTopLevelComponent()->getLocalPoint (&c, juce::Point<float>())),
          stroke (juce::jmax (1.0f, std::floor (scale + 0.001f)) / scale)
    {
    }

    // Rounds in window pixels, then returns to component coordinates. With origin 0 and scale 1.5,
    // 21 becomes 31.5 pixels, rounds to 32 and comes back as 21.33.
    float x (float v) const { return std::round ((v + origin.x) * scale) / scale - origin.x; }
    float y (float v) const { return std::round ((v + origin.y) * scale) / scale - origin.y; }

    float scale;
    juce::Point<float> origin;
    float stroke;
};

void strokeRounded (juce::Graphics& g, const PixelGrid& grid, float x, float y, float size)
{
    // A stroke is centred on its outline, so the half-stroke inset keeps the outer edge within the
    // given size.
    const float half = grid.stroke * 0.5f;
    g.drawRoundedRectangle (x + half, y + half, size - grid.stroke, size - grid.stroke, 1.0f, grid.stroke);
}

void drawGlyph (juce::Graphics& g, const PixelGrid& grid, int button, bool maximised, float boxX)
{
    const float X = grid.x (boxX), Y = grid.y ((float) glyphTop);
    const float t = grid.stroke, h = t * 0.5f;
    juce::Path path;
    switch (button)
    {
        case WinCaptionButtons::minimiseButton:
            g.fillRect (X, grid.y ((float) glyphTop + 5.0f), (float) glyphSize, t);
            return;
        case WinCaptionButtons::maximiseButton:
            if (! maximised)
            {
                strokeRounded (g, grid, X, Y, (float) glyphSize);
                return;
            }
            // Restore glyph: a full 8 unit box in front, then an open path for the part of the
            // rear box that shows above and to the right of it.
            strokeRounded (g, grid, X, Y + 2.0f, 8.0f);
            path.startNewSubPath (X + 2 + h, Y + 2 + h);
            path.lineTo (X + 2 + h, Y + 1 + h);
            path.quadraticTo (X + 2 + h, Y + h, X + 3 + h, Y + h);
            path.lineTo (X + 8 + h, Y + h);
            path.quadraticTo (X + 9 + h, Y + h, X + 9 + h, Y + 1 + h);
            path.lineTo (X + 9 + h, Y + 6 + h);
            path.quadraticTo (X + 9 + h, Y + 7 + h, X + 8 + h, Y + 7 + h);
            path.lineTo (X + 7 + h, Y + 7 + h);
            break;
        default:
            path.startNewSubPath (X + h, Y + h);
            path.lineTo (X + 9 + h, Y + 9 + h);
            path.startNewSubPath (X + 9 + h, Y + h);
            path.lineTo (X + h, Y + 9 + h);
            break;
    }
    g.strokePath (path, juce::PathStrokeType (t));
}

} // namespace

WinCaptionButtons::WinCaptionButtons()
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void WinCaptionButtons::setWindowState (bool maximisedOrFullscreen, bool windowActive)
{
    if (maximisedOrFullscreen == maximised && windowActive == active)
        return;
    maximised = maximisedOrFullscreen;
    active = windowActive;
    repaint();
}

void WinCaptionButtons::placeWithin (juce::Rectangle<int> area)
{
    // Right-aligned: for an area ending at x = 1000 the 138 wide view starts at 862.
    setBounds (area.getRight() - 3 * buttonWidth, area.getY(), 3 * buttonWidth, buttonHeight);
}

void WinCaptionButtons::setMaximiseButtonState (int state)
{
    if (state == maximiseState)
        return;
    maximiseState = state;
    // This state affects the middle button alone, so its rectangle is enough to repaint.
    repaint (buttonWidth, 0, buttonWidth, buttonHeight);
}

int WinCaptionButtons::buttonAt (juce::Point<int> point) const
{
    if (! getLocalBounds().contains (point))
        return -1;
    return juce::jlimit (0, 2, point.x / buttonWidth);
}

juce::Colour WinCaptionButtons::glyphColourFor (int button) const
{
    int level = 0;
    // The frame's state outranks the mouse for the maximise button. While a button is held, the
    // others show no hover, and the held one loses its background when the pointer leaves it.
    if (button == maximiseButton && maximiseState > 0)
        level = maximiseState;
    else if (pressed == button)
        level = hover == button ? 2 : 0;
    else if (pressed == -1 && hover == button)
        level = 1;

    if (level == 0)
        return noBackground;
    if (button == closeButton)
        return level == 1 ? palette::closeHover : palette::closePressed;
    return level == 1 ? palette::fill : palette::line;
}

juce::String WinCaptionButtons::getTooltip()
{
    switch (hover)
    {
        case minimiseButton: return core::text::utf8 ("최소화");
        case maximiseButton: return core::text::utf8 (maximised ? "이전 크기로" : "최대화");
        case closeButton: return core::text::utf8 ("닫기");
        default: return {};
    }
}

void WinCaptionButtons::paint (juce::Graphics& g)
{
    const PixelGrid grid (g, *this);
    for (int i = 0; i < 3; ++i)
    {
        const int x = buttonWidth * i;
        const auto background = glyphColourFor (i);
        const bool filled = background != noBackground;
        if (filled)
        {
            g.setColour (background);
            g.fillRect (x, 0, buttonWidth, buttonHeight);
        }
        g.setColour (i == closeButton && filled ? palette::surface : active ? palette::ink : palette::inkTertiary);
        drawGlyph (g, grid, i, maximised, (float) (x + glyphInset));
    }
}

void WinCaptionButtons::setHover (int button)
{
    if (button != hover)
    {
        hover = button;
        repaint();
    }
}

void WinCaptionButtons::mouseMove (const juce::MouseEvent& e) { setHover (buttonAt (e.getPosition())); }
void WinCaptionButtons::mouseEnter (const juce::MouseEvent& e) { setHover (buttonAt (e.getPosition())); }
// Hover keeps following the pointer during a press, which is how the pressed look goes and returns
// as the pointer leaves and re-enters the button.
void WinCaptionButtons::mouseDrag (const juce::MouseEvent& e) { setHover (buttonAt (e.getPosition())); }
void WinCaptionButtons::mouseExit (const juce::MouseEvent&) { setHover (-1); }

void WinCaptionButtons::mouseDown (const juce::MouseEvent& e)
{
    pressed = hover = buttonAt (e.getPosition());
    repaint();
}

void WinCaptionButtons::mouseUp (const juce::MouseEvent& e)
{
    // The press is cleared and the repaint requested before the callback runs, so no member is
    // touched after it.
    const int released = pressed;
    pressed = -1;
    hover = buttonAt (e.getPosition());
    repaint();
    // A press that began outside the buttons, or was released over another one, runs nothing.
    if (released == -1 || released != hover)
        return;
    // A copy: the callback may replace or destroy the stored function, or this view.
    const auto callback = released == minimiseButton ? onMinimise : released == maximiseButton ? onMaximise : onClose;
    if (callback)
        callback();
}

} // namespace ravu::ui
