#include "core/app/MemoryTokenStore.h"
#include "core/base/AppLog.h"
#include "support/LogCapture.h"
#include "support/PostQueue.h"
#include "support/TempFolder.h"

#include "support/FileMode.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>


#include <csignal>
#include <cstdlib>

using ravu::core::MemoryTokenStore;
using ravu::core::TokenStore;

namespace
{

const char* const sessionMarker = "RAVU_TEST_IN_KEYRING_SESSION";

/** A token with Hangul, an emoji (four UTF-8 bytes) and Latin-1. */
juce::String nonAsciiToken() { return juce::String::fromUTF8 ("토큰-🎸-ü.abc"); }

juce::String uniqueName() { return "test-" + juce::Uuid().toString(); }

/** A credential store whose answers the test thread runs, each call waited for to its answer. */
struct StoreOnTestThread
{
    explicit StoreOnTestThread (const juce::String& name, int answerMs = 20000)
        : store (ravu::core::makeCredentialTokenStore (name, queue.function(), answerMs)) {}

    juce::String load()
    {
        bool answered = false;
        juce::String token;
        store->load ([&] (const juce::String& t, const juce::String& e) { answered = true; token = t; error = e; });
        EXPECT_TRUE (queue.runUntil ([&] { return answered; }));
        return token;
    }

    bool save (const juce::String& token)
    {
        bool answered = false, stored = false;
        store->save (token, [&] (bool ok, const juce::String& e) { answered = true; stored = ok; error = e; });
        EXPECT_TRUE (queue.runUntil ([&] { return answered; }));
        return stored;
    }

    void clear()
    {
        bool done = false;
        store->clear();
        store->afterWrites ([&] { done = true; });
        EXPECT_TRUE (queue.runUntil ([&] { return done; }));
    }

    ravu::test::PostQueue queue;
    std::unique_ptr<TokenStore> store;
    juce::String error; // of the last answer
};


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

/** Runs one of the CredentialKeyring tests below in this test program, started by command (a bus
    of its own), and expects it to pass. */
void expectPassesUnder (juce::StringArray command, const juce::String& test)
{
    const ravu::test::ScopedEnv marker (sessionMarker, "1");
    command.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    command.add ("--gtest_also_run_disabled_tests");
    command.add ("--gtest_filter=CredentialKeyring." + test);
    int code = -1;
    const auto out = run (command, &code);
    EXPECT_EQ (code, 0) << out;
    EXPECT_TRUE (out.contains ("[  PASSED  ] 1 test")) << out;
}

} // namespace

TEST (MemoryTokenStore, SwitchesAndCounters)
{
    MemoryTokenStore s;
    bool stored = false;
    juce::String error;
    const auto answer = [&] (bool ok, const juce::String& e) { stored = ok; error = e; };
    s.save ("a", answer);
    EXPECT_TRUE (stored);
    s.denySaves = true;
    s.save ("b", answer);
    EXPECT_FALSE (stored);
    EXPECT_EQ (error, "denied (test)");
    EXPECT_EQ (s.token, "a");
    EXPECT_EQ (s.saved, juce::StringArray ("a", "b"));
    EXPECT_EQ (s.saveCount, 2);

    s.keepOnClear = true;
    s.clear();
    EXPECT_EQ (s.token, "a");
    s.keepOnClear = false;
    s.clear();
    EXPECT_EQ (s.token, "");
    EXPECT_EQ (s.clearCount, 2);
}

/** A session bus of its own with an unlocked keyring daemon. The daemon may return before it
    owns the service's name; a request sent meanwhile would have the bus start a second daemon on
    the same keyring file. */
juce::StringArray keyringSession()
{
    return { "dbus-run-session", "--", "sh", "-c",
             "echo pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 97; "
             "for i in $(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
             "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q 'boolean true' && break; sleep 0.05; done; "
             "exec \"$0\" \"$@\"" };
}

TEST (CredentialTokenStore, RealKeyringInAPrivateSession)
{
    expectPassesUnder (keyringSession(), "DISABLED_InsideSession");
}

TEST (CredentialTokenStore, ASignOutWhileTheKeyringIsSilentHoldsAtTheNextStart)
{
    expectPassesUnder (keyringSession(), "DISABLED_SignOutWhileSilent");
}

