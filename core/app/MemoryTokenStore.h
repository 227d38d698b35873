#pragma once

#include "core/app/TokenStore.h"

namespace ravu::core
{

/** A token store in memory, for showcase runs and tests; it answers within each call, and its
    switches and counters serve the tests. Message thread only. */
class MemoryTokenStore : public TokenStore
{
public:
    void load (Loaded done) override { done (token, {}); }
    /** Counts and records the value; fails with "denied (test)" while denySaves is set. */
    void save (const juce::String& value, Saved done) override;
    /** Counts; keeps the token while keepOnClear is set. */
    void clear() override;
    void afterWrites (std::function<void()> fn) override { fn(); }

    juce::String token;
    bool denySaves = false;
    bool keepOnClear = false;
    int saveCount = 0;
    int clearCount = 0;
    juce::StringArray saved; // every value passed to save, whether it was stored or not
};

} // namespace ravu::core
