/*
 * Pins down the Korean wording built from sanction items, the mailto link for an appeal, and the
 * title and text shown for each kind of failed join. The items come from notice(), which fixes the
 * reason and the creation day, and the texts are asked for against the constant now, so no result
 * depends on the day the tests run. The expected link subjects are passed through percentEncode,
 * which has its own table of literal results further down.
 */
#include "ui/toolkit/KoreanDate.h"
#include "ui/toolkit/SanctionTexts.h"

#include "core/base/IsoTime.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

// Local noon, so the day is the same in every time zone's reading of it.
juce::String isoAt (int year, int month, int day)
{
    // juce::Time counts months from 0, while this helper takes them from 1: isoAt (2026, 5, 3)
    // passes month 4 and means 3 May.
    return core::formatIsoTime (juce::Time (year, month - 1, day, 12, 0).toMilliseconds());
}

const juce::Time now (2026, 4, 10, 12, 0); // 10 May 2026

// Without an endsAt the item has no end at all, which is different from an end that can't be read.
// The creation day is 3 May for every item, and that is the date the appeal subjects below show.
core::SanctionItem notice (const char* kind, const char* status, bool permanent = false, std::optional<juce::String> endsAt = {})
{
    core::SanctionItem s;
    s.kind = kind;
    s.status = status;
    s.reason = "noise";
    s.createdAt = isoAt (2026, 5, 3);
    s.permanent = permanent;
    s.endsAt = endsAt;
    return s;
}

