/*
 * Holds the rules for social links: which platforms exist, how a handle is checked and how profile
 * addresses are read and built. Input from a text field passes through handleFromInput(), which
 * takes a handle out of a pasted address, and then checkHandle(); handleErrorFor() turns a failed
 * check into the error to show. Lists are handled by collectEditorLinks() for editor rows,
 * validateLinksJson() for JSON and sanitizeLinks() for display, all three relying on
 * checkHandle(). The platform facts come from one constant table.
 */
#include "core/model/Social.h"

#include "core/model/Rules.h"
#include "core/base/Text.h"

#include <algorithm>
#include <cstring>

namespace ravu::core::social
{

namespace
{

using text::utf8;

/** The platform table. The host names are the services' own: the bare web host (shown before
    the handle field and accepted in pasted addresses), the host of the profile address, and a
    second host that pasted addresses may name. */
struct PlatformInfo
{
    Platform platform;
    const char* id;
    const char* name;
    const char* webHost;
    const char* profileHost;
    const char* otherHost;   // nullptr: none
    const char* handleLead;  // between host and handle: "/" or "/@"
    const char* profileTail; // after the handle in the profile address
    bool escapeHandle;       // the handle is percent-escaped in the profile address
    // The general minimum; minHandleLength() lowers it for some YouTube handles.
    int shortest;            // for a handle without Han, Hangul, Kana or Ethiopic
    int longest;
};

constexpr PlatformInfo platformTable[] = {
    { Platform::instagram, "instagram", "인스타그램", "instagram.com", "www.instagram.com", "instagr.am", "/", "/", false, 1, 30 },
    { Platform::threads, "threads", "스레드", "threads.com", "www.threads.com", "threads.net", "/@", "", false, 1, 30 },
    { Platform::youtube, "youtube", "유튜브", "youtube.com", "www.youtube.com", nullptr, "/@", "", true, 3, 30 },
    { Platform::soundcloud, "soundcloud", "사운드클라우드", "soundcloud.com", "soundcloud.com", nullptr, "/", "", false, 3, 25 },
};

// Gives nullptr for a value without a row, which callers turn into an empty text, 0 or false.
const PlatformInfo* infoOf (Platform platform)
{
    for (const auto& info : platformTable)
        if (info.platform == platform)
            return &info;
    return nullptr;
}

// Platforms where a dot may not come first, last or twice in a row.
bool isDotted (Platform p) { return p == Platform::instagram || p == Platform::threads; }

// These characters, 0xB7 being the middle dot, may stand inside a YouTube handle but not at either
// end.
bool isYoutubeEdge (juce::juce_wchar c) { return c == '_' || c == '-' || c == '.' || c == 0xB7; }

// Both bounds of a range belong to it.
bool inRanges (juce::juce_wchar c, std::initializer_list<std::pair<juce::juce_wchar, juce::juce_wchar>> ranges)
{
    return std::any_of (ranges.begin(), ranges.end(), [c] (const auto& r) { return c >= r.first && c <= r.second; });
}

// Covers whole Hangul syllables such as 0xAC00 as well as separate jamo, so a handle counts as
// Hangul in either form.
bool isHanOrHangul (juce::juce_wchar c)
{
    return inRanges (c, { { 0x3400, 0x4DBF }, { 0x4E00, 0x9FFF }, { 0xF900, 0xFAFF }, { 0x20000, 0x3134F },
                          { 0xAC00, 0xD7A3 }, { 0x1100, 0x11FF }, { 0x3131, 0x318E }, { 0xA960, 0xA97F },
                          { 0xD7B0, 0xD7FF } });
}

bool isKanaOrEthiopic (juce::juce_wchar c)
{
    return inRanges (c, { { 0x1200, 0x139F }, { 0x2D80, 0x2DDF }, { 0x3041, 0x30FF }, { 0x31F0, 0x31FF },
                          { 0xAB00, 0xAB2F }, { 0xFF66, 0xFF9F } });
}

// Capitals are refused outside YouTube, so text must have gone through storedCase() first: "Ravu"
// fails for Instagram where "ravu" passes.
bool isAllowed (Platform platform, juce::juce_wchar c)
{
    const bool lowerOrDigit = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    switch (platform)
    {
        case Platform::instagram:
        case Platform::threads:    return lowerOrDigit || c == '.' || c == '_';
        case Platform::soundcloud: return lowerOrDigit || c == '-' || c == '_';
        case Platform::youtube:    return text::isLetterOrDigit (c) || isYoutubeEdge (c);
    }
    return false;
}

bool hasAcceptedHost (Platform platform, const juce::String& host)
{
    const auto* info = infoOf (platform);
    return info != nullptr && (host == info->webHost || (info->otherHost != nullptr && host == info->otherHost));
}

bool isOneOf (const juce::String& s, std::initializer_list<const char*> words)
{
    return std::any_of (words.begin(), words.end(), [&s] (const char* w) { return s == w; });
}

// Bytes of the UTF-8 form outside letters, digits and , $ _ - . * ! ' ( ) become %XX.
juce::String escapeForPath (const juce::String& handle)
{
    constexpr const char* hex = "0123456789ABCDEF";
    juce::String out;
    for (auto* p = handle.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = static_cast<unsigned char> (*p);
        // Works on single bytes, so a Hangul syllable becomes three escapes: 0xAC00 gives
        // "%EA%B0%80". The loop ends before the zero byte, which strchr would otherwise find as
        // the end of its list.
        if (juce::CharacterFunctions::isLetterOrDigit (*p) || std::strchr (",$_-.*!'()", byte) != nullptr)
            out << *p;
        else
            out << '%' << hex[byte >> 4] << hex[byte & 15];
    }
    return out;
}

// "+" becomes a blank and %XX that byte; none when the bytes are no UTF-8 text.
std::optional<juce::String> decodeUrlSegment (const juce::String& segment)
{
    juce::MemoryOutputStream bytes;
    for (auto* p = segment.toRawUTF8(); *p != 0; ++p)
    {
        // The second digit is looked at only when the first one is valid, so a "%" at the very end
        // does not lead to a read past the terminator.
        const int high = *p == '%' ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[1]) : -1;
        const int low = high >= 0 ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[2]) : -1;
        // A "%" without two hex digits after it is kept as it is: "100%" stays "100%".
        if (low >= 0)
        {
            bytes.writeByte (static_cast<char> (high * 16 + low));
            p += 2;
        }
        else
            bytes.writeByte (*p == '+' ? ' ' : *p);
    }

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = static_cast<int> (bytes.getDataSize());
    // A zero byte, as from "%00", is refused too, since it would end the text early.
    if (std::find (data, data + size, '\0') != data + size || ! text::isValidUtf8 (data, (size_t) size))
        return std::nullopt;
    return juce::String::fromUTF8 (data, size);
}

