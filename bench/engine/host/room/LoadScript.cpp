#include "LoadScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

namespace ravu::bench
{
namespace
{
    constexpr double workersPerCore = 2.5;

    double environmentNumber (const char* name)
    {
        const char* text = std::getenv (name);
        return text != nullptr ? std::atof (text) : 0.0;
    }
}

LoadScript::LoadScript()
{
    if (seconds() > 0.0)
        stress.emplace (std::vector<std::string> { "stress-ng", "--cpu", std::to_string (workers()), "--timeout",
                                                   std::to_string (int (std::ceil (seconds()))) + "s", "--quiet" },
                        std::vector<std::string>(), true);
}

double LoadScript::seconds()
{
    return std::max (0.0, environmentNumber ("ROOM_LOAD"));
}

int LoadScript::workers()
{
    const auto set = int (environmentNumber ("ROOM_LOAD_WORKERS"));
    return set > 0 ? set : std::max (1, int (std::lround (workersPerCore * std::thread::hardware_concurrency())));
}

FloorRecovery floorRecovery (const std::vector<double>& addedMs, const std::vector<double>& xrunSeconds, double designMs,
                             double toleranceMs, double chirpSeconds)
{
    FloorRecovery r;
    const double end = double (addedMs.size()) * chirpSeconds;

    for (const auto t : xrunSeconds)
        if (t >= 0.0 && t <= end)
        {
            r.lastXrunSeconds = r.xruns == 0 ? t : std::max (r.lastXrunSeconds, t);
            ++r.xruns;
        }

    const auto perSecond = size_t (std::lround (1.0 / chirpSeconds));
    const auto first = size_t (std::ceil (r.lastXrunSeconds / chirpSeconds));
    const auto nearFloor = [&] (size_t start)
    {
        int near = 0;
        for (size_t i = start; i < start + perSecond; ++i)
            near += addedMs[i] >= 0.0 && std::abs (addedMs[i] - designMs) <= toleranceMs ? 1 : 0;
        return 2 * size_t (near) > perSecond;
    };

    if (r.xruns == 0)
        return r;

    auto back = first;
    for (size_t start = first; start + perSecond <= addedMs.size(); ++start)
        if (! nearFloor (start))
            back = start + 1;

    if (back + perSecond <= addedMs.size())
        r.backSeconds = std::max (0.0, double (back) * chirpSeconds - r.lastXrunSeconds);

    return r;
}

} // namespace ravu::bench
