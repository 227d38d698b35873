/*
 * Checks that processing audio blocks makes no heap allocation while the ear guard is on and a
 * file plays. A tone is written to a temporary WAV file, the engine loads and plays it until it is
 * heard, and only then does counting start.
 */
#include "engine/host/CorvelEngine.h"

#include "engine/MessagePump.h"
#include "support/AllocationCounter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ravu::engine
{

TEST (EngineAllocationTest, BlockPathAllocatesNothingWithEarGuardAndFilePlayer)
{
    const auto folder = test::uniqueTempFolder ("ravu-alloc");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("tone.wav");
    {
        // The scope destroys the writer before the engine opens the file, which completes the WAV
        // header.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> tone (2, 5 * 44100);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.9f * float (std::sin (0.2 * i))), tone.setSample (1, i, 0.9f * float (std::sin (0.3 * i)));

        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }

    CorvelEngine::Options options;
    options.udpPort = -1;
    CorvelEngine host (std::move (options));
    host.prepare (44100.0, 512);
    host.setSelfMonitor (true);
    host.setEarGuardMode (1);
    ASSERT_TRUE (host.loadFile (file));
    host.setFilePlaying (true);

    juce::AudioBuffer<float> buffer (2, 2000);
    const auto block = [&] (int frames)
    {
        // The last argument keeps the existing memory, so going between 441 and 1500 frames stays
        // within the 2000 allocated above.
        buffer.setSize (2, frames, false, false, true);

        for (int i = 0; i < frames; ++i)
            buffer.setSample (0, i, 1.5f * float (std::sin (0.05 * i)));

        host.process (buffer, 1);
    };

    // Warm up until the file sounds, then count: blocks above the engine's limit included.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { block (256); return host.filePlayerLevel (-1) > 0.1f; }));
    test::AllocationCounter counter;

    // 15 blocks of 1500 and 85 of 441 make 59985 frames, well within the file's 220500.
    for (int i = 0; i < 100; ++i)
        block (i % 7 == 0 ? 1500 : 441);

    EXPECT_EQ (counter.count(), 0u);
    // An idle player would allocate nothing either, so it must still be playing.
    EXPECT_TRUE (host.isFilePlaying());
    EXPECT_GT (host.outputLevel (-1), 0.0f);
    host.closeFile();
    folder.deleteRecursively();
}

} // namespace ravu::engine
