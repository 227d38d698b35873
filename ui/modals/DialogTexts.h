#pragma once

#include "core/base/ErrorCode.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Texts and small painters shared by the room and people dialogs. Stateless; message thread. */
namespace ravu::ui
{

/** The label in 500/12 inkSecondary, then the suffix (when any) in inkTertiary after a space. */
void drawFieldLabel (juce::Graphics& g, const juce::String& label, juce::Rectangle<int> area, const juce::String& suffix);

/** The height of a hint in 400/12 with 6 px between lines wrapped at width; at least 18. */
int hintTextHeight (const juce::String& text, int width);

/** "방금", "5분 전", "3시간 전", "어제", "2일 전"; empty for a then of 0 or less. */
juce::String relativeTimeText (int64_t thenMs, int64_t nowMs);

/** The line shown after a friend request by user name; empty for an unknown result. */
juce::String friendRequestResultText (const juce::String& result, const juce::String& username);

/** The one-line text a form shows for a failed request. */
juce::String errorText (core::ErrorCode code);

} // namespace ravu::ui
