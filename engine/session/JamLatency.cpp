#include "engine/session/JamLatency.h"

#include "core/base/Text.h"

#include <cmath>

namespace ravu::core
{
namespace
{
struct Preset
{
    const char* english;
    const char* korean;
    int pingMs;
    int totalMs;
};

constexpr Preset presets[] = {
    { "good", "좋음", 5, 19 },
    { "caution", "주의", 6, 31 },
    { "bad", "나쁨", 12, 51 },
};

bool allDigits (const juce::String& s)
{
    return s.isNotEmpty() && s.containsOnly ("0123456789");
}

int clampedNumber (const juce::String& digits)
{
    // Long digit runs would overflow getIntValue: past three digits, leading zeros aside, a
    // number is above the cap.
    const auto significant = digits.trimCharactersAtStart ("0");
    return significant.length() > 3 ? 999 : juce::jlimit (0, 999, significant.getIntValue());
}
} // namespace

std::optional<LatencySplit> splitLatency (int pingMs, int totalMs)
{
    LatencySplit split;
    split.pingMs = std::max (pingMs, 0);
    if (totalMs < 0)
        return split;

    split.netMs = (int) std::lround (split.pingMs * 0.5);
    const int rest = totalMs - split.netMs;
    if (rest < 0)
        return std::nullopt;

    split.endsMs = rest / 2;
    split.bufferMs = rest - split.endsMs;
    split.detailed = true;
    return split;
}

std::optional<LatencySplit> parseDelaySimulation (const juce::String& raw, int rowIndex)
{
    const auto t = text::toLowerAscii (text::trim (raw));

    for (const auto& p : presets)
        if (t == p.english || t == text::utf8 (p.korean))
            return splitLatency (p.pingMs, p.totalMs);

    if (t == "mix")
    {
        const auto& p = presets[((rowIndex % 3) + 3) % 3];
        return splitLatency (p.pingMs, p.totalMs);
    }

    if (allDigits (t))
        return splitLatency (clampedNumber (t), -1);

    const int colon = t.indexOfChar (':');
    if (colon > 0)
    {
        const auto a = t.substring (0, colon), b = t.substring (colon + 1);
        if (allDigits (a) && allDigits (b))
            return splitLatency (clampedNumber (a), clampedNumber (b));
    }
    return std::nullopt;
}

} // namespace ravu::core