// YouTube handles keep their capitals; the others are stored in lower case, the form isAllowed()
// accepts.
juce::String storedCase (Platform platform, const juce::String& handle)
{
    return platform == Platform::youtube ? rules::composeHangul (handle) : text::toLowerAscii (handle);
}

} // namespace

const std::vector<Platform>& platforms()
{
    static const std::vector<Platform> all { Platform::instagram, Platform::threads, Platform::youtube, Platform::soundcloud };
    return all;
}

// The match is exact: "instagram" is found, "Instagram" is not.
std::optional<Platform> platformFromId (const juce::String& id)
{
    for (const auto& info : platformTable)
        if (id == info.id)
            return info.platform;
    return std::nullopt;
}

juce::String platformId (Platform platform)
{
    const auto* info = infoOf (platform);
    return info != nullptr ? juce::String (info->id) : juce::String();
}

juce::String platformName (Platform platform)
{
    const auto* info = infoOf (platform);
    return info != nullptr ? utf8 (info->name) : juce::String();
}

juce::String profilePrefix (Platform platform)
{
    const auto* info = infoOf (platform);
    return info != nullptr ? juce::String (info->webHost) + info->handleLead : juce::String();
}

// Meant for a handle that passed checkHandle(): outside YouTube it goes into the address
// unescaped, as the characters allowed there need no escaping.
juce::String profileUrl (Platform platform, const juce::String& handle)
{
    const auto* info = infoOf (platform);
    if (info == nullptr)
        return {};
    return juce::String ("https://") + info->profileHost + info->handleLead
         + (info->escapeHandle ? escapeForPath (handle) : handle) + info->profileTail;
}

juce::String linkLabel (Platform platform, const juce::String& handle)
{
    return platformName (platform) + utf8 (" · ") + handle;
}

juce::String openLabel (Platform platform)
{
    return platformName (platform) + utf8 (" 열기");
}

int minHandleLength (Platform platform, const juce::String& handle)
{
    const auto* info = infoOf (platform);
    if (info == nullptr)
        return 0;
    // One such character anywhere lowers the minimum for the whole handle. Han and Hangul are
    // tested first, so a handle mixing them with Kana needs 1 character rather than 2.
    if (platform == Platform::youtube)
    {
        if (text::containsAny (handle, isHanOrHangul))
            return 1;
        if (text::containsAny (handle, isKanaOrEthiopic))
            return 2;
    }
    return info->shortest;
}

