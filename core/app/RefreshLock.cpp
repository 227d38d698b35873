#include "core/app/RefreshLock.h"

namespace ravu::core
{

juce::String RefreshLock::lockName (const juce::String& credentialName)
{
    // The framework's 64-bit text hash (h × 101 + code point), in lower-case hex.
    return "RAVU-refresh-" + juce::String::toHexString (static_cast<juce::int64> (credentialName.hashCode64()));
}

RefreshLock::RefreshLock (const juce::String& credentialName, TokenStore& s, Scheduler& sch)
    : lock (lockName (credentialName)), store (s), scheduler (sch) {}

RefreshLock::~RefreshLock()
{
    alive.end();
    release();
}

bool RefreshLock::tryAcquire()
{
    if (! held)
        held = lock.tryEnter();
    return held;
}

void RefreshLock::release()
{
    if (! held)
        return;
    held = false;
    lock.exit();
}

juce::String RefreshLock::storedToken() { return store.load(); }

void RefreshLock::later (int delayMs, std::function<void()> fn)
{
    scheduler.schedule (delayMs, [token = alive.token(), fn = std::move (fn)]
    {
        if (token.alive() && fn)
            fn();
    });
}

} // namespace ravu::core
