/*
 * Builds the Korean texts for sanctions and failed room joins, and the mail links for appeals. The
 * notice functions choose by kind and status and take the current time from the caller for their
 * dates. sanctionAppealLink picks the wording and passes it to appealMailLink, which encodes the
 * subject for the link.
 */
#include "ui/toolkit/SanctionTexts.h"

#include "core/base/IsoTime.h"
#include "core/base/Text.h"
#include "ui/toolkit/KoreanDate.h"

namespace ravu::ui
{
namespace
{

using core::text::utf8;

juce::Time timeOf (const juce::String& iso)
{
    return juce::Time (core::parseIsoTime (iso));
}

// Callers test this before they dereference endsAt. A notice that is neither permanent nor has an
// end counts as having none, and so reads as permanent in sanctionNoticeText.
bool hasEnd (const core::SanctionItem& notice)
{
    return ! notice.permanent && notice.endsAt.has_value();
}

// The row number is the failure kind passed to joinFailTexts, so rows cannot be reordered or
// inserted without changing the callers' kinds and outdatedKind.
constexpr const char* joinFailRows[][2] = {
    { "방이 가득 찼어요", "들어가는 사이에 마지막 자리가 찼어요. 자리가 나면 다시 시도해 주세요." },
    { "방이 닫혔어요", "방이 닫혀서 들어갈 수 없어요" },
    { "방에 연결하지 못했어요", "멤버들과 직접 연결되지 않아요. 방화벽이나 공유기 설정을 확인해 주세요." },
    { "방에 연결하지 못했어요", "서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요" },
    { "앱 버전이 달라요", "새 버전이 나왔어요. 업데이트한 뒤 들어갈 수 있어요" },
    { "방장이 자리에 없어요", "방장이 돌아오면 다시 요청해 주세요" },
    { "들어갈 수 없어요", "이 방에서 내보내져서 다시 들어갈 수 없어요" },
    { "이미 방에 있어요", "지금 있는 방에서 나온 뒤 다시 시도해 주세요" },
};
constexpr int outdatedKind = 4;

} // namespace

juce::String sanctionReasonLabel (const juce::String& reason)
{
    for (const auto& row : sanctionReasons)
        if (reason == row.id)
            return utf8 (row.label);
    // A reason missing from the table still gets a label, "기타".
    return utf8 ("기타");
}

// The order of the tests matters: photo removal has its own voided text and goes first, and voided
// goes before the plain warning and suspension texts. Any kind other than "photo_removal" and
// "warning" is worded as a suspension.
juce::String sanctionNoticeText (const core::SanctionItem& notice, juce::Time now)
{
    const bool voided = notice.status == "voided";
    if (notice.kind == "photo_removal")
        return utf8 (voided ? "프로필 사진 지움이 취소됐어요" : "프로필 사진이 운영 정책에 맞지 않아 지웠어요");
    if (voided)
        return utf8 (notice.kind == "warning" ? "경고가 취소됐어요" : "이용 정지가 취소됐어요");
    if (notice.kind == "warning")
        return utf8 ("경고를 받았어요");
    if (! hasEnd (notice))
        return utf8 ("이용이 영구 정지됐어요");
    return koreanDate (timeOf (*notice.endsAt), now) + utf8 ("까지 이용이 정지됐어요");
}

juce::String sanctionAppealLink (const core::SanctionItem& notice, const juce::String& userName, juce::Time now)
{
    if (notice.kind == "photo_removal")
        return appealMailLink (userName, utf8 ("프로필 사진 지움"), koreanDate (timeOf (notice.createdAt), now));
    if (notice.kind == "warning")
        return appealMailLink (userName, utf8 ("경고"), koreanDate (timeOf (notice.createdAt), now));
    // A suspension is named by its end, the other kinds by their creation. Without an end the date
    // is empty and appealMailLink leaves that part out.
    return appealMailLink (userName, utf8 ("정지"), hasEnd (notice) ? koreanDate (timeOf (*notice.endsAt), now) : juce::String());
}

juce::String appealMailLink (const juce::String& userName, const juce::String& kindText, const juce::String& dateText)
{
    auto subject = utf8 ("[이의 신청] @") + userName + utf8 (" · ") + kindText;
    if (dateText.isNotEmpty())
        subject << utf8 (" · ") << dateText;
    // Only the subject is encoded; the separators of the link itself must stay literal.
    return juce::String ("mailto:") + RAVU_APPEAL_ADDRESS + "?subject=" + percentEncode (subject);
}

// Works on UTF-8 bytes, not characters, so one Korean syllable becomes three escapes: "정" gives
// "%EC%A0%95", and a space gives "%20".
juce::String percentEncode (const juce::String& text)
{
    static constexpr const char* hex = "0123456789ABCDEF";
    juce::String out;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        // Bytes above 127 may be negative as char, which would make the index into hex negative;
        // the unsigned cast prevents that.
        const auto byte = static_cast<unsigned char> (*p);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
                                || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved)
            out += juce::String::charToString (static_cast<juce::juce_wchar> (byte));
        else
            out << "%" << juce::String::charToString (hex[byte >> 4]) << juce::String::charToString (hex[byte & 15]);
    }
    return out;
}

JoinFailText joinFailTexts (int kind)
{
    // Any kind outside the table gets a general text with the last field false; within it, that
    // field is true only for outdatedKind.
    if (kind < 0 || kind >= (int) std::size (joinFailRows))
        return { utf8 ("들어가지 못했어요"), utf8 ("문제가 생겼어요. 다시 시도해 주세요"), false };
    return { utf8 (joinFailRows[kind][0]), utf8 (joinFailRows[kind][1]), kind == outdatedKind };
}

juce::String sanctionDate (const core::SanctionItem& item)
{
    const auto created = juce::Time (core::parseIsoTime (item.createdAt));
    // getMonth counts from 0, hence the added 1. Day and month are written without leading zeros.
    return juce::String (created.getYear()) + ". " + juce::String (created.getMonth() + 1) + ". " + juce::String (created.getDayOfMonth()) + ".";
}

juce::String sanctionKindLabel (const core::SanctionItem& item)
{
    if (item.kind == "warning")
        return utf8 ("경고");
    if (item.kind == "photo_removal")
        return utf8 ("사진 지움");
    // As in sanctionNoticeText, any remaining kind counts as a suspension.
    return utf8 ("정지");
}

} // namespace ravu::ui
