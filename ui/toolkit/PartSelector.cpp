/*
 * Builds one button per part and keeps the choice in a single index, selected, that the cells read
 * when painting. A click goes through choose, which stores the index, repaints and then calls
 * onSelect; setSelected does the same without the callback.
 */
#include "ui/toolkit/PartSelector.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Parts.h"

namespace ravu
{

// Keeps no selection state of its own. It refers back to the selector that owns it, so it can
// never outlive what it reads.
class PartSelector::Cell : public juce::Button
{
public:
    Cell (PartSelector& owner, int index) : juce::Button (parts::idAt (index)), selector (owner), part (index)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setWantsKeyboardFocus (false);
        onClick = [this] { selector.choose (part); };
    }

    void paintButton (juce::Graphics& g, bool, bool) override
    {
        constexpr float corner = 8.0f;
        const bool isSelected = selector.selected == part;
        const auto bounds = getLocalBounds().toFloat();
        g.setColour (isSelected ? ui::palette::accent : ui::palette::surface);
        g.fillRoundedRectangle (bounds, corner);
        g.setColour (isSelected ? ui::palette::accent : ui::palette::lineStrong);
        g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                juce::jmax (0.0f, bounds.getHeight() - 1.0f), corner, 1.0f);

        const auto& layout = selector.layout;
        const auto font = ui::theme::font (layout.fontWeight, layout.fontSize);
        const float blockHeight = layout.iconSize + layout.iconGap + font.getHeight();
        // Icon, gap and label are centred as one block: 24, 6 and a 16-pixel font make 46, so in a
        // 72-pixel cell the block starts at 13.
        const float top = bounds.getY() + bounds.getHeight() * 0.5f - blockHeight * 0.5f;
        const auto ink = isEnabled() ? ui::palette::ink : ui::palette::ink.withAlpha (0.4f);

        parts::drawIcon (g, { bounds.getX(), top, bounds.getWidth(), layout.iconSize }, layout.iconSize, part, ink, false);
        g.setColour (ink);
        g.setFont (font);
        g.drawText (parts::labelAt (part),
                    juce::Rectangle<float> (bounds.getX(), top + layout.iconSize + layout.iconGap, bounds.getWidth(), font.getHeight()),
                    juce::Justification::centred, false);
    }

private:
    PartSelector& selector;
    const int part;
};

PartSelector::PartSelector (Layout cellLayout) : layout (cellLayout)
{
    for (int i = 0; i < parts::count; ++i)
    {
        cells[(size_t) i] = std::make_unique<Cell> (*this, i);
        addAndMakeVisible (*cells[(size_t) i]);
    }
}

// Defined here because destroying the unique_ptrs needs the complete Cell type.
PartSelector::~PartSelector() = default;

// The index is not checked; -1, like any index without a cell, leaves no cell highlighted.
void PartSelector::setSelected (int index)
{
    selected = index;
    for (auto& cell : cells)
        cell->repaint();
}

void PartSelector::choose (int index)
{
    setSelected (index);
    if (onSelect)
        onSelect (index);
}

void PartSelector::resized()
{
    // Five gaps and six cells are written into this sum, so it has to change along with
    // parts::count and the cells array.
    const double width = (getWidth() - 5.0 * layout.gap) / 6.0;
    for (int k = 0; k < parts::count; ++k)
    {
        // Both edges are rounded from the exact position, so errors do not add up: at width 403
        // with gap 8 a cell is 60.5 wide, cell 0 spans 0 to 61, cell 1 spans 69 to 129, and the
        // last ends at 403.
        const auto left = (int) std::round (k * (width + layout.gap));
        const auto right = (int) std::round (k * (width + layout.gap) + width);
        cells[(size_t) k]->setBounds (left, 0, right - left, getHeight());
    }
}

} // namespace ravu
