#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RavuProcessor;

/** The processor's editor: the main window's content. Its construction makes sure the core
    exists. Message thread. */
class RavuEditor : public juce::AudioProcessorEditor
{
public:
    explicit RavuEditor (RavuProcessor& processor);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RavuEditor)
};
