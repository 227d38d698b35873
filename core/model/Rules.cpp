/*
 * Composes Hangul jamo into syllables, checks form input and turns a failed check into its Korean
 * message. The nickname, title and introduction checks trim and compose the text first and measure
 * the result, while e-mail, username, password and room code are judged exactly as given, spaces
 * included. A check returns at the first rule that is broken, so the order of its tests decides
 * which message the user sees. No state is kept between calls.
 */
#include "core/model/Rules.h"

#include "core/base/Text.h"


namespace ravu::core::rules
{

namespace
{

// The Unicode bases for composing by arithmetic. tBase lies one below the first trailing
// consonant, 0x11A8, so that an offset of 0 stands for a syllable without one.
constexpr juce::juce_wchar lBase = 0x1100, vBase = 0x1161, tBase = 0x11A7, sBase = 0xAC00;
constexpr int vCount = 21, tCount = 28;

bool isLeading (juce::juce_wchar c) noexcept  { return c >= 0x1100 && c <= 0x1112; }
bool isVowel (juce::juce_wchar c) noexcept    { return c >= 0x1161 && c <= 0x1175; }
bool isTrailing (juce::juce_wchar c) noexcept { return c >= 0x11A8 && c <= 0x11C2; }
bool isSyllable (juce::juce_wchar c) noexcept { return c >= 0xAC00 && c <= 0xD7A3; }
// Each leading and vowel pair owns 28 consecutive code points, the first of them without a
// trailing consonant, so a remainder of 0 marks a syllable that can still take one.
bool isLvSyllable (juce::juce_wchar c) noexcept { return isSyllable (c) && (c - sBase) % tCount == 0; }

} // namespace

// Holds back at most one character that may still grow and writes it once the next one cannot join
// it. The jamo 0x1112, 0x1161, 0x11AB show the path: the first is held, the second makes it 0xAC00
// + (18 * 21 + 0) * 28 = 0xD558, and the third adds 4, giving 0xD55C with a source length of 3.
juce::String composeHangul (const juce::String& text, std::vector<int>* sourceLengths)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    juce::juce_wchar pending = 0; // a leading consonant or a syllable that may still grow; 0: none
    int pendingLength = 0;        // the characters of the text it stands for
    const auto emit = [&] (juce::juce_wchar c, int length)
    {
        // One length goes out with each character, so the lengths appended in a call match the
        // result one to one and add up to the text's length. Entries already in the vector stay in
        // front.
        out += c;
        if (sourceLengths != nullptr)
            sourceLengths->push_back (length);
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // With nothing pending, the value 0 is neither a leading consonant nor a syllable, so this
        // test and the next both fail.
        if (isLeading (pending) && isVowel (c))
        {
            pending = sBase + ((pending - lBase) * vCount + (c - vBase)) * tCount;
            ++pendingLength;
            continue;
        }
        if (isLvSyllable (pending) && isTrailing (c))
        {
            emit ((juce::juce_wchar) (pending + (c - tBase)), pendingLength + 1); // an LVT syllable takes nothing more
            pending = 0;
            continue;
        }
        // The held character has to go out before the current one is looked at, or the two would
        // change places.
        if (pending != 0)
            emit (pending, pendingLength);
        pending = 0;

        if (isLeading (c) || isSyllable (c))
        {
            pending = c;
            pendingLength = 1;
        }
        else
            emit (c, 1);
    }
    // Without this, a text ending in a leading consonant or a syllable without a trailing one
    // would lose its last character.
    if (pending != 0)
        emit (pending, pendingLength);
    return out;
}

int composedLength (const juce::String& text)
{
    return composeHangul (text).length();
}

juce::String composedTrimmed (const juce::String& text)
{
    return composeHangul (text::trim (text));
}

bool isEmojiOrInvisible (juce::juce_wchar c) noexcept
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F)
        || (c >= 0xE0100 && c <= 0xE01EF) || c >= 0x1F000 || (c >= 0x2600 && c <= 0x27BF)
        || c == 0xA9 || c == 0xAE || c == 0x2122 || c == 0x2139 || (c >= 0x2190 && c <= 0x21FF)
        || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2500 && c <= 0x25FF)
        || (c >= 0x2B00 && c <= 0x2BFF) || c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299;
}

Verdict checkEmail (const juce::String& text)
{
    if (text.isEmpty())
        return Verdict::empty;
    if (text.length() > 254)
        return Verdict::tooLong;
    if (text.containsAnyOf (" \t\r\n"))
        return Verdict::badForm;

    // The index is -1 without an "@" and 0 when nothing stands before it, so one comparison
    // rejects both; a different last index means a second "@".
    const int at = text.indexOfChar ('@');
    if (at < 1 || at != text.lastIndexOfChar ('@'))
        return Verdict::badForm;

    const auto domain = text.substring (at + 1);
    if (domain.isEmpty() || ! domain.containsChar ('.') || domain.startsWithChar ('.')
        || domain.endsWithChar ('.') || domain.contains (".."))
        return Verdict::badForm;
    return Verdict::ok;
}

