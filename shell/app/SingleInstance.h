#pragma once

#include <functional>

#include <juce_core/juce_core.h>

namespace ravu::shell
{

/** One running copy of the program per user. The first copy takes a per-user name and listens
    on it; a later copy finds the name taken, asks the running copy to raise its window and
    is told to quit. The connects never block. A name held by another user (anyone may take
    it), or held by one that refuses or does not answer within a short deadline, counts as
    free: the copy starts and listens on a socket in this user's own runtime folder instead
    (anything else found at that socket's path is moved aside to a fresh name), or, without
    that folder or when the socket cannot be made there, starts unguarded; lines says which,
    for the run log.

    acquireSingleInstance is called once, on the main thread, before anything else starts.
    raiseRequested runs on the message thread of the copy that holds the name, once per later
    start. The name stays taken until the process ends. */
bool acquireSingleInstance (const juce::String& programName, std::function<void()> raiseRequested,
                            juce::StringArray& lines);

/** Stops listening for later starts (the name stays taken); called at shutdown so that no
    request arrives while the program is taken down. */
void stopSingleInstanceListener();

} // namespace ravu::shell
