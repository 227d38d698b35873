/*
 * Takes and gives back a named lock around a token refresh, with `held` recording whether this
 * object currently claims it. Work that finishes later carries a liveness token, so it does
 * nothing once the object is gone.
 */
#include "core/app/RefreshLock.h"

#include "core/base/ThreadCheck.h"

#include <utility>

namespace ravu::core
{

juce::String RefreshLock::lockName (const juce::String& credentialName)
{
    // The framework's 64-bit text hash (h × 101 + code point), in lower-case hex.
    return "RAVU-refresh-" + juce::String::toHexString (static_cast<juce::int64> (credentialName.hashCode64()));
}

RefreshLock::RefreshLock (const juce::String& credentialName, TokenStore& s, Scheduler& sch)
    : lock (lockName (credentialName), "auth"), store (s), scheduler (sch) {}

RefreshLock::~RefreshLock()
{
    // Ended first, so callbacks still pending no longer touch the lock.
    alive.end();
    if (std::exchange (held, false))
        lock.exit();
}

bool RefreshLock::tryAcquire()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Repeated calls while held return true without entering the lock again.
    if (! held)
        held = lock.tryEnter();
    return held;
}

void RefreshLock::release()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The claim ends at once, and a second release does nothing.
    if (! std::exchange (held, false))
        return;

    // Another process takes the lock to read the token this one has just been given.
    store.afterWrites ([this, token = alive.token()]
    {
        if (token.alive() && ! held)
            lock.exit();
    });
}

void RefreshLock::storedToken (std::function<void (const juce::String&)> done)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    store.load ([done = std::move (done)] (const juce::String& token, const juce::String&) { done (token); });
}

void RefreshLock::later (int delayMs, std::function<void()> fn)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The task is not cancelled on destruction; it still runs, finds the token dead and skips fn.
    scheduler.schedule (delayMs, [token = alive.token(), fn = std::move (fn)]
    {
        if (token.alive() && fn)
            fn();
    });
}

} // namespace ravu::core
