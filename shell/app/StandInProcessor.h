#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ravu::shell
{

/** Holds the program's place for its audio processor until that lands: stereo in and out,
    outputs silence, and an editor that shows the program's name. Creating the editor opens
    the run log ("app.log") and re-arms the crash handler, as the application core will;
    the destructor closes the log again. Audio callbacks on the audio thread; the rest on the
    message thread. */
class StandInProcessor : public juce::AudioProcessor
{
public:
    StandInProcessor();
    ~StandInProcessor() override;

    const juce::String getName() const override { return "Ravu"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    bool logOpened = false;
};

} // namespace ravu::shell
