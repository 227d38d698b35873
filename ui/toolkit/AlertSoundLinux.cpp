#include "ui/toolkit/AlertSound.h"

#include "core/base/AppLog.h"

#include <canberra.h>

#include <juce_core/juce_core.h>

namespace ravu::ui::alertsound
{
namespace
{

std::function<int (const char*)>& customPlayer()
{
    static std::function<int (const char*)> player;
    return player;
}

/** One context for the process, made on first use; null when the sound system refuses it. */
ca_context* context()
{
    static ca_context* made = [] {
        ca_context* c = nullptr;
        if (ca_context_create (&c) != CA_SUCCESS)
            return (ca_context*) nullptr;
        ca_context_change_props (c, CA_PROP_APPLICATION_NAME, "Ravu", CA_PROP_APPLICATION_ID, "ravu", nullptr);
        return c;
    }();
    return made;
}

int playWithCanberra (const char* id)
{
    auto* c = context();
    if (c == nullptr)
        return CA_ERROR_NOTAVAILABLE;
    return ca_context_play (c, 0, CA_PROP_EVENT_ID, id, CA_PROP_EVENT_DESCRIPTION, "invitation", nullptr);
}

} // namespace

void play()
{
    const int status = customPlayer() ? customPlayer() (eventId) : playWithCanberra (eventId);
    static bool logged = false;
    if (status < 0 && ! logged)
    {
        logged = true;
        core::AppLog::write ("ui", "alert sound unavailable: " + juce::String (ca_strerror (status)));
    }
}

void setPlayer (std::function<int (const char*)> player)
{
    customPlayer() = std::move (player);
}

} // namespace ravu::ui::alertsound
