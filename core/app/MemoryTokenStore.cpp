#include "core/app/MemoryTokenStore.h"

namespace ravu::core
{

bool MemoryTokenStore::save (const juce::String& value)
{
    ++saveCount;
    saved.add (value);
    if (denySaves)
    {
        error = "denied (test)";
        return false;
    }
    token = value;
    return true;
}

void MemoryTokenStore::clear()
{
    ++clearCount;
    if (! keepOnClear)
        token = {};
}

} // namespace ravu::core
