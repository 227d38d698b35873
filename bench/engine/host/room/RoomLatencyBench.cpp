// The added round trip of a room: two engine-host processes, each on a dummy JACK server of its
// own, in one group on the test jam server on loopback. A probe at A sends a chirp every 250 ms,
// B's received audio goes straight back, and the probe times each chirp's return. When `jacktrip`
// and `Jamulus` are installed, JackTrip P2P and a Jamulus server with two clients run the same
// loop on the same kind of servers in the same run as references, one after another (ROOM_TOGETHER=1:
// at the same time). Settings from the environment:
// ROOM_SECONDS, the length of a run (50 s unless set); ROOM_MODE, the hosts' buffer mode (0
// adaptive, 1 grow-only, 2 fixed); ROOM_EAR_GUARD, the hosts' ear guard mode (1, the program's
// default, unless set: 0 off, 2 strong); ROOM_JACKTRIP_QUEUE, JackTrip's queue (2); ROOM_LOG, a path
// prefix for each host's run log and its once-a-second jitter figures; ROOM_LOAD, seconds of
// stress-ng at the start of each run, and ROOM_STALL, stalls of each side A JACK server (with
// ROOM_STALL_AT, ROOM_STALL_MS and ROOM_STALL_APART: LoadScript.h);
// ROOM_PHASE=any, B's blocks wherever they begin against A's (by default B's server starts again
// until its blocks begin at least 0.8 ms, at 64 a quarter of a period, from the edges of A's);
// ROOM_DRIFT, parts per million by which B's servers run fast against A's (negative: slow), as
// two devices' crystals do: the phase of the blocks then turns through the run, and the floor's
// goals, which hold for one phase, are for clocks that agree.
// ROOM_SECONDS=300 is the five-minute run;
// ROOM_SECONDS=120 ROOM_LOAD=60 a loaded minute, then a quiet one. Run one period with
// --benchmark_filter=RoomRoundTrip/128 (64, 128 or 256).
// Besides the median of the last 10 s the room is held against its design floor: the added
// round trip with both slots at the depth they may least have (the buffer floor each engine
// reported when its slot opened, or the fixed mode's least depth) at each direction's best phase
// of frames against blocks, the two directions' waits for the other device's next block (a period
// together) and the probe's own cycle. It prints the median's distance from that floor in frames,
// the share of 10 s windows whose median lies within a frame of it and the least chirp's distance
// from it (a room that can never come down to its floor, whatever a loaded machine adds on top),
// each beside its goal; a missed goal is marked and makes the exit status 1. A slot opened deeper
// than its floor shows with ROOM_MODE=1 or 2: the adaptive mode takes such a start back within
// half a second.
// It also prints the share of consecutive chirps whose delay moved at all, the frames both
// hosts concealed and, when the run had xruns, the time from the last one back to the floor (on a
// machine that other work keeps stalling, from the last one followed by 12 s without another).
// With ROOM_LOG set, "-chirps.txt" holds each chirp's added round trip and the xruns' times.
// And Ravu's CPU a process against JackTrip's and Jamulus's over the same seconds with each
// program's busiest threads: at most 1.2 times on a quiet machine, 1.5 times when a quarter or
// more of all cores were busy (ROOM_LOAD, or a load started by hand). A virtual machine's speed
// may drift from one minute to the next, by more than the goals' margin: with ROOM_TOGETHER=1 the
// rooms run side by side, each measured from when all of them have begun until shortly before the
// first ends, so that the ratios hold whatever the drift. Their servers then share the machine, and
// a virtual one may give them xruns a quiet one would not: the latency goals hold for rooms apart.
#include "LoadScript.h"
#include "RoomCpu.h"
#include "RoomHost.h"
#include "RoomJack.h"
#include "Spawned.h"

