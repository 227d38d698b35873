/*
 * Decides whether a manifest may be believed and turns it into a Manifest. verifyEnvelope checks
 * the size and the outer JSON, decodes the payload and needs one good signature over those bytes
 * before it parses them; parsePayload then holds the content against an Expectation and has
 * parsePackage check the chosen file. A broken rule comes back as a reason text, and an empty
 * reason means success. Results are built in locals and moved out at the end, so a failed
 * verifyEnvelope or parsePayload leaves an empty Manifest.
 */
#include "update/Manifest.h"
#include "core/base/Text.h"

#include "core/base/Json.h"
#include "update/Crypto.h"

namespace ravu::update
{

using core::text::utf8;

namespace
{
// Both limits are included. An out-of-range number has already been stored in out when the range
// test fails, so callers use out only after true.
bool integerIn (const juce::var& value, int64_t low, int64_t high, int64_t& out)
{
    return core::integerValue (value, out) && out >= low && out <= high;
}

bool isLowerHex (const juce::String& text, int length)
{
    return text.length() == length && text.containsOnly ("0123456789abcdef");
}

// A value that is no object has no members, whatever reads it.
const juce::var& member (const juce::var& object, const char* key)
{
    static const juce::var none;
    auto* o = object.getDynamicObject();
    return o != nullptr ? o->getProperty (key) : none;
}

// Tells an absent member from one set to null, which member alone cannot: an absent optional field
// is accepted, while a null one goes on to the type checks and fails there.
bool has (const juce::var& object, const char* key)
{
    auto* o = object.getDynamicObject();
    return o != nullptr && o->hasProperty (key);
}

/** The optional string members, in the order they are checked, and where each goes. */
struct TextField
{
    const char* key;
    juce::String Manifest::*field;
};

constexpr TextField textFields[] {
    { "version", &Manifest::version },         { "commit", &Manifest::commit },
    { "released_at", &Manifest::released_at }, { "notes", &Manifest::notes },
    { "license", &Manifest::license },         { "source_url", &Manifest::source_url },
    { "min_os", &Manifest::min_os },
};

/** Walks the signature entries in order until one verifies with a trusted key that is not
    revoked; keyId gets that entry's id, noted every well-formed entry's id. */
bool checkSignatures (const juce::var& signatures, const juce::MemoryBlock& payload, const std::vector<TrustedKey>& keys,
                      const juce::StringArray& revoked, juce::String& keyId, juce::StringArray& noted)
{
    for (const auto& entry : *signatures.getArray())
    {
        const auto& id = entry["keyid"];
        const auto& sig = entry["sig"];
        // An unusable entry is passed over instead of ending the walk, so one good signature is
        // enough, for instance when a payload is signed with both an old and a new key.
        if (! entry.isObject() || ! id.isString() || ! sig.isString())
            continue;

        // Noted before the revoked and trusted tests, so the reason text of a failed check also
        // names keys that were skipped.
        noted.add (id.toString());
        if (revoked.contains (id.toString()))
            continue;

        const auto key = std::find_if (keys.begin(), keys.end(), [&] (const TrustedKey& k) { return k.keyId == id.toString(); });
        juce::MemoryBlock signature;
        // ed25519Verify takes bare pointers without lengths for key and signature, so both sizes
        // must be checked before the call.
        if (key == keys.end() || key->publicKey.getSize() != publicKeyBytes || ! decodeBase64 (sig.toString(), signature)
            || signature.getSize() != signatureBytes)
            continue;

        if (ed25519Verify (static_cast<const uint8_t*> (signature.getData()), static_cast<const uint8_t*> (key->publicKey.getData()),
                           payload.getData(), payload.getSize()))
        {
            keyId = id.toString();
            return true;
        }
    }
    return false;
}

// An absent list is valid and gives no ids. A value that is not a string fails the whole payload,
// so a partly read list is not passed on.
juce::String readRevokedKeys (const juce::var& payload, juce::StringArray& out)
{
    out.clear();
    if (! has (payload, "revoked_keys"))
        return {};

    const auto& list = member (payload, "revoked_keys");
    if (! list.isArray())
        return utf8 ("revoked_keys 가 배열이 아님");

    for (const auto& id : *list.getArray())
    {
        if (! id.isString())
            return utf8 ("revoked_keys 에 문자열이 아닌 값");
        out.addIfNotAlreadyThere (id.toString());
    }
    return {};
}

/** The rest of the payload once its installable package is known. */
juce::String parseChosenPackage (const juce::var& payload, const Expectation& expected, Manifest& out)
{
    if (has (payload, "installer"))
        if (const auto reason = parsePackage (member (payload, "installer"), expected.downloadBase, out.installer); reason.isNotEmpty())
            return "installer: " + reason;

    int64_t rollout = 100;
    if (has (payload, "rollout") && ! integerIn (member (payload, "rollout"), 0, 100, rollout))
        return utf8 ("rollout 이 0–100 정수가 아님");
    out.rollout = static_cast<int32_t> (rollout);

    return readRevokedKeys (payload, out.revoked_keys);
}
} // namespace

Expectation expectationFor (const juce::String& platform, const juce::String& channel)
{
    static const std::pair<const char*, const char*> kinds[] {
        { "linux", "appimage" }, { "windows", "win-inno" }, { "mac", "mac-app-zip" },
    };

    Expectation e;
    e.channel = channel;
    e.platform = platform;
    e.downloadBase = downloadBase();
    // A platform outside the table gets no kinds, and parsePayload then finds no package to choose
    // and fails.
    for (const auto& [p, kind] : kinds)
        if (platform == p)
            e.installableKinds.add (kind);
    return e;
}

bool verifyEnvelope (const void* body, size_t size, const Expectation& expected, const std::vector<TrustedKey>& keys,
                     const juce::StringArray& revoked, Manifest& out, juce::String& reason)
{
    out = {};
    reason = {};
    if (size == 0)
        return reason = utf8 ("빈 응답"), false;
    // 65536 bytes pass, 65537 do not; the limit comes before parsing so that the work on an
    // unverified body stays bounded.
    if (size > maxManifestBytes)
        return reason = utf8 ("64 KB 보다 큼"), false;

    juce::var envelope;
    if (! core::parseExactJson (body, size, envelope).wasOk() || ! envelope.isObject())
        return reason = utf8 ("JSON 객체가 아님"), false;

    const auto& signedText = member (envelope, "signed");
    if (! signedText.isString() || signedText.toString().isEmpty())
        return reason = utf8 ("signed 가 없음"), false;

    juce::MemoryBlock payloadBytes;
    if (! decodeBase64 (signedText.toString(), payloadBytes) || payloadBytes.isEmpty())
        return reason = utf8 ("signed 가 표준 base64 가 아님"), false;

    const auto& signatures = member (envelope, "signatures");
    if (! signatures.isArray() || signatures.getArray()->isEmpty())
        return reason = utf8 ("signatures 가 없음"), false;

    juce::String keyId;
    juce::StringArray noted;
    // The signature covers the decoded bytes, and those same bytes are parsed below, so what was
    // verified and what is read cannot differ. Nothing in the payload is interpreted before this
    // point.
    if (! checkSignatures (signatures, payloadBytes, keys, revoked, keyId, noted))
        return reason = utf8 ("믿는 키로 확인되는 서명이 없음 (keyid: ") + noted.joinIntoString (", ") + ")", false;

    juce::var payload;
    if (! core::parseExactJson (payloadBytes.getData(), payloadBytes.getSize(), payload).wasOk())
        return reason = utf8 ("payload 가 JSON 이 아님"), false;

    Manifest manifest;
    reason = parsePayload (payload, expected, manifest);
    if (reason.isNotEmpty())
        return false;

    manifest.keyId = keyId;
    out = std::move (manifest);
    return true;
}

juce::String parsePayload (const juce::var& payload, const Expectation& expected, Manifest& out)
{
    out = {};
    if (! payload.isObject())
        return utf8 ("payload 가 JSON 객체가 아님");

    int64_t number = 0;
    if (! integerIn (member (payload, "schema"), 1, 1, number))
        return utf8 ("schema 가 1 이 아님");

    const auto& product = member (payload, "product");
    if (! product.isString() || product.toString() != expected.product)
        return utf8 ("product 가 다름 (") + product.toString() + ")";

    const auto& channel = member (payload, "channel");
    // With an expected channel the member must match it; without one it must be absent altogether,
    // so a build record and a channel manifest cannot stand in for each other.
    if (expected.channel.isNotEmpty() && (! channel.isString() || channel.toString() != expected.channel))
        return utf8 ("channel 이 다름 (기대 ") + expected.channel + utf8 (", 받은 ") + channel.toString() + ")";
    if (expected.channel.isEmpty() && has (payload, "channel"))
        return utf8 ("빌드 기록(release.json)인데 channel 이 있음");

    const auto& platform = member (payload, "platform");
    if (! platform.isString() || platform.toString() != expected.platform)
        return utf8 ("platform 이 다름 (기대 ") + expected.platform + utf8 (", 받은 ") + platform.toString() + ")";

    if (! integerIn (member (payload, "build"), 1, 2147483647, number))
        return utf8 ("build 가 1–2147483647 정수가 아님");

    Manifest m;
    m.build = static_cast<int32_t> (number);
    m.product = product.toString();
    m.channel = channel.isString() ? channel.toString() : juce::String();
    m.platform = platform.toString();

    for (const auto& [key, field] : textFields)
    {
        const auto& value = member (payload, key);
        if (! has (payload, key))
            continue;
        if (! value.isString())
            return utf8 ("문자열 필드의 형식이 틀림");
        m.*field = value.toString();
    }

    if (m.min_os.isNotEmpty() && ! isVersionString (m.min_os))
        return utf8 ("min_os 형식이 틀림 (") + m.min_os + ")";

    const auto& packages = member (payload, "packages");
    if (! packages.isArray())
        return utf8 ("packages 가 배열이 아님");

    // The first entry of an installable kind decides. Entries of other kinds are skipped without
    // looking at their other members, while a fault in the chosen one fails the payload even if a
    // later entry would do.
    for (const auto& entry : *packages.getArray())
    {
        const auto& kind = entry["kind"];
        if (! kind.isString() || ! expected.installableKinds.contains (kind.toString()))
            continue;

        if (const auto reason = parsePackage (entry, expected.downloadBase, m.package); reason.isNotEmpty())
            return "packages (" + kind.toString() + "): " + reason;
        // parsePackage resets its output, so the kind has to be set after it.
        m.package.kind = kind.toString();

        if (const auto reason = parseChosenPackage (payload, expected, m); reason.isNotEmpty())
            return reason;

        out = std::move (m);
        return {};
    }

    return utf8 ("packages 에 이 플랫폼이 설치할 수 있는 kind 가 없음 (") + expected.installableKinds.joinIntoString (", ") + ")";
}

juce::String parsePackage (const juce::var& entry, const juce::String& base, Package& out)
{
    out = {};
    if (! entry.isObject())
        return utf8 ("파일 항목이 객체가 아님");

    const auto& url = member (entry, "url");
    if (! url.isString() || ! isAllowedUrl (url.toString(), base))
        return utf8 ("주소가 ") + base + utf8 (" 아래가 아님");

    const auto& sha = member (entry, "sha256");
    // Upper case is refused because the digest is later compared as text with lower-case hex from
    // finishHex.
    if (! sha.isString() || ! isLowerHex (sha.toString(), 64))
        return utf8 ("sha256 형식이 틀림");

    int64_t size = 0;
    if (! integerIn (member (entry, "size"), minPackageBytes, maxPackageBytes, size))
        return utf8 ("크기가 1 MiB–1 GiB 밖");

    out.url = url.toString();
    out.sha256 = sha.toString();
    out.size = size;
    return {};
}

bool isAllowedUrl (const juce::String& url, const juce::String& base)
{
    if (base.isEmpty() || ! url.startsWith (base))
        return false;

    const auto rest = url.substring (base.length());
    // Leaving out "%", "?" and "#" keeps escapes, queries and fragments out, so a dot segment
    // cannot hide from the test below behind an escape such as "%2e".
    if (rest.isEmpty() || ! rest.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-./_~"))
        return false;

    // For a rest of "a/../b" the parts are "a", ".." and "b", and the second is refused; a
    // leading, doubled or trailing slash gives an empty part.
    for (const auto& segment : juce::StringArray::fromTokens (rest, "/", {}))
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;
    return true;
}

bool isVersionString (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, ".", {});
    if (parts.isEmpty() || parts.size() > 4)
        return false;

    // Five digits at most keep a part at 99999 or less, well inside the int that versionAtLeast
    // reads it into.
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 5 || ! part.containsOnly ("0123456789"))
            return false;
    return true;
}