int maxHandleLength (Platform platform)
{
    const auto* info = infoOf (platform);
    return info != nullptr ? info->longest : 0;
}

// The first rule broken decides the result, so the order matters. The handle is taken as it is,
// without trimming or change of case.
HandleCheck checkHandle (Platform platform, const juce::String& handle)
{
    if (handle.isEmpty())
        return HandleCheck::empty;
    for (auto p = handle.getCharPointer(); ! p.isEmpty();)
        if (! isAllowed (platform, p.getAndAdvance()))
            return HandleCheck::badCharacter;

    const auto first = handle[0];
    const auto last = handle.getLastCharacter();

    // Two dots in a row count as badStart wherever they are: "a..b" gives it for Instagram.
    if ((isDotted (platform) && (first == '.' || handle.contains (".."))) || (platform == Platform::youtube && isYoutubeEdge (first)))
        return HandleCheck::badStart;

    // Counts characters, not bytes: three Hangul syllables have length 3.
    const int length = handle.length();
    if (length > maxHandleLength (platform))
        return HandleCheck::tooLong;
    if (length < minHandleLength (platform, handle))
        return HandleCheck::tooShort;

    // Comes after the length checks, so "a-" for YouTube is tooShort and not badEnd.
    if ((isDotted (platform) && last == '.') || (platform == Platform::youtube && isYoutubeEdge (last)))
        return HandleCheck::badEnd;
    return HandleCheck::ok;
}

std::optional<HandleError> handleErrorFor (Platform platform, const juce::String& input)
{
    const auto check = checkHandle (platform, input);
    // An empty field is no error to show.
    if (check == HandleCheck::ok || check == HandleCheck::empty)
        return std::nullopt;
    // Tested first, because the slashes of such an address already make it badCharacter and it
    // would be reported as chars.
    if (platform == Platform::youtube && isYoutubeLegacyUrl (input))
        return HandleError::youtubeLegacy;
    if (check == HandleCheck::badCharacter)
        return HandleError::chars;
    // Looks at the text itself rather than at the check result: 31 characters ending in a dot are
    // tooLong, but the dot is what gets reported.
    if (isDotted (platform) && (input.startsWithChar ('.') || input.endsWithChar ('.') || input.contains ("..")))
        return HandleError::dots;
    // In the same way "a-" is reported as edge although checkHandle() calls it tooShort.
    if (platform == Platform::youtube && (isYoutubeEdge (input[0]) || isYoutubeEdge (input.getLastCharacter())))
        return HandleError::edge;
    if (check == HandleCheck::tooShort || check == HandleCheck::tooLong)
        return HandleError::length;
    return HandleError::chars;
}

HandleError handleError (Platform platform, const juce::String& input)
{
    // Empty or valid input also yields chars, so the result means something only for input known
    // to be wrong.
    return handleErrorFor (platform, input).value_or (HandleError::chars);
}

juce::String handleErrorName (HandleError error)
{
    switch (error)
    {
        case HandleError::chars:         return "chars";
        case HandleError::length:        return "length";
        case HandleError::dots:          return "dots";
        case HandleError::edge:          return "edge";
        case HandleError::youtubeLegacy: return "youtubeLegacy";
    }
    return {};
}

juce::String handleErrorText (HandleError error, Platform platform, const juce::String& handle)
{
    switch (error)
    {
        case HandleError::chars:         return utf8 ("아이디에 쓸 수 없는 글자가 있어요");
        case HandleError::dots:          return utf8 ("마침표는 처음과 끝, 연달아 쓸 수 없어요");
        case HandleError::edge:          return utf8 ("기호는 처음과 끝에 쓸 수 없어요");
        case HandleError::youtubeLegacy: return utf8 ("@로 시작하는 유튜브 핸들을 넣어 주세요");
        case HandleError::length:
            if (infoOf (platform) == nullptr)
                return {};
            // The lower bound depends on the handle: "ab" for YouTube gives "3~30", a single Kana
            // character gives "2~30".
            return utf8 ("아이디는 ") + juce::String (minHandleLength (platform, handle)) + "~"
                 + juce::String (maxHandleLength (platform)) + utf8 ("자로 넣어 주세요");
    }
    return {};
}

bool isYoutubeLegacyUrl (const juce::String& input)
{
    juce::String host;
    juce::StringArray segments;
    // A second segment is required: "youtube.com/c/name" is a legacy address, "youtube.com/c" is
    // not.
    return parseLinkUrl (input, host, segments) && hasAcceptedHost (Platform::youtube, host) && segments.size() > 1
        && isOneOf (text::toLowerAscii (segments[0]), { "c", "user", "channel" });
}