#include "corvel/support/RoomFloor.h"
#include "jamnet/JamServerProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ravu::bench
{
namespace
{
    constexpr int startPatienceMs = 20000;
    constexpr double windowSeconds = 10.0;
    constexpr double chirpSeconds = 0.25;
    constexpr double frameMs = 2.5;
    constexpr int frameSamples = 120;
    constexpr int sampleRate = 48000;
    // The least depth a slot may be opened with (the engine's latency frames are 2..64): a fixed
    // slot keeps it at any block size.
    constexpr int leastLatencyFrames = 2;
    constexpr double floorGoalFrames = 1.0;
    constexpr double atFloorGoalPercent = 80.0;
    constexpr double backToFloorGoalSeconds = 10.0;
    // Frames reach the other host a few tenths of a millisecond after their block begins, more
    // on a loaded machine. Where the other device's blocks begin within that time, the frames of
    // one direction arrive around the start of its block, and each one that misses it waits a
    // whole period, which no depth control can win back: the room sits a period above its floor.
    // So B's server is started again until its blocks begin at least this far from A's edges. At
    // 64 a period is shorter than a frame, and there the misses make the depth control add a whole
    // frame; the blocks keep a quarter of a period from the edges, all that fits.
    double phaseEdgeMs (int period) { return std::min (0.8, period * 1000.0 / sampleRate / 4.0); }
    constexpr int phaseStarts = 20;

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

    bool together()
    {
        return environmentOr ("ROOM_TOGETHER", "") == "1";
    }

    std::string selfPath()
    {
        char path[4096];
        const auto length = readlink ("/proc/self/exe", path, sizeof path - 1);
        return length > 0 ? std::string (path, size_t (length)) : std::string();
    }

    double loadAverage()
    {
        double load = 0.0;
        std::ifstream ("/proc/loadavg") >> load;
        return load;
    }

    /** n UDP ports on loopback that nothing holds now, each different and none handed out
        before, so that rooms starting side by side do not take the same ones. */
    std::vector<int> freeUdpPorts (int n)
    {
        static std::mutex lock;
        static std::set<int> handedOut;
        const std::lock_guard<std::mutex> held (lock);
        std::vector<int> sockets, ports;

        for (int tries = 0; int (ports.size()) < n && tries < 10 * n; ++tries)
        {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            const int s = socket (AF_INET, SOCK_DGRAM, 0);

            if (s < 0)
                break;

            sockets.push_back (s);
            if (bind (s, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0
                || getsockname (s, reinterpret_cast<sockaddr*> (&address), &length) != 0)
                break;

            if (handedOut.insert (ntohs (address.sin_port)).second)
                ports.push_back (ntohs (address.sin_port));
        }

        for (const auto s : sockets)
            close (s);

        return int (ports.size()) == n ? ports : std::vector<int>();
    }

    double fieldAfter (const std::string& line, const std::string& key)
    {
        const auto at = line.find (" " + key + "=");
        return at == std::string::npos ? -1.0 : std::atof (line.c_str() + at + key.size() + 2);
    }

    /** How long after a cycle at A one at B begins, in ms within a period. */
    double cycleOffsetMs (double cycleUsA, double cycleUsB, int period)
    {
        const auto periodUs = period * 1.0e6 / sampleRate;
        return std::fmod (std::fmod (cycleUsB - cycleUsA, periodUs) + periodUs, periodUs) / 1000.0;
    }

    /** A dummy JACK server under a name of its own with the benchmark's helper on it: the
        probe at A, the loop at B. */
    struct JackServer
    {
        std::string name;
        Spawned server;
        std::optional<Spawned> helper;
        double cycleUs = 0; // the start of a cycle the helper saw

        JackServer (const std::string& n, int period, const char* role, const std::string& fastPpm = "")
            : name (n), server ({ "jackd", "-n", n, "-d", "dummy", "-r", std::to_string (sampleRate), "-p", std::to_string (period) },
                                fastPpm.empty() ? std::vector<std::string> {}
                                                : std::vector<std::string> { std::string ("LD_PRELOAD=") + ROOM_CLOCK_SKEW, "RAVU_CLOCK_SKEW_PPM=" + fastPpm },
                                true)
        {
            helper.emplace (std::vector<std::string> { selfPath(), "--room-jack", "--server=" + n, std::string ("--role=") + role,
                                                       "--seconds=" + std::to_string (runSeconds()) });

            cycleUs = fieldAfter (helper->waitForLine ("up", startPatienceMs), "cycleUs");
            if (cycleUs <= 0)
                helper.reset();
        }

        ~JackServer()
        {
            helper.reset();
            server.stop();
        }

        bool ready() const { return helper.has_value(); }
    };

    /** A's server and B's, B's started again (phaseStarts times at most) while its blocks begin
        within phaseEdgeMs of either edge of A's, unless ROOM_PHASE=any asks for the first phase
        as it comes. */
    struct ServerPair
    {
        std::unique_ptr<JackServer> a, b;
        int starts = 0; // B's

        bool ready() const { return a->ready() && b != nullptr && b->ready(); }
    };

    ServerPair startServers (const std::string& prefix, const std::string& tag, int period)
    {
        // Rooms side by side start their servers one pair at a time, as rooms apart do: every
        // JACK server on the machine registers in the one registry they all share.
        static std::mutex starting;
        const std::lock_guard<std::mutex> held (starting);
        ServerPair pair;
        pair.a = std::make_unique<JackServer> (prefix + "a-" + tag, period, "probe");
        const bool choose = environmentOr ("ROOM_PHASE", "") != "any";
        const auto periodMs = period * 1000.0 / sampleRate;
        const auto nearEdge = [&]
        {
            const auto offset = cycleOffsetMs (pair.a->cycleUs, pair.b->cycleUs, period);
            return std::min (offset, periodMs - offset) < phaseEdgeMs (period);
        };

        while (pair.a->ready() && pair.starts < phaseStarts && (pair.b == nullptr || (choose && pair.b->ready() && nearEdge())))
        {
            pair.b.reset();
            pair.b = std::make_unique<JackServer> (prefix + "b" + std::to_string (pair.starts) + "-" + tag, period, "loop",
                                                   environmentOr ("ROOM_DRIFT", ""));
            ++pair.starts;
        }

        return pair;
    }

    struct Figures
    {
        double medianMs = 0, minMs = 0, maxMs = 0, growthMs = 0;
        int lost = 0, xruns = 0;
        double cpuA = 0, cpuB = 0, cpuRelay = 0;
        CpuWindow::Use use; // the ends' and the relay's threads
        double windowSeconds = 0; // the CPU figures', from when every room of the run had begun
        double movedPercent = 0;
        std::vector<double> added; // per chirp in ms, negative for one that did not come back
        std::vector<double> xrunSeconds; // either server's, from the first chirp
        double cycleOffsetMs = -1; // how long after A's cycles B's begin, -1 when unknown
        int serverStarts = 0;      // B's server's, to find that phase
        double startOffsetMs = -1; // cycleOffsetMs when the servers came up

        double cpu() const { return cpuA + cpuB + cpuRelay; }
    };

    double median (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;

        std::nth_element (v.begin(), v.begin() + long (v.size() / 2), v.end());
        return v[v.size() / 2];
    }

    /** The numbers after `word` on the last line of `output` that begins with it. */
    std::vector<double> numbersOnLine (const std::string& output, const std::string& word)
    {
        std::vector<double> numbers;
        const auto at = output.rfind (word);
        if (at == std::string::npos)
            return numbers;

        std::istringstream list (output.substr (at + word.size(), output.find ('\n', at) - at - word.size()));
        for (double x; list >> x;)
            numbers.push_back (x);
        return numbers;
    }

    int countAfter (const std::string& line, const char* word)
    {
        return line.rfind (word, 0) == 0 ? std::atoi (line.c_str() + std::string (word).size()) : 0;
    }

    /** Times the chirps once both helpers have wired their clients, with the loop closed at B;
        the CPU figures are those of the two ends and of a relay between them, when there is one.
        Without figures, why tells which step failed. */
    std::optional<Figures> measure (JackServer& a, JackServer& b, int period, RoomStart::Place& place, Spawned& atA, Spawned& atB,
                                    const Spawned* relay = nullptr, std::string* why = nullptr)
    {
        const auto seconds = runSeconds();
        auto& probe = *a.helper;
        Figures f;
        const auto fail = [why] (const char* step) -> std::optional<Figures>
        {
            if (why != nullptr)
                *why = step;
            return std::nullopt;
        };

        if (probe.waitForLine ("connected", startPatienceMs).empty() || b.helper->waitForLine ("connected", startPatienceMs).empty())
            return fail ("the probe or the loop did not connect");

        const auto startLine = probe.waitForLine ("start", startPatienceMs);
        if (startLine.empty())
            return fail ("the probe did not start");

        const auto probeEnds = RoomStart::Clock::now() + std::chrono::duration_cast<RoomStart::Clock::duration> (std::chrono::duration<double> (seconds));
        f.windowSeconds = place.arrive (a.server.processId(), probeEnds);
        const auto cpuA = atA.cpuSeconds(), cpuB = atB.cpuSeconds(), cpuRelay = relay != nullptr ? relay->cpuSeconds() : 0.0;
        const CpuWindow threads ({ atA.processId(), atB.processId(), relay != nullptr ? relay->processId() : pid_t (0) });
        std::this_thread::sleep_for (std::chrono::duration<double> (f.windowSeconds));
        f.use = threads.end (f.windowSeconds);
        f.cpuA = (atA.cpuSeconds() - cpuA) / f.windowSeconds * 100.0;
        f.cpuB = (atB.cpuSeconds() - cpuB) / f.windowSeconds * 100.0;
        f.cpuRelay = relay != nullptr ? (relay->cpuSeconds() - cpuRelay) / f.windowSeconds * 100.0 : 0.0;

        const auto delays = probe.waitForLine ("delays", int (seconds * 1000.0) + 60000);
        f.xruns = countAfter (probe.waitForLine ("xruns", startPatienceMs), "xruns ");
        const auto probeTimes = probe.waitForLine ("xrunTimes", startPatienceMs);
        const auto cycleA = numbersOnLine (probe.waitForLine ("cycleUs", startPatienceMs), "cycleUs");
        const auto loopOutput = b.helper->stop();
        if (const auto cycleB = numbersOnLine (loopOutput, "cycleUs"); ! cycleA.empty() && ! cycleB.empty() && cycleA[0] > 0 && cycleB[0] > 0)
            f.cycleOffsetMs = cycleOffsetMs (cycleA[0], cycleB[0], period);
        if (const auto at = loopOutput.rfind ("xruns "); at != std::string::npos)
            f.xruns += countAfter (loopOutput.substr (at), "xruns ");
        for (const auto& output : { probeTimes, loopOutput })
            for (const auto t : numbersOnLine (output, "xrunTimes"))
                f.xrunSeconds.push_back (t - fieldAfter (startLine, "at"));

        std::vector<double> added;
        std::istringstream list (delays.substr (std::min (delays.size(), size_t (6))));
        int moved = 0, pairs = 0, previous = -1;
        for (int d; list >> d; previous = d)
        {
            f.added.push_back (d < 0 ? -1.0 : (d - period) * 1000.0 / sampleRate);
            if (d < 0)
                ++f.lost;
            else
                added.push_back ((d - period) * 1000.0 / sampleRate);
            if (d >= 0 && previous >= 0)
            {
                ++pairs;
                moved += d != previous ? 1 : 0;
            }
        }
        f.movedPercent = pairs > 0 ? 100.0 * moved / pairs : 0.0;

        if (added.empty())
            return fail ("no chirp came back");

        const auto window = std::min (size_t (windowSeconds * 4), added.size() / 2 + 1);
        f.medianMs = median ({ added.end() - long (window), added.end() });
        f.growthMs = f.medianMs - median ({ added.begin(), added.begin() + long (window) });
        f.minMs = *std::min_element (added.begin(), added.end());
        f.maxMs = *std::max_element (added.begin(), added.end());
        return f;
    }

    /** The least added round trip the room is built for: the engines' own floor with each slot
        at the least depth it may have (the buffer floor its engine reported when it opened, a
        fixed slot: the least latency frames), and the probe's own cycle at A, which the added
        figure keeps (it leaves out only B's, where the host's output is fed back to its input). */
    double designFloorMs (int period, double openedFloorMsA, double openedFloorMsB)
    {
        const bool fixed = environmentOr ("ROOM_MODE", "") == "2";
        const auto depth = [&] (double openedMs) { return fixed ? leastLatencyFrames : int (std::lround (openedMs / frameMs)); };
        const auto engines = corvel::test::roomRoundTripFloorSamples (period, frameSamples, depth (openedFloorMsA), depth (openedFloorMsB));
        return (engines + period) * 1000.0 / sampleRate;
    }

    /** The room against its design floor: the median's and the least chirp's distance from it in
        frames, the share of 10 s windows whose median is within a frame of it, and the frames both
        hosts concealed. */
    struct FloorFigures
    {
        double designMs = 0, distanceFrames = 0, leastFrames = 0, atFloorPercent = 0, concealed = 0;
        int windows = 0;
        FloorRecovery recovery;
    };

    FloorFigures againstFloor (const Figures& f, double designMs)
    {
        FloorFigures r;
        r.designMs = designMs;
        r.distanceFrames = (f.medianMs - designMs) / frameMs;
        r.leastFrames = (f.minMs - designMs) / frameMs;

        const auto perWindow = size_t (windowSeconds / chirpSeconds);
        int near = 0;
        for (size_t start = 0; start + perWindow <= f.added.size(); start += perWindow)
        {
            std::vector<double> window;
            for (size_t i = start; i < start + perWindow; ++i)
                if (f.added[i] >= 0.0)
                    window.push_back (f.added[i]);
            ++r.windows;
            near += ! window.empty() && std::abs (median (window) - designMs) <= frameMs ? 1 : 0;
        }
        r.atFloorPercent = r.windows > 0 ? 100.0 * near / r.windows : 0.0;
        r.recovery = floorRecovery (f.added, f.xrunSeconds, designMs, frameMs, chirpSeconds, backToFloorGoalSeconds + 2.0);
        return r;
    }

    std::string lastPeerLine (const std::string& output)
    {
        const auto at = output.rfind ("peer ");
        return at == std::string::npos ? std::string() : output.substr (at, output.find ('\n', at) - at);
    }

    std::optional<Figures> runRavu (JackServer& a, JackServer& b, int period, RoomStart::Place& place, std::string& notes, FloorFigures& floor)
    {
        jamnet::test::JamServerProcess jam;

        if (! jam.isRunning())
        {
            notes = "the test jam server did not start";
            return std::nullopt;
        }

        const auto host = [&] (const JackServer& s, const char* user, const char* peer)
        {
            return std::vector<std::string> { selfPath(), "--room-host", "--server=" + s.name, "--jam=" + std::to_string (jam.port()),
                                              std::string ("--user=") + user, std::string ("--peer=") + peer,
                                              "--mode=" + environmentOr ("ROOM_MODE", ""),
                                              "--ear-guard=" + environmentOr ("ROOM_EAR_GUARD", ""),
                                              "--log=" + environmentOr ("ROOM_LOG", "") + (*environmentOr ("ROOM_LOG", "").c_str() ? std::string ("-") + user + ".log" : "") };
        };
        // B joins once A is in the group.
        Spawned atA (host (a, "alice", "bob"));
        const bool joinedA = ! atA.waitForLine ("joined", startPatienceMs).empty();
        Spawned atB (host (b, "bob", "alice"));
        const auto readyA = joinedA ? atA.waitForLine ("ready", startPatienceMs) : std::string();
        const auto readyB = readyA.empty() ? std::string() : atB.waitForLine ("ready", startPatienceMs);

        if (readyB.empty())
        {
            notes = "A: " + atA.stop() + " | B: " + atB.stop();
            return std::nullopt;
        }

        std::string why;
        const auto f = measure (a, b, period, place, atA, atB, nullptr, &why);
        const auto outputA = atA.stop(), outputB = atB.stop();
        const auto lastA = lastPeerLine (outputA), lastB = lastPeerLine (outputB);
        notes = (why.empty() ? "" : why + ". ") + "A " + lastA + " | B " + lastB;

        if (f)
        {
            floor = againstFloor (*f, designFloorMs (period, fieldAfter (readyA, "floorMs"), fieldAfter (readyB, "floorMs")));
            floor.concealed = std::max (0.0, fieldAfter (lastA, "concealed")) + std::max (0.0, fieldAfter (lastB, "concealed"));
        }

        if (const auto log = environmentOr ("ROOM_LOG", ""); ! log.empty())
        {
            std::ofstream (log + "-alice.out") << outputA;
            std::ofstream (log + "-bob.out") << outputB;
            if (f)
            {
                std::ofstream chirps (log + "-chirps.txt");
                for (const auto& [word, values] : { std::pair { "addedMs", &f->added }, std::pair { "xrunSeconds", &f->xrunSeconds } })
                {
                    chirps << word;
                    for (const auto v : *values)
                        chirps << ' ' << v;
                    chirps << '\n';
                }
            }
        }
        return f;
    }

    std::optional<Figures> runJackTrip (JackServer& a, JackServer& b, int period, RoomStart::Place& place)
    {
        const auto queue = environmentOr ("ROOM_JACKTRIP_QUEUE", "2");
        // Ports of its own, so that a second bench on the machine does not cross its streams.
        const auto ports = freeUdpPorts (2);

        if (ports.empty())
            return std::nullopt;

        const auto server = std::to_string (ports[0]), client = std::to_string (ports[1]);
        // Its network threads at a real-time priority, as Ravu's are: at the normal one a loaded
        // machine keeps them waiting, and a reference that drops chirps does less work.
        Spawned atB ({ "jacktrip", "-s", "-D", "--udprt", "-q", queue, "-B", server, "-P", client }, { "JACK_DEFAULT_SERVER=" + b.name }, true);
        Spawned atA ({ "jacktrip", "-c", "127.0.0.1", "-D", "--udprt", "-q", queue, "-B", client, "-P", server }, { "JACK_DEFAULT_SERVER=" + a.name }, true);
        return measure (a, b, period, place, atA, atB);
    }

    /** A Jamulus server on loopback with a headless client on each JACK server, each hearing
        only the other (the server's mix leaves its own sound out), in settings of their own.
        The server is the relay of the CPU figures. */
    std::optional<Figures> runJamulus (JackServer& a, JackServer& b, int period, RoomStart::Place& place)
    {
        const auto ports = freeUdpPorts (3);
        char folder[] = "/tmp/ravu-bench-jamulus.XXXXXX";

        if (ports.empty() || mkdtemp (folder) == nullptr)
            return std::nullopt;

        std::optional<Figures> f;
        {
            const auto server = std::to_string (ports[0]);
            Spawned relay ({ "Jamulus", "--server", "--nogui", "--port", server, "--numchannels", "2" }, {}, true);
            const auto client = [&] (const JackServer& s, int port, const std::string& name)
            {
                return Spawned ({ "Jamulus", "--nogui", "--nojackconnect", "--mutemyown", "--connect", "127.0.0.1:" + server,
                                  "--port", std::to_string (port), "--clientname", name, "--inifile", std::string (folder) + "/" + name + ".ini" },
                                { "JACK_DEFAULT_SERVER=" + s.name, "JACK_NO_START_SERVER=1" }, true);
            };
            Spawned atA = client (a, ports[1], "jamulus-a");
            Spawned atB = client (b, ports[2], "jamulus-b");
            f = measure (a, b, period, place, atA, atB, &relay);
        }
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
        return f;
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

    /** A room's run as the summary after the benchmarks states it. */
    struct RoomSummary
    {
        int period = 0;
        double load = 0;
        std::optional<Figures> room; // none when the room gave no figures
        FloorFigures floor;
        std::optional<Figures> jacktrip, jamulus;
    };

    std::vector<RoomSummary>& summaries()
    {
        static std::vector<RoomSummary> all;
        return all;
    }

    /** The load the run had, its xruns and the time from the last one the room had time to
        recover from back to the floor, against its goal. */
    template <typename Mark>
    void printRecovery (const RoomSummary& r, Mark& mark)
    {
        const auto& back = r.floor.recovery;
        if (LoadScript::seconds() > 0.0)
            std::printf ("  load: %d stress-ng workers for the first %.0f s of the run\n", LoadScript::workers(), LoadScript::seconds());
        if (LoadScript::stalls() > 0)
            std::printf ("  stalls: each side A JACK server stopped %d times for %d ms, %d ms apart, from %.0f s\n", LoadScript::stalls(),
                         LoadScript::stallMs(), LoadScript::stallApartMs(), LoadScript::stallSeconds());
        std::printf ("  frames concealed by both hosts %.0f (no goal)\n", r.floor.concealed);

        if (back.xruns == 0)
            std::printf ("  no xrun in the run: no time back to the floor (no goal)\n");
        else if (! back.stallSeconds)
            std::printf ("  %d xruns, none followed by %.0f s without another: no time back to the floor (no goal)\n", back.xruns,
                         backToFloorGoalSeconds + 2.0);
        else
        {
            std::printf ("  %d xruns; %s at %.1f s, %.1f s before %s\n", back.xruns, back.lastOfRun ? "the last" : "the last with time to recover after it",
                         *back.stallSeconds, back.quietSeconds, back.lastOfRun ? "the run's end" : "the next");
            if (back.backSeconds)
                std::printf ("  back within a frame of the floor %.1f s after it (goal <= %.0f s)%s\n", *back.backSeconds,
                             backToFloorGoalSeconds, mark (*back.backSeconds <= backToFloorGoalSeconds));
            else
                std::printf ("  not back within a frame of the floor before %s (goal <= %.0f s)%s\n", back.lastOfRun ? "the run's end" : "the next xrun",
                             backToFloorGoalSeconds, mark (false));
        }
    }

    /** Ravu's CPU a process beside each reference's in the same run, with its busiest threads,
        against the goal for how busy the machine was while the two ran. The goals hold for the
        ear guard's default mode only, JackTrip's for its queue of 2 only; Jamulus counts a client
        with half its server. A reference that
        lost more than a tenth of its chirps did not work (a busy loop's CPU is no measure). */
    template <typename Mark>
    void printCpu (const RoomSummary& r, Mark&& mark)
    {
        const auto& room = *r.room;
        std::printf ("  CPU a process: Ravu %.2f %% (%s)\n", room.cpu() / 2.0, busiestThreads (room.use.threads, 2).c_str());
        if (r.jacktrip || r.jamulus)
            std::printf (together() ? "    the rooms side by side (ROOM_TOGETHER=1), each over the same %.0f s\n"
                                    : "    each room over %.0f s of its own, one after another\n",
                         room.windowSeconds);

        const auto earGuard = environmentOr ("ROOM_EAR_GUARD", "1");
        const bool jackTripGoal = environmentOr ("ROOM_JACKTRIP_QUEUE", "2") == "2";
        for (const auto& [name, reference, queueGoal] : { std::tuple { "JackTrip", &r.jacktrip, jackTripGoal }, std::tuple { "Jamulus", &r.jamulus, true } })
        {
            if (! *reference)
                continue;

            const auto& other = **reference;
            const auto busy = std::max (room.use.machineBusyPercent, other.use.machineBusyPercent);
            const auto limit = CpuGoal::ratioFor (busy);
            const auto times = other.cpu() > 0 ? room.cpu() / other.cpu() : 0.0;
            std::printf ("  CPU against %s: %.2fx its %.2f %% a process (%s)\n", name, times, other.cpu() / 2.0,
                         busiestThreads (other.use.threads, 2).c_str());

            if (other.lost * 10 > int (other.added.size()))
                std::printf ("    no goal: the reference lost %d of %zu chirps\n", other.lost, other.added.size());
            else if (earGuard != "1")
                std::printf ("    no goal with the ear guard in mode %s\n", earGuard.c_str());
            else if (queueGoal)
                std::printf ("    machine %.0f %% busy, %s: goal <= %.1fx%s\n", busy, busy >= CpuGoal::loadedBusyPercent ? "loaded" : "quiet",
                             limit, mark (times <= limit));
            else
                std::printf ("    no goal beside a queue other than 2\n");
        }
    }

    /** Prints every room's figures against their goals and the references; the goals missed. */
    int printSummaries()
    {
        int missed = 0, goals = 0;
        const auto mark = [&] (bool met) { ++goals; missed += met ? 0 : 1; return met ? "" : "  MISS"; };
        const auto ratio = [] (double a, double b) { return b > 0 ? a / b : 0.0; };

        for (const auto& r : summaries())
        {
            if (! r.room)
            {
                std::printf ("room at period %d gave no figures%s\n", r.period, mark (false));
                continue;
            }

            std::printf ("room at period %d (load average %.1f at its end):\n", r.period, r.load);
            std::printf ("  design floor %.2f ms, median of the last 10 s %.2f ms\n", r.floor.designMs, r.room->medianMs);
            if (r.room->cycleOffsetMs >= 0)
                std::printf ("  B's cycles begin %.2f ms after A's (a period is %.2f ms): A's frames wait about that long for B's\n"
                             "    next block and B's the rest of the period for A's; a wait near 0 becomes a whole period\n",
                             r.room->cycleOffsetMs, r.period * 1000.0 / sampleRate);
            if (r.room->serverStarts > 1)
                std::printf ("    (B's server started %d times for blocks at least %.2f ms from A's edges)\n", r.room->serverStarts, phaseEdgeMs (r.period));
            // A dummy server that misses a cycle starts its cycles afresh, so a run with xruns may
            // end at another phase than the one it began at, even one the start refused.
            if (const auto periodMs = r.period * 1000.0 / sampleRate, moved = std::abs (r.room->cycleOffsetMs - r.room->startOffsetMs);
                r.room->xruns > 0 && r.room->startOffsetMs >= 0 && r.room->cycleOffsetMs >= 0 && std::min (moved, periodMs - moved) > 0.1)
                std::printf ("    at the start %.2f ms: an xrun restarts a server's cycles and moved the phase\n", r.room->startOffsetMs);
            std::printf ("  median above the design floor %5.2f frames   (goal <= %.0f frame)%s\n", r.floor.distanceFrames,
                         floorGoalFrames, mark (r.floor.distanceFrames <= floorGoalFrames));
            std::printf ("  10 s windows within a frame of it %3.0f %% of %d (goal >= %.0f %%)%s\n", r.floor.atFloorPercent, r.floor.windows,
                         atFloorGoalPercent, mark (r.floor.atFloorPercent >= atFloorGoalPercent));
            std::printf ("  least chirp %.2f ms, above the floor %5.2f frames (goal <= %.0f frame)%s\n", r.room->minMs, r.floor.leastFrames,
                         floorGoalFrames, mark (r.floor.leastFrames <= floorGoalFrames));
            printRecovery (r, mark);

            for (const auto& [name, reference] : { std::pair { "JackTrip", &r.jacktrip }, std::pair { "Jamulus", &r.jamulus } })
            {
                if (*reference)
                    std::printf ("  against %s: latency %.2fx its %.2f ms (same-run reference, no goal)\n", name,
                                 ratio (r.room->medianMs, (*reference)->medianMs), (*reference)->medianMs);
                else
                    std::printf ("  against %s: not installed or did not run\n", name);
            }

            printCpu (r, mark);
        }

        std::printf ("room latency: %d of %d goals missed\n", missed, goals);
        return missed > 0 ? 1 : 0;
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
            std::optional<Figures> ravu, jacktrip, jamulus;
            FloorFigures floor;
            std::string notes;
            const bool jackTripThere = onPath ("jacktrip"), jamulusThere = onPath ("Jamulus");
            const bool apart = ! together();
            RoomStart sideBySide (1 + (jackTripThere ? 1 : 0) + (jamulusThere ? 1 : 0));

            // Each room on servers of its own, at a phase chosen the same way; side by side unless
            // asked apart, each then on its own in turn.
            const auto room = [&] (const std::string& letter, auto run)
            {
                std::optional<RoomStart> alone;
                if (apart)
                    alone.emplace (1);
                const auto servers = startServers ("ravu-bench-" + letter, tag, period);
                RoomStart::Place place (apart ? *alone : sideBySide);
                if (! servers.ready() && letter.empty())
                    notes = "its JACK servers or their probe and loop did not start";
                auto f = servers.ready() ? run (*servers.a, *servers.b, period, place) : std::optional<Figures>();
                if (f)
                {
                    f->serverStarts = servers.starts;
                    f->startOffsetMs = cycleOffsetMs (servers.a->cycleUs, servers.b->cycleUs, period);
                }
                return f;
            };
            const auto ravuRoom = [&] (JackServer& a, JackServer& b, int p, RoomStart::Place& place)
            {
                return runRavu (a, b, p, place, notes, floor);
            };
            const auto launch = [&] (bool there, const char* letter, auto run)
            {
                return std::async (apart ? std::launch::deferred : std::launch::async,
                                   [&room, there, letter, run] { return there ? room (letter, run) : std::optional<Figures>(); });
            };
            auto ravuDone = launch (true, "", ravuRoom);
            auto jackTripDone = launch (jackTripThere, "j", runJackTrip);
            auto jamulusDone = launch (jamulusThere, "m", runJamulus);
            ravu = ravuDone.get();
            jacktrip = jackTripDone.get();
            jamulus = jamulusDone.get();

            state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count());

            if (! ravu)
            {
                summaries().push_back ({ period, loadAverage(), std::nullopt, floor, jacktrip, jamulus });
                state.SkipWithError (("the room gave no figures: " + notes).c_str());
                return;
            }

            report (state, "", *ravu);
            state.counters["designFloor"] = floor.designMs;
            state.counters["floorFrames"] = floor.distanceFrames;
            state.counters["leastFrames"] = floor.leastFrames;
            state.counters["atFloor%"] = floor.atFloorPercent;
            state.counters["windows"] = floor.windows;
            state.counters["concealed"] = floor.concealed;
            if (floor.recovery.backSeconds)
                state.counters["backToFloorS"] = *floor.recovery.backSeconds;
            state.counters["load"] = loadAverage();

            for (const auto& [prefix, figures] : { std::pair { "jt_", &jacktrip }, std::pair { "jm_", &jamulus } })
                if (*figures)
                {
                    report (state, prefix, **figures);
                    state.counters[std::string (prefix) + "ratio"] = (*figures)->medianMs > 0 ? ravu->medianMs / (*figures)->medianMs : 0.0;
                    state.counters[std::string (prefix) + "cpu_ratio"] = (*figures)->cpu() > 0 ? ravu->cpu() / (*figures)->cpu() : 0.0;
                }
            if (jamulus)
                state.counters["jm_cpuRelay%"] = jamulus->cpuRelay;

            state.SetLabel (notes);
            summaries().push_back ({ period, loadAverage(), ravu, floor, jacktrip, jamulus });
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
    return ravu::bench::printSummaries();
}
