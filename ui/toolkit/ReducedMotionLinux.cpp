/*
 * Answers from the environment first, then from a desktop setting read through GSettings and
 * cached in function statics for one second.
 */
#include "ui/toolkit/ReducedMotion.h"

#include <juce_core/juce_core.h>

#include <gio/gio.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace ravu::ui
{
namespace
{

/** GNOME's "enable-animations"; animations on when the schema or key is not installed. */
bool desktopAnimationsEnabled()
{
    // The default source is borrowed and must not be released, unlike the schema looked up below.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr)
        return true;
    GSettingsSchema* schema = g_settings_schema_source_lookup (source, "org.gnome.desktop.interface", TRUE);
    if (schema == nullptr)
        return true;

    bool enabled = true;
    // GSettings aborts the process on a missing schema or key, so both are checked before the
    // value is read.
    if (g_settings_schema_has_key (schema, "enable-animations"))
    {
        GSettings* settings = g_settings_new_full (schema, nullptr, nullptr);
        enabled = g_settings_get_boolean (settings, "enable-animations") != FALSE;
        g_object_unref (settings);
    }
    g_settings_schema_unref (schema);
    return enabled;
}

} // namespace

bool ReducedMotion::isRequested()
{
    // Only "1" forces the answer; any other value, "0" included, falls through to the desktop's
    // setting.
    if (const char* forced = std::getenv ("RAVU_REDUCE_MOTION"); forced != nullptr && std::strcmp (forced, "1") == 0)
        return true;

    using Clock = std::chrono::steady_clock;
    static Clock::time_point askedAt;
    static bool reduced = false;
    static bool asked = false;
    // The flag forces the first query, whatever the clock reads then.
    if (! asked || Clock::now() - askedAt >= std::chrono::seconds (1))
    {
        reduced = ! desktopAnimationsEnabled();
        askedAt = Clock::now();
        asked = true;
    }
    return reduced;
}

} // namespace ravu::ui
