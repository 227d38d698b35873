/*
 * Looks up the existing message manager and, when the caller is on another thread, prints the call
 * site to stderr and aborts.
 */
#include "core/base/ThreadCheck.h"

#include <cstdio>
#include <cstdlib>

#include <juce_events/juce_events.h>

namespace ravu::core
{

void checkMessageThread ([[maybe_unused]] const char* file, [[maybe_unused]] int line,
                         [[maybe_unused]] const char* function) noexcept
{
   #if RAVU_THREAD_CHECKS
    // Creating the manager here would make the calling thread its message thread.
    const auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
        return;

    std::fprintf (stderr, "%s:%d: %s: called off the message thread\n", file, line, function);
    std::fflush (stderr);
    std::abort();
   #endif
}

} // namespace ravu::core
