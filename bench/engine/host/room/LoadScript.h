#pragma once

#include "Spawned.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ravu::bench
{

/** The room benchmark's load that comes and goes. With ROOM_LOAD=S set, it starts stress-ng's CPU
    workers (ROOM_LOAD_WORKERS of them, else 2.5 a core) for S seconds when it is made, and stops
    them, if they still run, when it is destroyed. With ROOM_STALL=N set, it stalls the process
    `stalled` (side A's JACK server) N times, 30 ms stopped and 70 ms going on, from ROOM_STALL_AT
    seconds (20 unless set) after it is made: each stop costs that server's clients xruns, as a
    host that freezes for a moment does. Without either, it does nothing. One thread only. */
class LoadScript
{
public:
    explicit LoadScript (pid_t stalled);
    ~LoadScript();

    /** The seconds of load each run has, 0 for none. */
    static double seconds();

    /** The workers each run's load starts. */
    static int workers();

    /** The stalls each run has, 0 for none, and the seconds from the run's start to the first. */
    static int stalls();
    static double stallSeconds();

private:
    std::optional<Spawned> stress;
    std::mutex lock;
    std::condition_variable ending;
    bool ended = false;
    std::thread staller;
};

/** How a room came back to its floor after a stall: the xruns in the run and the last of them that
    the next one (or the run's end) followed by `quietSeconds` or more, its time from the first chirp
    and the seconds from it to the start of the stretch, lasting to that next xrun or end, in which
    most chirps of every second lie within `toleranceMs` of the design floor (none when the room
    did not get there). On a machine quiet after a load that stall is the run's last xrun; on one
    that other work keeps stalling, the last one the room had time to recover from. */
struct FloorRecovery
{
    int xruns = 0;
    std::optional<double> stallSeconds; // none when every xrun came within quietSeconds of the next
    double quietSeconds = 0.0;          // from it to the next xrun or the run's end
    bool lastOfRun = false;
    std::optional<double> backSeconds;
};

/** `addedMs` holds each chirp's added round trip, sent every `chirpSeconds` from the first at 0
    (negative for a lost one); `xrunSeconds`, the xruns' times on the same scale. */
FloorRecovery floorRecovery (const std::vector<double>& addedMs, std::vector<double> xrunSeconds, double designMs, double toleranceMs,
                             double chirpSeconds, double quietSeconds);

} // namespace ravu::bench