TEST (CredentialKeyring, DISABLED_InsideSession)
{
    ASSERT_NE (std::getenv (sessionMarker), nullptr) << "runs only inside the keyring session";
    ravu::test::LogCapture log;
    const auto name = uniqueName();
    StoreOnTestThread store (name);

    EXPECT_EQ (store.load(), "");
    EXPECT_EQ (store.error, "");

    ASSERT_TRUE (store.save ("first")) << store.error;
    ASSERT_TRUE (store.save (nonAsciiToken())) << store.error; // replaces
    EXPECT_EQ (StoreOnTestThread (name).load(), nonAsciiToken());
    EXPECT_EQ (StoreOnTestThread (name.toUpperCase()).load(), "");

    // The item other programs of the user find: attributes target and user, schema RAVU.
    const auto found = run ({ "secret-tool", "search", "--all", "target", "RAVU/" + name });
    EXPECT_TRUE (found.contains ("attribute.user = RAVU")) << found;
    EXPECT_TRUE (found.contains ("secret = " + nonAsciiToken())) << found;
    EXPECT_EQ (run ({ "secret-tool", "lookup", "target", "RAVU/" + name, "user", "RAVU" }), nonAsciiToken());

    EXPECT_FALSE (ravu::core::userFolder().getChildFile ("credentials").exists()); // no file store
    store.clear();
    EXPECT_EQ (store.load(), "");
    EXPECT_EQ (store.error, "");
    EXPECT_FALSE (log.text().contains (nonAsciiToken()));
    EXPECT_FALSE (log.text().contains ("first"));
}

/** Holds the keyring daemon of this session stopped, so it answers nothing, until destroyed. */
struct StoppedKeyring
{
    StoppedKeyring()
    {
        const auto owner = run ({ "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.freedesktop.secrets" });
        pid = owner.fromLastOccurrenceOf ("uint32", false, false).trim().getIntValue();
        stopped = pid > 0 && ::kill (pid, SIGSTOP) == 0;
    }
    ~StoppedKeyring()
    {
        if (stopped)
            ::kill (pid, SIGCONT);
    }

    pid_t pid = 0;
    bool stopped = false;
};

TEST (CredentialKeyring, DISABLED_SignOutWhileSilent)
{
    ASSERT_NE (std::getenv (sessionMarker), nullptr) << "runs only inside the keyring session";
    const auto name = uniqueName();
    ASSERT_TRUE (StoreOnTestThread (name).save ("older")) << "the login of an earlier run, in the keyring";

    {
        StoppedKeyring keyring;
        ASSERT_TRUE (keyring.stopped);
        StoreOnTestThread silent (name, 2000);
        ASSERT_TRUE (silent.save (nonAsciiToken())) << silent.error; // to the file, once the keyring is given up
        silent.clear();
    }

    // The next start, with the keyring answering again: signed out, and the keyring's copy goes.
    EXPECT_EQ (StoreOnTestThread (name).load(), "");
    EXPECT_EQ (run ({ "secret-tool", "lookup", "target", "RAVU/" + name, "user", "RAVU" }), "");
    EXPECT_FALSE (ravu::core::userFolder().getChildFile ("credentials").getChildFile (name).exists());
    EXPECT_EQ (StoreOnTestThread (name).load(), "");
}

TEST (CredentialTokenStore, ASignOutWhileTheKeyringIsLockedHoldsAtTheNextStart)
{
    // No display: the locked keyring cannot ask for its password.
    const ravu::test::ScopedEnv display ("DISPLAY", nullptr), wayland ("WAYLAND_DISPLAY", nullptr);
    expectPassesUnder (keyringSession(), "DISABLED_SignOutWhileLocked");
}

TEST (CredentialKeyring, DISABLED_SignOutWhileLocked)
{
    ASSERT_NE (std::getenv (sessionMarker), nullptr) << "runs only inside the keyring session";
    const auto name = uniqueName();
    ASSERT_TRUE (StoreOnTestThread (name).save ("older")) << "the login of an earlier run, in the keyring";
    const auto locked = run ({ "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
                               "org.freedesktop.Secret.Service.Lock", "array:objpath:/org/freedesktop/secrets/aliases/default" });
    ASSERT_TRUE (locked.contains ("aliases/default")) << locked;

    // A locked keyring hides its copy from the deletion as from the reading: the sign-out stays
    // in the file, so a later start with the keyring unlocked does not sign in with that copy.
    const auto mark = ravu::core::userFolder().getChildFile ("credentials").getChildFile (name);
    for (int start = 0; start < 2; ++start)
    {
        StoreOnTestThread store (name);
        EXPECT_EQ (store.load(), "") << start;
        EXPECT_FALSE (store.save (nonAsciiToken())) << start;
        store.clear();
        EXPECT_EQ (store.load(), "") << start;
        EXPECT_EQ (mark.loadFileAsString(), "signed-out") << start;
        EXPECT_EQ (ravu::test::fileMode (mark), 0600) << start;
    }
}

