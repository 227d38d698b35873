#pragma once

#include "core/app/TokenStore.h"

namespace ravu::core
{

/** A token store in memory, for showcase runs and tests; its switches and counters serve the
    tests. Message thread only. */
class MemoryTokenStore : public TokenStore
{
public:
    juce::String load() override { return token; }
    /** Counts and records the value; fails with "denied (test)" while denySaves is set. */
    bool save (const juce::String& value) override;
    /** Counts; keeps the token while keepOnClear is set. */
    void clear() override;

    juce::String token;
    bool denySaves = false;
    bool keepOnClear = false;
    int saveCount = 0;
    int clearCount = 0;
    juce::StringArray saved; // every value passed to save, whether it was stored or not
};

} // namespace ravu::core