Verdict checkUsername (const juce::String& text)
{
    if (text.isEmpty())
        return Verdict::empty;
    // Characters are tested before length, so "Ab" is reported as badChars and not as tooShort.
    if (! text.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_"))
        return Verdict::badChars;

    const int length = text.length();
    if (length <= 3)
        return Verdict::tooShort;
    if (length >= 17)
        return Verdict::tooLong;
    return Verdict::ok;
}

// Emoji are looked for before the length is measured, so a single emoji gives the emoji verdict.
// Three jamo that form one syllable count as one character and are too short.
Verdict checkNickname (const juce::String& text)
{
    const auto name = composedTrimmed (text);
    if (name.isEmpty())
        return Verdict::empty;
    if (text::containsAny (name, isEmojiOrInvisible))
        return Verdict::emoji;

    const int length = name.length();
    if (length < 2)
        return Verdict::tooShort;
    if (length > 12)
        return Verdict::tooLong;
    return Verdict::ok;
}

Verdict checkPassword (const juce::String& text)
{
    if (text.isEmpty())
        return Verdict::empty;

    bool letter = false, digit = false, symbol = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The printable ASCII range without the space; a Hangul letter or a blank ends the check
        // here, whatever the length.
        if (c < '!' || c > '~')
            return Verdict::badChars;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            letter = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            symbol = true;
    }

    const int length = text.length();
    if (length < 8)
        return Verdict::tooShort;
    if (length > 128)
        return Verdict::tooLong;
    // Reached only with an acceptable length: "abc" is tooShort, while "abcdefgh" is weak for want
    // of a digit and a symbol.
    return letter && digit && symbol ? Verdict::ok : Verdict::weak;
}

Verdict checkRoomTitle (const juce::String& text)
{
    const auto title = composedTrimmed (text);
    if (title.isEmpty())
        return Verdict::empty;
    return title.length() > 30 ? Verdict::tooLong : Verdict::ok;
}

// Unlike a title, an introduction may be empty.
Verdict checkRoomIntro (const juce::String& text)
{
    return composedTrimmed (text).length() > 80 ? Verdict::tooLong : Verdict::ok;
}

bool isRoomCodeChar (juce::juce_wchar c) noexcept
{
    return (c >= '2' && c <= '9') || (c >= 'A' && c <= 'Z' && c != 'I' && c != 'O');
}

bool isValidRoomCode (const juce::String& text)
{
    if (text.length() != 6)
        return false;
    // Upper-casing serves the comparison only: "ab23cd" is valid but stays in lower case for the
    // caller, and "abo234" fails because its "o" becomes the excluded "O".
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! isRoomCodeChar (text::toUpperAscii (p.getAndAdvance())))
            return false;
    return true;
}

juce::String verdictText (Field field, Verdict verdict)
{
    struct Row
    {
        Field field;
        Verdict verdict;
        const char* text;
    };
    static constexpr Row rows[] = {
        { Field::email, Verdict::empty, "이메일을 입력해 주세요" },
        { Field::email, Verdict::tooLong, "이메일이 너무 길어요" },
        { Field::email, Verdict::badForm, "이메일 형식이 맞지 않아요" },
        { Field::nickname, Verdict::empty, "닉네임을 입력해 주세요" },
        { Field::nickname, Verdict::tooShort, "2자 이상 입력해 주세요" },
        { Field::nickname, Verdict::tooLong, "12자까지 쓸 수 있어요" },
        { Field::nickname, Verdict::emoji, "이모지는 쓸 수 없어요" },
        { Field::password, Verdict::tooShort, "8자 이상 입력해 주세요" },
        { Field::password, Verdict::tooLong, "128자까지 쓸 수 있어요" },
        { Field::password, Verdict::badChars, "영문, 숫자, 특수문자만 쓸 수 있어요 (공백 제외)" },
        { Field::password, Verdict::weak, "영문, 숫자, 특수문자를 하나씩 넣어 주세요" },
    };

    // The username has one text that states the whole rule, shown for every verdict but ok, so it
    // needs no rows in the table.
    if (field == Field::username)
        return verdict == Verdict::ok ? juce::String()
                                      : text::utf8 ("영문 소문자, 숫자, 밑줄(_)로 4–16자를 입력해 주세요");
    // A pair without a row, such as an empty password or any ok verdict, falls through to the
    // empty string.
    for (const auto& row : rows)
        if (row.field == field && row.verdict == verdict)
            return text::utf8 (row.text);
    return {};
}

} // namespace ravu::core::rules
