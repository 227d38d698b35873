/*
 * Checks the two steps that turn command line arguments into a FakeServiceConfig: parseDevOptions
 * filters them into a map of names and values, and applyDevOptions writes that map onto a config.
 * The second step is tested with hand-made maps, so it does not depend on the first.
 */
#include "core/model/DevOptions.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ravu;
using namespace ravu::core;

TEST (FakeDevOptions, parseAndApplyAsTheTableSays)
{
    test::LogCapture log;
    // Three of the five arguments survive: the unknown "--nope" is dropped with a log line, and
    // "plain" is dropped for lacking the dashes. A switch without "=" is kept with an empty value.
    const auto parsed = parseDevOptions ({ "--fake-latency=50", "--showcase", "--nope=1", "plain", "--fake-aoo=jam.test:7000" },
                                         fakeDevOptionNames());
    EXPECT_EQ (parsed.size(), 3u);
    EXPECT_EQ (parsed.at ("showcase"), "");
    EXPECT_EQ (log.count ("dev", "알 수 없는 개발 옵션 무시: --nope=1"), 1);

    // expect edits a default config into the wanted one, so a field it does not mention has to
    // keep its default.
    struct Case
    {
        DevOptions options;
        std::function<void (FakeServiceConfig&)> expect;
    };
    // A speed of 0.05 is raised to 0.1. Unreadable text gives a latency of 0 but leaves the seed
    // at its default, as does a negative seed; 4294967295, the largest 32-bit unsigned value, is
    // still accepted. A host without a port keeps the default port. showcase turns the script off
    // even against an explicit "1", yet an explicit fake-login wins over the "uitest" it would
    // otherwise set.
    const std::vector<Case> cases {
        { { { "fake-latency", "50" } }, [] (auto& c) { c.fakeLatencyMs = 50; } },
        { { { "fake-latency", "x" } }, [] (auto& c) { c.fakeLatencyMs = 0; } },
        { { { "fake-speed", "0.05" } }, [] (auto& c) { c.fakeSpeed = 0.1; } },
        { { { "fake-speed", "4" } }, [] (auto& c) { c.fakeSpeed = 4.0; } },
        { { { "fake-script", "0" } }, [] (auto& c) { c.fakeScript = false; } },
        { { { "fake-script", "" } }, [] (auto&) {} },
        { { { "fake-aoo", "jam.test:7000" } }, [] (auto& c) { c.fakeAooGiven = true; c.fakeAooHost = "jam.test"; c.fakeAooPort = 7000; } },
        { { { "fake-aoo", "jam.test" } }, [] (auto& c) { c.fakeAooGiven = true; c.fakeAooHost = "jam.test"; } },
        { { { "fake-reset", "" } }, [] (auto& c) { c.fakeReset = true; } },
        { { { "showcase", "" }, { "fake-script", "1" } },
          [] (auto& c) { c.showcase = "jam"; c.fakeScript = false; c.fakeAutoAccept = false; c.fakeReset = true; c.fakeLogin = "uitest"; } },
        { { { "showcase", "chat" }, { "fake-login", "anna" } },
          [] (auto& c) { c.showcase = "chat"; c.fakeScript = false; c.fakeAutoAccept = false; c.fakeReset = true; c.fakeLogin = "anna"; } },
        { { { "fake-login", "" } }, [] (auto& c) { c.fakeLogin = "uitest"; } },
        { { { "fake-login", "bora" } }, [] (auto& c) { c.fakeLogin = "bora"; } },
        { { { "fake-seed", "42" } }, [] (auto& c) { c.fakeSeed = 42; } },
        { { { "fake-seed", "4294967295" } }, [] (auto& c) { c.fakeSeed = 4294967295u; } },
        { { { "fake-seed", "-3" } }, [] (auto&) {} },
        { { { "fake-seed", "x" } }, [] (auto&) {} },
    };

    for (const auto& c : cases)
    {
        FakeServiceConfig got, want;
        applyDevOptions (got, c.options);
        c.expect (want);
        EXPECT_EQ (got.fakeLatencyMs, want.fakeLatencyMs);
        EXPECT_EQ (got.fakeSpeed, want.fakeSpeed);
        EXPECT_EQ (got.fakeScript, want.fakeScript);
        EXPECT_EQ (got.fakeAooGiven, want.fakeAooGiven);
        EXPECT_EQ (got.fakeAooHost, want.fakeAooHost);
        EXPECT_EQ (got.fakeAooPort, want.fakeAooPort);
        EXPECT_EQ (got.fakeReset, want.fakeReset);
        EXPECT_EQ (got.fakeAutoAccept, want.fakeAutoAccept);
        EXPECT_EQ (got.showcase, want.showcase);
        EXPECT_EQ (got.fakeLogin, want.fakeLogin);
        EXPECT_EQ (got.fakeSeed, want.fakeSeed);
    }
}
