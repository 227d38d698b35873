/*
 * Disturbs the machine during a benchmark run and works out how a room recovered. LoadScript runs
 * stress-ng and a thread that freezes processes with SIGSTOP and SIGCONT, both set by environment
 * variables that are read anew at each call. RoomStart is a barrier: the last place to arrive or
 * go creates the LoadScript, and the last arrived place to be destroyed ends it. floorRecovery()
 * is separate arithmetic on the chirp delays and xrun times gathered in the run.
 */
#include "LoadScript.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace ravu::bench
{
namespace
{
    constexpr double workersPerCore = 2.5;

    double environmentNumber (const char* name)
    {
        const char* text = std::getenv (name);
        return text != nullptr ? std::atof (text) : 0.0;
    }
}

LoadScript::LoadScript (std::vector<pid_t> stalled)
{
    // The timeout is passed in whole seconds, rounded up: 2.5 becomes "3s".
    if (seconds() > 0.0)
        stress.emplace (std::vector<std::string> { "stress-ng", "--cpu", std::to_string (workers()), "--timeout",
                                                   std::to_string (int (std::ceil (seconds()))) + "s", "--quiet" },
                        std::vector<std::string>(), true);

    // kill() takes 0 and negative ids as process groups or as every process it may signal, so they
    // must not reach it.
    stalled.erase (std::remove_if (stalled.begin(), stalled.end(), [] (pid_t p) { return p <= 0; }), stalled.end());

    if (stalls() > 0 && ! stalled.empty())
        staller = std::thread ([this, stalled]
        {
            using namespace std::chrono;
            // Held through each stop and released only while waiting. The destructor therefore
            // cannot set ended between SIGSTOP and SIGCONT, and no process is left frozen.
            std::unique_lock<std::mutex> held (lock);
            auto at = steady_clock::now() + duration_cast<steady_clock::duration> (duration<double> (stallSeconds()));

            // wait_until gives false when the time is reached, which means stop now, and true once
            // ended is set, which leaves the loop.
            for (int i = 0; i < stalls() && ! ending.wait_until (held, at, [this] { return ended; }); ++i)
            {
                for (const auto p : stalled)
                    kill (p, SIGSTOP);
                std::this_thread::sleep_for (milliseconds (stallMs()));
                for (const auto p : stalled)
                    kill (p, SIGCONT);
                // Counted from the resume: with 100 ms apart and 30 ms stops it waits 70 ms. Stops
                // longer than the spacing follow one another at once.
                at = steady_clock::now() + milliseconds (std::max (0, stallApartMs() - stallMs()));
            }
        });
}

LoadScript::~LoadScript()
{
    {
        // The scope releases the lock before join(), since the thread needs it to wake and finish.
        const std::lock_guard<std::mutex> held (lock);
        ended = true;
    }
    ending.notify_all();

    if (staller.joinable())
        staller.join();
}

RoomStart::Place::~Place()
{
    const std::lock_guard<std::mutex> held (start.lock);

    if (! arrived)
        start.gone();
    else if (--start.measuring == 0)
        start.load.reset();   // while every stalled server still runs
}

double RoomStart::Place::arrive (pid_t stalled, Clock::time_point probeEnds)
{
    // Short of the first probe's end by enough that every process is still running when read.
    constexpr auto margin = std::chrono::milliseconds (500);
    std::unique_lock<std::mutex> held (start.lock);
    arrived = true;
    start.stalled.push_back (stalled);
    // Keeps the earliest end, so the window suits the room whose probe stops first.
    start.firstEnd = std::min (start.firstEnd.value_or (probeEnds), probeEnds);
    // Must follow the push, because the last call here builds the load from the stalled list. The
    // last room to arrive then passes the wait without blocking.
    start.gone();
    start.opened.wait (held, [this] { return start.waiting == 0; });
    // Each room measures from its own wake-up to the shared end. An end 10 s away gives 9.5; one
    // 1.2 s away gives the minimum of 1.
    return std::max (1.0, std::chrono::duration<double> (*start.firstEnd - margin - Clock::now()).count());
}

void RoomStart::gone()
{
    if (--waiting == 0)
    {
        // Counts arrived places, including any whose process id LoadScript will drop.
        measuring = int (stalled.size());
        load.emplace (stalled);
        opened.notify_all();
    }
}

double LoadScript::seconds()
{
    return std::max (0.0, environmentNumber ("ROOM_LOAD"));
}

int LoadScript::stalls()
{
    return std::max (0, int (environmentNumber ("ROOM_STALL")));
}

double LoadScript::stallSeconds()
{
    // Read directly because an explicit 0 means at once, while unset means 20 s.
    const char* set = std::getenv ("ROOM_STALL_AT");
    return set != nullptr ? std::max (0.0, std::atof (set)) : 20.0;
}

int LoadScript::stallMs()
{
    const auto set = int (environmentNumber ("ROOM_STALL_MS"));
    return set > 0 ? set : 30;
}

int LoadScript::stallApartMs()
{
    const auto set = int (environmentNumber ("ROOM_STALL_APART"));
    return set > 0 ? set : 100;
}

int LoadScript::workers()
{
    const auto set = int (environmentNumber ("ROOM_LOAD_WORKERS"));
    // Eight cores give 20 workers. hardware_concurrency() may return 0, hence the minimum of 1.
    return set > 0 ? set : std::max (1, int (std::lround (workersPerCore * std::thread::hardware_concurrency())));
}

FloorRecovery floorRecovery (const std::vector<double>& addedMs, std::vector<double> xrunSeconds, double designMs, double toleranceMs,
                             double chirpSeconds, double quietSeconds)
{
    FloorRecovery r;
    const double end = double (addedMs.size()) * chirpSeconds;
    xrunSeconds.erase (std::remove_if (xrunSeconds.begin(), xrunSeconds.end(), [end] (double t) { return t < 0.0 || t > end; }),
                       xrunSeconds.end());
    std::sort (xrunSeconds.begin(), xrunSeconds.end());
    r.xruns = int (xrunSeconds.size());

    // Walks back from the latest xrun to the first with a long enough gap after it. With xruns at
    // 20.1 and 58.1, an end of 60 and 5 s of quiet, 58.1 fails with 1.9 and 20.1 is taken with 38.
    for (size_t i = xrunSeconds.size(); i-- > 0 && ! r.stallSeconds;)
    {
        const double next = i + 1 < xrunSeconds.size() ? xrunSeconds[i + 1] : end;
        if (next - xrunSeconds[i] >= quietSeconds)
        {
            r.stallSeconds = xrunSeconds[i];
            r.quietSeconds = next - xrunSeconds[i];
            r.lastOfRun = i + 1 == xrunSeconds.size();
        }
    }

    if (! r.stallSeconds)
        return r;

    const auto perSecond = size_t (std::lround (1.0 / chirpSeconds));
    // Rounds up to the first chirp sent at or after the stall: 20.1 s at 0.25 s a chirp is index
    // 81.
    const auto first = size_t (std::ceil (*r.stallSeconds / chirpSeconds));
    const auto stretchEnd = std::min (addedMs.size(), size_t ((*r.stallSeconds + r.quietSeconds) / chirpSeconds));
    const auto nearFloor = [&] (size_t start)
    {
        int near = 0;
        for (size_t i = start; i < start + perSecond; ++i)
            near += addedMs[i] >= 0.0 && std::abs (addedMs[i] - designMs) <= toleranceMs ? 1 : 0;
        // A strict majority: of four chirps, three must be near. Lost ones count against it.
        return 2 * size_t (near) > perSecond;
    };

    // Ends up one past the last one-second span that fails, so a brief return to the floor does
    // not count. If the last failure starts at 88, back is 89, or 22.25 s, 2.15 s after a stall at
    // 20.1.
    auto back = first;
    for (size_t start = first; start + perSecond <= stretchEnd; ++start)
        if (! nearFloor (start))
            back = start + 1;

    // When the final span fails, or the stretch is shorter than a second, no full span remains and
    // backSeconds stays empty.
    if (back + perSecond <= stretchEnd)
        r.backSeconds = std::max (0.0, double (back) * chirpSeconds - *r.stallSeconds);

    return r;
}

} // namespace ravu::bench
