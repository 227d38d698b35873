#pragma once

#include "core/base/NamedLock.h"
#include "core/app/TokenStore.h"
#include "core/service/Scheduler.h"
#include "core/base/Liveness.h"

#include <memory>

namespace ravu::core
{

/** Keeps the token refresh of this process apart from those of the user's other processes that
    use the same stored credential, and reads the token another process stored meanwhile. Holds
    one named lock per credential ("RAVU-refresh-" + the credential's hash in hex); within the
    process the lock is re-entrant. The token store and the scheduler must outlive it.
    Message thread only. */
class RefreshLock : public RefreshCoordinator
{
public:
    RefreshLock (const juce::String& credentialName, TokenStore& store, Scheduler& scheduler);
    ~RefreshLock() override;

    bool tryAcquire() override;
    /** The lock is let go once the token store has written what it was given before. */
    void release() override;
    void storedToken (std::function<void (const juce::String&)> done) override;
    void later (int delayMs, std::function<void()> fn) override;

    /** The lock's name for a credential name. */
    static juce::String lockName (const juce::String& credentialName);

private:
    NamedLock lock;
    TokenStore& store;
    Scheduler& scheduler;
    bool held = false;
    Liveness alive;

    JUCE_DECLARE_NON_COPYABLE (RefreshLock)
};

} // namespace ravu::core
