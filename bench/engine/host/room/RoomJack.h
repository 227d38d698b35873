#pragma once

namespace ravu::bench
{

/** The JACK helper process of the room benchmark, on the server named by --server (one
    process talks to one JACK server only). It prints "up cycleUs=T" once its client is open
    and has seen a cycle (T: that cycle's start on the JACK clock) and
    "connected" once the other clients' ports are wired: --role=probe surrounds them with the
    chirp probe, waits two seconds, prints "start at=T" (T on the steady clock), sends chirps
    for --seconds and prints "delays" with each chirp's delay in samples (-1 for a lost one) and
    "xruns"; --role=loop loops their outputs to their inputs and prints "xruns" on SIGTERM. Both
    then print "xrunTimes" with each xrun's steady-clock time. Returns the exit code. */
int runRoomJack (int argc, char** argv);

} // namespace ravu::bench
