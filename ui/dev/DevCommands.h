#pragma once

#include "core/model/Room.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** The readings of developer command texts that the editor's developer command uses. Pure. */
namespace ravu::ui::devcommand
{

/** "addfriend=abc" gives "abc"; no "=" or nothing after it gives "empty". */
juce::String addFriendText (const juce::String& command);

struct FoldPreview
{
    bool open = false;
    float value = 0.0f;
};
/** "sidebar=open:0.25" gives (true, 0.25); "sidebar=0.75" gives (false, 0.75). */
FoldPreview sidebarFold (const juce::String& command);

/** The settings page named after the first ":" ("settings:audio" gives 2); 0 otherwise. */
int settingsPage (const juce::String& command);

/** The number after the last ":", 0 without one. */
float valueAfterLastColon (const juce::String& command);

struct Outage
{
    bool invite = false;
    bool roomLost = false;
    int seconds = 0; // of the realtime outage when not roomLost
};
/** "disc", "discback", "roomlost", each optionally followed by "invite". */
Outage outage (const juce::String& command);

/** The room the preview joins: not an approval room, a free seat (and a member when asked),
    the most members, the first on a tie; -1 when none. */
int chooseRoom (const std::vector<core::Room>& rooms, bool needMember);

/** The seed's friend who sits in a room: the one the profile and friend-room previews use. */
inline constexpr const char* previewFriendId = "u_seed_02";

/** The (latency, total) ms the latency preview gives room member k. */
std::pair<int, int> previewLatency (size_t k);

/** The chat draft "jam:input=..." leaves: "scroll" five lines, "962" and "over" text of exactly
    962 and 1012 UTF-8 bytes, anything else two lines. */
juce::String inputDraft (const juce::String& command);

struct PanelFold
{
    juce::String panel;
    float value = 0.0f;
};
/** "jam:fold=send:0.25" gives ("send", 0.25). */
PanelFold panelFold (const juce::String& command);

/** The delays of an animation sequence's token i: the step, then two repaints. */
inline int animStepDelayMs (int i) { return 2500 + 1000 * i; }

} // namespace ravu::ui::devcommand
