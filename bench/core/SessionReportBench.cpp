// A room stay's report saved after 1, 4 and 8 hours of samples (one every 5 s, four members),
// beside the reference of formatting the whole report afresh for the save, as every save of the
// message thread would without keeping the samples' text.
#include "core/base/AtomicFile.h"
#include "core/base/Json.h"
#include "core/model/SessionReport.h"

#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

using ravu::core::jsonObject;

namespace
{

// Fills a report with made-up samples through addSample(), as a stay of the given length would,
// and then times nothing but saving it. One benchmark calls the report's own save(); the other
// turns the whole tree into text and replaces the same file with it. Both start from an equal Stay
// built before the loop, so their rows for the same number of hours can be set side by side.
juce::var memberSample (int i, int n)
{
    return jsonObject ({ { "user", "member" + juce::String (i) }, { "state", "connected" }, { "dropCount", 0 },
                         { "pingMs", 12.5 + 0.01 * n }, { "roundtripMs", 31.25 }, { "jitterBufferMs", 5.0 },
                         { "queueMs", 2.5 }, { "bufferFloorMs", 5.0 }, { "packetsReceived", (juce::int64) n * 2000 },
                         { "packetsDropped", 3 }, { "packetsResent", 0 }, { "sendActive", true },
                         { "packetsSent", (juce::int64) n * 2000 }, { "gainDb", -1.5 }, { "pan", 0 },
                         { "mutedByMe", false }, { "oneWayMs", 15 }, { "peerInputMs", 2.9 } });
}

juce::var sample (int n)
{
    juce::Array<juce::var> members;
    for (int i = 0; i < 4; ++i)
        members.add (memberSample (i, n));

    // The call figures agree with each other and with the sample interval: 1875 calls * 128 frames
    // = 240000 frames, which is 5 s at 48000 Hz.
    return jsonObject ({ { "t", "2026-12-31T18:00:00.000Z" }, { "serverConnected", true }, { "sendPeakDb", -12.25 },
                         { "inputPeakDb", -10.5 }, { "sendMuted", false }, { "sendingTo", 4 }, { "sendGainDb", 0.0 },
                         { "inputChannels", "1+2" }, { "inputSilent", false }, { "inputMissing", false },
                         { "outputMissing", false }, { "sendChannels", 2 }, { "masterDb", 0.0 }, { "monitorMuted", false },
                         { "bufferMode", "latency" }, { "memberCount", 5 },
                         { "calls", jsonObject ({ { "count", 1875 }, { "frames", (juce::int64) 240000 }, { "minFrames", 128 },
                                                  { "maxFrames", 128 }, { "maxGapMs", 3.1 } }) },
                         { "myOutputMs", 8.0 }, { "members", members } });
}

// Owns the temporary folder and the report in it for one benchmark run.
struct Stay
{
    explicit Stay (int hours)
    {
        report.start ("AB12", "player", "standalone", { "JACK", "system", "system", "standalone", 48000.0, 128, 128 }, {});
        // 720 samples an hour, 3600 s / 5 s; eight hours make 5760.
        for (int n = 0; n < hours * 720; ++n)
            report.addSample (sample (n));
    }

    // Runs before the members are destroyed, so the report object still exists while its folder
    // goes.
    ~Stay() { folder.deleteRecursively(); }

    // Must stay declared before report, whose initializer reads it; members are initialized in the
    // order of their declaration.
    juce::File folder = ravu::test::uniqueTempFolder ("ravu-report-bench");
    ravu::core::SessionReport report { folder };
};

void BM_SessionReportSave (benchmark::State& state)
{
    Stay stay (int (state.range (0)));
    // No sample is added between saves, so each pass saves the same content. The cost of adding
    // samples is not in the time.
    for (auto _ : state)
        stay.report.save();
    // Read after the last save, in units of 1000000 bytes.
    state.counters["MB"] = double (stay.report.file.getSize()) / 1e6;
}
BENCHMARK (BM_SessionReportSave)->ArgName ("hours")->Arg (1)->Arg (4)->Arg (8)->Unit (benchmark::kMillisecond);

void BM_SessionReportSaveFormattedAfresh (benchmark::State& state)
{
    Stay stay (int (state.range (0)));
    // Formats every sample again on each pass, over several lines and with up to 15 decimal
    // places, so the work grows with the length of the stay. The time covers both the formatting
    // and the replacing of the file.
    for (auto _ : state)
        benchmark::DoNotOptimize (ravu::core::atomicfile::replace (stay.report.file, juce::JSON::toString (stay.report.root, false, 15)));
}
BENCHMARK (BM_SessionReportSaveFormattedAfresh)->ArgName ("hours")->Arg (1)->Arg (4)->Arg (8)->Unit (benchmark::kMillisecond);

} // namespace
