/*
 * Drives a BridgeProcessor with the calls a DAW makes (prepare, process, save and restore state)
 * on a channel that no program serves, and reads the results back from its peaks, its endpoint's
 * counters and its editor. Tests about audio call processBlock directly and look at the result at
 * once. Tests about activity and link status pump the message loop instead, because the endpoint's
 * state follows only when messages run. Every test gets a new fixture, and with it a new
 * processor.
 */
#include "ChannelTesting.h"
#include "bridge/plugin/BridgeProcessor.h"
#include "engine/MessagePump.h"
#include "ui/plugin/BridgeEditor.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace ravu::bridge;
using ravu::test::pumpMessagesUntil;
using ravu::test::TestChannel;

namespace
{

/** A processor on a channel of its own with no program behind it, prepared at 48 kHz. */
struct BridgeProcessorTest : ::testing::Test
{
    BridgeProcessorTest()
    {
        ::setenv ("RAVU_BRIDGE_NAME", channel.name.c_str(), 1);
        // The processor has to take up the channel name while it is being constructed: the
        // variable is removed right after, so that it doesn't reach code that runs later in this
        // process.
        processor = std::make_unique<BridgeProcessor>();
        ::unsetenv ("RAVU_BRIDGE_NAME");
    }

    // Builds one main bus each way and eight auxiliary buses each way. The auxiliary buses are all
    // disabled, except that the first output gets auxChannels discrete channels when that is above
    // zero. Stereo in, mono out and 2 auxiliary channels thus need 3 output channels: 0 for the
    // main output, 1 and 2 for the first auxiliary bus.
    static juce::AudioProcessor::BusesLayout layout (juce::AudioChannelSet in, juce::AudioChannelSet out, int auxChannels = 0)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        for (int bus = 0; bus < 8; ++bus)
        {
            l.inputBuses.add (juce::AudioChannelSet::disabled());
            l.outputBuses.add (bus == 0 && auxChannels > 0 ? juce::AudioChannelSet::discreteChannels (auxChannels)
                                                            : juce::AudioChannelSet::disabled());
        }
        return l;
    }

    int64_t endpointBlocks() const { return processor->getEndpoint().statistics().blocks.load(); }

    // The block carries a note so that each call also checks that the processor empties the MIDI
    // buffer: what stays in it would go back to the host as the plug-in's output. This holds for
    // empty and offline blocks too.
    void processOnce (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
        processor->processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
    }

    // Declared before the processor, so it is destroyed after it and the channel outlives its
    // user.
    TestChannel channel;
    std::unique_ptr<BridgeProcessor> processor;
};

} // namespace

TEST_F (BridgeProcessorTest, AcceptsTheLayoutsOfTheBridge)
{
    using Set = juce::AudioChannelSet;
    // The two directions differ: the main output may be disabled, the main input may not. An
    // enabled auxiliary output passes with two channels and fails with three.
    const struct { const char* what; juce::AudioProcessor::BusesLayout layout; bool accepted; } cases[] = {
        { "stereo both ways", layout (Set::stereo(), Set::stereo()), true },
        { "mono in", layout (Set::mono(), Set::stereo()), true },
        { "main out disabled", layout (Set::stereo(), Set::disabled()), true },
        { "main in disabled", layout (Set::disabled(), Set::stereo()), false },
        { "5.1 main out", layout (Set::stereo(), Set::create5point1()), false },
        { "aux bus of 3", layout (Set::stereo(), Set::stereo(), 3), false },
        { "aux bus of 2", layout (Set::stereo(), Set::stereo(), 2), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.accepted, processor->checkBusesLayoutSupported (c.layout)) << c.what;
}

TEST_F (BridgeProcessorTest, KeepsItsEightByteStateAndIgnoresShortBlobs)
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // Compared byte for byte, because hosts store this block in their projects and hand it back
    // later.
    const uint8_t expected[] = { 0x53, 0x52, 0x42, 0x52, 1, 0, 0, 0 };
    ASSERT_EQ (sizeof (expected), state.getSize());
    EXPECT_EQ (0, std::memcmp (expected, state.getData(), sizeof (expected)));

    // Seven bytes are one short of a full state. The null pointer comes with the full length, so a
    // check of the size alone would let it through.
    processor->setStateInformation (state.getData(), 7);
    processor->setStateInformation (nullptr, 8);
    processor->setStateInformation (state.getData(), 8);
    juce::MemoryBlock again;
    processor->getStateInformation (again);
    EXPECT_EQ (state, again);
}

TEST_F (BridgeProcessorTest, EmptyBlocksAndOfflineRendersLeaveTheEndpointAlone)
{
    processor->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> empty (2, 0);
    processOnce (empty);
    EXPECT_EQ (0, endpointBlocks());

    juce::AudioBuffer<float> buffer (2, 256);
    // A new AudioBuffer doesn't clear its memory. Silencing it leaves the 0.8 below as the only
    // content.
    buffer.applyGain (0.0f);
    buffer.setSample (0, 10, 0.8f);
    processor->setNonRealtime (true);
    processOnce (buffer);
    EXPECT_EQ (0, endpointBlocks());
    EXPECT_EQ (0.0f, buffer.getMagnitude (0, 256));

    processor->setNonRealtime (false);
    // The offline render silenced the buffer, so the sample is put back; without it the last check
    // would pass even if the block were left untouched.
    buffer.setSample (0, 10, 0.8f);
    processOnce (buffer);
    // The total is still 1 after three calls: neither the empty nor the offline block was counted.
    EXPECT_EQ (1, endpointBlocks());
    EXPECT_EQ (1, processor->getEndpoint().statistics().withoutProgram.load());
    EXPECT_EQ (0.0f, buffer.getMagnitude (0, 256));   // no program: silence
}

