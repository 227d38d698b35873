#pragma once

#include "core/service/Scheduler.h"
#include "core/base/Liveness.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace ravu::core
{

/** Turns the raw connection state of the core (realtime channel and jam link) into what the
    connection banner shows: trouble is shown as lost only after 2000 ms, and a recovery is
    shown as reconnected for 3000 ms. The scheduler must outlive the watch.
    Message thread only; listeners are called there, the last registered first. */
class ConnectionWatch
{
public:
    enum State
    {
        normal = 0,
        lost = 1,
        reconnected = 2
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void connectionStateChanged (State) {}
    };

    /** The kinds update() takes. */
    enum Kind
    {
        fine = 0,
        trouble = 1,
        quietEnd = 2 // the channel was switched off or replaced: no "reconnected"
    };

    explicit ConnectionWatch (Scheduler& scheduler);
    ~ConnectionWatch();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    State state() const { return shown; }

    void update (int kind);

    /** The room was lost while away: the coming recovery goes straight to normal. */
    void setRoomLostNoticed() { roomLostNoticed = true; }

    /** While lost, tells every listener so again: what the banner names may have changed. */
    void repeatLost()
    {
        if (shown == lost)
            listeners.call ([] (Listener& l) { l.connectionStateChanged (lost); });
    }

private:
    void setState (State next);
    int scheduleTask (int delayMs, void (ConnectionWatch::*task)());
    void lostTaskRan();
    void recoverTaskRan();
    void reconnectedTaskRan();
    void cancelTask (int& id);

    Scheduler& scheduler;
    juce::ListenerList<Listener> listeners;
    Liveness alive;
    bool troubleSeen = false;
    bool roomLostNoticed = false;
    State shown = normal;
    int lostTask = 0;
    int recoverTask = 0;
    int reconnectedTask = 0;

    JUCE_DECLARE_NON_COPYABLE (ConnectionWatch)
};

} // namespace ravu::core
