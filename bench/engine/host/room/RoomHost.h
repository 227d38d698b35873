#pragma once

namespace ravu::bench
{

/** The engine-host process of the room benchmark: opens the JACK device of the server named by
    --server through the JUCE JACK device, joins the group "bench" on the jam server at
    --jam=PORT as --user, allowing only --peer, prints "ready floorMs=F" once the peer's audio
    arrives (F, the buffer floor the peer's slot opened with, as the engine reports it), a "peer"
    line of its jitter figures every second and ends on SIGTERM. Returns the exit code. */
int runRoomHost (int argc, char** argv);

} // namespace ravu::bench
