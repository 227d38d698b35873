/*
 * Compares the settings window's label builders and tab lookups with fixed expected values. The
 * functions are called directly, with no window or audio device, so each result depends on its
 * arguments alone.
 */
#include "ui/modals/settings/AudioPage.h"

#include "support/Utf8.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

TEST (SettingsTables, InputChannelItemsFollowTheDeviceAndTheWidth)
{
    // A list holds available - count + 1 overlapping windows: 4 channels at width 2 give 1–2, 2–3
    // and 3–4. With 0 channels one window still remains, so the list is not empty.
    const struct { int available, count; juce::StringArray labels; } cases[] = {
        { 2, 1, { u ("입력 1"), u ("입력 2") } },
        { 2, 2, { u ("입력 1–2") } },
        { 4, 1, { u ("입력 1"), u ("입력 2"), u ("입력 3"), u ("입력 4") } },
        { 4, 2, { u ("입력 1–2"), u ("입력 2–3"), u ("입력 3–4") } },
        { 0, 1, { u ("입력 1") } },
        { 0, 2, { u ("입력 1–2") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (settings::inputChannelLabels (c.available, c.count), c.labels) << c.available << " " << c.count;
}

TEST (SettingsTables, BufferLabelsGiveTheLengthAtTheRate)
{
    // The length is samples * 1000 / rate to one decimal: 128 / 44100 gives 2.90, shown as 2.9. A
    // whole number keeps its decimal, as in 10.0.
    const struct { int samples; double rate; const char* label; } cases[] = {
        { 64, 48000.0, "64 샘플 · 1.3ms" },     { 128, 48000.0, "128 샘플 · 2.7ms" },
        { 256, 48000.0, "256 샘플 · 5.3ms" },   { 1024, 48000.0, "1024 샘플 · 21.3ms" },
        { 128, 44100.0, "128 샘플 · 2.9ms" },   { 256, 44100.0, "256 샘플 · 5.8ms" },
        { 480, 48000.0, "480 샘플 · 10.0ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (settings::bufferLabel (c.samples, c.rate), u (c.label));
}

TEST (SettingsTables, TheAudioTabIsHiddenInThePluginAndInVstMode)
{
    EXPECT_EQ (SettingsModal::tabsFor (false), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    // Id 2 drops out and the later ids are not renumbered, so an id still matches its name and
    // page.
    EXPECT_EQ (SettingsModal::tabsFor (true), (std::vector<int> { 0, 1, 3, 4, 5, 6, 7 }));
    const char* names[] = { "계정", "프로필", "오디오", "합주", "친구 · 개인정보", "알림", "단축키", "정보" };
    for (int id = 0; id < 8; ++id)
        EXPECT_EQ (SettingsModal::tabName (id), u (names[id]));
    EXPECT_EQ (SettingsModal::tabName (8), juce::String());
    EXPECT_EQ (SettingsModal::pageForKey ("audio"), 2);
    EXPECT_EQ (SettingsModal::pageForKey ("about"), 7);
    // Unknown and empty keys fall back to page 0.
    EXPECT_EQ (SettingsModal::pageForKey ("unknown"), 0);
    EXPECT_EQ (SettingsModal::pageForKey ({}), 0);
}

} // namespace
} // namespace ravu::ui
