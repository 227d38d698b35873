#pragma once

#include "core/base/Json.h"
#include "core/fake/FakeRavuServer.h"
#include "core/fake/FakeSeeds.h"

#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

namespace ravu::test
{

/** A fake service on a manual clock, called synchronously through its dispatcher, with a
    helper that signs a new account up and takes it through verification and its profile. */
struct FakeWorld
{
    explicit FakeWorld (bool withSeed = false, core::FakeRavuServer::Options options = quietOptions())
        : fake (std::make_unique<core::FakeRavuServer> (scheduler, options))
    {
        if (withSeed)
        {
            juce::var seed;
            EXPECT_TRUE (core::parseJson (core::fakeseeds::defaultSeedText(), seed).wasOk());
            fake->loadSeed (seed);
        }
    }

    static core::FakeRavuServer::Options quietOptions()
    {
        core::FakeRavuServer::Options o;
        o.script = false;
        o.seed = 7;
        return o;
    }

    core::HttpResponse call (const juce::String& method, const juce::String& path, const juce::var& body = {},
                             const juce::String& token = {}, int build = 0)
    {
        return fake->handle ({ method, path, body, token, build });
    }

    struct User
    {
        juce::String id, access, refresh;
    };

    /** Signs up "<name>@example.com" with the password "pass1234!", optionally verified and with
        nickname and part. */
    User signUp (const juce::String& name, bool complete = true)
    {
        const auto r = call ("POST", "/auth/signup",
                             core::jsonObject ({ { "email", name + "@example.com" }, { "username", name },
                                                 { "password", "pass1234!" }, { "agreed_terms", true } }));
        EXPECT_EQ (r.status, 201) << juce::JSON::toString (r.body, true);
        User u { r.body["me"]["id"].toString(), r.body["access_token"].toString(), r.body["refresh_token"].toString() };
        if (complete)
        {
            EXPECT_EQ (call ("POST", "/auth/verify-email", core::jsonObject ({ { "code", fake->lastVerifyCode() } }), u.access).status, 200);
            EXPECT_EQ (call ("PATCH", "/me", core::jsonObject ({ { "nickname", name }, { "part", "bass" } }), u.access).status, 200);
        }
        return u;
    }

    static juce::String errorCode (const core::HttpResponse& r) { return r.body["error"]["code"].toString(); }

    ManualScheduler scheduler;
    std::unique_ptr<core::FakeRavuServer> fake;
};

} // namespace ravu::test
