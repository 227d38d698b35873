#pragma once

#include "ui/plugin/BridgeLink.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/MeterBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ravu::bridge
{

/** The plug-in's 340 x 136 window: one Korean sentence on the link's status, a button that
    starts the desktop program while it is absent, and input and output meters that pull the
    processor's peaks. It reads the link ten times a second and lays out again only when the
    sentence or the button's visibility changes. Message thread only. */
class BridgeEditor : public juce::AudioProcessorEditor,
                     private juce::Timer
{
public:
    BridgeEditor (juce::AudioProcessor& processor, BridgeLink& link);
    ~BridgeEditor() override;

    static juce::String statusText (int status, const juce::String& errorText);

    void refreshStatus();
    void refreshMeterChannels();

    const juce::String& getStatusText() const { return status; }
    ravu::ui::Button& getOpenButton() { return openButton; }
    ravu::ui::MeterBox& getInputMeter() { return inputMeter; }
    ravu::ui::MeterBox& getOutputMeter() { return outputMeter; }
    juce::Rectangle<int> statusArea() const { return statusBounds; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    BridgeLink& link;
    juce::SharedResourcePointer<ravu::ui::theme::Fonts> fonts;
    ravu::ui::LookAndFeel lookAndFeel;
    ravu::ui::Button openButton;
    ravu::ui::MeterBox inputMeter, outputMeter;
    int inputMeterChannels = 0, outputMeterChannels = 0;
    juce::String status;
    juce::Rectangle<int> statusBounds, inputRow, outputRow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BridgeEditor)
};

} // namespace ravu::bridge
