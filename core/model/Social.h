#pragma once

#include "core/model/SocialLink.h"

#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

namespace ravu::core::social
{

/** The outside services whose profiles a user can link, their handle rules, the reading of
    pasted profile addresses, and the check of a "social_links" list as the service applies
    it. The settings page's links editor, the profile view and the in-process fake service
    use these. Pure functions, independent of the process locale; any thread. */

enum class Platform : int
{
    instagram = 0,
    threads = 1,
    youtube = 2,
    soundcloud = 3
};

/** The four platforms in the order the links editor offers them. */
const std::vector<Platform>& platforms();

/** Exact, case-sensitive match of the id texts. */
std::optional<Platform> platformFromId (const juce::String& id);

// Texts of the platform table; empty for a value that is no platform.
juce::String platformId (Platform platform);
juce::String platformName (Platform platform);
juce::String profilePrefix (Platform platform); // shown before the handle field, e.g. "youtube.com/@"

/** The profile address of a stored handle; empty for a value that is no platform. */
juce::String profileUrl (Platform platform, const juce::String& handle);

/** The name, " · ", the handle. */
juce::String linkLabel (Platform platform, const juce::String& handle);

/** The name followed by " 열기". */
juce::String openLabel (Platform platform);

/** The shortest handle the platform takes; for YouTube it depends on the handle's script. */
int minHandleLength (Platform platform, const juce::String& handle);
int maxHandleLength (Platform platform);

enum class HandleCheck : int
{
    ok = 0,
    empty = 1,
    badCharacter = 2,
    badStart = 3, // also two dots in a row
    badEnd = 4,
    tooShort = 5,
    tooLong = 6
};

HandleCheck checkHandle (Platform platform, const juce::String& handle);

/** The error shown to the user for an unacceptable handle. */
enum class HandleError : int
{
    chars = 0,
    length = 1,
    dots = 2,          // Instagram or Threads: a dot first or last, or two in a row
    edge = 3,          // YouTube: a symbol first or last
    youtubeLegacy = 4  // an old-style channel address instead of a handle
};

/** None when the input is acceptable or empty. */
std::optional<HandleError> handleErrorFor (Platform platform, const juce::String& input);

/** handleErrorFor, or chars when it finds nothing: for a list the service refused. */
HandleError handleError (Platform platform, const juce::String& input);

juce::String handleErrorName (HandleError error);

/** The message for the error. The length message names the shortest length that applies to
    the handle (a one-character Kana YouTube handle needs 2, a Latin one 3); without a handle
    it names the platform's shortest length for an empty text. */
juce::String handleErrorText (HandleError error, Platform platform, const juce::String& handle = {});

/** A YouTube address whose path begins "c", "user" or "channel" and goes on. */
bool isYoutubeLegacyUrl (const juce::String& input);

bool isUnicodeSpace (juce::juce_wchar c) noexcept;
juce::String trimUnicodeSpace (const juce::String& text);

/** Takes a pasted address apart: the host without "www.", "m." and "mobile." labels, lower-
    cased, and the non-blank path segments before any query or fragment. False when the text
    has no "/", "?" or "#" after the host. */
bool parseLinkUrl (const juce::String& text, juce::String& host, juce::StringArray& segments);

/** The handle a profile address on the platform names; none for another host, a reserved
    path or no path. */
std::optional<juce::String> extractHandleFromUrl (Platform platform, const juce::String& text);

/** The handle a typed or pasted text stands for: trimmed, taken out of a profile address,
    without leading "@"; YouTube handles keep their case with jamo composed, others are
    lower-cased. */
juce::String handleFromInput (Platform platform, const juce::String& input);

/** The stored form of a handle: trimmed, one leading "@" removed, then cased as above. */
juce::String normalizeHandle (Platform platform, const juce::String& text);

/** A row of the links editor. */
struct EditorRow
{
    Platform platform = Platform::instagram;
    juce::String handle;
};

/** A link of a platform this program does not know, kept at its place in the list. */
struct KeptLink
{
    int position = 0;
    juce::String platform;
    juce::String handle;
};

/** The list the links editor saves: the rows with a handle, then each kept link inserted at its
    position (clamped to the list). None as soon as one row's handle is not acceptable.
    rowIndices, when given, receives per link the editor row it came from, or -1. */
std::optional<std::vector<SocialLink>> collectEditorLinks (const std::vector<EditorRow>& rows,
                                                           const std::vector<KeptLink>& kept,
                                                           std::vector<int>* rowIndices = nullptr);

/** The first problem of a "social_links" value: the field path and its message. */
struct LinksError
{
    juce::String field;
    juce::String message;
};

/** Checks a "social_links" value as the service does. Without error, links holds the
    normalised links in order; after an error it is incomplete. */
std::optional<LinksError> validateLinksJson (const juce::var& value, std::vector<SocialLink>& links);

/** True when the list passes validateLinksJson unchanged, that is, already in stored form. */
bool isCanonical (const std::vector<SocialLink>& links);

/** The links a profile shows: known platforms, each once, with acceptable handles, at most 3. */
std::vector<SocialLink> sanitizeLinks (const std::vector<SocialLink>& links);

} // namespace ravu::core::social
