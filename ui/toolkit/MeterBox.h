#pragma once

#include "ui/toolkit/Meter.h"

namespace ravu::ui
{

/** One meter framed in a small rounded box; the owner configures the public meter. Every paint
    counts towards a process-wide counter that the UI self-test reads. Message thread only. */
class MeterBox : public juce::Component
{
public:
    explicit MeterBox (const juce::String& meterTooltip);

    Meter meter;

    static int paintCount();

    void paint (juce::Graphics& g) override;
    void resized() override;
};

} // namespace ravu::ui
