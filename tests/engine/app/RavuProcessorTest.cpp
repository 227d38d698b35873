/*
 * Exercises RavuProcessor the way a plugin host or an audio device would: it creates the core on
 * demand, asks for an editor, prepares and processes blocks, and queries bus layouts. Rig replaces
 * the engine's version functions, the configuration and the output of the start line, so the core
 * that getOrCreateCore makes later runs locally. Audio may be prepared before that core exists,
 * and the engine may be replaced afterwards; the tests check that both orders give silence or the
 * right device figures. The last test needs no core and lends the processor an engine of its own.
 */
#include "engine/app/RavuProcessor.h"

#include "engine/FakeDeviceType.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <cstdio>

namespace
{
    uint32_t abiOne() { return 1; }
    uint32_t abiTwo() { return 2; }
    // One byte each for minor and patch below the major number: 65536 + 512 + 3 = 66051, which the
    // start line prints as 1.2.3.
    uint32_t version123() { return (1u << 16) | (2u << 8) | 3u; }

    /** A processor whose core runs on an in-memory token store and the local preset, with its
        start line going to a temporary file. */
    struct Rig
    {
        explicit Rig (uint32_t (*abi)() = abiOne)
        {
            RavuProcessor::Setup setup;
            setup.engineInterface.abiVersion = abi;
            setup.engineInterface.engineVersion = version123;
            setup.startLineOut = out;
            // Runs only when the core is made, so a test can still change services after
            // constructing the Rig. It captures this, so the Rig must stay where it is.
            setup.makeConfig = [this]
            {
                ravu::core::CoreConfig config;
                config.server = ravu::core::ServerPreset::local();
                config.settingsFolder = settings;
                config.showcase = "test";
                config.programServices = services;
                return config;
            };
            processor = std::make_unique<RavuProcessor> (std::move (setup));
        }

        ~Rig()
        {
            // The processor goes first, because it and its core may still use the output file and
            // the settings folder. Left to the member order, it would be destroyed only after both
            // were gone.
            processor.reset();
            std::fclose (out);
            settings.deleteRecursively();
        }

        juce::String printed()
        {
            // The stream was last written to, and C requires a flush or a repositioning before it
            // may be read. Rewinding makes the result everything printed so far, so a second start
            // line would show up.
            std::fflush (out);
            std::rewind (out);
            char line[512] {};
            juce::String all;
            while (std::fgets (line, sizeof line, out) != nullptr)
                all << juce::String::fromUTF8 (line);
            return all;
        }

        ravu::engine::ProgramServices services; // what the program lends the core it makes
        juce::File settings = ravu::test::uniqueTempFolder ("ravu-processor");
        std::FILE* out = std::tmpfile();
        std::unique_ptr<RavuProcessor> processor;
    };
}

TEST (RavuProcessor, StartLineOnceWithTheInterfaceCheck)
{
    // With the matching version the core gets an engine and a session. With the other one the core
    // is still made, but both stay null and the line says why.
    const struct { uint32_t (*abi)(); const char* ending; bool engine; } cases[] = {
        { abiOne, ", engine ok\n", true },
        { abiTwo, ", engine header mismatch\n", false },
    };
    for (const auto& c : cases)
    {
        Rig rig (c.abi);
        auto* core = rig.processor->getOrCreateCore();
        ASSERT_NE (nullptr, core);
        // Asking again must return the same core and print nothing more, which the comparison with
        // the whole output below confirms.
        EXPECT_EQ (core, rig.processor->getOrCreateCore());
        const auto expected = "RAVU START " + RavuProcessor::versionText() + ", corvel C ABI "
                              + juce::String (c.abi()) + ", engine 1.2.3" + c.ending;
        EXPECT_EQ (expected, rig.printed());
        EXPECT_EQ (c.engine, core->jamSession() != nullptr);
        EXPECT_EQ (c.engine, core->engine() != nullptr);
    }
}

TEST (RavuProcessor, TheEditorComesFromTheProgramsFactory)
{
    Rig rig;
    {
        // No factory is set at this point, so the processor falls back to the framework's generic
        // editor. The caller owns the result.
        std::unique_ptr<juce::AudioProcessorEditor> generic (rig.processor->createEditorIfNeeded());
        EXPECT_NE (nullptr, dynamic_cast<juce::GenericAudioProcessorEditor*> (generic.get()));
        // The processor remembers its active editor and would hand the same one out again, so it
        // has to be told before the editor is deleted.
        rig.processor->editorBeingDeleted (generic.get());
    }

    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    };
    RavuProcessor* madeFor = nullptr;
    // The factory is shared by all processors and this one refers to a local variable. It is
    // therefore cleared right after use, before an assertion can end the test early.
    RavuProcessor::editorFactory = [&] (RavuProcessor& p) { madeFor = &p; return new Editor (p); };
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor->createEditorIfNeeded());
    RavuProcessor::editorFactory = nullptr;
    ASSERT_NE (nullptr, dynamic_cast<Editor*> (editor.get()));
    EXPECT_EQ (rig.processor.get(), madeFor);
    rig.processor->editorBeingDeleted (editor.get());
}

