#include "core/app/MemoryTokenStore.h"
#include "core/base/AppLog.h"
#include "support/LogCapture.h"

#include "FileMode.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>


#include <cstdlib>

using ravu::core::MemoryTokenStore;

namespace
{

const char* const sessionMarker = "RAVU_TEST_IN_KEYRING_SESSION";

/** A token with Hangul, an emoji (four UTF-8 bytes) and Latin-1. */
juce::String nonAsciiToken() { return juce::String::fromUTF8 ("토큰-🎸-ü.abc"); }

juce::String uniqueName() { return "test-" + juce::Uuid().toString(); }


juce::String run (const juce::StringArray& args, int* exitCode = nullptr)
{
    juce::ChildProcess p;
    if (! p.start (args))
        return "<not started>";
    const auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (60'000);
    if (exitCode != nullptr)
        *exitCode = static_cast<int> (p.getExitCode());
    return out;
}

} // namespace

TEST (MemoryTokenStore, SwitchesAndCounters)
{
    MemoryTokenStore s;
    EXPECT_TRUE (s.save ("a"));
    s.denySaves = true;
    EXPECT_FALSE (s.save ("b"));
    EXPECT_EQ (s.lastError(), "denied (test)");
    EXPECT_EQ (s.load(), "a");
    EXPECT_EQ (s.saved, juce::StringArray ("a", "b"));
    EXPECT_EQ (s.saveCount, 2);

    s.keepOnClear = true;
    s.clear();
    EXPECT_EQ (s.load(), "a");
    s.keepOnClear = false;
    s.clear();
    EXPECT_EQ (s.load(), "");
    EXPECT_EQ (s.clearCount, 2);
}

// Runs the test below inside a session bus of its own with an unlocked keyring daemon.
TEST (CredentialTokenStore, RealKeyringInAPrivateSession)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    int code = -1;
    const ravu::test::ScopedEnv marker (sessionMarker, "1");
    // The daemon may return before it owns the service's name; a request sent meanwhile would
    // have the bus start a second daemon on the same keyring file.
    const auto out = run ({ "dbus-run-session", "--", "sh", "-c",
                            "echo pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 97; "
                            "for i in $(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                            "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q 'boolean true' && break; sleep 0.05; done; "
                            "exec \"$0\" --gtest_also_run_disabled_tests --gtest_filter=CredentialKeyring.DISABLED_InsideSession",
                            self }, &code);
    EXPECT_EQ (code, 0) << out;
    EXPECT_TRUE (out.contains ("[  PASSED  ] 1 test")) << out;
}

TEST (CredentialKeyring, DISABLED_InsideSession)
{
    ASSERT_NE (std::getenv (sessionMarker), nullptr) << "runs only inside the keyring session";
    ravu::test::LogCapture log;
    const auto name = uniqueName();
    auto store = ravu::core::makeCredentialTokenStore (name);

    EXPECT_EQ (store->load(), "");
    EXPECT_EQ (store->lastError(), "");

    ASSERT_TRUE (store->save ("first")) << store->lastError();
    ASSERT_TRUE (store->save (nonAsciiToken())) << store->lastError(); // replaces
    EXPECT_EQ (ravu::core::makeCredentialTokenStore (name)->load(), nonAsciiToken());
    EXPECT_EQ (ravu::core::makeCredentialTokenStore (name.toUpperCase())->load(), "");

    // The item other programs of the user find: attributes target and user, schema RAVU.
    const auto found = run ({ "secret-tool", "search", "--all", "target", "RAVU/" + name });
    EXPECT_TRUE (found.contains ("attribute.user = RAVU")) << found;
    EXPECT_TRUE (found.contains ("secret = " + nonAsciiToken())) << found;
    EXPECT_EQ (run ({ "secret-tool", "lookup", "target", "RAVU/" + name, "user", "RAVU" }), nonAsciiToken());

    EXPECT_FALSE (ravu::core::userFolder().getChildFile ("credentials").exists()); // no file store
    store->clear();
    EXPECT_EQ (store->load(), "");
    EXPECT_EQ (store->lastError(), "");
    EXPECT_FALSE (log.text().contains (nonAsciiToken()));
    EXPECT_FALSE (log.text().contains ("first"));
}

TEST (CredentialTokenStore, FileStoreWithoutASessionBus)
{
    const ravu::test::ScopedEnv bus ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ravu-test-bus");
    const ravu::test::ScopedEnv display ("DISPLAY", nullptr);
    ravu::test::LogCapture log;
    const auto name = juce::String ("../") + uniqueName();
    auto store = ravu::core::makeCredentialTokenStore (name);

    EXPECT_EQ (store->load(), "");
    EXPECT_EQ (store->lastError(), "");
    ASSERT_TRUE (store->save ("old")) << store->lastError();
    ASSERT_TRUE (store->save (nonAsciiToken())) << store->lastError();
    EXPECT_EQ (ravu::core::makeCredentialTokenStore (name)->load(), nonAsciiToken());

    const auto folder = ravu::core::userFolder().getChildFile ("credentials");
    const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
    ASSERT_EQ (files.size(), 1) << "one file, nothing left beside it, nothing outside the folder";
    EXPECT_EQ (ravu::test::fileMode (folder), 0700);
    EXPECT_EQ (ravu::test::fileMode (files[0]), 0600);
    EXPECT_EQ (files[0].loadFileAsString(), nonAsciiToken());

    static int runs = 0; // the file store is announced once per process
    EXPECT_EQ (log.count ("auth", "비밀 저장소(Secret Service)에 닿지 않아"), runs++ == 0 ? 1 : 0);
    EXPECT_FALSE (log.text().contains (nonAsciiToken()));

    store->clear();
    EXPECT_FALSE (files[0].exists());
    EXPECT_EQ (store->load(), "");
    EXPECT_EQ (store->lastError(), "");
}
