#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ravu::core
{

/** The service's UTC time text, "YYYY-MM-DDThh:mm:ssZ", of milliseconds since 1970-01-01 UTC.
    The milliseconds are dropped (rounded toward minus infinity). Any value; any thread. */
juce::String formatIsoTime (int64_t millisSinceEpoch);

/** Milliseconds since 1970-01-01 UTC of a time text "YYYY-MM-DDThh:mm:ss[.fff]Z"; 0, which
    callers read as no time, for a text of any other form (offsets included). Field values are
    not range-checked. Independent of the process locale; any thread. */
int64_t parseIsoTime (const juce::String& text);

} // namespace ravu::core
