/*
 * Checks the account page's text and layout helpers as plain functions, without a host or a
 * window. Tables feed the ago text, the deletion name check and the sanction line, each row
 * pairing an input with its exact Korean result. The last test lays out bare components and reads
 * back their bounds.
 */
#include "ui/modals/account/AccountPage.h"

#include "core/base/IsoTime.h"
#include "support/Utf8.h"
#include "ui/toolkit/SanctionTexts.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

TEST (AccountTables, AgoTextsAtTheirBoundaries)
{
    const int64_t now = 1'800'000'000'000;
    // Units round down: 3599 s is still 59 minutes, 90 minutes is 1 hour. A time in the future
    // (-300) reads as just now, and 30 hours stays capped at 23.
    const struct { int64_t agoSeconds; const char* text; } cases[] = {
        { -300, "방금" },        { 0, "방금" },           { 59, "방금" },
        { 60, "1분 전" },        { 59 * 60 + 59, "59분 전" }, { 60 * 60, "1시간 전" },
        { 90 * 60, "1시간 전" }, { 23 * 3600 + 3599, "23시간 전" }, { 30 * 3600, "23시간 전" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (account::recentAgoText (core::formatIsoTime (now - c.agoSeconds * 1000), now), u (c.text)) << c.agoSeconds;
    EXPECT_EQ (account::recentAgoText (std::nullopt, now), u ("지금"));
}

TEST (AccountTables, TheDeletionNameIgnoresAtSignsAndSpacesButNotLetterCase)
{
    // Outer blanks go first, then the leading at signs; a blank after the sign stays and spoils
    // the match. An empty username matches nothing, not even an empty entry.
    const struct { const char* typed; const char* username; bool matches; } cases[] = {
        { "jamfan", "jamfan", true },     { "@jamfan", "jamfan", true },  { "@@@jamfan", "jamfan", true },
        { "  @jamfan \t", "jamfan", true }, { "JamFan", "jamfan", false }, { "@ jamfan", "jamfan", false },
        { "jamfa", "jamfan", false },     { "jamfan@", "jamfan", false }, { "", "", false },
        { "@", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (account::deletionNameMatches (c.typed, c.username), c.matches) << c.typed << " / " << c.username;
}

TEST (AccountTables, SanctionLinesNameTheKindReasonAndStatus)
{
    // juce::Time counts months from 0, so 5 is June, and the 7 and 11 below give the 8월 and 12월 of
    // the expected lines. A start outside the year of now also names its year.
    const auto now = juce::Time (2026, 5, 10, 12, 0);
    const auto thisYear = core::formatIsoTime (juce::Time (2026, 7, 3, 12, 0).toMilliseconds());
    const auto lastYear = core::formatIsoTime (juce::Time (2025, 11, 20, 12, 0).toMilliseconds());
    const struct { const char* kind; const char* reason; const char* status; std::optional<juce::String> startsAt;
                   const char* label; const char* line; } cases[] = {
        { "warning", "abuse", "active", {}, "경고", "욕설·괴롭힘" },
        { "photo_removal", "photo", "active", {}, "사진 지움", "부적절한 프로필 사진" },
        { "suspension", "noise", "lifted", {}, "정지", "고의 소음 · 일찍 해제됨" },
        { "suspension", "sexual", "scheduled", thisYear, "정지", "성적 발언 · 예정 (8월 3일부터)" },
        { "suspension", "spam", "scheduled", lastYear, "정지", "광고 · 예정 (2025년 12월 20일부터)" },
        { "suspension", "spam", "scheduled", {}, "정지", "광고" },
        { "ban", "whatever", "active", {}, "정지", "기타" },
    };
    for (const auto& c : cases)
    {
        core::SanctionItem item;
        item.kind = c.kind;
        item.reason = c.reason;
        item.status = c.status;
        item.startsAt = c.startsAt;
        EXPECT_EQ (sanctionKindLabel (item), u (c.label)) << c.kind;
        EXPECT_EQ (account::sanctionLine (item, now).getText(), u (c.line)) << c.kind << " " << c.reason;
    }
}

TEST (AccountTables, AButtonRowClosesTheGapOfAHiddenButton)
{
    juce::Component a, b, c;
    for (auto* x : { &a, &b, &c })
        x->setSize (40, 19);
    b.setVisible (false);
    // A new juce::Component is invisible until told otherwise, so the two that count must be
    // shown.
    a.setVisible (true);
    c.setVisible (true);
    // The row fills from the right: c starts at 200 - 40 = 160, a at 160 - 9 - 40 = 111. Were b
    // counted, a would start at 62.
    account::layoutButtonRow ({ &a, &b, &c }, { 0, 0, 200, 32 }, 9);
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (160, 6, 40, 19));
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (111, 6, 40, 19));
}

} // namespace
} // namespace ravu::ui