bool isUnicodeSpace (juce::juce_wchar c) noexcept
{
    return text::isSpace (c);
}

juce::String trimUnicodeSpace (const juce::String& s)
{
    return text::trim (s);
}

bool parseLinkUrl (const juce::String& input, juce::String& host, juce::StringArray& segments)
{
    host.clear();
    segments.clear();

    auto t = text::trim (input);
    if (text::startsWithIgnoringAsciiCase (t, "https://"))
        t = t.substring (8);
    else if (text::startsWithIgnoringAsciiCase (t, "http://"))
        t = t.substring (7);

    const int pathStart = t.indexOfAnyOf ("/?#");
    host = text::toLowerAscii (pathStart < 0 ? t : t.substring (0, pathStart));
    for (bool stripped = true; stripped;)
    {
        stripped = false;
        for (const char* label : { "www.", "m.", "mobile." })
            if (host.startsWith (label))
            {
                host = host.substring ((int) std::strlen (label));
                stripped = true;
            }
    }
    if (pathStart < 0)
        return false;

    auto path = t.substring (pathStart);
    // Cut before splitting, so that a slash inside the query makes no segment.
    if (const int cut = path.indexOfAnyOf ("?#"); cut >= 0)
        path = path.substring (0, cut);

    for (int start = 0; start <= path.length();)
    {
        int end = path.indexOfChar (start, '/');
        if (end < 0)
            end = path.length();
        // Blank pieces from leading, doubled or trailing slashes are skipped: "/stories//ravu/"
        // gives "stories" and "ravu".
        if (const auto piece = path.substring (start, end); ! text::isBlank (piece))
            segments.add (piece);
        start = end + 1;
    }
    return true;
}

std::optional<juce::String> extractHandleFromUrl (Platform platform, const juce::String& input)
{
    juce::String host;
    juce::StringArray segments;
    // The segments can be empty even after a successful parse, as with "instagram.com/?x=1", so
    // this is tested before segments[0] is used.
    if (! parseLinkUrl (input, host, segments) || ! hasAcceptedHost (platform, host) || segments.isEmpty())
        return std::nullopt;

    const auto& first = segments[0];
    const auto lower = text::toLowerAscii (first);
    switch (platform)
    {
        case Platform::instagram:
            // In a story address the handle is the second segment.
            if (lower == "stories")
                return segments.size() > 1 ? std::optional (segments[1]) : std::nullopt;
            // First segments that are not taken as handles: "/p/abc" yields none instead of "p".
            if (isOneOf (lower, { "p", "reel", "reels", "tv", "explore", "accounts", "direct" }))
                return std::nullopt;
            return first;
        case Platform::threads:
            return first.startsWithChar ('@') ? std::optional (first) : std::nullopt;
        case Platform::youtube:
            // The result keeps its "@", which handleFromInput() removes; a segment that does not
            // decode yields none.
            return first.startsWithChar ('@') ? decodeUrlSegment (first) : std::nullopt;
        case Platform::soundcloud:
            if (isOneOf (lower, { "discover", "search", "stream", "upload", "you", "charts", "tags", "feed" }))
                return std::nullopt;
            return first;
    }
    return std::nullopt;
}

juce::String handleFromInput (Platform platform, const juce::String& input)
{
    auto t = text::trim (input);
    // An address of another platform is not taken apart. It stays whole, and its slash later fails
    // checkHandle().
    if (const auto fromUrl = extractHandleFromUrl (platform, t))
        t = text::trim (*fromUrl);
    // Removes repeated signs and the blanks after them: "@ @Ravu" becomes "Ravu".
    while (t.startsWithChar ('@'))
        t = text::trim (t.substring (1));
    return storedCase (platform, t);
}

// Stricter than handleFromInput(): it takes no address apart and removes a single "@", so "@@ravu"
// becomes "@ravu" and fails the check in validateLinksJson().
juce::String normalizeHandle (Platform platform, const juce::String& input)
{
    auto t = text::trim (input);
    if (t.startsWithChar ('@'))
        t = t.substring (1);
    return storedCase (platform, t);
}

