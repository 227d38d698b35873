#pragma once

#include "ui/toolkit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** A drop-down list over string ids with display labels and optional item icons. Setters never
    notify unless asked to; a user's pick calls onChange with the id. Message thread only. */
class Select : public juce::ComboBox,
               public ComboItemIcons
{
public:
    using IconPainter = std::function<void (juce::Graphics&, const juce::String& id, juce::Rectangle<float> area)>;

    Select();

    std::function<void (const juce::String&)> onChange;
    int popupMinWidthPx = 0;

    /** Labels default to the ids; the selected id stays when present, else the first option. */
    void setOptions (const juce::StringArray& ids, const juce::StringArray& labels = {});
    void setSelectedId (const juce::String& id, bool notify);
    void setSelectedIdQuietly (const juce::String& id);
    juce::String getSelectedId() const;
    void setOptionDisabled (const juce::String& id, bool disabled);
    void setIconPainter (IconPainter painter);

    bool hasItemIcons() const override { return iconPainter != nullptr; }
    void drawItemIcon (juce::Graphics& g, int itemId, juce::Rectangle<float> area) override;
    int popupMinWidth() const override { return popupMinWidthPx; }

private:
    void selectFirstIfNone();

    juce::StringArray ids;
    IconPainter iconPainter;
};

} // namespace ravu::ui
