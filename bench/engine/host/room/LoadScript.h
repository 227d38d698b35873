#pragma once

#include "Spawned.h"

#include <chrono>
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
    processes `stalled` (each room's side A JACK server) N times, each stop ROOM_STALL_MS long (30
    unless set) and ROOM_STALL_APART ms from one stop's start to the next (100 unless set), from
    ROOM_STALL_AT seconds (20 unless set) after it is made: each stop costs that server's clients
    xruns, as a host that freezes for a moment does; some seconds of stops of a few ms are the
    short xruns of a busy machine at a short period. Without either, it does nothing. One thread
    only. */
class LoadScript
{
public:
    explicit LoadScript (std::vector<pid_t> stalled);
    ~LoadScript();

    /** The seconds of load each run has, 0 for none. */
    static double seconds();

    /** The workers each run's load starts. */
    static int workers();

    /** The stalls each run has, 0 for none, the seconds from the run's start to the first, each stop's
        milliseconds and those from one stop's start to the next. */
    static int stalls();
    static double stallSeconds();
    static int stallMs();
    static int stallApartMs();

private:
    std::optional<Spawned> stress;
    std::mutex lock;
    std::condition_variable ending;
    bool ended = false;
    std::thread staller;
};

/** Where the rooms of one run begin their measured window together, so that a machine whose
    speed drifts from minute to minute gives every room the same seconds. Each room takes a place
    and, once its probe has begun, arrives; a place left without arriving (the room did not come
    up) is let go. When every place has arrived or gone, the window opens for all at once with
    the run's LoadScript over every arrived room's stalled server, and lasts until shortly before
    the first of their probes ends; the load ends when the last of those places goes, which must
    be before any of their stalled servers stops. */
class RoomStart
{
public:
    using Clock = std::chrono::steady_clock;

    explicit RoomStart (int rooms) : waiting (rooms) {}

    class Place
    {
    public:
        explicit Place (RoomStart& s) : start (s) {}
        ~Place();

        Place (const Place&) = delete;
        Place& operator= (const Place&) = delete;

        /** Waits for the other rooms; the seconds the window lasts from its opening, now. */
        double arrive (pid_t stalled, Clock::time_point probeEnds);

    private:
        RoomStart& start;
        bool arrived = false;
    };

private:
    std::mutex lock;
    std::condition_variable opened;
    int waiting, measuring = 0;
    std::vector<pid_t> stalled;
    std::optional<Clock::time_point> firstEnd;
    std::optional<LoadScript> load;

    void gone(); // with the lock held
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
