// The program's bridge with no DAW linked: how often its threads wake, from the voluntary
// context switches the kernel counts for each thread of this process over ten seconds.

#include "bridge/channel/AppEndpoint.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

using namespace ravu::bridge;

/** Voluntary context switches of every thread of this process, by thread id. */
std::map<std::string, int64_t> voluntarySwitches()
{
    std::map<std::string, int64_t> counts;

    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::ifstream status (task.path() / "status");
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                counts[task.path().filename().string()] = std::stoll (line.substr (24));
    }

    return counts;
}

void BM_BridgeIdleWakeups (benchmark::State& state)
{
    const std::string name = "ravubench-idle-" + std::to_string (::getpid());
    const auto before = voluntarySwitches();
    AppEndpoint program;

    if (! program.attach (name, 1))
    {
        state.SkipWithError (program.lastError().c_str());
        return;
    }

    double perSecond = 0.0;

    for (auto _ : state)
    {
        const auto start = voluntarySwitches();
        std::this_thread::sleep_for (std::chrono::seconds (10));
        const auto end = voluntarySwitches();
        int64_t woken = 0;

        for (const auto& [thread, count] : end)
            if (before.count (thread) == 0 && start.count (thread) != 0)
                woken += count - start.at (thread);

        perSecond = double (woken) / 10.0;
    }

    state.counters["wakeupsPerSecond"] = perSecond;
    program.close();
}

} // namespace

BENCHMARK (BM_BridgeIdleWakeups)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
