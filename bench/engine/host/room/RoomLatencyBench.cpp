// The added round trip of a room: two engine-host processes, each on a dummy JACK server of its
// own, in one group on the test jam server on loopback. A probe at A sends a chirp every 250 ms,
// B's received audio goes straight back, and the probe times each chirp's return. When a
// `jacktrip` program is installed, JackTrip P2P runs the same loop on the same servers in the
// same run as the reference. Settings from the environment: ROOM_SECONDS, the length of a run
// (50 s unless set); ROOM_MODE, the hosts' buffer mode (0 adaptive, 1 grow-only, 2 fixed);
// ROOM_JACKTRIP_QUEUE, JackTrip's queue (2); ROOM_LOG, a path prefix for each host's run log
// and its once-a-second jitter figures. ROOM_SECONDS=300 is the five-minute run.
// Besides the median of the last 10 s the room prints its floor, the delay of the same path with
// both jitter depths at the mode's least (the median of the chirps timed while both depths were
// there, or of each chirp's delay less what the depths stood above it then), the share of 10 s windows whose median lies within a frame of that floor, the
// share of consecutive chirps whose delay moved at all, and the frames both hosts concealed.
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
    constexpr double chirpSeconds = 0.25;
    constexpr double frameMs = 2.5;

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
        double movedPercent = 0;
        std::vector<double> added; // per chirp in ms, negative for one that did not come back
        std::chrono::steady_clock::time_point started;
    };

    /** One host's once-a-second line: seconds since the host started, its target depth, and the
        frames it concealed so far. */
    struct PeerLine
    {
        double seconds = 0, depthMs = 0;
        double concealed = 0;
    };

    double fieldAfter (const std::string& line, const std::string& key)
    {
        const auto at = line.find (" " + key + "=");
        return at == std::string::npos ? -1.0 : std::atof (line.c_str() + at + key.size() + 2);
    }

    std::vector<PeerLine> peerLines (const std::string& output)
    {
        std::vector<PeerLine> lines;
        std::istringstream in (output);

        for (std::string line; std::getline (in, line);)
            if (line.rfind ("peer ", 0) == 0)
                lines.push_back ({ fieldAfter (line, "t"), fieldAfter (line, "jitterMs"), fieldAfter (line, "concealed") });

        return lines;
    }

    /** The depth a host reported nearest to `seconds` after its start. */
    double depthAt (const std::vector<PeerLine>& lines, double seconds)
    {
        const auto after = std::lower_bound (lines.begin(), lines.end(), seconds, [] (const PeerLine& l, double s) { return l.seconds < s; });
        if (after == lines.end())
            return lines.back().depthMs;
        if (after == lines.begin() || after->seconds - seconds < seconds - std::prev (after)->seconds)
            return after->depthMs;
        return std::prev (after)->depthMs;
    }

    /** The least depth of the hosts' buffer mode at this period: two frames when fixed, else the
        block floor. */
    double leastDepthMs (int period)
    {
        if (environmentOr ("ROOM_MODE", "") == "2")
            return 2 * frameMs;
        return std::clamp ((period + 119) / 120, 2, 64) * frameMs;
    }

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
        Figures f;

        if (probe.waitForLine ("connected", startPatienceMs).empty() || b.helper->waitForLine ("connected", startPatienceMs).empty()
            || probe.waitForLine ("start", startPatienceMs).empty())
            return std::nullopt;

        const auto cpuA = atA.cpuSeconds(), cpuB = atB.cpuSeconds();
        f.started = std::chrono::steady_clock::now();
        const auto delays = probe.waitForLine ("delays", int (seconds * 1000.0) + 60000);

        f.cpuA = (atA.cpuSeconds() - cpuA) / seconds * 100.0;
        f.cpuB = (atB.cpuSeconds() - cpuB) / seconds * 100.0;
        f.xruns = countAfter (probe.waitForLine ("xruns", startPatienceMs), "xruns ");
        const auto loopOutput = b.helper->stop();
        if (const auto at = loopOutput.rfind ("xruns "); at != std::string::npos)
            f.xruns += countAfter (loopOutput.substr (at), "xruns ");

        std::vector<double> added;
        std::istringstream list (delays.substr (std::min (delays.size(), size_t (6))));
        int moved = 0, pairs = 0, previous = -1;
        for (int d; list >> d; previous = d)
        {
            f.added.push_back (d < 0 ? -1.0 : (d - period) / 48.0);
            if (d < 0)
                ++f.lost;
            else
                added.push_back ((d - period) / 48.0);
            if (d >= 0 && previous >= 0)
            {
                ++pairs;
                moved += d != previous ? 1 : 0;
            }
        }
        f.movedPercent = pairs > 0 ? 100.0 * moved / pairs : 0.0;

        if (added.empty())
            return std::nullopt;

        const auto window = std::min (size_t (windowSeconds * 4), added.size() / 2 + 1);
        f.medianMs = median ({ added.end() - long (window), added.end() });
        f.growthMs = f.medianMs - median ({ added.begin(), added.begin() + long (window) });
        f.minMs = *std::min_element (added.begin(), added.end());
        f.maxMs = *std::max_element (added.begin(), added.end());
        return f;
    }

    /** The room's figures against its floor: the floor, the share of 10 s windows whose median
        is within a frame of it, and the frames both hosts concealed. */
    struct FloorFigures
    {
        double floorMs = 0, atFloorPercent = 0, concealed = 0;
        int windows = 0, floorChirps = 0;
    };

    FloorFigures againstFloor (const Figures& f, int period, const std::vector<PeerLine>& a, double startA,
                               const std::vector<PeerLine>& b, double startB)
    {
        FloorFigures r;
        if (a.empty() || b.empty())
            return r;

        // Measured while both depths stood at their least; from the others, less their excess,
        // only when the depths were never there for 10 s.
        const auto least = leastDepthMs (period);
        std::vector<double> atLeast, lessExcess;
        for (size_t i = 0; i < f.added.size(); ++i)
            if (f.added[i] >= 0.0)
            {
                const auto t = double (i) * chirpSeconds;
                const auto excess = std::max (0.0, depthAt (a, t + startA) - least) + std::max (0.0, depthAt (b, t + startB) - least);
                (excess > 0.0 ? lessExcess : atLeast).push_back (f.added[i] - excess);
            }
        r.floorChirps = int (atLeast.size());
        r.floorMs = atLeast.size() >= size_t (windowSeconds / chirpSeconds) ? median (atLeast) : median (lessExcess);

        const auto perWindow = size_t (windowSeconds / chirpSeconds);
        int near = 0;
        for (size_t start = 0; start + perWindow <= f.added.size(); start += perWindow)
        {
            std::vector<double> window;
            for (size_t i = start; i < start + perWindow; ++i)
                if (f.added[i] >= 0.0)
                    window.push_back (f.added[i]);
            ++r.windows;
            near += ! window.empty() && std::abs (median (window) - r.floorMs) <= frameMs ? 1 : 0;
        }
        r.atFloorPercent = r.windows > 0 ? 100.0 * near / r.windows : 0.0;
        r.concealed = a.back().concealed + b.back().concealed;
        return r;
    }

    std::optional<Figures> runRavu (JackServer& a, JackServer& b, int period, std::string& notes, FloorFigures& floor)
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
        const auto spawnedA = std::chrono::steady_clock::now();
        Spawned atA (host (a, "alice", "bob"));
        const bool joinedA = ! atA.waitForLine ("joined", startPatienceMs).empty();
        const auto spawnedB = std::chrono::steady_clock::now();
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

        if (f)
        {
            // A host's clock starts about when it was spawned: the chirps' start in its seconds.
            const auto since = [&f] (std::chrono::steady_clock::time_point spawned)
            { return std::chrono::duration<double> (f->started - spawned).count(); };
            floor = againstFloor (*f, period, peerLines (outputA), since (spawnedA), peerLines (outputB), since (spawnedB));
        }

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
        state.counters[prefix + "moved%"] = f.movedPercent;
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
            FloorFigures floor;
            std::string notes;
            {
                JackServer a ("ravu-bench-a-" + tag, period, "probe"), b ("ravu-bench-b-" + tag, period, "loop");

                if (a.ready() && b.ready())
                    ravu = runRavu (a, b, period, notes, floor);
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
            state.counters["floor"] = floor.floorMs;
            state.counters["atFloor%"] = floor.atFloorPercent;
            state.counters["windows"] = floor.windows;
            state.counters["floorChirps"] = floor.floorChirps;
            state.counters["concealed"] = floor.concealed;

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
