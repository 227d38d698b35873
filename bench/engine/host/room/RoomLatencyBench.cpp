// The added round trip of a room: two engine-host processes, each on a dummy JACK server of its
// own, in one group on the test jam server on loopback. A probe at A sends a chirp every 250 ms,
// B's received audio goes straight back, and the probe times each chirp's return. When a
// `jacktrip` program is installed, JackTrip P2P runs the same loop on the same servers in the
// same run as the reference. Settings from the environment: ROOM_SECONDS, the length of a run
// (50 s unless set); ROOM_MODE, the hosts' buffer mode (0 adaptive, 1 grow-only, 2 fixed);
// ROOM_JACKTRIP_QUEUE, JackTrip's queue (2); ROOM_LOG, a path prefix for each host's run log
// and its once-a-second jitter figures.
#include "RoomHost.h"
#include "RoomJack.h"
#include "Spawned.h"

#include "jamnet/JamServerProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <unistd.h>

namespace ravu::bench
{
namespace
{
    constexpr int startPatienceMs = 20000;
    constexpr double windowSeconds = 10.0;

    double runSeconds()
    {
        const char* text = std::getenv ("ROOM_SECONDS");
        const double seconds = text != nullptr ? std::atof (text) : 50.0;
        return seconds > 2.0 ? seconds : 50.0;
    }

    std::string environmentOr (const char* name, const char* fallback)
    {
        const char* text = std::getenv (name);
        return text != nullptr && *text != 0 ? text : fallback;
    }

    bool onPath (const std::string& program)
    {
        const std::string path = environmentOr ("PATH", "/usr/bin:/bin");

        for (size_t start = 0; start <= path.size();)
        {
            const auto end = std::min (path.find (':', start), path.size());

            if (access ((path.substr (start, end - start) + "/" + program).c_str(), X_OK) == 0)
                return true;

            start = end + 1;
        }

        return false;
    }

    std::string selfPath()
    {
        char path[4096];
        const auto length = readlink ("/proc/self/exe", path, sizeof path - 1);
        return length > 0 ? std::string (path, size_t (length)) : std::string();
    }

    /** A dummy JACK server under a name of its own with the benchmark's helper on it: the
        probe at A, the loop at B. */
    struct JackServer
    {
        std::string name;
        Spawned server;
        std::optional<Spawned> helper;

        JackServer (const std::string& n, int period, const char* role)
            : name (n), server ({ "jackd", "-n", n, "-d", "dummy", "-r", "48000", "-p", std::to_string (period) }, {}, true)
        {
            helper.emplace (std::vector<std::string> { selfPath(), "--room-jack", "--server=" + n, std::string ("--role=") + role,
                                                       "--seconds=" + std::to_string (runSeconds()) });

            if (helper->waitForLine ("up", startPatienceMs).empty())
                helper.reset();
        }

        ~JackServer()
        {
            helper.reset();
            server.stop();
        }

        bool ready() const { return helper.has_value(); }
    };

    struct Figures
    {
        double medianMs = 0, minMs = 0, maxMs = 0, growthMs = 0;
        int lost = 0, xruns = 0;
        double cpuA = 0, cpuB = 0;
    };

    double median (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;

        std::nth_element (v.begin(), v.begin() + long (v.size() / 2), v.end());
        return v[v.size() / 2];
    }

    int countAfter (const std::string& line, const char* word)
    {
        return line.rfind (word, 0) == 0 ? std::atoi (line.c_str() + std::string (word).size()) : 0;
    }

    /** Times the chirps once both helpers have wired their clients, with the loop closed at B. */
    std::optional<Figures> measure (JackServer& a, JackServer& b, int period, Spawned& atA, Spawned& atB)
    {
        const auto seconds = runSeconds();
        auto& probe = *a.helper;

        if (probe.waitForLine ("connected", startPatienceMs).empty() || b.helper->waitForLine ("connected", startPatienceMs).empty()
            || probe.waitForLine ("start", startPatienceMs).empty())
            return std::nullopt;

        const auto cpuA = atA.cpuSeconds(), cpuB = atB.cpuSeconds();
        const auto delays = probe.waitForLine ("delays", int (seconds * 1000.0) + 60000);

        Figures f;
        f.cpuA = (atA.cpuSeconds() - cpuA) / seconds * 100.0;
        f.cpuB = (atB.cpuSeconds() - cpuB) / seconds * 100.0;
        f.xruns = countAfter (probe.waitForLine ("xruns", startPatienceMs), "xruns ");
        const auto loopOutput = b.helper->stop();
        if (const auto at = loopOutput.rfind ("xruns "); at != std::string::npos)
            f.xruns += countAfter (loopOutput.substr (at), "xruns ");

        std::vector<double> added;
        std::istringstream list (delays.substr (std::min (delays.size(), size_t (6))));
        for (int d; list >> d;)
            if (d < 0)
                ++f.lost;
            else
                added.push_back ((d - period) / 48.0);

        if (added.empty())
            return std::nullopt;

        const auto window = std::min (size_t (windowSeconds * 4), added.size() / 2 + 1);
        f.medianMs = median ({ added.end() - long (window), added.end() });
        f.growthMs = f.medianMs - median ({ added.begin(), added.begin() + long (window) });
        f.minMs = *std::min_element (added.begin(), added.end());
        f.maxMs = *std::max_element (added.begin(), added.end());
        return f;
    }

