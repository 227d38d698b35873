/*
 * Queues events as JSON objects and hands them to the send function in order, oldest first, from a
 * timer or a direct flush.
 */
#include "core/app/ActionEventQueue.h"
#include "core/base/Liveness.h"
#include "core/base/ThreadCheck.h"

namespace ravu::core
{

ActionEventQueue::ActionEventQueue (Scheduler& s, SendFunction sendFunction)
    : scheduler (s), send (std::move (sendFunction))
{
}

ActionEventQueue::~ActionEventQueue()
{
    alive.end();
    scheduler.cancel (flushTask);
}

void ActionEventQueue::record (const juce::String& type, const juce::String& roomId, const juce::var& props)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto* event = new juce::DynamicObject();
    event->setProperty ("type", type);
    event->setProperty ("at", juce::Time (scheduler.now()).toISO8601 (true));
    if (roomId.isNotEmpty())
        event->setProperty ("room_id", roomId);
    if (props.getDynamicObject() != nullptr)
        event->setProperty ("props", props);

    pending.push_back (juce::var (event));
    while (pending.size() > static_cast<size_t> (maxPending))
        pending.pop_front();

    // Zero means no flush is scheduled. Later events do not move the timer: events at 0 s and 2 s
    // both leave at 3 s.
    if (flushTask == 0)
        flushTask = scheduler.schedule (flushDelayMs, [this, token = alive.token()]
        {
            if (token.alive())
            {
                // This task has already fired, so its id is dropped before flush would cancel it.
                flushTask = 0;
                flush();
            }
        });
}

void ActionEventQueue::flush()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    scheduler.cancel (std::exchange (flushTask, 0));
    // 120 events go out as 50, 50 and 20. Without a send function they are still taken out and
    // dropped.
    while (! pending.empty())
    {
        const auto batch = takeBatch();
        if (send)
            send (batch);
    }
}

juce::Array<juce::var> ActionEventQueue::takeBatch()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    juce::Array<juce::var> batch;
    while (! pending.empty() && batch.size() < batchSize)
    {
        batch.add (std::move (pending.front()));
        pending.pop_front();
    }
    return batch;
}

} // namespace ravu::core
