/*
 * Records every attempted save before the denial switch decides whether the token changes, then
 * answers the callback, if there is one, before returning.
 */
#include "core/app/MemoryTokenStore.h"

#include "core/base/ThreadCheck.h"

namespace ravu::core
{

void MemoryTokenStore::save (const juce::String& value, Saved done)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    ++saveCount;
    saved.add (value);
    if (! denySaves)
        token = value;
    if (done)
        done (! denySaves, denySaves ? "denied (test)" : "");
}

void MemoryTokenStore::clear()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    ++clearCount;
    if (! keepOnClear)
        token = {};
}

} // namespace ravu::core
