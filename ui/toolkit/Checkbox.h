#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** A 16 px check box; clicking toggles its toggle state. Message thread only. */
class Checkbox : public juce::Button
{
public:
    Checkbox();
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

} // namespace ravu::ui
