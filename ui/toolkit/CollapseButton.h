#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** The rotating chevron that folds a card or panel. A vertical one points down when expanded
    and right when folded; a horizontal one left and right. Message thread only. */
class CollapseButton : public juce::Button
{
public:
    explicit CollapseButton (bool horizontal);

    void setExpanded (bool expanded);
    bool isExpanded() const { return expanded; }
    /** The chevron's angle for a fold progress from 0 (folded) to 1 (expanded). */
    void setFoldProgress (float progress);
    float getAngle() const { return angle; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    float angleFor (float progress) const;

    const bool horizontal;
    bool expanded = true;
    float angle = 0.0f;
};

} // namespace ravu::ui
