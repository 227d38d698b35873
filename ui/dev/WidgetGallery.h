#pragma once

#include "ui/toolkit/Card.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/Popover.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace ravu::ui
{

/** A developer screen with every shared widget at once, in its usual states with sample data,
    in labelled rows, so their looks can be compared side by side. The samples keep their own
    behaviour; the gallery only creates and places them. Message thread only. */
class WidgetGallery : public juce::Component
{
public:
    struct Row
    {
        juce::String label;
        std::vector<juce::Component*> items;
        int height = 0;
    };

    struct LabelBox
    {
        juce::String text;
        juce::Rectangle<int> bounds;
    };

    WidgetGallery();
    ~WidgetGallery() override;

    const std::vector<Row>& rows() const { return rowList; }
    const std::vector<LabelBox>& labelBoxes() const { return labels; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    template <typename T>
    T& own (std::unique_ptr<T> sample);
    void addRow (const juce::String& label, std::vector<juce::Component*> items, int height);
    juce::Component* button (int variant, const juce::String& text);
    juce::Component* foldedCollapse();

    LookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::Component>> samples;
    std::vector<Row> rowList;
    std::vector<LabelBox> labels;
    Modal modal;
    Popover popover;
    Card audioCard, chatCard;
};

} // namespace ravu::ui
