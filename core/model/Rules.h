#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ravu::core::rules
{

/** The input rules that the sign-up, settings and room forms show next to a field and that
    the in-process fake service applies to requests, so that both agree to the character.
    Lengths count code points after conjoining Hangul jamo are composed into syllables.
    Pure functions, independent of the process locale; any thread. */

/** The outcome of every check. */
enum class Verdict : int
{
    ok = 0,
    empty = 1,
    tooShort = 2,
    tooLong = 3,
    badChars = 4,
    emoji = 5,    // an emoji, pictograph or invisible character
    badForm = 6,  // not shaped like an e-mail address
    weak = 7      // a password without a letter, a digit or a symbol
};

/** Conjoining jamo (L V, L V T, or a precomposed LV syllable and T) composed into syllables;
    every other character passes unchanged. With sourceLengths, appends for each character of the
    result how many characters of the text it stands for. */
juce::String composeHangul (const juce::String& text, std::vector<int>* sourceLengths = nullptr);

/** Code points of composeHangul of the text, untrimmed. */
int composedLength (const juce::String& text);

/** composeHangul of the text without leading and trailing white space: the stored form of
    nicknames, room titles and introductions. */
juce::String composedTrimmed (const juce::String& text);

/** Controls, joiners, variation selectors, emoji and pictograph blocks; not the plain space. */
bool isEmojiOrInvisible (juce::juce_wchar c) noexcept;

Verdict checkEmail (const juce::String& text);
Verdict checkUsername (const juce::String& text);
Verdict checkNickname (const juce::String& text);
Verdict checkPassword (const juce::String& text);
Verdict checkRoomTitle (const juce::String& text);
Verdict checkRoomIntro (const juce::String& text);

/** "2"-"9" and "A"-"Z" without "I" and "O". */
bool isRoomCodeChar (juce::juce_wchar c) noexcept;

/** Six characters whose upper-case forms are all room-code characters; not trimmed. */
bool isValidRoomCode (const juce::String& text);

/** The form fields whose verdicts have texts. */
enum class Field
{
    email,
    username,
    nickname,
    password
};

/** The message a form shows under the field for the verdict; empty when there is none. */
juce::String verdictText (Field field, Verdict verdict);

} // namespace ravu::core::rules
