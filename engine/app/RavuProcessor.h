#pragma once

#include "engine/app/RavuCore.h"
#include "engine/host/CorvelEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <corvel.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>

/** The desktop program's audio processor: carries the device's blocks to the engine host and
    plays silence until there is one; creates, on first request, the core root and the engine
    host (after checking that the sound engine's flat interface is the one this program was
    built against) and prints the start line once.

    processBlock runs on the audio thread and only loads the engine pointer; prepareToPlay and
    setEngine are serialised by the prepare lock; everything else runs on the message thread.
    The core owns the engine host; the processor keeps a plain pointer for the audio thread. */
class RavuProcessor : public juce::AudioProcessor
{
public:
    /** The sound engine's flat interface as the processor queries it (a seam for tests). */
    struct EngineInterface
    {
        uint32_t (*abiVersion)() = corvel_abi_version;
        uint32_t (*engineVersion)() = corvel_engine_version;
        int32_t (*structSizes) (CorvelStructSizes*) = corvel_struct_sizes;
    };

    /** Where the core comes from: the real one unless a test hands in a record of its own. */
    struct Setup
    {
        EngineInterface engineInterface;
        std::function<ravu::core::CoreConfig()> makeConfig; // empty: the program's own
        std::FILE* startLineOut = stdout;
    };

    RavuProcessor();
    explicit RavuProcessor (Setup setup);
    ~RavuProcessor() override;

    const juce::String getName() const override { return "Ravu"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** Makes the program's editor; the program sets it before the first editor is asked for.
        While it is empty the framework's generic editor stands in, empty for a processor
        without parameters. Message thread. */
    static std::function<juce::AudioProcessorEditor* (RavuProcessor&)> editorFactory;

    /** The editor's last bounds, kept in memory so a new editor opens at the same size; empty
        until an editor was laid out. Message thread. */
    juce::Rectangle<int> editorBounds;

    /** The core, created with the engine host on the first call. */
    ravu::core::RavuCore* getOrCreateCore();
    /** Prepares the engine with the device's last rate and block size, publishes it, and returns
        only when no block uses the previous one any more. */
    void setEngine (ravu::engine::CorvelEngine*);

    bool checkEngineAbi() const;
    juce::String engineVersionText() const;
    static juce::String versionText();

    /** The record of a real run: the preset of this build, the user folder and the run log. */
    static ravu::core::CoreConfig programConfig (bool isPlugin);
    static bool isStandaloneProcess();

private:
    ravu::core::JamSession::Config makeJamConfig (bool isPlugin, const juce::File& logsFolder);

    Setup setup;
    std::unique_ptr<ravu::core::RavuCore> core;
    std::atomic<ravu::engine::CorvelEngine*> engine { nullptr };
    std::atomic<int> blocksInFlight { 0 };
    std::mutex prepareLock;
    double sampleRate = 0.0;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RavuProcessor)
};
