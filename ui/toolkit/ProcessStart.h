#pragma once

#include <juce_core/juce_core.h>

namespace ravu::ui
{

/** Starts a program apart from this one, never through a shell: the first argument names it (a
    path, or a name looked up on PATH) and every further one reaches it unchanged as one
    argument. It runs in a session of its own with /dev/null as its standard streams and none of
    this process's other descriptors, and is never left as this process's zombie. Returns
    whether it could be started. Any thread. */
bool startDetached (const juce::StringArray& arguments);

} // namespace ravu::ui
