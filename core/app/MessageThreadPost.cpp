/*
 * Wraps juce::MessageManager::callAsync, so a posted call is queued, not run in place.
 */
#include "core/app/MessageThreadPost.h"

#include <juce_events/juce_events.h>

namespace ravu::core
{

PostFunction messageThreadPost()
{
    return [] (std::function<void()> fn) { juce::MessageManager::callAsync (std::move (fn)); };
}

} // namespace ravu::core
