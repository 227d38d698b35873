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
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (closeButton);
}

void Popover::setContent (juce::Component* c, int height)
{
    content = c;
    contentHeight = height;
    if (content != nullptr)
        addAndMakeVisible (content);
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
    if (content != nullptr)
        content->setBounds (inner.getX() + 1, inner.getY() + 44, juce::jmax (inner.getWidth() - 2, 0),
                            juce::jmax (inner.getHeight() - 45, 0));
}

} // namespace ravu::ui
