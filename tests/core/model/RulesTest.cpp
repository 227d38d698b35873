#include "core/model/Rules.h"
#include "core/base/Text.h"

#include "support/LocaleTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using ravu::core::text::utf8;
using namespace ravu::core::rules;
using ravu::test::LocaleTest;


juce::String codePoints (std::vector<juce::juce_wchar> points)
{
    juce::String s;
    for (auto c : points)
        s += c;
    return s;
}

class Rules : public LocaleTest
{
};

TEST_P (Rules, ComposesConjoiningJamoIntoSyllables)
{
    const struct
    {
        std::vector<juce::juce_wchar> in, out;
    } cases[] = {
        { { 0x1100, 0x1161, 0x11A8 }, { 0xAC01 } },                // L V T: the final consonant stays
        { { 0x1100, 0x1161, 0x11A8, 0x11A8 }, { 0xAC01, 0x11A8 } }, // an LVT syllable takes no second T
        { { 0x1161 }, { 0x1161 } },                                // a vowel without a leading consonant
        { { 0xAC00, 0x11A8 }, { 0xAC01 } },                        // precomposed LV and T
        { { 0xAC01, 0x11A8 }, { 0xAC01, 0x11A8 } },                // precomposed LVT and T
        { { 0x1100, 0x1100, 0x1161 }, { 0x1100, 0xAC00 } },
        { { 0x1112, 0x1175, 0x11C2 }, { 0xD7A3 } },                // the last syllable
        { { 0x1100, 0x1161, 0x11A8, 0x1102, 0x1161 }, { 0xAC01, 0xB098 } },
        { { 'a', 0x1100, 0x1161, ' ', 0x11A8 }, { 'a', 0xAC00, ' ', 0x11A8 } },
        { { 0x1100 }, { 0x1100 } },
    };
    for (const auto& c : cases)
    {
        const auto in = codePoints (c.in);
        EXPECT_EQ (composeHangul (in), codePoints (c.out)) << in;
        EXPECT_EQ (composedLength (in), (int) c.out.size()) << in;
    }
}

TEST_P (Rules, ChecksGiveTheirVerdicts)
{
    using Check = Verdict (*) (const juce::String&);
    const juce::String a254 = juce::String::repeatedString ("a", 250) + "@b.c";
    const juce::String longUser = juce::String::repeatedString ("a", 17);
    const juce::String title30 = juce::String::repeatedString (utf8 ("가"), 30);
    const juce::String intro80 = juce::String::repeatedString ("x", 80);
    const juce::String pass128 = "a1!" + juce::String::repeatedString ("x", 125);
    const auto jamoName = codePoints ({ 0x1100, 0x1161, 0x11A8, 0x1102, 0x1161 });

    const struct
    {
        Check check;
        juce::String input;
        Verdict expected;
    } cases[] = {
        { checkEmail, "", Verdict::empty },
        { checkEmail, "me@example.com", Verdict::ok },
        { checkEmail, "a@b@c.d", Verdict::badForm },
        { checkEmail, "@example.com", Verdict::badForm },
        { checkEmail, "me@example", Verdict::badForm },
        { checkEmail, "me@example.", Verdict::badForm },
        { checkEmail, "me@.example.com", Verdict::badForm },
        { checkEmail, "me@example..com", Verdict::badForm },
        { checkEmail, "me@", Verdict::badForm },
        { checkEmail, " me@example.com", Verdict::badForm },
        { checkEmail, "me@exa\tmple.com", Verdict::badForm },
        { checkEmail, a254, Verdict::ok },
        { checkEmail, a254 + "@", Verdict::tooLong },            // length before form
        { checkUsername, "", Verdict::empty },
        { checkUsername, "abc", Verdict::tooShort },
        { checkUsername, "abcd", Verdict::ok },
        { checkUsername, "a_1_" + juce::String::repeatedString ("b", 12), Verdict::ok },
        { checkUsername, longUser, Verdict::tooLong },
        { checkUsername, "abCd", Verdict::badChars },
        { checkUsername, "a-b", Verdict::badChars },             // characters before length
        { checkUsername, utf8 ("ａbcd"), Verdict::badChars },
        { checkNickname, "", Verdict::empty },
        { checkNickname, "   ", Verdict::empty },
        { checkNickname, jamoName, Verdict::ok },                // five jamo, two syllables
        { checkNickname, utf8 ("가 "), Verdict::tooShort },
        { checkNickname, utf8 ("가\u3000"), Verdict::tooShort },   // ideographic space trimmed too
        { checkNickname, utf8 ("가\u200D"), Verdict::emoji },      // emoji before length
        { checkNickname, utf8 ("가나\uFE0F"), Verdict::emoji },
        { checkNickname, utf8 ("가\u2764"), Verdict::emoji },
        { checkNickname, utf8 ("😀"), Verdict::emoji },
        { checkNickname, utf8 ("ab\u00A9"), Verdict::emoji },
        { checkNickname, utf8 ("ab\u00AA"), Verdict::ok },
        { checkNickname, utf8 ("가 나"), Verdict::ok },             // an inner space is fine
        { checkNickname, juce::String::repeatedString (utf8 ("가"), 12), Verdict::ok },
        { checkNickname, juce::String::repeatedString (utf8 ("가"), 13), Verdict::tooLong },
        { checkPassword, "", Verdict::empty },
        { checkPassword, "abcd1234", Verdict::weak },
        { checkPassword, "abc!1234", Verdict::ok },
        { checkPassword, "abc !1234", Verdict::badChars },
        { checkPassword, utf8 ("abc!1234é"), Verdict::badChars },
        { checkPassword, "ab!1234", Verdict::tooShort },
        { checkPassword, "a b", Verdict::badChars },             // characters before length
        { checkPassword, pass128, Verdict::ok },
        { checkPassword, pass128 + "x", Verdict::tooLong },
        { checkPassword, "!!!!!!!!", Verdict::weak },
        { checkRoomTitle, title30, Verdict::ok },
        { checkRoomTitle, title30 + "x", Verdict::tooLong },
        { checkRoomTitle, utf8 (" \t\u3000 "), Verdict::empty },
        { checkRoomIntro, "", Verdict::ok },
        { checkRoomIntro, intro80, Verdict::ok },
        { checkRoomIntro, intro80 + "x", Verdict::tooLong },
        { checkRoomIntro, utf8 ("\u3000") + intro80 + " ", Verdict::ok },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.check (c.input), c.expected) << c.input;
}