// Gives none as soon as a filled row fails its check, leaving rowIndices untouched. On success
// rowIndices runs parallel to the links, with -1 for a kept one: rows 0 and 2 filled and a kept
// link at position 1 give 0, -1, 2.
std::optional<std::vector<SocialLink>> collectEditorLinks (const std::vector<EditorRow>& rows,
                                                           const std::vector<KeptLink>& kept,
                                                           std::vector<int>* rowIndices)
{
    std::vector<SocialLink> links;
    std::vector<int> indices;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        if (row.handle.isEmpty())
            continue;
        if (checkHandle (row.platform, row.handle) != HandleCheck::ok)
            return std::nullopt;
        links.push_back ({ platformId (row.platform), row.handle });
        indices.push_back (static_cast<int> (i));
    }

    for (const auto& link : kept)
    {
        // The position counts the kept links already inserted, and one outside the list is moved
        // to its nearest end: 9 in a list of two becomes 2.
        const auto at = static_cast<std::ptrdiff_t> (std::clamp (link.position, 0, static_cast<int> (links.size())));
        links.insert (links.begin() + at, { link.platform, link.handle });
        indices.insert (indices.begin() + at, -1);
    }

    if (rowIndices != nullptr)
        *rowIndices = std::move (indices);
    return links;
}

// None means success. On an error links holds just the entries accepted before the faulty one.
std::optional<LinksError> validateLinksJson (const juce::var& value, std::vector<SocialLink>& links)
{
    links.clear();
    const auto* array = value.getArray();
    if (array == nullptr)
    {
        // A JSON null reads as void, so it gets the same message as an absent value.
        const bool missing = value.isVoid() || value.isUndefined();
        return LinksError { "social_links", utf8 (missing ? "모두 지우려면 빈 목록([])을 보내 주세요" : "SNS 링크 형식이 맞지 않아요") };
    }
    if (array->size() > 3)
        return LinksError { "social_links", utf8 ("SNS 링크는 3개까지 넣을 수 있어요") };

    std::vector<Platform> seen;
    for (int i = 0; i < array->size(); ++i)
    {
        const auto path = "social_links[" + juce::String (i) + "]";
        const auto* object = array->getReference (i).getDynamicObject();
        if (object == nullptr)
            return LinksError { path, utf8 ("SNS 링크 형식이 맞지 않아요") };

        const auto& platformValue = object->getProperty ("platform");
        const auto platform = platformValue.isString() ? platformFromId (platformValue.toString()) : std::nullopt;
        if (! platform)
            return LinksError { path + ".platform", utf8 ("지원하지 않는 SNS예요") };
        if (std::find (seen.begin(), seen.end(), *platform) != seen.end())
            return LinksError { path + ".platform", utf8 ("같은 SNS는 하나만 넣을 수 있어요") };
        seen.push_back (*platform);

        const auto& handleValue = object->getProperty ("handle");
        // A handle that is no string is treated as empty and gets that message.
        const auto handle = handleValue.isString() ? normalizeHandle (*platform, handleValue.toString()) : juce::String();
        if (handle.isEmpty())
            return LinksError { path + ".handle", utf8 ("아이디를 입력해 주세요") };
        // Checked before the general rules, which would refuse the slash with a less helpful
        // message.
        if (handle.containsChar ('/'))
            return LinksError { path + ".handle", utf8 ("주소 전체가 아니라 아이디만 넣어 주세요") };
        if (checkHandle (*platform, handle) != HandleCheck::ok)
            return LinksError { path + ".handle", platformName (*platform) + utf8 (" 아이디 규칙에 맞지 않아요") };

        links.push_back ({ platformId (*platform), handle });
    }
    return std::nullopt;
}

bool isCanonical (const std::vector<SocialLink>& links)
{
    std::vector<SocialLink> normalised;
    // A list passes only if validation changes nothing: "Ravu" for Instagram comes back as "ravu"
    // and so is not canonical. The validation must run first, as it fills normalised.
    return ! validateLinksJson (toJson (links), normalised) && normalised == links;
}

// Leaves out bad entries instead of refusing the list, and does not repair them: a handle with a
// capital is dropped for Instagram.
std::vector<SocialLink> sanitizeLinks (const std::vector<SocialLink>& links)
{
    std::vector<SocialLink> shown;
    for (const auto& link : links)
    {
        const auto platform = platformFromId (link.platform);
        // Compares with the accepted links only, so a faulty entry does not block a later good one
        // for the same platform.
        const bool repeated = std::any_of (shown.begin(), shown.end(),
                                           [&] (const SocialLink& s) { return s.platform == link.platform; });
        if (platform && ! repeated && checkHandle (*platform, link.handle) == HandleCheck::ok)
            shown.push_back (link);
        // The same limit of three as in validateLinksJson(); later links are dropped.
        if (shown.size() == 3)
            break;
    }
    return shown;
}

} // namespace ravu::core::social
