#pragma once

#include <functional>

/** The desktop's alert sound for new invitations, played through the system's event sounds
    ("message-new-instant"). Nothing reaches standard output; without a sound server the call
    does nothing beyond one log line per process. Message thread only. */
namespace ravu::ui::alertsound
{

inline constexpr const char* eventId = "message-new-instant";

void play();

/** Replaces the sound system's play call (the event id in, 0 or a negative status out); an empty
    function brings back the real one. For tests. */
void setPlayer (std::function<int (const char* eventId)> player);

} // namespace ravu::ui::alertsound