TEST (RavuProcessor, SilenceBeforeTheEngineExists)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    // Starts from a loud buffer, so the silence found below must come from processBlock.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 256);
    juce::MidiBuffer midi;
    rig.processor->processBlock (buffer, midi);
    EXPECT_TRUE (buffer.hasBeenCleared());
    // Looks at the samples themselves, in addition to the buffer's cleared flag.
    EXPECT_EQ (0.0f, buffer.getMagnitude (0, 256));

    // The device started before the core existed: the new engine host is prepared with its figures.
    auto* core = rig.processor->getOrCreateCore();
    ASSERT_NE (nullptr, core->engine());
    EXPECT_EQ (256, core->engine()->deviceInfo().maxBlock);
}

TEST (RavuProcessor, AReplacedEngineIsNoLongerPlayed)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 256);
    auto* core = rig.processor->getOrCreateCore();
    ASSERT_NE (nullptr, core->engine());
    // Replaces the engine that was made with the core. The processor must stop using the old one,
    // as it no longer exists once this returns.
    core->attachEngine (std::make_unique<ravu::engine::CorvelEngine> (ravu::engine::CorvelEngine::Options {}), {});
    EXPECT_NE (nullptr, core->jamSession());

    juce::AudioBuffer<float> buffer (2, 256);
    // A new buffer's contents are undefined, so both channels are zeroed first. Taking the write
    // pointer afterwards drops the cleared flag, and only processBlock can set it again.
    buffer.applyGain (0.0f);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 256);
    juce::MidiBuffer midi;
    rig.processor->processBlock (buffer, midi); // the first engine host is gone: silence, no use after free
    EXPECT_TRUE (buffer.hasBeenCleared());
}

TEST (RavuProcessor, TheEngineHostAsksForTheDeviceManagerItsOwnCoreWasLent)
{
    juce::AudioDeviceManager manager;
    ravu::test::FakeDeviceType::Script script;
    script.outputs = { "Speakers" };
    manager.addAudioDeviceType (std::make_unique<ravu::test::FakeDeviceType> ("Fake", script));
    manager.initialise (0, 2, nullptr, false);
    manager.setCurrentAudioDeviceType ("Fake", true);
    // The fake device has to be open, or the lent round below would have no name to find.
    ASSERT_NE (nullptr, manager.getCurrentAudioDevice());

    for (const bool lent : { true, false })
    {
        Rig rig;
        // Set after the Rig is built but before getOrCreateCore, which is when the configuration
        // picks it up. The round without it shows that an engine does not find the manager by any
        // other way.
        if (lent)
            rig.services.deviceManager = [&manager] { return &manager; };
        auto* engine = rig.processor->getOrCreateCore()->engine();
        ASSERT_NE (nullptr, engine);
        EXPECT_EQ (lent, engine->deviceDescription().startsWith ("Fake / Speakers")) << engine->deviceDescription();
    }
}

TEST (RavuProcessor, ADevelopmentBuildRunsOnTheFakeService)
{
    const auto config = RavuProcessor::programConfig (false);
    EXPECT_EQ (RAVU_BUILD_NUMBER, config.build);
    // Build number 0 selects the fake service and any other number the production one, so the test
    // holds for both kinds of build.
    EXPECT_TRUE (config.server.kind == (RAVU_BUILD_NUMBER == 0 ? ravu::core::ServerPreset::Kind::fake
                                                                : ravu::core::ServerPreset::Kind::prod));
    EXPECT_EQ ("app.log", config.logFile.getFileName());
    EXPECT_EQ ("plugin.log", RavuProcessor::programConfig (true).logFile.getFileName());
}

