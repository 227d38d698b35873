#pragma once

#include "core/model/SanctionItem.h"

#include <juce_core/juce_core.h>

namespace ravu::ui
{

/** The texts of a sanction notice, the appeal mail link that goes with it, and the titles and
    texts of a failed attempt to join a room. Times are read from the notice's ISO texts (an
    unreadable one as 0 ms) and shown in local time. Pure; any thread. */

struct SanctionReason
{
    const char* id;
    const char* label; // UTF-8
};

/** The reasons of a report and of a sanction with their labels, in the order the report dialog
    offers them. */
inline constexpr SanctionReason sanctionReasons[] = {
    { "abuse", "욕설·괴롭힘" }, { "noise", "고의 소음" }, { "sexual", "성적 발언" },
    { "spam", "광고" },         { "photo", "부적절한 프로필 사진" }, { "other", "기타" },
};

/** "욕설·괴롭힘", "고의 소음", "성적 발언", "광고", "부적절한 프로필 사진", else "기타". */
juce::String sanctionReasonLabel (const juce::String& reason);

/** What happened, e.g. "경고를 받았어요" or "5월 3일까지 이용이 정지됐어요". */
juce::String sanctionNoticeText (const core::SanctionItem& notice, juce::Time now);

/** The "mailto:" link with which the user appeals against the notice. */
juce::String sanctionAppealLink (const core::SanctionItem& notice, const juce::String& userName, juce::Time now);

/** "mailto:" + the appeal mailbox + "?subject=" + the percent-encoded subject
    "[이의 신청] @<userName> · <kindText>[ · <dateText>]"; no body. */
juce::String appealMailLink (const juce::String& userName, const juce::String& kindText, const juce::String& dateText);

/** The text's UTF-8 bytes with A-Z, a-z, 0-9, "-", ".", "_" and "~" kept and every other byte
    written as "%" and two upper-case hexadecimal digits. */
juce::String percentEncode (const juce::String& text);

struct JoinFailText
{
    juce::String title, text;
    bool offerUpdate = false; // the join-failure dialog offers its update action
};

/** The texts for a HomeController::JoinFailureKind value; any value outside 0-7 gets the
    general "들어가지 못했어요". */
JoinFailText joinFailTexts (int kind);

/** The day the sanction was given, in local time, as "2026. 3. 7.". */
juce::String sanctionDate (const core::SanctionItem& item);
/** "경고", "사진 지움", else "정지". */
juce::String sanctionKindLabel (const core::SanctionItem& item);

} // namespace ravu::ui