TEST_P (Rules, EmojiOrInvisibleClass)
{
    const struct
    {
        juce::juce_wchar c;
        bool expected;
    } cases[] = {
        { 0x00, true }, { 0x1F, true }, { ' ', false }, { 'a', false }, { 0x7F, true }, { 0x9F, true },
        { 0xA0, false }, { 0xA9, true }, { 0xAE, true }, { 0x2122, true }, { 0x21FF, true },
        { 0x2400, false }, { 0x3030, true }, { 0x3031, false }, { 0x3299, true }, { 0xAC00, false },
        { 0xE0100, true }, { 0x1F000, true }, { 0xEFFF, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isEmojiOrInvisible (c.c), c.expected) << std::hex << (int) c.c;
}

TEST_P (Rules, RoomCodes)
{
    const struct
    {
        juce::String code;
        bool valid;
    } cases[] = {
        { "ABC234", true }, { "abc234", true }, { "zz9x8y", true }, { "ABC230", false },
        { "ABC231", false }, { "ABCI23", false }, { "ABCO23", false }, { "ABC23", false },
        { "ABC2345", false }, { " ABC23", false }, { utf8 ("ABC23ſ"), false }, // long s upper-cases to S in a UTF-8 locale
        { utf8 ("ABC23ｂ"), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isValidRoomCode (c.code), c.valid) << c.code;

    EXPECT_TRUE (isRoomCodeChar ('Z'));
    EXPECT_FALSE (isRoomCodeChar ('z'));
    EXPECT_FALSE (isRoomCodeChar ('1'));
}

TEST_P (Rules, VerdictTexts)
{
    const struct
    {
        Field field;
        Verdict verdict;
        const char* text;
    } cases[] = {
        { Field::email, Verdict::badForm, "이메일 형식이 맞지 않아요" },
        { Field::email, Verdict::ok, "" },
        { Field::username, Verdict::tooShort, "영문 소문자, 숫자, 밑줄(_)로 4–16자를 입력해 주세요" },
        { Field::username, Verdict::badChars, "영문 소문자, 숫자, 밑줄(_)로 4–16자를 입력해 주세요" },
        { Field::username, Verdict::ok, "" },
        { Field::nickname, Verdict::emoji, "이모지는 쓸 수 없어요" },
        { Field::nickname, Verdict::badChars, "" },
        { Field::password, Verdict::weak, "영문, 숫자, 특수문자를 하나씩 넣어 주세요" },
        { Field::password, Verdict::empty, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (verdictText (c.field, c.verdict), utf8 (c.text)) << c.text;
}

INSTANTIATE_TEST_SUITE_P (Locales, Rules, ::testing::ValuesIn (ravu::test::locales), ravu::test::localeName);

} // namespace
