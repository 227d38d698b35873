/*
 * Draws a surface with a title row and lays out a close button and a scrolling viewport on it.
 * Both setContent and a size change lead to resized, which places the children and decides whether
 * the content scrolls. Content is held by plain pointer and stays owned by the caller.
 */
#include "ui/toolkit/Popover.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui
{

Popover::Popover (const juce::String& t, int w)
    : title (t), width (w)
{
    closeButton.setTooltip (juce::String::fromUTF8 ("닫기"));
    // onClose is looked up at the click, so it may be set or replaced after construction.
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (closeButton);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (6);
    addAndMakeVisible (viewport);
}

void Popover::setContent (juce::Component* c, int height)
{
    content = c;
    contentHeight = height;
    // With false the viewport does not delete the component; the caller must keep it alive while
    // it is shown here.
    viewport.setViewedComponent (c, false);
    // The popover's own size may not change with new content, so the layout is run directly.
    resized();
}

void Popover::paint (juce::Graphics& g)
{
    drawDefaultSurface (g);
    const auto inner = surfaceArea().toFloat();
    const auto titleFont = theme::font (600, 15.0f);
    const auto titleWidth = theme::stringWidth (titleFont, title);
    g.setColour (palette::ink);
    g.setFont (titleFont);
    g.drawText (title, juce::Rectangle<float> (inner.getX() + 18.0f, inner.getY(), titleWidth + 2.0f, 43.0f),
                juce::Justification::centredLeft, false);
    if (subtitle.isNotEmpty())
    {
        g.setColour (palette::inkSecondary);
        g.setFont (theme::font (500, 13.0f));
        // The subtitle starts after the measured title, so it moves with the title's width.
        g.drawText (subtitle, juce::Rectangle<float> (inner.getX() + 18.0f + titleWidth + 6.0f, inner.getY(), 60.0f, 43.0f),
                    juce::Justification::centredLeft, false);
    }
    g.setColour (palette::line);
    drawHLine (g, *this, inner.getX() + 1.0f, inner.getY() + 43.0f, inner.getWidth() - 2.0f);
}

void Popover::resized()
{
    const auto inner = surfaceArea();
    if (inner != laidOut)
    {
        laidOut = inner;
        repaint();
    }
    closeButton.setBounds (inner.getRight() - 37, inner.getY() + 12, 19, 19);
    // The 44 is the 43 pixel title row plus its separator; the 45 also leaves one pixel at the
    // bottom edge.
    viewport.setBounds (inner.getX() + 1, inner.getY() + 44, juce::jmax (inner.getWidth() - 2, 0),
                        juce::jmax (inner.getHeight() - 45, 0));
    if (content == nullptr)
        return;
    // The content's last pixel lies under the surface's edge; only content longer than that scrolls.
    const bool scrolls = contentHeight - 1 > viewport.getHeight();
    // On a surface 300 high the viewport has 255: content of 256 is fitted to 255 without a scroll
    // bar, while 257 scrolls and gives up the bar's width.
    content->setSize (juce::jmax (0, viewport.getWidth() - (scrolls ? viewport.getScrollBarThickness() : 0)),
                      scrolls ? contentHeight : viewport.getHeight());
}

} // namespace ravu::ui
