/*
 * Fetches one manifest per channel, keeps those that verify, applies the key revocations they
 * carry, and picks the highest build left. Only then is that build weighed against the program's
 * own build, the OS version and the staged rollout. Problems with a single channel become notes,
 * and the check fails only when no candidate remains.
 */
#include "update/UpdateCheck.h"
#include "core/base/Text.h"

#include "update/Crypto.h"

namespace ravu::update
{

using core::text::utf8;

namespace
{
struct Candidate
{
    juce::String channel;
    Manifest manifest;
};

/** Step 6: the decision for the winning build. */
void decide (const UpdateRequest& request, FetchResult& r)
{
    // Returning with no flag set means there is nothing newer to offer.
    if (request.ownBuild >= r.build)
        return;

    const auto& minOs = r.manifest.min_os;
    // Tested before forced, so a forced update still does not get past a known OS version that is
    // too old.
    if (minOs.isNotEmpty() && request.osVersion.isNotEmpty() && ! versionAtLeast (request.osVersion, minOs))
    {
        r.osTooOld = true;
        r.log.add (utf8 ("새 빌드는 OS ") + minOs + utf8 (" 이상이 필요함 (이 컴퓨터 ") + request.osVersion + ")");
    }
    else if (request.forced || inRollout (request.installId, r.build, r.manifest.rollout))
    {
        r.available = true;
        if (minOs.isNotEmpty() && request.osVersion.isEmpty())
            r.log.add (utf8 ("OS 버전을 몰라 min_os ") + minOs + utf8 (" 은 보지 않음"));
    }
    else
    {
        r.notInRollout = true;
        r.log.add (utf8 ("단계적 배포 ") + juce::String (r.manifest.rollout) + utf8 ("% 에 아직 들지 않음"));
    }
}
} // namespace

juce::String sourceName (int source)
{
    return source == sourceDownloadHost ? "dl" : "-";
}

UpdateRequest makeRequest (const juce::String& platform, int32_t ownBuild, const juce::String& osVersion,
                           const juce::String& installId, const juce::StringArray& rememberedRevoked, bool forced)
{
    UpdateRequest r;
    r.platform = platform;
    r.ownBuild = ownBuild;
    r.osVersion = osVersion;
    r.installId = installId;
    r.rememberedRevoked = rememberedRevoked;
    r.forced = forced;
    r.downloadBase = downloadBase();
    return r;
}

bool inRollout (const juce::String& installId, int32_t build, int rolloutPercent)
{
    if (rolloutPercent >= 100)
        return true;
    if (rolloutPercent <= 0)
        return false;

    // The build is part of the hashed text, so an installation falls into a new bucket for each
    // build, yet gets the same answer whenever it asks about the same one. Raising the percentage
    // only adds installations.
    const auto text = installId + ":" + juce::String (build);
    Sha256 hash;
    hash.add (text.toRawUTF8(), text.getNumBytesAsUTF8());
    uint8_t digest[sha256Bytes];
    hash.finish (digest);
    // The first four digest bytes, highest first: 00 00 01 5E is 350, bucket 50, which is in at 51
    // percent and out at 50.
    const uint32_t bucket = (uint32_t (digest[0]) << 24) | (uint32_t (digest[1]) << 16) | (uint32_t (digest[2]) << 8) | digest[3];
    return bucket % 100 < uint32_t (rolloutPercent);
}

FetchResult fetchManifest (const UpdateRequest& request, const std::vector<TrustedKey>& keys, const HttpGetter& get)
{
    FetchResult r;
    // A beta request reads stable as well, so a stable build that has overtaken beta can win.
    const juce::StringArray channels = request.channel == "beta" ? juce::StringArray { "beta", "stable" }
                                                                  : juce::StringArray { "stable" };

    juce::String message;
    // Remembered ids pass through the same rule as new ones, so a stored list that would leave no
    // key is ignored.
    auto revoked = applyRevocations ({}, request.rememberedRevoked, keys, message);
    if (message.isNotEmpty())
        r.log.add (utf8 ("기억한 폐기 키: ") + message);

    juce::StringArray notes;
    std::vector<Candidate> candidates;
    for (const auto& channel : channels)
    {
        const auto url = request.downloadBase + "ravu/v1/" + channel + "/" + request.platform + ".json";
        const auto answer = get (url, 0, maxManifestBytes, 10000);
        if (answer.status == 0)
            notes.add (channel + utf8 (": 연결 실패"));
        else if (answer.status != 200)
            notes.add (channel + ": HTTP " + juce::String (answer.status));
        else if (answer.tooBig)
            notes.add (channel + utf8 (": 64 KB 보다 큼"));
        else
        {
            auto expected = expectationFor (request.platform, channel);
            expected.downloadBase = request.downloadBase;
            Candidate c { channel, {} };
            juce::String reason;
            if (verifyEnvelope (answer.body.getData(), answer.body.getSize(), expected, keys, revoked, c.manifest, reason))
                candidates.push_back (std::move (c));
            else
                notes.add (channel + ": " + reason);
        }
    }

    // Revocations from all candidates are gathered before any candidate is dropped, so a key
    // revoked by one channel also rules out the other channel's manifest, or even the one that
    // revoked it.
    for (const auto& c : candidates)
    {
        if (c.manifest.revoked_keys.isEmpty())
            continue;

        // revoked grows from one candidate to the next, so two manifests that each revoke a
        // different key cannot together remove the last one.
        const auto taken = applyRevocations (revoked, c.manifest.revoked_keys, keys, message);
        for (const auto& id : taken)
            if (! revoked.contains (id))
            {
                revoked.add (id);
                r.toRemember.add (id);
            }
        if (message.isNotEmpty())
            r.log.add (c.channel + utf8 (" 매니페스트의 폐기 키 (키 ") + c.manifest.keyId + "): " + message);
    }
    if (! r.toRemember.isEmpty())
        r.log.add (utf8 ("폐기된 키를 기억함: ") + r.toRemember.joinIntoString (", "));

    // Runs backwards because erase shifts the later elements down.
    for (auto i = candidates.size(); i-- > 0;)
        if (revoked.contains (candidates[i].manifest.keyId))
        {
            notes.add (candidates[i].channel + utf8 (": 폐기된 키 ") + candidates[i].manifest.keyId);
            candidates.erase (candidates.begin() + (std::ptrdiff_t) i);
        }

    // toRemember is already filled here, so new revocations reach the caller even when no manifest
    // survives them.
    if (candidates.empty())
    {
        r.log.add (utf8 ("dl 에 검증된 매니페스트 없음 (") + notes.joinIntoString ("; ") + utf8 (") → Failed (GitHub 대체 없음)"));
        return r;
    }

    const auto* best = &candidates.front();
    for (const auto& c : candidates)
        if (c.manifest.build > best->manifest.build)
            best = &c;

    r.ok = true;
    r.source = sourceDownloadHost;
    r.build = best->manifest.build;
    r.manifest = best->manifest;
    auto line = utf8 ("출처 dl: ") + best->channel + " build " + juce::String (r.build) + utf8 (" (키 ") + r.manifest.keyId + ")";
    if (! notes.isEmpty())
        line << " / " << notes.joinIntoString ("; ");
    r.log.add (line);

    decide (request, r);
    return r;
}

} // namespace ravu::update
