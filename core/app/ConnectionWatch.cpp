/*
 * Debounces connection trouble with scheduled tasks whose stored ids are 0 while nothing is
 * pending. update() notes trouble and starts or cancels the tasks; these, or a quiet end, move the
 * shown state through setState(), which tells listeners only of real changes.
 */
#include "core/app/ConnectionWatch.h"

#include "core/base/ThreadCheck.h"

namespace ravu::core
{

namespace
{

constexpr int lostAfterMs = 2000;
constexpr int reconnectedForMs = 3000;

} // namespace

ConnectionWatch::ConnectionWatch (Scheduler& s) : scheduler (s) {}

ConnectionWatch::~ConnectionWatch()
{
    alive.end();
    cancelTask (lostTask);
    cancelTask (recoverTask);
    cancelTask (reconnectedTask);
    listeners.clear();
}

void ConnectionWatch::update (int kind)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (kind == trouble)
    {
        // Repeated trouble must not restart the delay: reports at 0 and 1500 ms still show lost at
        // 2000 ms.
        if (troubleSeen)
            return;
        troubleSeen = true;
        roomLostNoticed = false;
        cancelTask (recoverTask);
        lostTask = scheduleTask (lostAfterMs, &ConnectionWatch::lostTaskRan);
        return;
    }

    if (! troubleSeen)
        return;

    troubleSeen = false;
    cancelTask (lostTask);

    if (shown != lost)
        return;

    // Recovery is decided in its own task, so a setRoomLostNoticed() made before it runs still
    // counts.
    if (kind == quietEnd)
        setState (normal);
    else
        recoverTask = scheduleTask (0, &ConnectionWatch::recoverTaskRan);
}

void ConnectionWatch::lostTaskRan()
{
    lostTask = 0;
    if (troubleSeen)
    {
        // Trouble 500 ms into the reconnected display arrives here at 2500 ms, before that
        // display's timer at 3000 ms.
        cancelTask (reconnectedTask);
        setState (lost);
    }
}

void ConnectionWatch::recoverTaskRan()
{
    recoverTask = 0;
    if (roomLostNoticed)
    {
        setState (normal);
        return;
    }
    setState (reconnected);
    reconnectedTask = scheduleTask (reconnectedForMs, &ConnectionWatch::reconnectedTaskRan);
}

void ConnectionWatch::reconnectedTaskRan()
{
    reconnectedTask = 0;
    if (shown == reconnected)
        setState (normal);
}

void ConnectionWatch::setState (State next)
{
    if (next == shown)
        return;
    shown = next;
    listeners.call ([next] (Listener& l) { l.connectionStateChanged (next); });
}

int ConnectionWatch::scheduleTask (int delayMs, void (ConnectionWatch::*task)())
{
    return scheduler.schedule (delayMs, [this, task, token = alive.token()]
    {
        // Asked before the watch is touched, so a task running after the destructor does nothing.
        if (token.alive())
            (this->*task)();
    });
}

void ConnectionWatch::cancelTask (int& id)
{
    if (id != 0)
        scheduler.cancel (id);
    id = 0;
}

} // namespace ravu::core
