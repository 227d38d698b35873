#include "core/model/Config.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const Config& config)
{
    return jsonObject ({ { "min_build", config.minBuild },
                         { "latest_build", config.latestBuild },
                         { "latency_coefficient", config.latencyCoefficient },
                         { "discord_url", config.discordUrl },
                         { "terms_version", config.termsVersion } });
}

bool fromJson (const juce::var& value, Config& config)
{
    FieldReader r (value);
    readInt (r, "min_build", config.minBuild);
    readInt (r, "latest_build", config.latestBuild);
    readDouble (r, "latency_coefficient", config.latencyCoefficient);
    readText (r, "discord_url", config.discordUrl);

    config.termsVersion = 1;
    if (r.has ("terms_version") && ! numberToInt (propertyOf (r, "terms_version"), config.termsVersion))
    {
        config.termsVersion = 0;
        return false;
    }
    return r.ok;
}

} // namespace ravu::core
