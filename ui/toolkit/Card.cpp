/*
 * Lays out and paints a rounded card in which a non-empty title reserves a 48 px row for its text,
 * the chevron and the accessory. The fold state is held twice, as a flag and as a progress from 0
 * to 1: setExpanded and a chevron click set both, while setFoldProgress moves the progress alone.
 * The card never resizes itself; the owner hears of a click through onToggle and places its
 * content with contentAreaFor.
 */
#include "ui/toolkit/Card.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PaintTrace.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui
{

Card::Card() = default;
Card::~Card() = default;

void Card::setTitle (const juce::String& t, bool isCollapsible, bool horizontal)
{
    title = t;
    collapsible = isCollapsible;
    horizontalChevron = isCollapsible && horizontal;
    // Built on the first collapsible call only, so repeating setTitle does not stack up a second
    // chevron.
    if (collapsible && collapseButton == nullptr)
    {
        collapseButton = std::make_unique<CollapseButton> (horizontal);
        addAndMakeVisible (*collapseButton);
        collapseButton->setExpanded (expanded);
        collapseButton->onClick = [this]
        {
            expanded = ! expanded;
            foldProgress = expanded ? 1.0f : 0.0f;
            collapseButton->setExpanded (expanded);
            repaint();
            // Called last, so a handler that asks isExpanded already gets the new state.
            if (onToggle)
                onToggle (expanded);
        };
    }
    resized();
    repaint();
}

void Card::setExpanded (bool e)
{
    expanded = e;
    foldProgress = expanded ? 1.0f : 0.0f;
    if (collapseButton != nullptr)
        collapseButton->setExpanded (expanded);
    repaint();
}

void Card::setFoldProgress (float p)
{
    if (collapseButton != nullptr)
        collapseButton->setFoldProgress (p);
    if (p == foldProgress)
        return;
    foldProgress = p;
    repaint();
}

void Card::setHeaderAccessory (juce::Component* c)
{
    accessory = c;
    if (accessory != nullptr)
        addAndMakeVisible (accessory);
    resized();
}

juce::Rectangle<int> Card::contentAreaFor (int width, int height) const
{
    // The 48 px row plus its 1 px divider; the other sides leave 1 px for the border. A titled 300
    // x 200 card gives x 1, y 49, width 298, height 150.
    const int top = title.isNotEmpty() ? 49 : 0;
    return { 1, top, juce::jmax (width - 2, 0), juce::jmax (height - top - 1, 0) };
}

void Card::paint (juce::Graphics& g)
{
    ++paints;
    paintTrace (*this, g, "Card");
    g.setColour (palette::surface);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    if (title.isEmpty())
        return;
    theme::drawTextEllipsized (g, title, theme::font (600, 15.0f), palette::ink,
                               { 18.0f, 0.0f, (float) juce::jmax (getWidth() - 36, 0), 48.0f }, juce::Justification::centredLeft);
    // A vertically folded card is just its title row, so the divider goes once the progress
    // reaches 0.
    if (foldProgress > 0.0f || ! collapsible || horizontalChevron)
    {
        g.setColour (palette::line);
        drawHLine (g, *this, 1.0f, 48.0f, (float) getWidth() - 2.0f);
    }
}

void Card::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so that content reaching the edge cannot cover the border.
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);
}

void Card::resized()
{
    if (title.isEmpty())
        return;
    // d is the width still free to the right of x = 18. At width 200 it starts at 164, the chevron
    // takes x 163 to 182, and a 60 px accessory lands at x 95 to 155, 8 px before it.
    int d = juce::jmax (getWidth() - 36, 0);
    const int left = 18;
    if (collapseButton != nullptr)
        collapseButton->setBounds (d < 19 ? left + (d - 19) / 2 : left + d - 19, 14, 19, 19);
    d -= juce::jmin (d, 19);
    if (accessory != nullptr)
    {
        // An accessory without a size gets 60 x 19; one wider than the space left is centred over
        // that space.
        const int w = accessory->getWidth() > 0 ? accessory->getWidth() : 60;
        const int h = accessory->getHeight() < 20 ? 19 : accessory->getHeight();
        d -= juce::jmin (d, 8);
        const int x = left + d - juce::jmin (d, w) + (juce::jmin (d, w) - w) / 2;
        accessory->setBounds (x, (48 - h) / 2, w, h);
    }
}

} // namespace ravu::ui
