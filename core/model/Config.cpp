/*
 * Converts the service configuration to and from JSON through one field table shared by both
 * directions. The terms version alone is marked as optional, so older answers without that key can
 * still be read.
 */
#include "core/model/Config.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<Config> configFields[] = {
    field<&Config::minBuild> ("min_build"),
    field<&Config::latestBuild> ("latest_build"),
    field<&Config::latencyCoefficient> ("latency_coefficient"),
    field<&Config::discordUrl> ("discord_url"),
    field<&Config::termsVersion, FieldForm::ifPresent> ("terms_version"),
};
} // namespace

juce::var toJson (const Config& config) { return writeFields (configFields, config); }
bool fromJson (const juce::var& value, Config& config) { return readFields (value, configFields, config); }

} // namespace ravu::core
