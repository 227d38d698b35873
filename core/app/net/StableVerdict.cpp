/*
 * Holds back level changes until a second verdict confirms the direction. A first verdict waits in
 * pending, and the next one confirms it, cancels it or takes its place.
 */
#include "core/app/net/StableVerdict.h"

namespace ravu::core::net
{

namespace
{

bool isWorse (Level candidate, Level confirmed)
{
    // Any known level counts as worse than unknown, so the first level needs two verdicts as well.
    return confirmed == Level::unknown || static_cast<int> (candidate) > static_cast<int> (confirmed);
}

} // namespace

bool StableVerdict::update (const QualityVerdict& verdict)
{
    if (verdict.level == Level::unknown)
        return false;

    if (verdict.level == level)
    {
        pending.reset();
        if (verdict.reasons == reasons)
            return false;
        reasons = verdict.reasons;
        return true;
    }

    const bool worse = isWorse (verdict.level, level);

    if (pending.has_value() && pending->level != Level::unknown && isWorse (pending->level, level) == worse)
    {
        const auto a = static_cast<int> (verdict.level);
        const auto b = static_cast<int> (pending->level);
        // From good, caution then bad gives caution; from bad, caution then good also gives
        // caution.
        const auto taken = static_cast<Level> (worse ? std::min (a, b) : std::max (a, b));
        reasons = taken == verdict.level ? verdict.reasons : pending->reasons;
        level = taken;
        pending.reset();
        return true;
    }

    pending = verdict;
    return false;
}

} // namespace ravu::core::net
