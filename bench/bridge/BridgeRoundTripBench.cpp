// One DAW block's round trip through the bridge channel (the plug-in writes it, the program's
// worker answers it through an identity Processor, the plug-in reads the answer), beside a
// plain copy of the same bytes.

#include "bridge/channel/AppEndpoint.h"
#include "bridge/channel/PluginEndpoint.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{

using namespace ravu::bridge;

// Links a program endpoint and a plug-in endpoint within one process under a name made from the
// process id, and times the plug-in's process() call. Identity, set as the program's processor,
// copies the two channels unchanged, so that the time is the channel's own and not that of any
// sound processing. The plain copy moves the same amount of audio between ordinary vectors as a
// lower reference.
struct Identity : AppEndpoint::Processor
{
    void prepare (double, int) override {}
    void process (const float* const* in, float* const* out, int frames) override
    {
        for (int c = 0; c < 2; ++c)
            std::memcpy (out[c], in[c], size_t (frames) * sizeof (float));
    }
};

void BM_BridgeRoundTrip (benchmark::State& state)
{
    const int frames = int (state.range (0));
    const std::string name = "ravubench-" + std::to_string (::getpid());
    // Clears whatever an earlier process with the same id may have left under this name, before
    // the program attaches to it.
    ChannelMapping::remove (name);

    Identity identity;
    AppEndpoint program;
    if (! program.attach (name, 1))
    {
        state.SkipWithError (program.lastError().c_str());
        return;
    }
    // The endpoint gets only a pointer. identity is declared before program, and so outlives it on
    // every way out.
    program.setProcessor (&identity);

    PluginEndpoint plugin (1, name);
    plugin.waitFraction = 0.9f;
    plugin.setFormat (48000.0, frames, 2);
    plugin.setDawActive (true);
    plugin.poll();

    std::vector<float> left (size_t (frames), 0.5f), right (size_t (frames), -0.5f);
    const float* in[2] = { left.data(), right.data() };
    // The same arrays as the input: the block is processed in place, and each answer becomes the
    // next block's input.
    float* out[2] = { left.data(), right.data() };

    for (auto _ : state)
    {
        plugin.process (in, 2, out, 2, frames);
        benchmark::DoNotOptimize (left.data());
    }

    // A total for the whole run, not a rate per block.
    state.counters["late"] = double (plugin.statistics().lateBlocks.load());
    plugin.disconnect();
    program.close();
    ChannelMapping::remove (name);
}

void BM_PlainCopy (benchmark::State& state)
{
    const auto frames = size_t (state.range (0));
    std::vector<float> left (frames, 0.5f), right (frames, -0.5f), slotLeft (frames), slotRight (frames);

    for (auto _ : state)
    {
        // Two channels out and two back: 512 frames make four copies of 2048 bytes, 8192 in all.
        std::memcpy (slotLeft.data(), left.data(), frames * sizeof (float));
        std::memcpy (slotRight.data(), right.data(), frames * sizeof (float));
        std::memcpy (left.data(), slotLeft.data(), frames * sizeof (float));
        std::memcpy (right.data(), slotRight.data(), frames * sizeof (float));
        benchmark::DoNotOptimize (left.data());
        // Makes the compiler treat the copies as seen from outside, so that it cannot drop them.
        benchmark::ClobberMemory();
    }
}

} // namespace

// Real time, because the answer is made on another thread and the calling thread's processor time
// would leave out its waiting.
BENCHMARK (BM_BridgeRoundTrip)->Arg (128)->Arg (512)->UseRealTime();
BENCHMARK (BM_PlainCopy)->Arg (128)->Arg (512);
