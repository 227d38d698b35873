#pragma once

namespace ravu::core
{

/** Whether a session bus is there to ask: the environment names one, or the bus's own socket
    exists in the runtime folder. Without one, any library that asks for the bus (GSettings'
    change watch, libsecret, libdbus clients) autolaunches a bus that outlives the program.
    Any thread; reads the environment. */
bool sessionBusNamed();

/** With no session bus named, points every library of this process and its children away from
    one: GSettings on its memory backend, and a bus address that connects nowhere, so nothing
    autolaunches. Call at start, before any thread or library reads the environment. */
void keepOffAbsentSessionBus();

} // namespace ravu::core
