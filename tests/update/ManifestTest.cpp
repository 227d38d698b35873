/*
 * Checks how a manifest is verified, from the signed envelope down to single fields. The envelope
 * table runs whole bodies through verifyEnvelope, while the payload table skips signatures and
 * gives parsed JSON to parsePayload. Both compare the exact reason text, where an empty reason
 * stands for success. The remaining tests cover the address, version and revocation rules
 * directly. Rows are made by editing one valid payload or envelope, so a row normally breaks a
 * single rule and its reason shows which check caught it.
 */
#include "update/Manifest.h"
#include "core/base/Json.h"

#include "support/Utf8.h"
#include "update/SigningKeys.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ravu::update;
using ravu::test::payloadText;
using ravu::test::SigningKey;

namespace
{
const juce::String base = "https://dl.example.test/";

// The real expectation for linux and stable, with the download base swapped for the test host so
// that the package addresses in the payloads pass.
Expectation expected()
{
    auto e = expectationFor ("linux", "stable");
    e.downloadBase = base;
    return e;
}

using ravu::test::u;

/** The envelope's "signed" text, for rows that edit it. */
std::string signedText (const std::string& envelope)
{
    // Skips the colon and the opening quote, so it relies on "signed" being the first member and
    // on there being no space after the colon. Base64 holds no quote, so the next one ends the
    // text.
    const auto start = envelope.find (':') + 2;
    return envelope.substr (start, envelope.find ('"', start) - start);
}

std::string replaced (std::string text, const std::string& from, const std::string& to)
{
    // Changes the first match only. If the text is not found, std::string::replace throws
    // std::out_of_range, so a row whose edit no longer applies fails instead of testing an
    // unedited body.
    text.replace (text.find (from), from.size(), to);
    return text;
}

/** One envelope row: how the body is made from the fresh keys, the revoked ids, and the
    reason expected ("" for a manifest that verifies). */
struct EnvelopeCase
{
    const char* name;
    // Takes the key as an argument because the table is built before main, while the key is made
    // inside the test.
    std::function<std::string (const SigningKey&)> body;
    juce::StringArray revoked;
    const char* reason;
};

// 301 bytes, so that the base64 form ends in one "=" and the rows below can edit its padding.
std::string payload (const char* extra = "")
{
    // Spaces after the closing brace are legal JSON, so padding leaves the meaning alone. A length
    // of 3n + 2 bytes encodes with one "=": a text of 300 bytes would grow to 302.
    auto text = payloadText (base, 10200, "stable", extra);
    while (text.size() % 3 != 2)
        text += ' ';
    return text;
}

// Pads a valid envelope with trailing spaces to exactly total bytes. The total must not be below
// the envelope's own size, because the unsigned subtraction would wrap.
std::string sized (const SigningKey& key, size_t total)
{
    auto body = key.envelope (payload());
    body.append (total - body.size(), ' ');
    return body;
}

// Edits the base64 text after signing and leaves the signature as it was. The rows using it expect
// the encoding or the missing text to be reported, not the signature.
std::string withSigned (const SigningKey& key, const std::function<std::string (std::string)>& edit)
{
    const auto body = key.envelope (payload());
    const auto old = signedText (body);
    return replaced (body, old, edit (old));
}

// Where an edit is made decides what a row tests. Edits inside k.envelope (...) are signed along
// with the payload, so the signature holds and a payload rule must refuse them; edits outside it
// hit the envelope. In "escaped line end" the envelope carries a backslash and an n, which JSON
// turns into a real line end inside the base64 text.
const EnvelopeCase envelopeCases[] {
    { "valid", [] (const SigningKey& k) { return k.envelope (payload()); }, {}, "" },
    { "padding missing", [] (const SigningKey& k) { return withSigned (k, [] (std::string s) { return s.substr (0, s.size() - 1); }); },
      {}, "signed 가 표준 base64 가 아님" },
    { "padding doubled", [] (const SigningKey& k) { return withSigned (k, [] (std::string s) { return s + "="; }); },
      {}, "signed 가 표준 base64 가 아님" },
    { "white space", [] (const SigningKey& k) { return withSigned (k, [] (std::string s) { return s.insert (8, " "); }); },
      {}, "signed 가 표준 base64 가 아님" },
    { "escaped line end", [] (const SigningKey& k) { return withSigned (k, [] (std::string s) { return s.insert (8, "\\n"); }); },
      {}, "signed 가 표준 base64 가 아님" },
    { "data after padding", [] (const SigningKey& k) { return withSigned (k, [] (std::string s) { return s + "QUJD"; }); },
      {}, "signed 가 표준 base64 가 아님" },
    { "bits set after the last byte", [] (const SigningKey& k)
      {
          return withSigned (k, [] (std::string s)
          {
              static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
              // The last character before the "=". The two bytes left over are 16 bits in three
              // characters of 6 bits, so its two low bits carry no data and are zero in the
              // standard form.
              auto& last = s[s.size() - 2];
              // Sets one of those unused bits, turning for example A (0) into B (1). A lenient
              // decoder would return the same bytes, so this row checks that one payload has one
              // accepted spelling.
              last = alphabet[alphabet.find (last) | 1];
              return s;
          });
      },
      {}, "signed 가 표준 base64 가 아님" },
    { "url-safe alphabet", [] (const SigningKey& k) { return withSigned (k, [] (std::string s) { s[0] = '-'; return s; }); },
      {}, "signed 가 표준 base64 가 아님" },
    { "signed empty", [] (const SigningKey& k) { return withSigned (k, [] (std::string) { return std::string(); }); },
      {}, "signed 가 없음" },
    { "flipped signature bit", [] (const SigningKey& k)
      {
          const auto p = payload();
          auto signature = k.sign (p);
          // One bit changes and the length stays the same, so the signature is still well formed
          // and only the verification itself can refuse it.
          static_cast<unsigned char*> (signature.getData())[17] ^= 0x04;
          return makeEnvelope (p.data(), p.size(), k.id, signature.getData(), signature.getSize()).toStdString();
      },
      {}, "믿는 키로 확인되는 서명이 없음 (keyid: app-3)" },
    { "revoked key", [] (const SigningKey& k) { return k.envelope (payload()); }, { "app-3" },
      "믿는 키로 확인되는 서명이 없음 (keyid: app-3)" },
    { "wrong key id", [] (const SigningKey& k) { return replaced (k.envelope (payload()), "\"app-3\"", "\"app-9\""); }, {},
      "믿는 키로 확인되는 서명이 없음 (keyid: app-9)" },
    { "fraction in build", [] (const SigningKey& k) { return k.envelope (replaced (payload(), "10200", "10200.0")); }, {},
      "build 가 1–2147483647 정수가 아님" },
    { "exponent in schema", [] (const SigningKey& k) { return k.envelope (replaced (payload(), "\"schema\":1", "\"schema\":1e0")); }, {},
      "schema 가 1 이 아님" },
    { "fraction in rollout", [] (const SigningKey& k) { return k.envelope (payload (",\"rollout\":50.0")); }, {},
      "rollout 이 0–100 정수가 아님" },
    { "zero byte in payload", [] (const SigningKey& k) { return k.envelope (payload() + std::string (1, '\0')); }, {},
      "payload 가 JSON 이 아님" },
    { "zero byte in envelope", [] (const SigningKey& k) { return k.envelope (payload()) + std::string (1, '\0'); }, {},
      "JSON 객체가 아님" },
    { "text after the envelope", [] (const SigningKey& k) { return k.envelope (payload()) + "{}"; }, {}, "JSON 객체가 아님" },
    { "bad url", [] (const SigningKey& k) { return k.envelope (replaced (payload(), "pkg/ravu", "pkg//ravu")); }, {},
      "packages (appimage): 주소가 https://dl.example.test/ 아래가 아님" },
    { "65,536 bytes", [] (const SigningKey& k) { return sized (k, 65536); }, {}, "" },
    { "65,537 bytes", [] (const SigningKey& k) { return sized (k, 65537); }, {}, "64 KB 보다 큼" },
    { "empty body", [] (const SigningKey&) { return std::string(); }, {}, "빈 응답" },
};

TEST (Manifest, EnvelopeTable)
{
    const SigningKey key ("app-3");
    const SigningKey spare ("app-4");
    ASSERT_FALSE (key.id.isEmpty());
    // Two trusted keys, so the rows signed by app-3 also show that the id in the envelope picks
    // the right one.
    const std::vector<TrustedKey> keys { key.trusted(), spare.trusted() };

    for (const auto& c : envelopeCases)
    {
        const auto body = c.body (key);
        Manifest m;
        juce::String reason;
        const bool ok = verifyEnvelope (body.data(), body.size(), expected(), keys, c.revoked, m, reason);
        EXPECT_EQ (reason, u (c.reason)) << c.name;
        // Success and an empty reason must go together: a row with a reason has to return false,
        // and a row without one true.
        EXPECT_EQ (ok, *c.reason == 0) << c.name;
        if (ok)
        {
            EXPECT_EQ (m.build, 10200) << c.name;
            EXPECT_EQ (m.keyId, "app-3") << c.name;
            EXPECT_EQ (m.package.kind, "appimage") << c.name;
            EXPECT_EQ (m.package.url, base + "pkg/ravu.AppImage") << c.name;
            EXPECT_EQ (m.rollout, 100) << c.name;
        }
    }
}

TEST (Manifest, SecondSignatureVerifiesWhenTheFirstKeyIsRevoked)
{
    const SigningKey current ("app-3"), spare ("app-4");
    const auto p = payload();
    const auto a = current.sign (p), b = spare.sign (p);
    // Built by hand to carry two signatures over the same payload, with the revoked key's first. A
    // verifier that gave up at the first refused signature would fail here.
    const auto body = "{\"signed\":\"" + encodeBase64 (p.data(), p.size()).toStdString() + "\",\"signatures\":[{\"keyid\":\"app-3\",\"sig\":\""
                      + encodeBase64 (a.getData(), a.getSize()).toStdString() + "\"},{\"keyid\":\"app-4\",\"sig\":\""
                      + encodeBase64 (b.getData(), b.getSize()).toStdString() + "\"}]}";
    Manifest m;
    juce::String reason;
    EXPECT_TRUE (verifyEnvelope (body.data(), body.size(), expected(), { current.trusted(), spare.trusted() }, { "app-3" }, m, reason)) << reason;
    // The key reported is the one that verified, not the first one listed.
    EXPECT_EQ (m.keyId, "app-4");
}

/** Payload rules: one edit of a valid payload per row and the reason it must give. */
TEST (Manifest, PayloadTable)
{
    // The size rows sit right at the limits: 1048575 is one byte under 1 MiB, 1073741825 one byte
    // over 1 GiB, and 1073741824 is exactly 1 GiB and still allowed. The upper-case sha256 row
    // shows that only lower-case hex is taken.
    const std::pair<std::string, const char*> rows[] {
        { payloadText (base, 1, "stable", "", juce::String::repeatedString ("ab", 32), 1048575), "packages (appimage): 크기가 1 MiB–1 GiB 밖" },
        { payloadText (base, 1, "stable", "", juce::String::repeatedString ("ab", 32), 1073741825), "packages (appimage): 크기가 1 MiB–1 GiB 밖" },
        { payloadText (base, 1, "stable", "", juce::String::repeatedString ("ab", 32), 1073741824), "" },
        { payloadText (base, 1, "stable", "", juce::String::repeatedString ("AB", 32)), "packages (appimage): sha256 형식이 틀림" },
        { payloadText (base, 0), "build 가 1–2147483647 정수가 아님" },
        { payloadText (base, 1, "beta"), "channel 이 다름 (기대 stable, 받은 beta)" },
        { replaced (payloadText (base, 1), "\"ravu\"", "\"other\""), "product 가 다름 (other)" },
        { replaced (payloadText (base, 1), "\"linux\"", "\"windows\""), "platform 이 다름 (기대 linux, 받은 windows)" },
        { replaced (payloadText (base, 1), "appimage", "win-inno"), "packages 에 이 플랫폼이 설치할 수 있는 kind 가 없음 (appimage)" },
        { payloadText (base, 1, "stable", ",\"min_os\":\"12.a\""), "min_os 형식이 틀림 (12.a)" },
        { payloadText (base, 1, "stable", ",\"notes\":5"), "문자열 필드의 형식이 틀림" },
        { payloadText (base, 1, "stable", ",\"rollout\":101"), "rollout 이 0–100 정수가 아님" },
        { payloadText (base, 1, "stable", ",\"revoked_keys\":[\"app-3\",7]"), "revoked_keys 에 문자열이 아닌 값" },
        { payloadText (base, 1, "stable", ",\"revoked_keys\":\"app-3\""), "revoked_keys 가 배열이 아님" },
        { payloadText (base, 1, "stable", ",\"installer\":{\"url\":\"http://elsewhere/x\"}"),
          "installer: 주소가 https://dl.example.test/ 아래가 아님" },
    };

    for (const auto& [text, reason] : rows)
    {
        juce::var value;
        // The text must parse as JSON first, so that a reason below comes from the payload rules
        // and not from broken syntax.
        ASSERT_TRUE (ravu::core::parseExactJson (text.data(), text.size(), value).wasOk()) << text;
        Manifest m;
        EXPECT_EQ (parsePayload (value, expected(), m), u (reason)) << text;
    }
}

TEST (Manifest, AddressRule)
{
    // The base alone names no file and is refused, as are empty, "." and ".." path parts, percent
    // escapes, queries and non-ASCII letters. The ".evil" row starts with the right host name but
    // not with the base, whose closing slash ends the host.
    const std::pair<const char*, bool> rows[] {
        { "https://dl.example.test/ravu/10200/Ravu-x86_64.AppImage", true },
        { "https://dl.example.test/a~b/c-d_e.f", true },
        { "https://dl.example.test/", false },
        { "https://dl.example.test/a//b", false },
        { "https://dl.example.test/a/", false },
        { "https://dl.example.test/a/./b", false },
        { "https://dl.example.test/a/../b", false },
        { "https://dl.example.test/a%2Fb", false },
        { "https://dl.example.test/a?b", false },
        { "https://dl.example.test/caf\xc3\xa9", false },
        { "https://dl.example.test.evil/a", false },
        { "http://dl.example.test/a", false },
    };
    for (const auto& [url, allowed] : rows)
        EXPECT_EQ (isAllowedUrl (u (url), base), allowed) << url;
}

TEST (Manifest, Versions)
{
    // One to four parts of one to five digits: 12345 passes as a part, while 123456 and a fifth
    // part do not.
    EXPECT_TRUE (isVersionString ("12"));
    EXPECT_TRUE (isVersionString ("10.0.22000.12345"));
    for (const auto* bad : { "", "1.", ".1", "1..2", "1.2.3.4.5", "123456", "1a", "-1" })
        EXPECT_FALSE (isVersionString (bad)) << bad;

    // Missing parts count as zero, so 10.0 and 10 are equal. In 12.1 against 12.0.9 the second
    // part decides and the 9 no longer matters.
    EXPECT_TRUE (versionAtLeast ("10.0", "10"));
    EXPECT_TRUE (versionAtLeast ("12.1", "12.0.9"));
    EXPECT_FALSE (versionAtLeast ("6.3", "10.0"));
    EXPECT_FALSE (versionAtLeast ("9", "10")); // numeric, not text order
    EXPECT_FALSE (versionAtLeast ("", "1"));
}

TEST (Manifest, Revocations)
{
    const SigningKey current ("app-3"), spare ("app-4");
    const std::vector<TrustedKey> keys { current.trusted(), spare.trusted() };
    juce::String message;

    // The first list holds the ids already remembered, the second the ids a manifest revokes, and
    // the result only what is new to remember. The repeated app-3 comes back once and the spare
    // app-4 is left out.
    EXPECT_EQ (applyRevocations ({}, { "app-3", "app-4", "app-3" }, keys, message), juce::StringArray { "app-3" });
    EXPECT_EQ (message, u ("예비 키 app-4 의 폐기는 버림 (RavuUpdateKeys 에서 뺀 앱 빌드로만)"));

    // With app-3 already revoked, app-4 is the last key that still works, and revoking it adds
    // nothing.
    EXPECT_TRUE (applyRevocations ({ "app-3" }, { "app-4" }, keys, message).isEmpty());

    // Revoking every trusted key at once is refused whole.
    const std::vector<TrustedKey> one { current.trusted() };
    // Not even old-1, which is no trusted key, is kept from a refused list.
    EXPECT_TRUE (applyRevocations ({}, { "app-3", "old-1" }, one, message).isEmpty());
    EXPECT_EQ (message, u ("믿는 키가 하나도 남지 않게 되어 폐기를 통째로 버림 (app-3, old-1)"));
}

} // namespace
