#pragma once

#include "core/service/Scheduler.h"
#include "core/base/Liveness.h"

#include <deque>
#include <functional>
#include <memory>

namespace ravu::core
{

/** Collects the program's action events and sends them in batches: at most 200 are held (the
    oldest give way), a burst is flushed 3 s after its first event, and each batch carries at
    most 50. The send function does the request; the quit path takes what is left with
    takeBatch. Message thread only. */
class ActionEventQueue
{
public:
    using SendFunction = std::function<void (const juce::Array<juce::var>& batch)>;

    static constexpr int maxPending = 200;
    static constexpr int batchSize = 50;
    static constexpr int flushDelayMs = 3000;

    ActionEventQueue (Scheduler& scheduler, SendFunction send);
    ~ActionEventQueue();

    /** Adds {"type", "at", "room_id" (when not empty), "props" (when an object)}. */
    void record (const juce::String& type, const juce::String& roomId, const juce::var& props);

    /** Sends everything pending now, batch after batch. */
    void flush();

    /** Takes the oldest events out, at most one batch. */
    juce::Array<juce::var> takeBatch();

    size_t pendingCount() const { return pending.size(); }

private:
    Scheduler& scheduler;
    SendFunction send;
    std::deque<juce::var> pending;
    int flushTask = 0;
    Liveness alive;

    JUCE_DECLARE_NON_COPYABLE (ActionEventQueue)
};

} // namespace ravu::core
