#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** The service's configuration, from the home snapshot, the configuration answer and the
    "config.updated" event. Every Config made before one is read starts from these defaults.
    Plain value; any thread. */
struct Config
{
    int minBuild = 0;    // the lowest client build the service accepts
    int latestBuild = 0;
    double latencyCoefficient = 0.7; // times the sum of own and host round trips: the room latency
    juce::String discordUrl;
    int termsVersion = 1;

    bool operator== (const Config&) const = default;
};

/** {"min_build", "latest_build", "latency_coefficient", "discord_url", "terms_version"}. */
juce::var toJson (const Config& config);

/** A missing "latency_coefficient" fails and reads 0.0. A missing "terms_version" is 1; one
    present but no number reads 0 and ends the reading with failure at once. */
bool fromJson (const juce::var& value, Config& config);

} // namespace ravu::core