// Numbers are compared, not text: "10.15" against "10.9" gives 10 = 10, then 15 > 9, so true.
// "22.4" against "22.4.0" is equal in all four rounds and also true. A false answer can also mean
// that one of the texts is malformed, not that a is older.
bool versionAtLeast (const juce::String& a, const juce::String& b)
{
    if (! isVersionString (a) || ! isVersionString (b))
        return false;

    const auto pa = juce::StringArray::fromTokens (a, ".", {});
    const auto pb = juce::StringArray::fromTokens (b, ".", {});
    for (int i = 0; i < 4; ++i)
    {
        const int x = i < pa.size() ? pa[i].getIntValue() : 0;
        const int y = i < pb.size() ? pb[i].getIntValue() : 0;
        if (x != y)
            return x > y;
    }
    return true;
}

juce::String makeEnvelope (const void* payload, size_t size, const juce::String& keyId, const void* signature, size_t signatureSize)
{
    juce::String text;
    // The id and the base64 texts go through JSON::toString, which adds the quotes and escapes;
    // the signature is written as given, without being checked.
    text << "{\"signed\":" << juce::JSON::toString (encodeBase64 (payload, size))
         << ",\"signatures\":[{\"keyid\":" << juce::JSON::toString (keyId)
         << ",\"sig\":" << juce::JSON::toString (encodeBase64 (signature, signatureSize)) << "}]}";
    return text;
}

} // namespace ravu::update
