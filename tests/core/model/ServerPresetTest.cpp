#include "core/model/ServerPreset.h"
#include "core/base/Text.h"

#include "support/LocaleTest.h"

#include <gtest/gtest.h>

using ravu::core::text::utf8;
using ravu::core::ServerPreset;
using Kind = ServerPreset::Kind;

namespace
{

void expectPreset (const ServerPreset& p, Kind kind, const char* api, const char* realtime, const char* aooHost,
                   int aooPort, const char* credential)
{
    EXPECT_EQ (p.kind, kind);
    EXPECT_EQ (p.apiBase, api);
    EXPECT_EQ (p.realtimeUrl, realtime);
    EXPECT_EQ (p.aooHost, aooHost);
    EXPECT_EQ (p.aooPort, aooPort);
    EXPECT_EQ (p.credentialName, credential);
}

TEST (ServerPreset, FixedPresets)
{
    const juce::String apiHost (RAVU_PRODUCTION_API_HOST);
    expectPreset (ServerPreset::production(), Kind::prod, ("https://" + apiHost + "/v1").toRawUTF8(),
                  ("wss://" + apiHost + "/v1/ws").toRawUTF8(), RAVU_PRODUCTION_JAM_HOST, RAVU_PRODUCTION_JAM_PORT,
                  "refresh-token");
    expectPreset (ServerPreset::local(), Kind::local, "http://localhost:8080/v1", "ws://localhost:8080/v1/ws",
                  "localhost", 10999, "refresh-token@localhost:8080");
    expectPreset (ServerPreset::fake(), Kind::fake, "", "", "localhost", 10999, "fake-refresh-token");
}

TEST (ServerPreset, CustomFromUrl)
{
    struct Case { const char* url; const char* api; const char* realtime; const char* aooHost; const char* credential; };
    const Case cases[] = {
        { "https://h.example", "https://h.example/v1", "wss://h.example/v1/ws", "h.example", "refresh-token@h.example" },
        { "  https://h.example/v1/ ", "https://h.example/v1", "wss://h.example/v1/ws", "h.example", "refresh-token@h.example" },
        { "https://h.example/V1///", "https://h.example/v1", "wss://h.example/v1/ws", "h.example", "refresh-token@h.example" },
        { "http://h.example:8443", "http://h.example:8443/v1", "ws://h.example:8443/v1/ws", "h.example", "refresh-token@h.example:8443" },
        { "HTTPS://h.example/base/", "HTTPS://h.example/base/v1", "wss://h.example/base/v1/ws", "h.example", "refresh-token@h.example" },
        { "https://me:secret@h.example:8443/base", "https://h.example:8443/base/v1", "wss://h.example:8443/base/v1/ws",
          "h.example", "refresh-token@h.example:8443" },
        { "https://h.example/a@b", "https://h.example/a@b/v1", "wss://h.example/a@b/v1/ws", "h.example", "refresh-token@h.example" },
        { "ftp://h.example", "", "", "", "" },
        { "h.example", "", "", "", "" },
        { "https://", "", "", "", "" },
        { "https://me:secret@/x", "", "", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        expectPreset (ServerPreset::custom (c.url), Kind::custom, c.api, c.realtime, c.aooHost, 10999, c.credential);
    }
}

class ServerPresetInLocale : public ravu::test::LocaleTest
{
};

TEST_P (ServerPresetInLocale, SchemeSuffixAndChoiceAreReadTheSameInEveryLocale)
{
    expectPreset (ServerPreset::custom (utf8 ("\u3000https://h.example/v1\u3000")), Kind::custom, "https://h.example/v1",
                  "wss://h.example/v1/ws", "h.example", 10999, "refresh-token@h.example");
    expectPreset (ServerPreset::custom (utf8 ("httpſ://h.example")), Kind::custom, "", "", "", 10999, ""); // long s folds to S

    juce::StringPairArray options;
    options.set ("server", utf8 ("\u3000local "));
    EXPECT_EQ (ServerPreset::select (0, options).kind, Kind::local);
}

INSTANTIATE_TEST_SUITE_P (Locales, ServerPresetInLocale, ::testing::ValuesIn (ravu::test::locales), ravu::test::localeName);

TEST (ServerPreset, UserInfoOfACustomUrlNeverReachesTheLogText)
{
    juce::StringPairArray options;
    options.set ("server", "https://me:secret@h.example");
    const auto preset = ServerPreset::select (0, options);
    EXPECT_EQ (ServerPreset::describe (preset), "custom https://h.example/v1");
    EXPECT_EQ (preset.credentialName, "refresh-token@h.example");
}

TEST (ServerPreset, SelectByBuildAndServerOption)
{
    struct Case { int build; const char* server; Kind kind; };  // server nullptr: option absent
    const Case cases[] = {
        { 0, nullptr, Kind::fake },
        { 0, " Prod ", Kind::prod },
        { 0, "LOCAL", Kind::local },
        { 0, "fake", Kind::fake },
        { 0, "https://h.example", Kind::custom },
        { 0, "ftp://h.example", Kind::fake },
        { -3, "", Kind::fake },
        { 1, nullptr, Kind::prod },
        { 10154, "fake", Kind::prod },
        { 10154, "https://h.example", Kind::prod },
    };
    for (const auto& c : cases)
    {
        juce::StringPairArray options;
        if (c.server != nullptr)
            options.set ("server", c.server);
        EXPECT_EQ (ServerPreset::select (c.build, options).kind, c.kind) << c.build << " " << (c.server ? c.server : "-");
    }
}

TEST (ServerPreset, DescribeForTheLog)
{
    EXPECT_EQ (ServerPreset::describe (ServerPreset::local()), "local http://localhost:8080/v1");
    EXPECT_EQ (ServerPreset::describe (ServerPreset::custom ("https://h.example")), "custom https://h.example/v1");
    EXPECT_EQ (ServerPreset::describe (ServerPreset::fake()), "fake");
    EXPECT_EQ (ServerPreset::describe (ServerPreset::production()), "prod " + ServerPreset::production().apiBase);
    auto unknown = ServerPreset::fake();
    unknown.kind = static_cast<Kind> (7);
    EXPECT_EQ (ServerPreset::describe (unknown), "");
}

} // namespace
