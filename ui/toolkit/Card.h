#pragma once

#include "ui/toolkit/CollapseButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ravu::ui
{

/** A white rounded content card with an optional 48 px title row, a fold chevron when
    collapsible and an optional header accessory left of it. The owner's fold animation drives
    setFoldProgress; a click on the chevron flips the state at once. Message thread only. */
class Card : public juce::Component
{
public:
    Card();
    ~Card() override;

    std::function<void (bool expanded)> onToggle;

    void setTitle (const juce::String& title, bool collapsible, bool horizontal);
    const juce::String& getTitle() const { return title; }
    void setExpanded (bool expanded);
    bool isExpanded() const { return expanded; }
    void setFoldProgress (float progress);
    void setHeaderAccessory (juce::Component* accessory);
    CollapseButton* getCollapseButton() const { return collapseButton.get(); }
    int paintCount() const { return paints; }

    juce::Rectangle<int> contentArea() const { return contentAreaFor (getWidth(), getHeight()); }
    juce::Rectangle<int> contentAreaFor (int width, int height) const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String title;
    bool expanded = true, collapsible = false, horizontalChevron = false;
    float foldProgress = 1.0f;
    int paints = 0;
    std::unique_ptr<CollapseButton> collapseButton;
    juce::Component* accessory = nullptr;
};

} // namespace ravu::ui
