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
    start. A start while a copy of ours is quitting takes the name and waits, up to 10 s, for
    that copy to end. */
bool acquireSingleInstance (const juce::String& programName, std::function<void()> raiseRequested,
                            juce::StringArray& lines);

/** Stops listening for later starts; called at shutdown so that no request arrives while the
    program is taken down. The name goes to a later start, which waits for this process's end:
    asked to raise a window that is going, it would end and leave no copy running. */
void stopSingleInstanceListener();

} // namespace ravu::shell
