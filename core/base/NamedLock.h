#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** A lock shared by the processes of one user under one name, never waited for: a flock on a
    0600 file in the user's runtime folder ($XDG_RUNTIME_DIR/RAVU, else ~/.config/RAVU/locks).
    The system releases it when the holder exits. Each user has a lock of their own, so another
    user's holder never blocks this one. Not re-entrant: a second object of the same name in
    the same process is kept out too. One thread at a time. */
class NamedLock
{
public:
    /** logArea names the run log's area for the one line an unopenable lock file writes. */
    NamedLock (const juce::String& name, const char* logArea);
    ~NamedLock();

    /** One attempt without waiting; true when this object holds the lock now. */
    bool tryEnter();
    void exit();
    bool isHeld() const { return fd >= 0; }
    /** True once an attempt found the lock file impossible to open: waiting would not help. */
    bool isUnopenable() const { return openFailureLogged; }

    /** The lock file for a name. */
    static juce::File fileFor (const juce::String& name);

private:
    const juce::String name;
    const char* const logArea;
    int fd = -1;
    bool openFailureLogged = false;

    JUCE_DECLARE_NON_COPYABLE (NamedLock)
};

} // namespace ravu::core
