/*
 * Turns a map of text options into a ShowcaseOptions with usable values, and computes the
 * capture's frame numbers and frame file names. read asks valueOf for each key and keeps the
 * struct's default when the key is absent; present values pass through textOr, integerAtLeast or a
 * floating-point check. Nothing is reported for bad text: it ends as a default or a value held to
 * its range.
 */
#include "ui/dev/ShowcaseOptions.h"

#include <cmath>
#include <limits>
#include <optional>

namespace ravu::ui::dev
{

namespace
{
std::optional<juce::String> valueOf (const juce::StringPairArray& options, const char* key)
{
    const auto& keys = options.getAllKeys();
    const int i = keys.indexOf (key, true);
    if (i < 0)
        return std::nullopt;
    return options.getAllValues()[i];
}

// An empty value counts as a missing one and takes the fallback as well.
juce::String textOr (const std::optional<juce::String>& v, const char* fallback)
{
    return v.has_value() && v->isNotEmpty() ? *v : juce::String (fallback);
}

/** The integer the text starts with, held to [lowest, int max]; unreadable text reads as 0. */
int integerAtLeast (const juce::String& text, int lowest)
{
    // Parsing in 64 bits before limiting keeps large numbers from wrapping: "3000000000" becomes
    // 2147483647. With a lowest of 1, both "abc" and "-5" become 1.
    const auto v = text.trim().getLargeIntValue();
    return (int) juce::jlimit<juce::int64> (lowest, std::numeric_limits<int>::max(), v);
}
} // namespace

ShowcaseOptions ShowcaseOptions::read (const juce::StringPairArray& options, const juce::File& workingFolder)
{
    ShowcaseOptions o;
    o.scene = textOr (valueOf (options, "showcase"), "jam");
    // Anything but the exact text "video" selects a still, so isVideo can rely on two values.
    o.mode = textOr (valueOf (options, "capture"), "still") == "video" ? "video" : "still";
    o.outputFolder = workingFolder.getChildFile (textOr (valueOf (options, "capture-out"), "showcase-out"));
    if (const auto v = valueOf (options, "capture-at"))
    {
        const double ms = v->trim().getDoubleValue();
        o.stillAtMs = std::isfinite (ms) ? ms : 0.0;
    }
    if (const auto v = valueOf (options, "capture-frames"))
        o.frameCount = integerAtLeast (*v, 1);
    if (const auto v = valueOf (options, "capture-scale"))
    {
        const double s = v->trim().getDoubleValue();
        // NaN is sorted out first because limiting works by comparison, and comparisons with NaN
        // are false. Unreadable text reads as 0 and becomes 1.
        o.scale = std::isnan (s) ? 1.0f : (float) juce::jlimit (1.0, 4.0, s);
    }
    if (const auto v = valueOf (options, "capture-wait"))
        o.frameWaitMs = integerAtLeast (*v, 0);
    o.captureName = valueOf (options, "capture-name").value_or (juce::String());
    o.chatCase = valueOf (options, "chat-case").value_or (juce::String());
    if (const auto v = valueOf (options, "capture-size"))
    {
        // "1280x720" gives 1280 and 720. The separator is a small x; without it the height is 0.
        // Negative numbers pass through here, and detach ignores a size unless both sides are
        // positive.
        o.width = integerAtLeast (v->upToFirstOccurrenceOf ("x", false, false), std::numeric_limits<int>::min());
        o.height = v->containsChar ('x') ? integerAtLeast (v->fromFirstOccurrenceOf ("x", false, false), std::numeric_limits<int>::min()) : 0;
    }
    return o;
}

int stillFrame (double stillAtMs)
{
    const double frames = stillAtMs * captureFps / 1000.0;
    // Half of the int range leaves room for detach to subtract its 360 warm-up frames without
    // overflow.
    const double limit = (double) std::numeric_limits<int>::max() / 2;
    // 50 ms is 1.5 frames and gives 2; 150 ms is 4.5 frames and gives 4.
    return (int) std::nearbyint (juce::jlimit (-limit, limit, frames));
}

juce::String frameFileName (int frame)
{
    // Padding doesn't shorten: 12 becomes "0012.png" and 12345 becomes "12345.png".
    return juce::String (frame).paddedLeft ('0', 4) + ".png";
}

} // namespace ravu::ui::dev