TEST (SanctionTexts, NoticeTextsFollowKindStatusAndEnd)
{
    struct Case
    {
        core::SanctionItem item;
        const char* text;
    };
    // A voided item gets the cancelled text whatever its end. For a suspension the permanent flag
    // wins over an end date, and a missing end also reads as permanent. The year appears only when
    // it differs from that of now: 1 June 2026 goes without it, 5 January 2027 has it. An end that
    // can't be parsed comes out as the epoch, 1970.
    const Case cases[] = {
        { notice ("photo_removal", "active"), "프로필 사진이 운영 정책에 맞지 않아 지웠어요" },
        { notice ("photo_removal", "voided"), "프로필 사진 지움이 취소됐어요" },
        { notice ("warning", "active"), "경고를 받았어요" },
        { notice ("warning", "voided"), "경고가 취소됐어요" },
        { notice ("suspension", "voided", false, isoAt (2026, 6, 1)), "이용 정지가 취소됐어요" },
        { notice ("suspension", "active", true, isoAt (2026, 6, 1)), "이용이 영구 정지됐어요" },
        { notice ("suspension", "active"), "이용이 영구 정지됐어요" },
        { notice ("suspension", "scheduled", false, isoAt (2026, 6, 1)), "6월 1일까지 이용이 정지됐어요" },
        { notice ("suspension", "active", false, isoAt (2027, 1, 5)), "2027년 1월 5일까지 이용이 정지됐어요" },
        { notice ("suspension", "active", false, juce::String ("not a time")), "1970년 1월 1일까지 이용이 정지됐어요" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sanctionNoticeText (c.item, now), u (c.text)) << c.item.kind << " " << c.item.status;
}

TEST (SanctionTexts, TheAppealLinkIsAMailtoWithAnEncodedSubjectOnly)
{
    const auto link = sanctionAppealLink (notice ("warning", "active"), "anna_01", now);
    const juce::String head = "mailto:appeal@ravu.invalid?subject=";
    ASSERT_TRUE (link.startsWith (head)) << link;
    const auto encoded = link.substring (head.length());
    // The subject joins the handle, the kind and the creation day. The whole of it is encoded, so
    // the brackets, the spaces and the @ become escapes too.
    EXPECT_EQ (encoded, percentEncode (u ("[이의 신청] @anna_01 · 경고 · 5월 3일")));
    EXPECT_TRUE (encoded.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%")) << encoded;
    EXPECT_TRUE (encoded.contains ("%EA%B2%BD%EA%B3%A0")) << "each syllable of 경고 as three escapes";
    EXPECT_FALSE (link.contains ("body="));

    // A permanent suspension has no date in its subject, so the kind comes last.
    EXPECT_TRUE (sanctionAppealLink (notice ("suspension", "active", true), "anna_01", now).endsWith (percentEncode (u (" · 정지"))));
    // A suspension with an end shows that end, 1 June, in place of the creation day of 3 May.
    EXPECT_TRUE (sanctionAppealLink (notice ("suspension", "active", false, isoAt (2026, 6, 1)), "a", now)
                     .endsWith (percentEncode (u ("정지 · 6월 1일"))));
    EXPECT_TRUE (sanctionAppealLink (notice ("photo_removal", "active"), "a", now).endsWith (percentEncode (u ("프로필 사진 지움 · 5월 3일"))));
}

TEST (SanctionTexts, PercentEncodingKeepsOnlyTheUnreservedCharacters)
{
    // Escapes are made from the UTF-8 bytes and not from the characters: the syllable takes three
    // bytes and so three escapes, the middle dot two.
    const std::pair<const char*, const char*> cases[] = {
        { "Az09-._~", "Az09-._~" },
        { "a b", "a%20b" },
        { "/?&=+@#%", "%2F%3F%26%3D%2B%40%23%25" },
        { "한", "%ED%95%9C" },
        { "·", "%C2%B7" },
        { "", "" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (percentEncode (u (in)), out) << in;
}

TEST (SanctionTexts, ReasonLabelsAndDates)
{
    // An empty reason gets the same label as "other".
    const std::pair<const char*, const char*> labels[] = {
        { "abuse", "욕설·괴롭힘" }, { "noise", "고의 소음" }, { "sexual", "성적 발언" },
        { "spam", "광고" }, { "photo", "부적절한 프로필 사진" }, { "other", "기타" }, { "", "기타" },
    };
    for (const auto& [reason, label] : labels)
        EXPECT_EQ (sanctionReasonLabel (reason), u (label)) << reason;

    // Both times lie within an hour of a day's edge, 23:00 and 00:00, so a reading in another time
    // zone than the local one could change the day. Months count from 0 here, so 11 is December.
    EXPECT_EQ (koreanDate (juce::Time (2026, 11, 31, 23, 0), now), u ("12월 31일"));
    EXPECT_EQ (koreanDate (juce::Time (2025, 0, 1, 0, 0), now), u ("2025년 1월 1일"));
}

TEST (SanctionTexts, JoinFailureTextsForEveryKind)
{
    struct Case
    {
        int kind;
        const char* title;
        const char* text;
        bool update;
    };
    // Kinds -1, 8 and 9 share the general text, and 4 is the one kind here that offers an update.
    const Case cases[] = {
        { -1, "들어가지 못했어요", "문제가 생겼어요. 다시 시도해 주세요", false },
        { 0, "방이 가득 찼어요", "들어가는 사이에 마지막 자리가 찼어요. 자리가 나면 다시 시도해 주세요.", false },
        { 1, "방이 닫혔어요", "방이 닫혀서 들어갈 수 없어요", false },
        { 2, "방에 연결하지 못했어요", "멤버들과 직접 연결되지 않아요. 방화벽이나 공유기 설정을 확인해 주세요.", false },
        { 3, "방에 연결하지 못했어요", "서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요", false },
        { 4, "앱 버전이 달라요", "새 버전이 나왔어요. 업데이트한 뒤 들어갈 수 있어요", true },
        { 5, "방장이 자리에 없어요", "방장이 돌아오면 다시 요청해 주세요", false },
        { 6, "들어갈 수 없어요", "이 방에서 내보내져서 다시 들어갈 수 없어요", false },
        { 7, "이미 방에 있어요", "지금 있는 방에서 나온 뒤 다시 시도해 주세요", false },
        { 8, "들어가지 못했어요", "문제가 생겼어요. 다시 시도해 주세요", false },
        { 9, "들어가지 못했어요", "문제가 생겼어요. 다시 시도해 주세요", false },
    };
    for (const auto& c : cases)
    {
        const auto t = joinFailTexts (c.kind);
        EXPECT_EQ (t.title, u (c.title)) << c.kind;
        EXPECT_EQ (t.text, u (c.text)) << c.kind;
        EXPECT_EQ (t.offerUpdate, c.update) << c.kind;
    }
}

} // namespace
} // namespace ravu::ui
