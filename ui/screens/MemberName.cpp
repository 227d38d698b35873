/*
 * Falls back to a fixed label when the display name is empty.
 */
#include "ui/screens/MemberName.h"

namespace ravu::ui
{

juce::String shownMemberName (const juce::String& displayName)
{
    return displayName.isNotEmpty() ? displayName : juce::String::fromUTF8 ("멤버");
}

} // namespace ravu::ui
