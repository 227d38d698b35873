/*
 * Runs one side of a room as a chain of polled waits: open the client, see a cycle, wire the
 * ports, settle, then measure or loop until told to end. Each stage prints a line the bench waits
 * for, so their order and the flushes matter: a piped stdout is buffered, and an unflushed line
 * would leave the bench waiting.
 */
#include "RoomJack.h"

#include "JackProbe.h"
#include "RoomOptions.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

namespace ravu::bench
{
namespace
{
    constexpr int patienceSteps = 200;   // of 100 ms
    constexpr double settleSeconds = 2.0;

    std::atomic<bool> ending { false };

    void sleepSeconds (double seconds)
    {
        std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    }
}

int runRoomJack (int argc, char** argv)
{
    // The handler only sets the flag; the waits notice it between sleeps, so an early end still
    // reaches the closing figures once the ports are wired.
    std::signal (SIGTERM, [] (int) { ending.store (true); });
    const auto server = option (argc, argv, "server");
    const bool probing = option (argc, argv, "role") == "probe";
    const auto seconds = std::atof (option (argc, argv, "seconds").c_str());

    std::unique_ptr<JackProbe> jack;
    for (int i = 0; i < patienceSteps && ! ending.load() && jack == nullptr; ++i)
    {
        jack = std::make_unique<JackProbe> (server, probing ? "probe" : "loop", probing ? seconds + 1.0 : 0.0);

        if (! jack->isOpen())
        {
            jack.reset();
            sleepSeconds (0.1);
        }
    }

    if (jack == nullptr)
        return 1;

    // The first cycle's start tells the bench where this server's blocks lie against the other's.
    for (int i = 0; i < patienceSteps && ! ending.load() && jack->lastCycleMicros() == 0; ++i)
        sleepSeconds (0.01);

    // Without a cycle within about 2 s this prints 0, which the bench takes as a failed start.
    std::printf ("up cycleUs=%llu\n", (unsigned long long) jack->lastCycleMicros());
    std::fflush (stdout);

    bool wired = false;
    for (int i = 0; i < patienceSteps && ! ending.load() && ! wired; ++i, sleepSeconds (wired ? 0.0 : 0.1))
        wired = probing ? jack->surround() : jack->loopOthers();

    if (! wired)
        return 1;

    std::printf ("connected\n");
    std::fflush (stdout);
    sleepSeconds (settleSeconds);
    // Xruns from opening and wiring are left out: with 3 here and 5 at the end, 2 are reported.
    const auto xruns = jack->xruns();

    if (probing)
    {
        std::printf ("start at=%.4f\n", steadySeconds());
        jack->start();
        std::fflush (stdout);

        // The extra half second leaves the last chirps time to return.
        for (double slept = 0.0; slept < seconds + 0.5 && ! ending.load(); slept += 0.1)
            sleepSeconds (0.1);

        std::printf ("delays");
        for (const auto d : jack->delays())
            std::printf (" %d", d);
        std::printf ("\n");
    }
    else
    {
        while (! ending.load())
            sleepSeconds (0.05);
    }

    std::printf ("xruns %d\n", jack->xruns() - xruns);
    std::printf ("xrunTimes");
    for (const auto t : jack->xrunTimes (xruns))
        std::printf (" %.4f", t);
    std::printf ("\ncycleUs %llu\n", (unsigned long long) jack->lastCycleMicros());
    std::fflush (stdout);
    return 0;
}

} // namespace ravu::bench
