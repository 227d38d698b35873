#pragma once

#include <juce_core/juce_core.h>

namespace ravu::ui
{

/** The name the room shows for a member: their display name, else "멤버" (a member the room
    never saw, or a record without any name). Any thread. */
juce::String shownMemberName (const juce::String& displayName);

} // namespace ravu::ui
