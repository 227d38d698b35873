/*
 * Maps error codes and rule verdicts to the Korean sentences a form shows. The functions keep no
 * state and don't call one another; an empty string from a rule function means there is nothing to
 * tell the user.
 */
#include "ui/toolkit/FormTexts.h"

#include "core/base/Text.h"

namespace ravu::ui
{

using core::ErrorCode;
using core::rules::Verdict;
using core::text::utf8;

juce::String errorText (const core::ApiError& error)
{
    switch (error.code)
    {
        case ErrorCode::clientOutdated: return utf8 ("앱을 업데이트해 주세요");
        case ErrorCode::rateLimited: return utf8 ("잠시 뒤 다시 시도해 주세요");
        case ErrorCode::network:
        case ErrorCode::timeout: return utf8 ("서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요");
        // Covers codes with no sentence of their own, so a failed request still gets some text.
        default: return utf8 ("문제가 생겼어요. 다시 시도해 주세요");
    }
}

juce::String emailRuleText (Verdict verdict)
{
    // An empty field is not scolded for its format: it yields no text, just like a valid address.
    if (verdict == Verdict::ok || verdict == Verdict::empty)
        return {};
    return utf8 (verdict == Verdict::tooLong ? "이메일이 너무 길어요" : "이메일 형식이 맞지 않아요");
}

juce::String nicknameRuleText (Verdict verdict)
{
    switch (verdict)
    {
        case Verdict::tooShort: return utf8 ("2자 이상 입력해 주세요");
        case Verdict::tooLong: return utf8 ("12자까지 쓸 수 있어요");
        case Verdict::emoji: return utf8 ("이모지는 쓸 수 없어요");
        // A verdict without a case here, such as weak, shows nothing.
        default: return {};
    }
}

juce::String passwordRuleText (Verdict verdict)
{
    switch (verdict)
    {
        case Verdict::tooShort: return utf8 ("8자 이상 입력해 주세요");
        case Verdict::tooLong: return utf8 ("128자까지 쓸 수 있어요");
        case Verdict::badChars: return utf8 ("영문, 숫자, 특수문자만 쓸 수 있어요 (공백 제외)");
        case Verdict::weak: return utf8 ("영문, 숫자, 특수문자를 하나씩 넣어 주세요");
        default: return {};
    }
}

} // namespace ravu::ui
