#pragma once

#include "core/app/net/Quality.h"

namespace ravu::core::net
{

/** The confirmed quality verdict: a level changes only after two consecutive verdicts that
    move the same way, and then only as far as the milder of the two. One deviating verdict,
    or verdicts that alternate, never change it. Plain value; message thread. */
struct StableVerdict
{
    Level level = Level::unknown;
    juce::StringArray reasons;
    std::optional<QualityVerdict> pending; // the candidate waiting for confirmation

    /** True when the confirmed level or reasons changed. */
    bool update (const QualityVerdict& verdict);
};

} // namespace ravu::core::net
