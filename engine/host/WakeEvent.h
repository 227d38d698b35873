#pragma once

namespace ravu::engine
{

/** An unnamed auto-reset event, created not signalled. set() may be called from any thread,
    the audio thread included: it takes no lock, allocates nothing and never blocks. One thread
    at a time waits. */
class WakeEvent
{
public:
    WakeEvent();
    ~WakeEvent();

    WakeEvent (const WakeEvent&) = delete;
    WakeEvent& operator= (const WakeEvent&) = delete;

    /** False when the system gave no event; it then never signals. */
    bool isValid() const noexcept { return handle >= 0; }

    /** Signals the event: the waiting thread returns, or the next wait() returns at once. */
    void set() noexcept;

    /** Waits at most timeoutMs (-1: until signalled); true only when the event was signalled,
        which resets it. */
    bool wait (int timeoutMs) noexcept;

    /** What polls readable while the event is signalled, for a wait beside other descriptors;
        a wait (0) afterwards resets it. */
    int descriptor() const noexcept { return handle; }

private:
    int handle = -1;
};

} // namespace ravu::engine
