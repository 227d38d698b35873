/*
 * Checks fetchManifest without a network: a table of fixed answers stands in for the download
 * host, and two keys, app-3 and app-4, sign the manifests put there. A test fills the host, sets
 * the fixture's os, remembered ids or forced flag, and calls fetch, which builds the request and
 * passes a getter that reads the table. The results are judged by their flags and by the Korean
 * log lines, so a changed wording breaks these tests too.
 */
#include "update/UpdateCheck.h"

#include "support/Utf8.h"
#include "update/SigningKeys.h"

#include <gtest/gtest.h>

#include <map>

using namespace ravu::update;
using ravu::test::payloadText;
using ravu::test::SigningKey;

namespace
{
const juce::String base = "https://dl.example.test/";

using ravu::test::u;

/** A download host of fixed answers per address. */
struct FakeHost
{
    std::map<juce::String, HttpAnswer> answers;

    void put (const char* channel, const std::string& body, int status = 200)
    {
        answers[base + "ravu/v1/" + channel + "/linux.json"] = { status, juce::MemoryBlock (body.data(), body.size()), false };
    }

    HttpGetter getter() const
    {
        // The getter keeps a pointer to this host, so the host must outlive it. An address without
        // an entry answers 404, like a file that was not published.
        return [this] (const juce::String& url, int redirects, size_t limit, int)
        {
            EXPECT_EQ (redirects, 0);
            EXPECT_EQ (limit, 65536u);
            const auto found = answers.find (url);
            return found == answers.end() ? HttpAnswer { 404, {}, false } : found->second;
        };
    }
};

class FetchManifest : public ::testing::Test
{
protected:
    FetchResult fetch (const char* channel = "stable")
    {
        auto request = makeRequest ("linux", 10154, os, "0123456789abcdef0123456789abcdef", remembered, forced);
        request.channel = channel;
        request.downloadBase = base;
        return fetchManifest (request, { current.trusted(), spare.trusted() }, host.getter());
    }

    SigningKey current { "app-3" }, spare { "app-4" };
    FakeHost host;
    juce::String os = "12";
    juce::StringArray remembered;
    bool forced = false;
};

TEST_F (FetchManifest, HighestVerifiedBuildWinsAndEarlierChannelOnTies)
{
    // A beta request also looks at stable: 10170 there beats 10160 on beta. With both at 10160
    // below, beta wins because it comes first.
    host.put ("beta", current.envelope (payloadText (base, 10160, "beta")));
    host.put ("stable", current.envelope (payloadText (base, 10170)));
    auto r = fetch ("beta");
    EXPECT_TRUE (r.ok && r.available);
    EXPECT_EQ (r.build, 10170);
    EXPECT_EQ (r.manifest.channel, "stable");

    host.put ("stable", current.envelope (payloadText (base, 10160)));
    r = fetch ("beta");
    EXPECT_EQ (r.manifest.channel, "beta");
    EXPECT_EQ (r.log[0], u ("출처 dl: beta build 10160 (키 app-3)"));
}

TEST_F (FetchManifest, FailuresAreNotedPerChannel)
{
    host.put ("beta", "{}", 500);
    // The signature is good, but the payload served at the stable address names beta, so the
    // channel check is what refuses it.
    host.put ("stable", spare.envelope (payloadText (base, 10170, "beta")));
    const auto r = fetch ("beta");
    EXPECT_FALSE (r.ok);
    EXPECT_EQ (r.source, sourceNone);
    EXPECT_EQ (r.log.joinIntoString ("\n"),
               u ("dl 에 검증된 매니페스트 없음 (beta: HTTP 500; stable: channel 이 다름 (기대 stable, 받은 beta)) → Failed (GitHub 대체 없음)"));
}

TEST_F (FetchManifest, ManifestRevokingItsOwnKeyIsDropped)
{
    // The manifest revokes both trusted keys. The spare's revocation is dropped, app-3 is
    // remembered, and the manifest itself then falls because app-3 signed it.
    host.put ("stable", current.envelope (payloadText (base, 10170, "stable", ",\"revoked_keys\":[\"app-3\",\"app-4\"]")));
    const auto r = fetch();
    EXPECT_FALSE (r.ok);
    EXPECT_EQ (r.toRemember, juce::StringArray { "app-3" });
    EXPECT_TRUE (r.log.contains (u ("stable 매니페스트의 폐기 키 (키 app-3): 예비 키 app-4 의 폐기는 버림 (RavuUpdateKeys 에서 뺀 앱 빌드로만)")));
    EXPECT_TRUE (r.log.contains (u ("폐기된 키를 기억함: app-3")));
    EXPECT_TRUE (r.log[r.log.size() - 1].contains (u ("stable: 폐기된 키 app-3")));
}

TEST_F (FetchManifest, RememberedRevocationRefusesTheKey)
{
    remembered = { "app-3" };
    host.put ("stable", current.envelope (payloadText (base, 10170)));
    const auto r = fetch();
    EXPECT_FALSE (r.ok);
    EXPECT_TRUE (r.log[0].contains (u ("stable: 믿는 키로 확인되는 서명이 없음 (keyid: app-3)")));
}

TEST_F (FetchManifest, OperatingSystemAndRolloutGates)
{
    host.put ("stable", current.envelope (payloadText (base, 10170, "stable", ",\"min_os\":\"13\"")));
    auto r = fetch();
    EXPECT_TRUE (r.ok && r.osTooOld && ! r.available);
    EXPECT_EQ (r.log[1], u ("새 빌드는 OS 13 이상이 필요함 (이 컴퓨터 12)"));

    // With the OS version unknown, min_os cannot be compared and does not hold the build back.
    os = {};
    r = fetch();
    EXPECT_TRUE (r.available && ! r.osTooOld);
    EXPECT_EQ (r.log[1], u ("OS 버전을 몰라 min_os 13 은 보지 않음"));

    // This manifest has no min_os, so the 0% rollout alone withholds the build, and forced lifts
    // it.
    host.put ("stable", current.envelope (payloadText (base, 10170, "stable", ",\"rollout\":0")));
    r = fetch();
    EXPECT_TRUE (r.ok && r.notInRollout && ! r.available);
    EXPECT_EQ (r.log[1], u ("단계적 배포 0% 에 아직 들지 않음"));

    forced = true;
    EXPECT_TRUE (fetch().available);
}

TEST_F (FetchManifest, OwnBuildIsNotOffered)
{
    // 10154 is the build that fetch states as its own, so nothing newer is on offer.
    host.put ("stable", current.envelope (payloadText (base, 10154)));
    const auto r = fetch();
    EXPECT_TRUE (r.ok);
    EXPECT_FALSE (r.available || r.osTooOld || r.notInRollout);
}

} // namespace
