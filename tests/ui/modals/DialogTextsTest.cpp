/*
 * Pins the Korean wording and the small measurements that the lobby dialogs share: relative times,
 * friend request results, error texts, the height of a hint and the capacity choices. Most of the
 * tests walk a table of inputs and expected results, so a new case is a new row. Expected literals
 * pass through u before they are compared with the functions' juce::String results.
 */
#include "ui/modals/DialogTexts.h"
#include "ui/modals/RoomSettingsModal.h"

#include "support/Utf8.h"
#include "ui/toolkit/Fonts.h"

#include <gtest/gtest.h>

using namespace ravu::ui;

namespace
{

using ravu::test::u;

TEST (RelativeTime, CountsMinutesHoursAndDays)
{
    constexpr int64_t now = 1'800'000'000'000;
    constexpr int64_t minute = 60'000, hour = 60 * minute;
    // Units round down: 59'999 ms is still "방금" and 47 h 59 min still "어제", while 48 h starts the
    // day count at 2. A time five minutes ahead of now reads as "방금", not as a negative count.
    const std::pair<int64_t, const char*> cases[] = {
        { 59'999, "방금" }, { minute, "1분 전" }, { 59 * minute, "59분 전" }, { hour, "1시간 전" },
        { 23 * hour + 59 * minute, "23시간 전" }, { 24 * hour, "어제" }, { 47 * hour + 59 * minute, "어제" },
        { 48 * hour, "2일 전" }, { -5 * minute, "방금" },
    };
    for (const auto& [ago, text] : cases)
        EXPECT_EQ (relativeTimeText (now - ago, now), u (text)) << ago;
    // Zero and below mean no time at all and give an empty text; counted as a real time, 0 would
    // lie about 20,833 days before now.
    EXPECT_EQ (relativeTimeText (0, now), juce::String());
    EXPECT_EQ (relativeTimeText (-1, now), juce::String());
}

TEST (FriendRequestResult, NamesTheUserWhereTheTextDoes)
{
    // Only the first two results carry the name. A result the function does not know gives an
    // empty text.
    const std::pair<const char*, const char*> cases[] = {
        { "sent", "@kim님에게 친구 요청을 보냈어요" }, { "accepted", "@kim님과 친구가 됐어요" },
        { "not_found", "그런 아이디를 찾지 못했어요" }, { "already_friends", "이미 친구예요" },
        { "already_requested", "이미 친구 요청을 보냈어요" }, { "self", "내 아이디예요" }, { "other", "" },
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ (friendRequestResultText (result, "kim"), u (text)) << result;
}

TEST (ErrorTexts, SharedFormTexts)
{
    using ravu::core::ErrorCode;
    const std::pair<ErrorCode, const char*> cases[] = {
        { ErrorCode::clientOutdated, "앱을 업데이트해 주세요" }, { ErrorCode::rateLimited, "잠시 뒤 다시 시도해 주세요" },
        { ErrorCode::network, "서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요" },
        { ErrorCode::timeout, "서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요" },
        { ErrorCode::notHost, "문제가 생겼어요. 다시 시도해 주세요" },
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ (errorText (code), u (text));
}

TEST (HintText, EmptyTextIsOneLineHigh)
{
    // Keeps the shared fonts alive for the whole test, since a SharedResourcePointer deletes its
    // object when the last holder goes.
    juce::SharedResourcePointer<theme::Fonts> fonts;
    EXPECT_EQ (hintTextHeight ({}, 424), 18);
    EXPECT_GT (hintTextHeight (juce::String::repeatedString (u ("입장 "), 60), 424), 18);
}

TEST (CapacityOptions, TwoToSixAndARaisedCapacityDisabledLast)
{
    struct Case { int capacity; std::vector<const char*> labels; bool lastDisabled; };
    const Case cases[] = {
        { 6, { "2명", "3명", "4명", "5명", "6명" }, false },
        { 4, { "2명", "3명", "4명", "5명", "6명" }, false },
        { 7, { "2명", "3명", "4명", "5명", "6명", "7명" }, true },
        { 12, { "2명", "3명", "4명", "5명", "6명", "12명" }, true },
    };
    for (const auto& c : cases)
    {
        Select select;
        fillCapacityOptions (select, c.capacity);
        ASSERT_EQ (select.getNumItems(), (int) c.labels.size());
        for (int i = 0; i < select.getNumItems(); ++i)
            EXPECT_EQ (select.getItemText (i), u (c.labels[(size_t) i]));
        // Items are enabled by id, not by position, so the last one's id is looked up first. A
        // capacity of 12 adds one disabled entry straight after 6, with nothing for 7 to 11.
        EXPECT_EQ (! select.isItemEnabled (select.getItemId (select.getNumItems() - 1)), c.lastDisabled) << c.capacity;
    }
}

} // namespace
