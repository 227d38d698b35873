#include "core/app/MemoryTokenStore.h"

namespace ravu::core
{

void MemoryTokenStore::save (const juce::String& value, Saved done)
{
    ++saveCount;
    saved.add (value);
    if (! denySaves)
        token = value;
    if (done)
        done (! denySaves, denySaves ? "denied (test)" : "");
}

void MemoryTokenStore::clear()
{
    ++clearCount;
    if (! keepOnClear)
        token = {};
}

} // namespace ravu::core