TEST (RavuProcessor, BusLayouts)
{
    Rig rig;
    // Without an input bus the inputs argument is ignored; that layout differs from one whose
    // input bus has no channels.
    const auto layout = [] (int inputs, int outputs, bool withInputBus = true)
    {
        juce::AudioProcessor::BusesLayout l;
        if (withInputBus)
            l.inputBuses.add (juce::AudioChannelSet::discreteChannels (inputs));
        l.outputBuses.add (juce::AudioChannelSet::discreteChannels (outputs));
        return l;
    };
    EXPECT_TRUE (rig.processor->isBusesLayoutSupported (layout (2, 2)));
    EXPECT_TRUE (rig.processor->isBusesLayoutSupported (layout (0, 2, false)));
    EXPECT_FALSE (rig.processor->isBusesLayoutSupported (layout (2, 0)));
    // 65 channels are refused on the input side here and on the output side below, while an output
    // bus without channels is refused whatever the input.
    EXPECT_FALSE (rig.processor->isBusesLayoutSupported (layout (65, 2)));
    EXPECT_FALSE (rig.processor->isBusesLayoutSupported (layout (2, 65)));
}

namespace
{
    /** A started device of that many inputs and one output, whose blocks the test hands the
        callback it was started with. */
    class OneOutputDevice : public juce::AudioIODevice
    {
    public:
        explicit OneOutputDevice (int inputCount) : juce::AudioIODevice ("Mono out", "Fake"), inputs (inputCount) {}

        juce::StringArray getOutputChannelNames() override { return { "out" }; }
        juce::StringArray getInputChannelNames() override
        {
            juce::StringArray names;
            for (int i = 0; i < inputs; ++i)
                names.add ("in " + juce::String (i + 1));
            return names;
        }
        juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
        int getDefaultBufferSize() override { return 256; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return true; }
        // Ignores the callback, since no audio thread exists; the test calls the player itself,
        // block by block.
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return 256; }
        double getCurrentSampleRate() override { return 48000.0; }
        int getCurrentBitDepth() override { return 32; }
        // The number is a bit mask: 1 has only bit 0 set, which is the single output.
        juce::BigInteger getActiveOutputChannels() const override { return 1; }
        juce::BigInteger getActiveInputChannels() const override
        {
            juce::BigInteger active;
            // Sets one bit per input: two inputs give bits 0 and 1, the mask 3.
            active.setRange (0, inputs, true);
            return active;
        }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        const int inputs;
    };
}

// A headset or a small interface may have one output: it plays both sides of the mix, so that
// what is placed right (here the self-monitor panned right) is heard on it too.
TEST (RavuProcessor, ADeviceWithOneOutputPlaysBothSidesOfTheMix)
{
    // One input matches the output count and two exceed it, so the player has to map channels
    // differently in the two rounds.
    for (const int inputs : { 1, 2 })
    {
        SCOPED_TRACE (inputs);
        RavuProcessor processor;
        processor.disableNonMainBuses();
        ravu::engine::CorvelEngine::Options options;
        options.udpPort = -1;
        ravu::engine::CorvelEngine engine (std::move (options));
        engine.setInputChannels (0, 1);
        engine.setSelfMonitor (true);
        // Fully to the right, so the left side of the mix is silent and a device fed from the left
        // alone would play nothing.
        engine.setSelfMonitorPan (100);
        // The processor only borrows this engine. The engine is declared later and so destroyed
        // first, which is why it is taken away again at the end.
        processor.setEngine (&engine);

        OneOutputDevice device (inputs);
        juce::AudioProcessorPlayer player;
        player.setProcessor (&processor);
        // Prepares the processor with the device's 48000 Hz and 256 samples, the same figures the
        // blocks below are made with.
        player.audioDeviceAboutToStart (&device);

        juce::AudioBuffer<float> in (inputs, 256), out (1, 256);
        float loudest = 0.0f;

        for (int block = 0; block < 20; ++block)
        {
            for (int c = 0; c < inputs; ++c)
                for (int i = 0; i < 256; ++i)
                    in.setSample (c, i, 0.3f * float (std::sin (2.0 * M_PI * 440.0 * (block * 256 + i) / 48000.0)));

            player.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), inputs, out.getArrayOfWritePointers(), 1, 256, {});
            // Overwritten on each pass, so only the last of the 20 blocks is judged and the level
            // has time to settle.
            loudest = out.getMagnitude (0, 0, 256);
        }

        // The input peaks at 0.3 and the left is 0, so the average is (0 + 0.3) / 2 = 0.15. The
        // right side alone or a plain sum would give 0.3, far outside the tolerance.
        EXPECT_NEAR (loudest, 0.15f, 0.02f) << "the right side, averaged with the silent left";
        // The player lets go of the processor before the processor lets go of the engine, so
        // nothing can still ask for a block in between.
        player.audioDeviceStopped();
        player.setProcessor (nullptr);
        processor.setEngine (nullptr);
    }
}