    std::optional<Figures> runRavu (JackServer& a, JackServer& b, int period, std::string& notes)
    {
        jamnet::test::JamServerProcess jam;

        if (! jam.isRunning())
            return std::nullopt;

        const auto host = [&] (const JackServer& s, const char* user, const char* peer)
        {
            return std::vector<std::string> { selfPath(), "--room-host", "--server=" + s.name, "--jam=" + std::to_string (jam.port()),
                                              std::string ("--user=") + user, std::string ("--peer=") + peer,
                                              "--mode=" + environmentOr ("ROOM_MODE", ""),
                                              "--log=" + environmentOr ("ROOM_LOG", "") + (*environmentOr ("ROOM_LOG", "").c_str() ? std::string ("-") + user + ".log" : "") };
        };
        // B joins once A is in the group.
        Spawned atA (host (a, "alice", "bob"));
        const bool joinedA = ! atA.waitForLine ("joined", startPatienceMs).empty();
        Spawned atB (host (b, "bob", "alice"));

        if (! joinedA || atA.waitForLine ("ready", startPatienceMs).empty() || atB.waitForLine ("ready", startPatienceMs).empty())
        {
            notes = "A: " + atA.stop() + " | B: " + atB.stop();
            return std::nullopt;
        }

        const auto f = measure (a, b, period, atA, atB);
        const auto lastPeer = [] (const std::string& output)
        {
            const auto at = output.rfind ("peer ");
            return at == std::string::npos ? std::string() : output.substr (at, output.find ('\n', at) - at);
        };
        const auto outputA = atA.stop(), outputB = atB.stop();
        notes = "A " + lastPeer (outputA) + " | B " + lastPeer (outputB);

        if (const auto log = environmentOr ("ROOM_LOG", ""); ! log.empty())
        {
            std::ofstream (log + "-alice.out") << outputA;
            std::ofstream (log + "-bob.out") << outputB;
        }
        return f;
    }

    std::optional<Figures> runJackTrip (JackServer& a, JackServer& b, int period)
    {
        const auto queue = environmentOr ("ROOM_JACKTRIP_QUEUE", "2");
        Spawned atB ({ "jacktrip", "-s", "-D", "-q", queue, "-B", "4464", "-P", "4474" }, { "JACK_DEFAULT_SERVER=" + b.name }, true);
        Spawned atA ({ "jacktrip", "-c", "127.0.0.1", "-D", "-q", queue, "-B", "4474", "-P", "4464" }, { "JACK_DEFAULT_SERVER=" + a.name }, true);
        return measure (a, b, period, atA, atB);
    }

    void report (benchmark::State& state, const std::string& prefix, const Figures& f)
    {
        state.counters[prefix + "ms"] = f.medianMs;
        state.counters[prefix + "min"] = f.minMs;
        state.counters[prefix + "max"] = f.maxMs;
        state.counters[prefix + "growth"] = f.growthMs;
        state.counters[prefix + "lost"] = f.lost;
        state.counters[prefix + "xruns"] = f.xruns;
        state.counters[prefix + "cpuA%"] = f.cpuA;
        state.counters[prefix + "cpuB%"] = f.cpuB;
    }

    void RoomRoundTrip (benchmark::State& state)
    {
        if (! onPath ("jackd"))
        {
            state.SkipWithError ("jackd is not installed");
            return;
        }

        const auto period = int (state.range (0));
        const auto tag = std::to_string (getpid()) + "-" + std::to_string (period);

        for (auto _ : state)
        {
            const auto started = std::chrono::steady_clock::now();
            std::optional<Figures> ravu, jacktrip;
            std::string notes;
            {
                JackServer a ("ravu-bench-a-" + tag, period, "probe"), b ("ravu-bench-b-" + tag, period, "loop");

                if (a.ready() && b.ready())
                    ravu = runRavu (a, b, period, notes);
            }

            if (onPath ("jacktrip"))
            {
                JackServer a ("ravu-bench-ja-" + tag, period, "probe"), b ("ravu-bench-jb-" + tag, period, "loop");

                if (a.ready() && b.ready())
                    jacktrip = runJackTrip (a, b, period);
            }

            state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count());

            if (! ravu)
            {
                state.SkipWithError (("the room did not come up. " + notes).c_str());
                return;
            }

            report (state, "", *ravu);

            if (jacktrip)
            {
                report (state, "jt_", *jacktrip);
                state.counters["ratio"] = jacktrip->medianMs > 0 ? ravu->medianMs / jacktrip->medianMs : 0.0;
                state.counters["cpu_ratio"] = jacktrip->cpuA + jacktrip->cpuB > 0
                                                  ? (ravu->cpuA + ravu->cpuB) / (jacktrip->cpuA + jacktrip->cpuB)
                                                  : 0.0;
            }

            state.SetLabel (notes);
        }
    }

    BENCHMARK (RoomRoundTrip)->Arg (64)->Arg (128)->Arg (256)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
}
} // namespace ravu::bench

int main (int argc, char** argv)
{
    if (argc > 1 && std::string (argv[1]) == "--room-host")
        return ravu::bench::runRoomHost (argc, argv);

    if (argc > 1 && std::string (argv[1]) == "--room-jack")
        return ravu::bench::runRoomJack (argc, argv);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
