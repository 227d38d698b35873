#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** A row (or wrapping group) of segmented buttons (layout 1, 32 px) or chips (19 px) over string
    ids, with single or multiple selection. A user's click calls onChange; setters never do.
    Item widths are measured in the selected weight so that selecting never moves the layout.
    Message thread only. */
class Choice : public juce::Component
{
public:
    Choice (int layout, bool multiSelect, int fixedWidth = 0);

    std::function<void()> onChange;
    bool partIcons = false;
    bool wrap = false;

    void setOptions (const juce::StringArray& ids, const juce::StringArray& labels = {});
    void setSelectedId (const juce::String& id);
    juce::String getSelectedId() const;
    void setSelectedIds (const juce::StringArray& ids);
    const juce::StringArray& getSelectedIds() const { return selected; }
    int preferredWidth() const;
    int heightForWidth (int width) const;
    juce::Rectangle<int> itemBounds (int index) const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool rows() const { return layout == 1; }
    int itemHeight() const { return rows() ? 32 : 19; }
    int itemWidth (int index) const;
    float labelWidth (int index) const;
    int itemAt (juce::Point<int> p) const;
    std::vector<juce::Rectangle<int>> layoutItems (int width) const;

    const int layout;
    const bool multiSelect;
    const int fixedWidth;
    juce::StringArray ids, labels, selected;
    int hovered = -1;
};

} // namespace ravu::ui
