#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace ravu
{

/** A row of six toggle cells, one per instrument part, for choosing one. A click selects its cell
    (also the selected one again) and calls onSelect; setSelected() never calls back. There is no
    way back to "no part" by clicking. Message thread only. */
class PartSelector : public juce::Component
{
public:
    struct Layout
    {
        int gap = 8;
        float iconSize = 24.0f;
        float iconGap = 6.0f;
        float fontSize = 13.0f;
        int fontWeight = 500;
    };

    explicit PartSelector (Layout layout);
    ~PartSelector() override;

    void setSelected (int index);
    int getSelected() const { return selected; }

    std::function<void (int)> onSelect;

    void resized() override;

private:
    class Cell;

    Layout layout;
    int selected = -1;
    std::array<std::unique_ptr<Cell>, 6> cells;

    void choose (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartSelector)
};

} // namespace ravu
