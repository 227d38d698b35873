// Proves that the audio path allocates nothing after configuration: every global operator new of
// this test program is counted while the counter is armed.
#include "rt/audio/AudioHandle.h"

#include "corvel/support/AudioRig.h"
#include "packet/FrameEncoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Gates the counting, so that what the setup and the test framework allocate stays out of the
// result.
std::atomic<bool> armed { false };
std::atomic<std::uint64_t> allocations { 0 };

// Shared by the operators below. Returns null on failure and leaves it to the caller to throw or
// to pass the null on.
void* counted (std::size_t size, std::size_t alignment = 0)
{
    if (armed.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    // malloc (0) may return null, which the throwing operators would take for a failure.
    if (size == 0)
        size = 1;
    // aligned_alloc takes a size that is a multiple of the alignment: 100 bytes at alignment 64
    // become 163 / 64 * 64 = 128. Memory from either branch is released with free, so the delete
    // operators below need not tell them apart.
    void* p = alignment > alignof (std::max_align_t) ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                                                     : std::malloc (size);
    return p;
}

} // namespace

void* operator new (std::size_t size)
{
    if (void* p = counted (size))
        return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array request is counted once.
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return counted (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return counted (size); }
void* operator new (std::size_t size, std::align_val_t a)
{
    if (void* p = counted (size, std::size_t (a)))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t a) { return operator new (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace corvel {
namespace {

using test::AudioRig;

TEST (AudioAllocationTest, BlockProcessingAllocatesNothingAfterConfiguration)
{
    auto settings = AudioRig::settingsAt (44100, 256); // both resamplers in use
    settings.sendOpus = true;
    settings.sendChannels = 2;
    AudioRig rig (settings);

    // Eight PCM peers and eight Opus peers, their payloads made before the count starts.
    std::uint32_t slots[kSlotCount];
    // The third argument is the buffer mode, so i % 3 spreads three modes over the slots.
    for (std::uint32_t i = 0; i < kSlotCount; ++i)
        slots[i] = rig.open (100 + i, 4, i % 3);
    const auto pcm = test::pcmPayload (0.3f, 2);
    FrameEncoder encoder;
    ASSERT_FALSE (encoder.setUp (true, 2, 128000).has_value());
    std::vector<std::vector<std::uint8_t>> opus;
    float frame[240];
    for (int n = 0; n < 64; ++n)
    {
        // The phase runs on from frame to frame, so the encoder sees one continuous tone.
        for (int k = 0; k < 120; ++k)
            frame[2 * k] = frame[2 * k + 1] = 0.4f * std::sin (0.07f * float (n * 120 + k));
        std::uint8_t out[480];
        const auto e = encoder.encode (frame, out, sizeof (out));
        ASSERT_TRUE (e.ok());
        opus.emplace_back (out, out + e.length);
    }
    std::vector<float> left (256), right (256), fileL (256, 0.1f), fileR (256, 0.1f), outL (256), outR (256);
    for (std::size_t k = 0; k < 256; ++k)
        left[k] = right[k] = std::sin (0.01f * float (k));
    const float* inputs[] = { left.data(), right.data() };
    const float* file[] = { fileL.data(), fileR.data() };
    float* const outputs[] = { outL.data(), outR.data() };

    std::uint64_t sequence = 0;
    double owed = 0.0;
    SentFrame sent;
    std::uint64_t sentCount = 0;
    // Runs one device block: delivers the frames that have come due, makes the setting changes
    // planned for this block number, processes the audio and empties the send queue.
    const auto block = [&] (int b) {
        // A block of 256 samples lasts 2.32 frames of 2.5 ms. The fraction stays in owed, so some
        // blocks deliver two frames and others three.
        owed += 256.0 * 400.0 / 44100.0;
        for (; owed >= 1.0; owed -= 1.0, ++sequence)
            for (std::uint32_t i = 0; i < kSlotCount; ++i)
            {
                if (sequence % 50 == 7 && i == 3)
                    continue; // a loss now and then
                const bool isOpus = i >= 8;
                // In block 300 alone, slot 5 gets numbers 500 ahead, and from the next block on
                // the old numbering again. The jump forces the resynchronisation checked at the
                // end.
                rig.deliver (slots[i], sequence + (b == 300 && i == 5 ? 500 : 0),
                             isOpus ? opus[sequence % opus.size()] : pcm, 2, isOpus);
            }
        // Forty muted blocks last about 232 ms, so the send stops and starts again while the
        // counter is armed.
        if (b == 100)
            rig.control->setSendMuted (true);
        if (b == 140)
            rig.control->setSendMuted (false);
        if (b % 60 == 0)
        {
            rig.control->setSlotGain (slots[b / 60 % kSlotCount], 0.5f + float (b % 7) * 0.1f);
            rig.control->setSlotPan (slots[(b / 60 + 1) % kSlotCount], 0.3f);
            rig.control->setSelfMonitor (b % 120 == 0);
        }
        if (b == 200)
            rig.control->closeSlot (slots[0]);
        if (b == 240)
            rig.control->setSendFormat (CORVEL_FORMAT_PCM16, 1);
        rig.drainCommands();
        rig.audio->process (inputs, 2, file, outputs, 2, 256, 0);
        while (rig.sent.pop (sent))
            ++sentCount;
    };

    // Blocks 0 to 19 bring the streams up before the count starts.
    for (int b = 0; b < 20; ++b)
        block (b);
    allocations = 0;
    armed = true;
    for (int b = 20; b < 600; ++b)
        block (b);
    // Disarmed before the checks, which may allocate themselves.
    armed = false;

    EXPECT_EQ (allocations.load(), 0u);
    // These checks show that the counted blocks did real work. 600 blocks are worth about 1393
    // frames, less some 93 for the muted stretch.
    EXPECT_GT (sentCount, 500u);
    const MixSlot& opusPeer = rig.mix().slots[slots[9]];
    EXPECT_GT (read (opusPeer.framesDecoded), 1000u) << "the Opus peers were really decoded";
    EXPECT_GT (read (rig.mix().slots[slots[5]].resyncs), 0u) << "a resynchronisation happened";
    // A rejected call only silences its outputs, so it would have met the allocation check without
    // exercising the audio path.
    EXPECT_EQ (rig.counter (MixCounter::rejectedCalls), 0u);
}

} // namespace
} // namespace corvel
