/*
 * Runs the rules for social handles and links through tables of cases, from the fixed strings of a
 * platform up to whole lists. Typed text or a pasted address becomes a handle in handleFromInput,
 * checkHandle judges it, and the error functions turn a refusal into a message. The list tests
 * apply the same rules to JSON input, stored links and editor rows. Each test runs once per test
 * locale, because the results must not change with it.
 */
#include "core/model/Social.h"
#include "core/base/Text.h"

#include "support/LocaleTest.h"

#include <gtest/gtest.h>

namespace
{

using ravu::core::text::utf8;
using namespace ravu::core::social;
using ravu::core::SocialLink;
using ravu::test::LocaleTest;


constexpr auto ig = Platform::instagram;
constexpr auto th = Platform::threads;
constexpr auto yt = Platform::youtube;
constexpr auto sc = Platform::soundcloud;

class Social : public LocaleTest
{
};

TEST_P (Social, PlatformTable)
{
    const struct
    {
        Platform platform;
        const char *id, *name, *prefix, *url;
    } cases[] = {
        { ig, "instagram", "인스타그램", "instagram.com/", "https://www.instagram.com/me.too/" },
        { th, "threads", "스레드", "threads.com/@", "https://www.threads.com/@me.too" },
        { yt, "youtube", "유튜브", "youtube.com/@", "https://www.youtube.com/@me.too" },
        { sc, "soundcloud", "사운드클라우드", "soundcloud.com/", "https://soundcloud.com/me.too" },
    };
    ASSERT_EQ (platforms(), (std::vector<Platform> { ig, th, yt, sc }));
    for (const auto& c : cases)
    {
        EXPECT_EQ (platformId (c.platform), c.id);
        EXPECT_EQ (platformName (c.platform), utf8 (c.name));
        EXPECT_EQ (profilePrefix (c.platform), c.prefix);
        EXPECT_EQ (profileUrl (c.platform, "me.too"), c.url);
        EXPECT_EQ (platformFromId (c.id), c.platform);
    }
    // Ids match by exact case, and a value outside the four platforms gives empty text.
    EXPECT_EQ (platformFromId ("YouTube"), std::nullopt);
    EXPECT_EQ (platformId (Platform (7)), "");
    EXPECT_EQ (profileUrl (Platform (7), "x"), "");
    // The handle is encoded as UTF-8 bytes, so 가 becomes %EA%B0%80. The slash becomes %2F, or it
    // would start a new path segment.
    EXPECT_EQ (profileUrl (yt, utf8 ("가 b/c,$_-.*!'()")), "https://www.youtube.com/@%EA%B0%80%20b%2Fc,$_-.*!'()");
    EXPECT_EQ (linkLabel (sc, "abc"), utf8 ("사운드클라우드 · abc"));
    EXPECT_EQ (openLabel (ig), utf8 ("인스타그램 열기"));
}

// A handle that breaks several rules gets one result, so the order of the checks matters. Thirty
// letters and a dot on Threads break both the length and the end rule and give tooLong. A double
// dot inside an Instagram handle counts as badStart, so that value does not always point at the
// first character.
TEST_P (Social, CheckHandle)
{
    const auto letters = [] (int n) { return juce::String::repeatedString ("a", n); };
    // The shortest YouTube handle depends on its script: 가 passes alone, アイ passes where ア fails,
    // and Latin text needs three characters, so Éa is too short. Letters outside ASCII are
    // allowed, even ª, but the U+3164 filler, signs such as × and emoji are not.
    const struct
    {
        Platform platform;
        juce::String handle;
        HandleCheck expected;
    } cases[] = {
        { ig, "", HandleCheck::empty },
        { ig, "a", HandleCheck::ok },
        { ig, "a.b_c9", HandleCheck::ok },
        { ig, "a..b", HandleCheck::badStart },
        { ig, ".a", HandleCheck::badStart },
        { ig, "a.", HandleCheck::badEnd },
        { ig, "A", HandleCheck::badCharacter },
        { ig, "a-b", HandleCheck::badCharacter },
        { ig, letters (30), HandleCheck::ok },
        { ig, letters (31), HandleCheck::tooLong },
        { th, letters (30) + ".", HandleCheck::tooLong }, // length before the end
        { sc, "ab", HandleCheck::tooShort },
        { sc, "a.b", HandleCheck::badCharacter },
        { sc, "-a_", HandleCheck::ok },
        { sc, letters (25), HandleCheck::ok },
        { sc, letters (26), HandleCheck::tooLong },
        { yt, "ab", HandleCheck::tooShort },
        { yt, "AbC", HandleCheck::ok },
        { yt, utf8 ("가"), HandleCheck::ok },
        { yt, utf8 ("ア"), HandleCheck::tooShort },
        { yt, utf8 ("アイ"), HandleCheck::ok },
        { yt, utf8 ("ሀ"), HandleCheck::tooShort },
        { yt, utf8 ("Éa"), HandleCheck::tooShort },
        { yt, utf8 ("a·b"), HandleCheck::ok },
        { yt, "_abc", HandleCheck::badStart },
        { yt, utf8 ("·abc"), HandleCheck::badStart },
        { yt, "abc-", HandleCheck::badEnd },
        { yt, "ab c", HandleCheck::badCharacter },
        { yt, utf8 ("ab\u3000c"), HandleCheck::badCharacter },
        { yt, utf8 ("ab\u1680c"), HandleCheck::badCharacter }, // white space only to a UTF-8 locale's tables
        { yt, utf8 ("ab\u00A0c"), HandleCheck::badCharacter },
        { yt, utf8 ("ab😀"), HandleCheck::badCharacter },
        { yt, utf8 ("ab×c"), HandleCheck::badCharacter },
        { yt, utf8 ("ab\u3164c"), HandleCheck::badCharacter },
        { yt, utf8 ("abªc"), HandleCheck::ok },
        { yt, utf8 ("ab«c"), HandleCheck::badCharacter },
    };
    for (const auto& c : cases)
        EXPECT_EQ (checkHandle (c.platform, c.handle), c.expected) << platformId (c.platform) << " " << c.handle;
}

// handleErrorFor judges the text as it stands: Fine fails on its capital, though handleFromInput
// would lower it first. Empty input gives no error here, although checkHandle has a result of its
// own for it.
TEST_P (Social, HandleErrors)
{
    const struct
    {
        Platform platform;
        juce::String input;
        std::optional<HandleError> expected;
    } cases[] = {
        { th, "a..", HandleError::dots },
        { ig, "a.", HandleError::dots },
        { ig, "", std::nullopt },
        { ig, "fine", std::nullopt },
        { ig, "Fine", HandleError::chars },
        { yt, "https://www.youtube.com/channel/UC123", HandleError::youtubeLegacy },
        { yt, "https://youtube.com/c", HandleError::chars },
        { yt, "-abc", HandleError::edge },
        { yt, "ab", HandleError::length },
        { sc, juce::String::repeatedString ("a", 26), HandleError::length },
    };
    for (const auto& c : cases)
        EXPECT_EQ (handleErrorFor (c.platform, c.input), c.expected) << c.input;

    // handleError answers chars even for a valid handle, so whether there is an error at all has
    // to come from handleErrorFor.
    EXPECT_EQ (handleError (ig, "fine"), HandleError::chars);
    EXPECT_EQ (handleErrorName (HandleError::youtubeLegacy), "youtubeLegacy");
    EXPECT_EQ (handleErrorName (HandleError (9)), "");
    // The path word matches without regard to case, but a name must follow it, so
    // youtube.com/channel alone does not count.
    EXPECT_TRUE (isYoutubeLegacyUrl ("m.youtube.com/USER/x"));
    EXPECT_FALSE (isYoutubeLegacyUrl ("youtube.com/channel"));
    EXPECT_FALSE (isYoutubeLegacyUrl ("vimeo.com/channel/x"));
}

// The length text names the range for the handle typed, not just for the platform: YouTube shows 3
// to 30 with no handle, and ア changes that to 2 to 30, in step with checkHandle.
TEST_P (Social, HandleErrorTexts)
{
    const struct
    {
        HandleError error;
        Platform platform;
        juce::String handle;
        const char* text;
    } cases[] = {
        { HandleError::length, ig, {}, "아이디는 1~30자로 넣어 주세요" },
        { HandleError::length, th, {}, "아이디는 1~30자로 넣어 주세요" },
        { HandleError::length, yt, {}, "아이디는 3~30자로 넣어 주세요" },
        { HandleError::length, sc, {}, "아이디는 3~25자로 넣어 주세요" },
        { HandleError::length, yt, "ab", "아이디는 3~30자로 넣어 주세요" },
        { HandleError::length, yt, utf8 ("ア"), "아이디는 2~30자로 넣어 주세요" }, // Kana handles need 2, not 3
        { HandleError::length, Platform (7), {}, "" },
        { HandleError::chars, yt, {}, "아이디에 쓸 수 없는 글자가 있어요" },
        { HandleError::dots, ig, {}, "마침표는 처음과 끝, 연달아 쓸 수 없어요" },
        { HandleError::edge, yt, {}, "기호는 처음과 끝에 쓸 수 없어요" },
        { HandleError::youtubeLegacy, yt, {}, "@로 시작하는 유튜브 핸들을 넣어 주세요" },
        { HandleError (9), yt, {}, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (handleErrorText (c.error, c.platform, c.handle), utf8 (c.text)) << c.text;
}

TEST_P (Social, ParseLinkUrl)
{
    const struct
    {
        juce::String text;
        bool ok;
        juce::String host;
        juce::StringArray segments;
    } cases[] = {
        { "HTTPS://m.Instagram.com/x?igsh=1", true, "instagram.com", { "x" } },
        { utf8 ("\u3000 http://www.m.mobile.youtube.com//@a/ /b#c/d "), true, "youtube.com", { "@a", "b" } },
        { "instagram.com", false, "instagram.com", {} },
        { "instagram.com?x=1", true, "instagram.com", {} },
        { "https://threads.net#/@a", true, "threads.net", {} },
        { utf8 ("httpſ://soundcloud.com/a"), true, utf8 ("httpſ:"), { "soundcloud.com", "a" } },
    };
    for (const auto& c : cases)
    {
        // Both outputs are overwritten even when the result is false, as for the bare
        // instagram.com.
        juce::String host = "stale";
        juce::StringArray segments { "stale" };
        EXPECT_EQ (parseLinkUrl (c.text, host, segments), c.ok) << c.text;
        EXPECT_EQ (host, c.host) << c.text;
        EXPECT_EQ (segments, c.segments) << c.text;
    }
    EXPECT_EQ (extractHandleFromUrl (ig, "instagram.com?x=1"), std::nullopt);
}

// An address yields its handle only if host and path fit the platform. Otherwise the whole text is
// treated as a handle, which is why Instagram's /p/ABC comes back as /p/abc.
TEST_P (Social, HandleFromInput)
{
    // In a YouTube path + turns into a space before the escapes are decoded, so A+B%2B ends as "A
    // B+". A zero byte or escapes that are not valid UTF-8, such as an overlong form, a surrogate
    // or a cut-off sequence, leave the address whole. Separate jamo are composed into one
    // syllable.
    const struct
    {
        Platform platform;
        juce::String input;
        juce::String handle;
    } cases[] = {
        { ig, "  @@ Some.Name  ", "some.name" },
        { ig, utf8 ("\u3000@Name\u00A0"), "name" },
        { ig, "https://www.instagram.com/stories/friend/123", "friend" },
        { ig, "https://instagr.am/Someone/", "someone" },
        { ig, "https://www.instagram.com/p/ABC", "https://www.instagram.com/p/abc" },
        { ig, "https://www.instagram.com/stories", "https://www.instagram.com/stories" },
        { ig, utf8 ("İnsta"), utf8 ("İnsta") }, // only ASCII letters are lower-cased
        { th, "https://www.threads.net/@Someone", "someone" },
        { th, "https://www.threads.com/Someone", "https://www.threads.com/someone" },
        { yt, "https://www.youtube.com/@First%20Second", "First Second" },
        { yt, "https://m.youtube.com/@A+B%2B", "A B+" },
        { yt, "https://youtube.com/@bad%FF", "https://youtube.com/@bad%FF" },
        { yt, "https://youtube.com/@nul%00x", "https://youtube.com/@nul%00x" },
        { yt, "https://youtube.com/@%C1%81%C1%82%C1%83", "https://youtube.com/@%C1%81%C1%82%C1%83" },
        { yt, "https://youtube.com/@%ED%A0%80abc", "https://youtube.com/@%ED%A0%80abc" },
        { yt, "https://youtube.com/@%F4%90%80%80x", "https://youtube.com/@%F4%90%80%80x" },
        { yt, "https://youtube.com/@ab%E2%82", "https://youtube.com/@ab%E2%82" },
        { yt, "https://youtube.com/@%ED%95%9C%EA%B8%80", utf8 ("한글") },
        { yt, "@" + utf8 ("\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8"), utf8 ("각") },
        { sc, "soundcloud.com/Artist-1/sets/x", "artist-1" },
        { sc, "https://soundcloud.com/discover", "https://soundcloud.com/discover" },
        { sc, "https://instagram.com/artist", "https://instagram.com/artist" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (handleFromInput (c.platform, c.input), c.handle) << c.input;

    // The kept address has 31 characters, one over Instagram's limit, yet gives badCharacter:
    // characters are checked before length.
    EXPECT_EQ (checkHandle (ig, handleFromInput (ig, "https://www.instagram.com/p/ABC")), HandleCheck::badCharacter);
    // On its own normalizeHandle takes off one @ and leaves an address alone.
    EXPECT_EQ (normalizeHandle (ig, " @@Name "), "@name");
    EXPECT_EQ (normalizeHandle (ig, "instagram.com/name"), "instagram.com/name");
}

// One error comes back, with a zero-based index in its field. Four valid entries fail on the list
// itself, not on the fourth. A number as handle and " @ ", which is empty once normalised, both
// ask for a handle. An address is refused here, although handleFromInput would extract the name
// from it.
TEST_P (Social, ValidateLinksJson)
{
    const struct
    {
        const char* json;
        const char* field;
        const char* message;
    } failures[] = {
        { "null", "social_links", "모두 지우려면 빈 목록([])을 보내 주세요" },
        { "{}", "social_links", "SNS 링크 형식이 맞지 않아요" },
        { R"([{"platform":"instagram","handle":"a"},{"platform":"threads","handle":"a"},
              {"platform":"youtube","handle":"abc"},{"platform":"soundcloud","handle":"abc"}])",
          "social_links", "SNS 링크는 3개까지 넣을 수 있어요" },
        { R"([{"platform":"threads","handle":"a"},[]])", "social_links[1]", "SNS 링크 형식이 맞지 않아요" },
        { R"([{"platform":"Threads","handle":"a"}])", "social_links[0].platform", "지원하지 않는 SNS예요" },
        { R"([{"platform":1,"handle":"a"}])", "social_links[0].platform", "지원하지 않는 SNS예요" },
        { R"([{"platform":"threads","handle":"a"},{"platform":"threads","handle":"b"}])",
          "social_links[1].platform", "같은 SNS는 하나만 넣을 수 있어요" },
        { R"([{"platform":"threads","handle":5}])", "social_links[0].handle", "아이디를 입력해 주세요" },
        { R"([{"platform":"threads","handle":" @ "}])", "social_links[0].handle", "아이디를 입력해 주세요" },
        { R"([{"platform":"threads","handle":"threads.net/@a"}])", "social_links[0].handle", "주소 전체가 아니라 아이디만 넣어 주세요" },
        { R"([{"platform":"instagram","handle":"a..b"}])", "social_links[0].handle", "인스타그램 아이디 규칙에 맞지 않아요" },
    };
    for (const auto& c : failures)
    {
        std::vector<SocialLink> links;
        const auto error = validateLinksJson (juce::JSON::parse (utf8 (c.json)), links);
        ASSERT_TRUE (error.has_value()) << c.json;
        EXPECT_EQ (error->field, c.field) << c.json;
        EXPECT_EQ (error->message, utf8 (c.message)) << c.json;
    }

    // Success is the empty optional, and the old content of the list is replaced, not added to.
    std::vector<SocialLink> links { { "stale", "x" } };
    EXPECT_FALSE (validateLinksJson (juce::JSON::parse ("[]"), links));
    EXPECT_TRUE (links.empty());

    // Accepted handles are stored normalised: YouTube keeps the capital in Name, while Instagram
    // turns Me into me.
    EXPECT_FALSE (validateLinksJson (juce::JSON::parse (utf8 (R"([{"platform":"youtube","handle":" @Name "},
                                                               {"platform":"instagram","handle":"@Me\u3000"}])")), links));
    EXPECT_EQ (links, (std::vector<SocialLink> { { "youtube", "Name" }, { "instagram", "me" } }));
}

TEST_P (Social, CanonicalAndShownLinks)
{
    EXPECT_FALSE (isCanonical ({ { "instagram", "Name" } }));
    EXPECT_TRUE (isCanonical ({ { "instagram", "name" } }));
    EXPECT_TRUE (isCanonical ({}));
    EXPECT_FALSE (isCanonical ({ { "myspace", "name" } }));

    // The second threads entry repeats a platform, myspace is unknown and the YouTube handle ab is
    // too short. The three links kept are as many as validateLinksJson accepts, and the valid
    // youtube entry at the end does not get in.
    const std::vector<SocialLink> stored { { "threads", "a" }, { "threads", "b" }, { "myspace", "x" },
                                           { "youtube", "ab" }, { "soundcloud", "abc" }, { "instagram", "x" },
                                           { "youtube", "abc" } };
    EXPECT_EQ (sanitizeLinks (stored),
               (std::vector<SocialLink> { { "threads", "a" }, { "soundcloud", "abc" }, { "instagram", "x" } }));
}

TEST_P (Social, CollectEditorLinks)
{
    std::vector<int> indices;
    // Links without an editor row are put back at their positions, and those out of range go to
    // the nearest end: -3 comes first and 99 last. The empty threads row is skipped. Five links
    // come out, so the limit of three is not applied here. The indices lead from each link to its
    // row, with -1 for a link that has none.
    const auto links = collectEditorLinks ({ { ig, "a" }, { th, "" }, { sc, "abc" } },
                                           { { 0, "myspace", "k" }, { 99, "bandcamp", "z" }, { -3, "other", "o" } },
                                           &indices);
    ASSERT_TRUE (links.has_value());
    EXPECT_EQ (*links, (std::vector<SocialLink> { { "other", "o" }, { "myspace", "k" }, { "instagram", "a" },
                                                 { "soundcloud", "abc" }, { "bandcamp", "z" } }));
    EXPECT_EQ (indices, (std::vector<int> { -1, -1, 0, 2, -1 }));

    // One invalid row refuses the whole result: ab is below SoundCloud's minimum of three.
    EXPECT_FALSE (collectEditorLinks ({ { ig, "a" }, { sc, "ab" } }, {}).has_value());
}

INSTANTIATE_TEST_SUITE_P (Locales, Social, ::testing::ValuesIn (ravu::test::locales), ravu::test::localeName);

} // namespace
