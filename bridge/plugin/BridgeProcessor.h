#pragma once

#include "bridge/channel/PluginEndpoint.h"
#include "ui/plugin/BridgeLink.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ravu::bridge
{

/** The largest absolute sample of a buffer; 0 for none. Real-time safe. */
float absPeak (const float* samples, int count) noexcept;

/** The VST3 effect that links a DAW track with the running desktop program: the track's main
    input goes to the program through the plug-in endpoint, and the program's answer to the
    track's main output. processBlock runs on the DAW's audio thread and never allocates, locks
    or logs; state, the editor and the 4 Hz timer that decides whether the track is active and
    polls the channel run on the message thread. Construction and preparation come on the
    host's thread, which is the message thread only once the host lends its run loop: a format
    prepared elsewhere reaches the endpoint through the timer. It is the editor's link: the
    endpoint's status, the bus layout and the peaks. */
class BridgeProcessor : public juce::AudioProcessor,
                        public BridgeLink,
                        private juce::Timer
{
public:
    BridgeProcessor();
    ~BridgeProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** For the editor (message thread). */
    PluginEndpoint& getEndpoint() noexcept { return endpoint; }

    // BridgeLink, for the editor
    int status() const override;
    juce::String errorText() const override;
    int appSendChannels() const override;
    int mainInputChannels() const override;
    int mainOutputChannels() const override;
    /** Read-and-reset of the peaks since the last read: input 0 and 1, output 0 and 1, and the
        mono mix of the input. */
    float takeInputPeak (int channel) noexcept override;
    float takeOutputPeak (int channel) noexcept override;
    float takeMonoInputPeak() noexcept override;
    /** Starts the desktop program. */
    bool launchApp() override;

    static constexpr uint32_t stateCode = 0x52425253;   // "RBRS"
    static constexpr uint32_t stateVersion = 1;

private:
    PluginEndpoint endpoint;
    std::atomic<bool> prepared { false }, offline { false };
    /** The format prepareToPlay was given off the message thread, until the timer hands it on. */
    std::atomic<double> pendingRate { 0.0 };
    std::atomic<int> pendingBlock { 0 }, pendingChannels { 0 };
    std::atomic<bool> formatPending { false };
    std::atomic<int64_t> lastBlockNs { 0 };
    int64_t activeSince = 0;
    std::atomic<float> inputPeaks[2] {}, outputPeaks[2] {}, monoInputPeak { 0.0f };

    static BusesProperties makeBuses();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BridgeProcessor)
};

} // namespace ravu::bridge
