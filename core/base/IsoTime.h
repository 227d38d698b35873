#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ravu::core
{

/** The service's UTC time text, "YYYY-MM-DDThh:mm:ssZ", of milliseconds since 1970-01-01 UTC.
    The milliseconds are dropped (rounded toward minus infinity). Any value; any thread. */
juce::String formatIsoTime (int64_t millisSinceEpoch);

/** Reads a time text "YYYY-MM-DDThh:mm:ss[.fff]Z" into milliseconds since 1970-01-01 UTC.
    False, leaving millis as it was, for a text of any other form (offsets included) and for a
    field out of its range: month 1-12, day within its month (leap years counted), hour 0-23,
    minute and second 0-59. Independent of the process locale; any thread. */
[[nodiscard]] bool parseIsoTime (const juce::String& text, int64_t& millis);

/** The same, giving 0 for a text that does not read: for callers to whom 0 means no time. */
int64_t parseIsoTime (const juce::String& text);

} // namespace ravu::core