TEST_F (BridgeProcessorTest, PeaksOfAMonoInput)
{
    ASSERT_TRUE (processor->setBusesLayout (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    processor->prepareToPlay (48000.0, 64);

    // Two channels because the output is stereo; only channel 0 carries input.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 3, -0.6f);
    processOnce (buffer);

    // A mono input shows on both meters as its magnitude: -0.6 reads as 0.6 left, right and in the
    // mono mix, which isn't halved for the absent right channel.
    EXPECT_FLOAT_EQ (0.6f, processor->takeInputPeak (0));
    EXPECT_FLOAT_EQ (0.6f, processor->takeInputPeak (1));
    EXPECT_FLOAT_EQ (0.6f, processor->takeMonoInputPeak());
    // Taking a peak also resets it, so the second take finds nothing.
    EXPECT_EQ (0.0f, processor->takeInputPeak (0));
}

TEST_F (BridgeProcessorTest, AuxiliaryOutputsAreClearedOnlyAfterTheInputIsRead)
{
    // A mono main output puts the first auxiliary output on the buffer channel that carries
    // the main input's right channel.
    ASSERT_TRUE (processor->setBusesLayout (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), 2)));
    processor->prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (3, 64);
    buffer.clear();
    buffer.setSample (0, 3, -0.6f);
    buffer.setSample (1, 5, 0.8f);
    buffer.setSample (2, 7, 0.5f);
    processOnce (buffer);

    EXPECT_FLOAT_EQ (0.6f, processor->takeInputPeak (0));
    // Were the auxiliary output cleared before the input is read, this peak would be 0.
    EXPECT_FLOAT_EQ (0.8f, processor->takeInputPeak (1));
    // The mono peak is taken from the mix, sample by sample: sample 3 gives (-0.6 + 0) / 2 = -0.3
    // and sample 5 gives (0 + 0.8) / 2 = 0.4, so 0.4 wins. Averaging the two channel peaks would
    // give 0.7.
    EXPECT_FLOAT_EQ (0.4f, processor->takeMonoInputPeak());
    EXPECT_EQ (0.0f, buffer.getMagnitude (1, 0, 64));
    EXPECT_EQ (0.0f, buffer.getMagnitude (2, 0, 64));
}

TEST_F (BridgeProcessorTest, ATrackCountsAsActiveOnlyAfterARealTimeBlock)
{
    processor->prepareToPlay (48000.0, 256);
    auto& endpoint = processor->getEndpoint();

    // Two timer ticks without a block: still inactive.
    pumpMessagesUntil ([] { return false; }, 600);
    EXPECT_FALSE (endpoint.isDawActive());

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    processOnce (buffer);
    // One block is enough, but the change shows only once the message loop has run, hence the
    // pumping.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return endpoint.isDawActive(); }));

    // An offline block ends the activity and a real-time one brings it back. After that
    // releaseResources ends it with no further block.
    processor->setNonRealtime (true);
    processOnce (buffer);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! endpoint.isDawActive(); }));

    processor->setNonRealtime (false);
    processOnce (buffer);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return endpoint.isDawActive(); }));
    processor->releaseResources();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! endpoint.isDawActive(); }));
}

TEST_F (BridgeProcessorTest, ItsEditorPaintsTheStatusOfTheLink)
{
    ASSERT_TRUE (processor->hasEditor());
    // The caller owns the editor. Held here, it is deleted at the end of the test, before the
    // fixture deletes the processor it belongs to.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditorIfNeeded());
    auto* editor = dynamic_cast<BridgeEditor*> (created.get());
    ASSERT_NE (nullptr, editor);
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 340, 136), editor->getBounds());

    // No program on the channel: the sentence that asks for it, with the button that starts it.
    EXPECT_EQ (0, processor->status());
    // Compared with the text the editor itself gives for status 0, so the wording may change
    // without touching this test.
    EXPECT_EQ (BridgeEditor::statusText (0, {}), editor->getStatusText());
    EXPECT_TRUE (editor->getOpenButton().isVisible());

    const auto picture = ravu::test::snapshot (*editor);
    const auto text = ravu::test::inkOf (picture.getClippedImage (editor->statusArea()));
    EXPECT_GT (text.pixels, 100);
}

TEST_F (BridgeProcessorTest, APreparationOnTheHostsThreadLeavesTheEndpointToTheMessageThread)
{
    // Until a host lends its run loop it prepares the plug-in on a thread of its own while the
    // timer polls the channel on the message thread (here: a connect attempt that fails). Under
    // ThreadSanitizer any endpoint state both touch shows as a race.
    std::atomic<bool> stop { false };
    std::atomic<int> preparations { 0 };
    std::thread host ([&] {
        while (! stop.load())
        {
            processor->prepareToPlay (44100.0, 512);
            preparations.fetch_add (1);
        }
    });
    // Waits until both sides are at work: the thread has prepared at least once, and a connect
    // attempt on the message thread has failed and left its error text.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return preparations.load() > 0 && processor->errorText().isNotEmpty(); }));
    const int seen = preparations.load();
    // A hundred more preparations while messages run make the two threads overlap many times.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return preparations.load() > seen + 100; }));
    // The checks above are EXPECTs, which don't leave the test, so this point is reached even when
    // one fails. Destroying a thread that wasn't joined would end the whole test process.
    stop = true;
    host.join();
    EXPECT_EQ (processor->status(), (int) PluginEndpoint::programMissing);
}
