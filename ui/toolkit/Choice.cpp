/*
 * Shows a set of string ids as clickable items and tracks which are selected. Painting, hit
 * testing and size queries take their rectangles from layoutItems or its itemWidth, so they agree
 * without a cached layout. The selection is stored as ids rather than indices, and its order is
 * the order of clicking or of the list passed in.
 */
#include "ui/toolkit/Choice.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

constexpr int spacing = 6;

} // namespace

Choice::Choice (int l, bool multi, int fixed)
    : layout (l), multiSelect (multi), fixedWidth (fixed)
{
}

void Choice::setOptions (const juce::StringArray& newIds, const juce::StringArray& newLabels)
{
    ids = newIds;
    // Labels pair with ids by index; without labels the ids themselves are shown. The selection is
    // left as it was.
    labels = newLabels.isEmpty() ? newIds : newLabels;
    repaint();
}

void Choice::setSelectedId (const juce::String& id)
{
    selected = juce::StringArray (id);
    repaint();
}

juce::String Choice::getSelectedId() const
{
    return selected.isEmpty() ? juce::String() : selected[0];
}

void Choice::setSelectedIds (const juce::StringArray& newIds)
{
    selected = newIds;
    repaint();
}

float Choice::labelWidth (int index) const
{
    return theme::stringWidth (rows() ? theme::font (600, 13.0f) : theme::font (500, 12.0f), labels[index]);
}

int Choice::itemWidth (int index) const
{
    if (rows() && fixedWidth > 0)
        return fixedWidth;
    const auto t = labelWidth (index);
    // The 20 px are a 16 px icon and a 4 px gap, with 18 px of padding outside. A label of 30.2 px
    // gives 51 + 18 = 69.
    if (partIcons)
        return (int) std::ceil (t + 20.0f) + 18;
    return (int) std::ceil (t) + (rows() ? 26 : 14);
}

std::vector<juce::Rectangle<int>> Choice::layoutItems (int width) const
{
    std::vector<juce::Rectangle<int>> items;
    const int h = itemHeight();
    // A single row is centred vertically in the component, while a wrapping group starts at the
    // top, which heightForWidth relies on to count lines.
    int x = 0, y = wrap ? 0 : (getHeight() - h) / 2;
    bool lineHasItem = false;
    for (int i = 0; i < ids.size(); ++i)
    {
        const int w = itemWidth (i);
        // The flag keeps an item wider than the whole width on the first line instead of leaving
        // that line blank. With 45 px chips and a width of 100, the second ends at 96 and the
        // third moves to y = 25.
        if (wrap && lineHasItem && x + w > width)
        {
            x = 0;
            y += h + spacing;
        }
        items.emplace_back (x, y, w, h);
        x += w + spacing;
        lineHasItem = true;
    }
    return items;
}

juce::Rectangle<int> Choice::itemBounds (int index) const
{
    const auto items = layoutItems (getWidth());
    return index >= 0 && index < (int) items.size() ? items[(size_t) index] : juce::Rectangle<int>();
}

int Choice::preferredWidth() const
{
    int w = 0;
    for (int i = 0; i < ids.size(); ++i)
        w += itemWidth (i) + (i > 0 ? spacing : 0);
    return w;
}

int Choice::heightForWidth (int width) const
{
    if (! wrap || ids.isEmpty())
        return itemHeight();
    const auto items = layoutItems (width);
    // The last item's y gives the line count. Chips ending at y = 25 give 25 / 25 + 1 = 2 lines,
    // hence 2 * 25 - 6 = 44 px, without a gap after the last line.
    const int lines = (items.back().getY() / (itemHeight() + spacing)) + 1;
    return lines * (itemHeight() + spacing) - spacing;
}

// Returns -1 for a point in the gaps between items or beyond them.
int Choice::itemAt (juce::Point<int> p) const
{
    const auto items = layoutItems (getWidth());
    int found = -1;
    for (int i = 0; i < (int) items.size(); ++i)
        if (items[(size_t) i].contains (p))
            found = i;
    return found;
}

void Choice::paint (juce::Graphics& g)
{
    using namespace palette;
    const auto items = layoutItems (getWidth());
    for (int i = 0; i < (int) items.size(); ++i)
    {
        const bool on = selected.contains (ids[i]);
        const auto r = items[(size_t) i].toFloat();
        const float radius = rows() ? 6.0f : 5.0f;
        g.setColour (on ? accentSoft : rows() ? juce::Colours::white : canvas);
        g.fillRoundedRectangle (r, radius);
        g.setColour (on ? accent : rows() ? line : track);
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, radius, 1.0f);

        const auto textColour = on ? ink : (! rows() && hovered == i) ? ink : inkSecondary;
        const auto font = rows() ? theme::font (on ? 600 : 500, 13.0f) : theme::font (on ? 500 : 400, 12.0f);
        g.setColour (textColour);
        g.setFont (font);
        if (! partIcons)
        {
            g.drawText (labels[i], r, juce::Justification::centred, false);
            continue;
        }
        const auto t = labelWidth (i);
        // Icon and label are centred as one group. The width is that of the selected weight even
        // when a lighter one is painted, so the label's start stays put when the selection
        // changes.
        const auto x0 = r.getCentreX() - (t + 20.0f) / 2.0f;
        drawPartIcon (g, ids[i], { x0, r.getY(), 16.0f, r.getHeight() }, 16.0f, textColour, 1);
        g.drawText (labels[i], juce::Rectangle<float> (x0 + 20.0f, r.getY(), t + 2.0f, r.getHeight()), juce::Justification::centredLeft, false);
    }
}

void Choice::mouseMove (const juce::MouseEvent& e)
{
    const int i = itemAt (e.getPosition());
    setMouseCursor (i >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (i != hovered)
    {
        hovered = i;
        repaint();
    }
}

void Choice::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void Choice::mouseUp (const juce::MouseEvent& e)
{
    // The release point decides which item is meant, so dragging off the items before letting go
    // changes nothing.
    const int i = itemAt (e.getPosition());
    if (! isEnabled() || i < 0)
        return;
    const auto& id = ids[i];
    if (multiSelect)
    {
        if (selected.contains (id))
            selected.removeString (id);
        else
            selected.add (id);
    }
    else
    {
        // In single selection a click on the current item is no change and must not call onChange.
        if (getSelectedId() == id)
            return;
        selected = juce::StringArray (id);
    }
    repaint();
    if (onChange)
        onChange();
}

} // namespace ravu::ui
