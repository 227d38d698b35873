#pragma once

#include "Spawned.h"

#include <optional>
#include <vector>

namespace ravu::bench
{

/** The room benchmark's load that comes and goes. With ROOM_LOAD=S set, it starts stress-ng's CPU
    workers (ROOM_LOAD_WORKERS of them, else 2.5 a core) for S seconds when it is made, and stops
    them, if they still run, when it is destroyed; without it, it does nothing. One thread only. */
class LoadScript
{
public:
    LoadScript();

    /** The seconds of load each run has, 0 for none. */
    static double seconds();

    /** The workers each run's load starts. */
    static int workers();

private:
    std::optional<Spawned> stress;
};

/** How a room came back to its floor after the run's last xrun: the xruns in the run, the last
    one's time from the first chirp, and the seconds from it to the start of the stretch, lasting
    to the run's end, in which most chirps of every second lie within `toleranceMs` of the design
    floor (none when the run ends away from it). */
struct FloorRecovery
{
    int xruns = 0;
    double lastXrunSeconds = 0.0;
    std::optional<double> backSeconds;
};

/** `addedMs` holds each chirp's added round trip, sent every `chirpSeconds` from the first at 0
    (negative for a lost one); `xrunSeconds`, the xruns' times on the same scale. */
FloorRecovery floorRecovery (const std::vector<double>& addedMs, const std::vector<double>& xrunSeconds, double designMs,
                             double toleranceMs, double chirpSeconds);

} // namespace ravu::bench
