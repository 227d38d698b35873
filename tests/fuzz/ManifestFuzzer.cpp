// The update check past the signatures: the input's payloads are signed with keys the check
// trusts, so that what a trusted payload says (its builds, packages, rollout, minimum OS and
// revoked keys) is read and decided on. The first byte sets the request (bit 0 the beta channel,
// bit 1 forced, bit 2 no OS version known) and the signing keys (bit 3 the stable answer's, bit 4
// the beta answer's: the spare key, else the current one); the rest is the stable channel's
// payload, then, after a line end, the beta channel's. Whatever the payloads say, a build found
// is one a verified payload offers, under the download base, and the check never revokes every
// key it trusts.
#include "update/UpdateCheck.h"

#include "fuzz/FuzzInput.h"
#include "update/SigningKeys.h"

#include <map>

namespace
{
using namespace ravu::update;

const juce::String base = "https://dl.ravu.invalid/";
constexpr int32_t ownBuild = 10154;

struct Keys
{
    ravu::test::SigningKey current { "app-3" }, spare { "app-4" };
    std::vector<TrustedKey> trusted { current.trusted(), spare.trusted() };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const Keys keys;
    const uint8_t flags = data[0];
    const auto lines = ravu::fuzz::lines (data + 1, size - 1);

    std::map<juce::String, std::string> answers;
    const auto put = [&] (const char* channel, std::string_view payload, bool bySpare)
    {
        if (! payload.empty())
            answers[base + "ravu/v1/" + channel + "/linux.json"] = (bySpare ? keys.spare : keys.current).envelope (std::string (payload));
    };
    put ("stable", lines[0], (flags & 8) != 0);
    if (lines.size() > 1)
        put ("beta", lines[1], (flags & 16) != 0);

    auto request = makeRequest ("linux", ownBuild, (flags & 4) != 0 ? juce::String() : juce::String ("12"),
                                "0123456789abcdef0123456789abcdef", {}, (flags & 2) != 0);
    request.channel = (flags & 1) != 0 ? "beta" : "stable";
    request.downloadBase = base;
    const auto result = fetchManifest (request, keys.trusted, [&] (const juce::String& url, int, size_t, int)
    {
        const auto found = answers.find (url);
        if (found == answers.end())
            return HttpAnswer { 404, {}, false };
        return HttpAnswer { 200, juce::MemoryBlock (found->second.data(), found->second.size()), false };
    });

    if (result.toRemember.contains ("app-3") && result.toRemember.contains ("app-4"))
        __builtin_trap();
    if (! result.ok)
    {
        if (result.available || result.build != 0)
            __builtin_trap();
        return 0;
    }
    const auto& m = result.manifest;
    if (result.source != sourceDownloadHost || result.build < 1 || result.build != m.build
        || (m.keyId != "app-3" && m.keyId != "app-4") || ! isAllowedUrl (m.package.url, base)
        || (result.available && (result.build <= ownBuild || result.osTooOld)))
        __builtin_trap();
    return 0;
}
