/*
 * Checks how text options become typed showcase settings: which default a missing option gets, how
 * numbers are clamped and how paths are resolved. A table feeds one option at a time through
 * readWith and hands the result to that row's check. The two tests after it cover the case of keys
 * and the helpers that turn a time into a frame number and a frame number into a file name.
 */
#include "ui/dev/ShowcaseOptions.h"

#include <gtest/gtest.h>

using ravu::ui::dev::ShowcaseOptions;

namespace
{
// The folder need not exist, since a juce::File is just a path until it is used. A relative
// capture-out is resolved against it; an absolute one replaces it.
const juce::File workingFolder ("/work/folder");

// An empty list yields an array without keys, which is how a missing option is told apart from one
// given an empty value.
ShowcaseOptions readWith (std::initializer_list<std::pair<const char*, const char*>> given)
{
    // A juce::StringPairArray ignores the case of its keys by default, and
    // KeysAreComparedWithoutCase relies on that.
    juce::StringPairArray options;
    for (const auto& [k, v] : given)
        options.set (k, v);
    return ShowcaseOptions::read (options, workingFolder);
}
} // namespace

// Missing and unreadable are different cases: a missing number takes its default, while text that
// is no number acts as 0 and is then clamped. So capture-frames gives 360 when missing but 1 for
// "many", and capture-scale gives 2 when missing but 1 for "big". Scale stays within 1 to 4, a
// wait is at least 0, and a frame count too large for an int stops at the int maximum instead of
// wrapping.
TEST (ShowcaseOptions, EachOptionReadsMissingEmptyOutOfRangeAndUnreadableValues)
{
    using Check = std::function<void (const ShowcaseOptions&)>;
    // The array takes its length from the rows, so a new case is just a new row. Storing the
    // checks as std::function lets each row hold its own lambda in a field of one type.
    const struct
    {
        const char* key;
        const char* value; // nullptr: the option is missing
        Check check;
    } cases[] = {
        { "showcase", nullptr, [] (auto& o) { EXPECT_EQ (o.scene, "jam"); } },
        { "showcase", "", [] (auto& o) { EXPECT_EQ (o.scene, "jam"); } },
        { "showcase", "Jam", [] (auto& o) { EXPECT_EQ (o.scene, "Jam"); } },
        { "capture", nullptr, [] (auto& o) { EXPECT_FALSE (o.isVideo()); } },
        { "capture", "", [] (auto& o) { EXPECT_EQ (o.mode, "still"); } },
        { "capture", "video", [] (auto& o) { EXPECT_TRUE (o.isVideo()); } },
        { "capture", "movie", [] (auto& o) { EXPECT_EQ (o.mode, "still"); } },
        { "capture-out", nullptr, [] (auto& o) { EXPECT_EQ (o.outputFolder, juce::File ("/work/folder/showcase-out")); } },
        { "capture-out", "", [] (auto& o) { EXPECT_EQ (o.outputFolder, juce::File ("/work/folder/showcase-out")); } },
        { "capture-out", "shots/a", [] (auto& o) { EXPECT_EQ (o.outputFolder, juce::File ("/work/folder/shots/a")); } },
        { "capture-out", "/elsewhere", [] (auto& o) { EXPECT_EQ (o.outputFolder, juce::File ("/elsewhere")); } },
        { "capture-at", nullptr, [] (auto& o) { EXPECT_EQ (o.stillAtMs, 0.0); } },
        { "capture-at", "1500.5", [] (auto& o) { EXPECT_EQ (o.stillAtMs, 1500.5); } },
        { "capture-at", "soon", [] (auto& o) { EXPECT_EQ (o.stillAtMs, 0.0); } },
        { "capture-frames", nullptr, [] (auto& o) { EXPECT_EQ (o.frameCount, 360); } },
        { "capture-frames", "0", [] (auto& o) { EXPECT_EQ (o.frameCount, 1); } },
        { "capture-frames", "-4", [] (auto& o) { EXPECT_EQ (o.frameCount, 1); } },
        { "capture-frames", "90", [] (auto& o) { EXPECT_EQ (o.frameCount, 90); } },
        { "capture-frames", "99999999999", [] (auto& o) { EXPECT_EQ (o.frameCount, std::numeric_limits<int>::max()); } },
        { "capture-frames", "many", [] (auto& o) { EXPECT_EQ (o.frameCount, 1); } },
        { "capture-scale", nullptr, [] (auto& o) { EXPECT_EQ (o.scale, 2.0f); } },
        { "capture-scale", "0.5", [] (auto& o) { EXPECT_EQ (o.scale, 1.0f); } },
        { "capture-scale", "9", [] (auto& o) { EXPECT_EQ (o.scale, 4.0f); } },
        { "capture-scale", "1.5", [] (auto& o) { EXPECT_EQ (o.scale, 1.5f); } },
        { "capture-scale", "", [] (auto& o) { EXPECT_EQ (o.scale, 1.0f); } },
        { "capture-scale", "big", [] (auto& o) { EXPECT_EQ (o.scale, 1.0f); } },
        { "capture-wait", nullptr, [] (auto& o) { EXPECT_EQ (o.frameWaitMs, 450); } },
        { "capture-wait", "-5", [] (auto& o) { EXPECT_EQ (o.frameWaitMs, 0); } },
        { "capture-wait", "120", [] (auto& o) { EXPECT_EQ (o.frameWaitMs, 120); } },
        { "capture-wait", "later", [] (auto& o) { EXPECT_EQ (o.frameWaitMs, 0); } },
        { "capture-name", nullptr, [] (auto& o) { EXPECT_EQ (o.captureName, ""); } },
        { "capture-name", "hero", [] (auto& o) { EXPECT_EQ (o.captureName, "hero"); } },
        { "chat-case", nullptr, [] (auto& o) { EXPECT_EQ (o.chatCase, ""); } },
        { "chat-case", "en", [] (auto& o) { EXPECT_EQ (o.chatCase, "en"); } },
        { "capture-size", nullptr, [] (auto& o) { EXPECT_EQ (std::pair (o.width, o.height), std::pair (0, 0)); } },
        { "capture-size", "1280x800", [] (auto& o) { EXPECT_EQ (std::pair (o.width, o.height), std::pair (1280, 800)); } },
        { "capture-size", "1280", [] (auto& o) { EXPECT_EQ (std::pair (o.width, o.height), std::pair (1280, 0)); } },
        { "capture-size", "", [] (auto& o) { EXPECT_EQ (std::pair (o.width, o.height), std::pair (0, 0)); } },
        { "capture-size", "wide", [] (auto& o) { EXPECT_EQ (std::pair (o.width, o.height), std::pair (0, 0)); } },
    };
    for (const auto& c : cases)
    {
        // A failed check is reported at its lambda; the trace adds the key and value that were
        // being read.
        SCOPED_TRACE (juce::String (c.key) + "=" + (c.value != nullptr ? c.value : "(missing)"));
        // A null value becomes an empty list, whereas "" is passed on as an option that is
        // present.
        c.check (c.value != nullptr ? readWith ({ { c.key, c.value } }) : readWith ({}));
    }
}

// This holds for keys alone: the table's "Jam" row shows that a scene value keeps its capitals.
TEST (ShowcaseOptions, KeysAreComparedWithoutCase)
{
    const auto o = readWith ({ { "Capture-Scale", "3" }, { "SHOWCASE", "rooms" } });
    EXPECT_EQ (o.scale, 3.0f);
    EXPECT_EQ (o.scene, "rooms");
}

TEST (ShowcaseOptions, StillFramesRoundHalvesToEvenAndFrameNamesPadToFourDigits)
{
    using namespace ravu::ui::dev;
    // Frames run at 30 per second, so 1000 ms is frame 30.
    EXPECT_EQ (stillFrame (1000.0), 30);
    // 150 ms is 4.5 frames and goes down to 4, while 50 ms is 1.5 frames and goes up to 2.
    // Rounding halves upwards would give 5 for the first.
    EXPECT_EQ (stillFrame (150.0), 4);
    EXPECT_EQ (stillFrame (50.0), 2);
    EXPECT_EQ (stillFrame (0.0), 0);
    EXPECT_EQ (frameFileName (7), "0007.png");
    // Four digits are a minimum width, so a longer number is written whole and not cut.
    EXPECT_EQ (frameFileName (12345), "12345.png");
}
