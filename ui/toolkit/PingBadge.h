#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ravu::ui
{

/** The latency badge: "42ms" or "—" on a fill that its owner's level picks (0 normal,
    1 warning, 2 bad). It takes the mouse only while it has a tooltip. Message thread only. */
class PingBadge : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    PingBadge();

    int level = 0;

    void setPing (std::optional<int> ms);
    /** A word in place of the figure (the own row's "나"). */
    void setText (const juce::String& word);
    const juce::String& getText() const { return text; }
    void setTooltip (const juce::String& tip) override;

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
};

} // namespace ravu::ui