TEST (CredentialTokenStore, FileStoreWithoutASessionBus)
{
    const ravu::test::ScopedEnv bus ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ravu-test-bus");
    const ravu::test::ScopedEnv display ("DISPLAY", nullptr);
    ravu::test::LogCapture log;
    const auto name = juce::String ("../") + uniqueName();
    StoreOnTestThread store (name);

    EXPECT_EQ (store.load(), "");
    EXPECT_EQ (store.error, "");
    ASSERT_TRUE (store.save ("old")) << store.error;
    ASSERT_TRUE (store.save (nonAsciiToken())) << store.error;
    EXPECT_EQ (StoreOnTestThread (name).load(), nonAsciiToken());

    const auto folder = ravu::core::userFolder().getChildFile ("credentials");
    const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
    ASSERT_EQ (files.size(), 1) << "one file, nothing left beside it, nothing outside the folder";
    EXPECT_EQ (ravu::test::fileMode (folder), 0700);
    EXPECT_EQ (ravu::test::fileMode (files[0]), 0600);
    EXPECT_EQ (files[0].loadFileAsString(), nonAsciiToken());

    static int runs = 0; // the file store is announced once per process
    EXPECT_EQ (log.count ("auth", "비밀 저장소(Secret Service)에 닿지 않아"), runs++ == 0 ? 1 : 0);
    EXPECT_FALSE (log.text().contains (nonAsciiToken()));

    // A keyring this run cannot reach may hold an older login: the file keeps the sign-out.
    store.clear();
    EXPECT_FALSE (files[0].loadFileAsString().contains (nonAsciiToken()));
    EXPECT_EQ (ravu::test::fileMode (files[0]), 0600);
    EXPECT_EQ (store.load(), "");
    EXPECT_EQ (store.error, "");
}

// A session bus on which the Secret Service is being started and never comes: each keyring call
// would wait for the bus's own time-out. The activated stand-in only watches the bus and ends
// with it.
TEST (CredentialTokenStore, SilentSecretServiceNeitherHoldsTheCallerNorLosesTheToken)
{
    const auto dir = ravu::test::uniqueTempFolder ("ravu-silent-bus");
    ASSERT_TRUE (dir.getChildFile ("services").createDirectory());
    ASSERT_TRUE (dir.getChildFile ("services/org.freedesktop.secrets.service")
                     .replaceWithText ("[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/usr/bin/dbus-monitor --session\n"));
    const auto config = dir.getChildFile ("session.conf");
    ASSERT_TRUE (config.replaceWithText (
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:dir=" + dir.getFullPathName() + "</listen>"
        "<auth>EXTERNAL</auth><servicedir>" + dir.getChildFile ("services").getFullPathName() + "</servicedir>"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/></policy></busconfig>\n"));

    expectPassesUnder ({ "dbus-run-session", "--config-file=" + config.getFullPathName(), "--" }, "DISABLED_SilentService");
    dir.deleteRecursively();
}

TEST (CredentialKeyring, DISABLED_SilentService)
{
    ASSERT_NE (std::getenv (sessionMarker), nullptr) << "runs only inside the silent session";
    ravu::test::LogCapture log;
    const auto name = uniqueName();
    const char* const givenUp = "비밀 저장소(Secret Service)가 2초 안에 답하지 않아";
    StoreOnTestThread store (name, 2000);

    bool answered = false, stored = false;
    store.store->save ("kept", [&] (bool ok, const juce::String&) { answered = true; stored = ok; });
    EXPECT_EQ (log.count ("auth", givenUp), 0) << "the save came back before the keyring was given up";
    ASSERT_TRUE (store.queue.runUntil ([&] { return answered; }));
    EXPECT_TRUE (stored);
    EXPECT_EQ (log.count ("auth", givenUp), 1);

    // The keyring stays given up: the next calls go straight to the file store.
    ASSERT_TRUE (store.save (nonAsciiToken())) << store.error;
    EXPECT_EQ (store.load(), nonAsciiToken());
    EXPECT_EQ (log.count ("auth", givenUp), 1);
    EXPECT_FALSE (log.text().contains (nonAsciiToken()));

    // A later run finds the token in the file before it asks the keyring.
    EXPECT_EQ (StoreOnTestThread (name, 2000).load(), nonAsciiToken());
    EXPECT_EQ (log.count ("auth", givenUp), 1);
}
