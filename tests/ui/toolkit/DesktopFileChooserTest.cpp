#include "ui/toolkit/DesktopFileChooser.h"

#include "core/model/UserPrefs.h"
#include "engine/MessagePump.h"
#include "support/TempFolder.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace
{

using Kind = ravu::ui::DesktopFileChooser::Kind;

// The chooser keeps the last folder in the user preferences under this key. The fixture clears it
// before and after each test, so no test starts from another one's folder.
const char* const folderKey = "testChooserFolder";
// The title doubles as the filter's name, which is why the expected filter arguments below begin
// with "Pick a sound".
const ravu::ui::DesktopFileChooser::Request request { "Pick a sound", { "*.wav", "*.mp3" }, folderKey };

/** A portal on the test's bus that answers each OpenFile at once with a Response: the file it is
    told to give, or a cancel when told none. It records the folder and filters each call asked for.
    Without a chooser it owns the portal's name and serves nothing. */
class FakePortal
{
public:
    struct Call
    {
        juce::String folder, filters;
    };

    // Waits until the thread has finished its setup, so a test can call the portal as soon as this
    // returns. The thread starts in the body because it uses members that are declared after it,
    // such as the mutex.
    explicit FakePortal (const juce::String& address, bool withChooser = true)
    {
        std::promise<void> ready;
        thread = std::thread ([this, address, withChooser, &ready] { run (address.toStdString(), withChooser, ready); });
        ready.get_future().wait();
    }

    ~FakePortal()
    {
        // The quit runs as a source on the portal's own context. Called straight from here it
        // could come before g_main_loop_run, which would then start and not stop. The loop and
        // context are released after the join, when the thread no longer uses them.
        g_main_context_invoke (context, [] (gpointer l) { g_main_loop_quit (static_cast<GMainLoop*> (l)); return G_SOURCE_REMOVE; }, loop);
        thread.join();
        g_main_loop_unref (loop);
        g_main_context_unref (context);
    }

    // The answer stays in force for later calls too. It is locked because the portal's thread
    // reads it.
    void give (const juce::File& file)
    {
        std::lock_guard<std::mutex> lock (mutex);
        answer = file;
    }

    // Returns a copy made under the lock, so the test can read it while the portal goes on
    // serving.
    std::vector<Call> calls()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return recorded;
    }

private:
    void run (const std::string& address, bool withChooser, std::promise<void>& ready)
    {
        auto* bus = g_dbus_connection_new_for_address_sync (address.c_str(),
                                                            GDBusConnectionFlags (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                            nullptr, nullptr, nullptr);
        if (bus == nullptr)
            return ready.set_value();
        // GDBus delivers an object's method calls to the context that was the thread's default
        // when the object was registered, so this must come before the registration. Otherwise the
        // loop below would not see the calls.
        g_main_context_push_thread_default (context);
        if (auto* owned = g_dbus_connection_call_sync (bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                                                       g_variant_new ("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr,
                                                       G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr))
            g_variant_unref (owned);
        auto* node = g_dbus_node_info_new_for_xml (
            "<node><interface name='org.freedesktop.portal.FileChooser'><method name='OpenFile'>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
            "<arg type='o' direction='out'/></method></interface></node>", nullptr);
        static const GDBusInterfaceVTable vtable { &FakePortal::called, nullptr, nullptr, {} };
        // Without the object the name still has an owner, but a call to OpenFile gets an error, as
        // on a desktop whose portal has no file chooser.
        if (withChooser)
            g_dbus_connection_register_object (bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable, this, nullptr, nullptr);
        // Comes after the name and the object are in place. The promise lives in the constructor,
        // which may return from here on, so it must not be used again after this.
        ready.set_value();
        g_main_loop_run (loop);
        g_dbus_node_info_unref (node);
        g_dbus_connection_close_sync (bus, nullptr, nullptr);
        g_object_unref (bus);
        g_main_context_pop_thread_default (context);
    }

    // Handles one OpenFile on the portal's thread: it reads the options, records them, replies
    // with a request path and then sends the Response signal for that path.
    static void called (GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer data)
    {
        auto& self = *static_cast<FakePortal*> (data);
        GVariant* options = nullptr;
        // The two leading strings are checked for type and skipped. The options come with a
        // reference of their own, released at the end.
        g_variant_get (parameters, "(&s&s@a{sv})", nullptr, nullptr, &options);
        const gchar* token = "";
        const gchar* folder = "";
        // A missing option leaves the empty default. The token and the folder point into the
        // options, so both must be used before the options are released. The folder travels as
        // bytes ending in a zero, not as a string.
        g_variant_lookup (options, "handle_token", "&s", &token);
        g_variant_lookup (options, "current_folder", "^&ay", &folder);
        GVariant* filters = g_variant_lookup_value (options, "filters", nullptr);
        // FALSE leaves out type marks, so a pattern prints as (0, '*.wav') and not with uint32
        // before the 0. The empty text is allocated too, so one g_free fits both cases.
        gchar* filterText = filters != nullptr ? g_variant_print (filters, FALSE) : g_strdup ("");

        // Builds the path the portal standard sets for a request, which the caller can work out
        // beforehand from its bus name and token. Sender ":1.7" with token "t1" loses the colon,
        // and its dot becomes an underscore: ".../request/1_7/t1".
        std::string path = std::string ("/org/freedesktop/portal/desktop/request/") + (sender + 1) + "/" + token;
        for (auto& c : path)
            c = c == '.' ? '_' : c;
        juce::File answer;
        {
            // Recorded before anything is sent, so a test that has its file also finds the call in
            // calls(). The lock ends before the bus is used.
            std::lock_guard<std::mutex> lock (self.mutex);
            self.recorded.push_back ({ juce::String::fromUTF8 (folder), juce::String::fromUTF8 (filterText) });
            answer = self.answer;
        }
        // The reply goes out ahead of the signal on the same connection, so the caller gets them
        // in that order.
        g_dbus_method_invocation_return_value (invocation, g_variant_new ("(o)", path.c_str()));

        GVariantBuilder results;
        g_variant_builder_init (&results, G_VARIANT_TYPE_VARDICT);
        const auto uri = juce::URL (answer).toString (false).toStdString();
        const gchar* uris[] = { uri.c_str(), nullptr };
        if (answer != juce::File())
            g_variant_builder_add (&results, "{sv}", "uris", g_variant_new_strv (uris, 1));
        // Goes to the caller alone. Code 0 comes with the file's address in uris; code 1 is a
        // cancel and comes with no results.
        g_dbus_connection_emit_signal (bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                       g_variant_new ("(ua{sv})", answer != juce::File() ? 0u : 1u, &results), nullptr);
        g_free (filterText);
        if (filters != nullptr)
            g_variant_unref (filters);
        g_variant_unref (options);
    }

    // The loop's initialiser uses the context, so the context must stay declared first.
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new (context, FALSE);
    std::thread thread;
    std::mutex mutex;
    juce::File answer;
    std::vector<Call> recorded;
};

/** A bus of the test's own with nothing it could start, its address in DBUS_SESSION_BUS_ADDRESS. */
class PrivateBus
{
public:
    explicit PrivateBus (const juce::File& folder) : socket (folder.getChildFile ("bus"))
    {
        // A socket file left by an earlier bus in the same folder would keep the new daemon from
        // listening there.
        socket.deleteFile();
        const auto config = folder.getChildFile ("bus.conf");
        // The policy lets any client own any name, which FakePortal needs in order to take the
        // portal's.
        config.replaceWithText ("<busconfig><type>session</type><listen>unix:path=" + socket.getFullPathName() + "</listen>"
                                "<auth>EXTERNAL</auth><policy context='default'><allow send_destination='*' eavesdrop='true'/>"
                                "<allow eavesdrop='true'/><allow own='*'/></policy></busconfig>");
        started = daemon.start (juce::StringArray { "/usr/bin/dbus-daemon", "--nofork", "--print-address", "--config-file=" + config.getFullPathName() },
                                juce::ChildProcess::wantStdOut);
        // The daemon prints its address once it takes connections.
        char c = 0;
        // Reads byte by byte up to the end of the first line, which blocks until the daemon is
        // ready. If the output ends early, the read no longer returns 1 and the loop stops.
        while (started && daemon.readProcessOutput (&c, 1) == 1 && c != '\n') {}
        address = "unix:path=" + socket.getFullPathName();
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", address.toRawUTF8(), 1);
    }

    ~PrivateBus()
    {
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // The variable was changed first, so new connections no longer aim at this daemon. A
        // killed daemon does not remove its socket file, so that is done last, once the process
        // has ended.
        daemon.kill();
        daemon.waitForProcessToFinish (60000);
        socket.deleteFile();
    }

    bool started = false;
    juce::String address;

private:
    juce::File socket;
    juce::ChildProcess daemon;
};

/** A temporary folder holding a bin folder that is all of PATH (with the real xdg-user-dir), a
    music folder that xdg-user-dir names, a songs folder with a file, and no session bus. */
class ChooserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (bin.createDirectory().wasOk() && music.createDirectory().wasOk() && songs.createDirectory().wasOk());
        ASSERT_TRUE (song.replaceWithText ("RIFF"));
        const juce::File userDir ("/usr/bin/xdg-user-dir");
        ASSERT_TRUE (userDir.existsAsFile()) << "xdg-user-dirs is not installed";
        // PATH will hold nothing but the bin folder, so the real tool has to be linked into it to
        // be found.
        ASSERT_TRUE (userDir.createSymbolicLink (bin.getChildFile ("xdg-user-dir"), true));
        // create() also makes the config folder, which does not exist yet. The file tells
        // xdg-user-dir where the music folder is.
        config.getChildFile ("user-dirs.dirs").create();
        config.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_MUSIC_DIR=\"" + music.getFullPathName() + "\"\n", false, false, "\n");
        ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
        ::setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        forget();
    }

    void TearDown() override
    {
        // Done while the test's environment is still set, so it clears the preferences under the
        // same settings the test saved them with.
        forget();
        ::setenv ("PATH", path.c_str(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        root.deleteRecursively();
    }

    static void forget()
    {
        ravu::core::UserPrefs prefs;
        prefs.removeValue (folderKey);
        (void) prefs.save();
    }

    static juce::String remembered() { return ravu::core::UserPrefs().getValue (folderKey); }

    /** A fake zenity or kdialog: writes its arguments a line each to its record, prints the
        answer and ends with the code. */
    juce::File fakeProgram (const juce::String& name, const juce::String& answer, int code)
    {
        const auto record = root.getChildFile (name + ".args");
        const auto program = bin.getChildFile (name);
        // The record is overwritten on each run, so it holds the arguments of the latest run only.
        // The answer stands between single quotes in the script and so must not contain one. An
        // empty answer prints a blank line.
        program.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.getFullPathName()
                                 + "'\nprintf '%s\\n' '" + answer + "'\nexit " + juce::String (code) + "\n", false, false, "\n");
        program.setExecutePermission (true);
        // The record's file appears once the program has run, not before.
        return record;
    }

    static juce::StringArray lines (const juce::File& record)
    {
        juce::StringArray result;
        // The last newline is trimmed, so the list does not end in an empty entry.
        result.addLines (record.loadFileAsString().trimEnd());
        return result;
    }

    std::optional<Kind> findKind()
    {
        std::optional<Kind> kind;
        chooser.findKind ([&] (Kind k) { kind = k; });
        EXPECT_TRUE (ravu::test::pumpMessagesUntil ([&] { return kind.has_value(); }));
        // Stays empty if no answer came in time, which equals no Kind and so fails the caller's
        // check as well.
        return kind;
    }

    /** Opens the chooser and waits for its answer. */
    juce::File open()
    {
        bool answered = false;
        // A cancel gives an empty File, so the starting value is a path that differs from both a
        // cancel and a real choice.
        juce::File chosen ("/not/answered");
        chooser.open (request, [&] (const juce::File& f) { chosen = f; answered = true; });
        EXPECT_TRUE (ravu::test::pumpMessagesUntil ([&] { return answered; }));
        return chosen;
    }

    // Read while the fixture is built, before SetUp replaces PATH, so TearDown can put the old
    // value back.
    const std::string path = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "/usr/bin:/bin";
    const juce::File root = ravu::test::uniqueTempFolder ("ravu-chooser");
    const juce::File bin = root.getChildFile ("bin"), music = root.getChildFile ("music"), songs = root.getChildFile ("songs");
    const juce::File config = root.getChildFile ("config"), song = songs.getChildFile ("song.wav");
    ravu::ui::DesktopFileChooser chooser;
};

struct ChoiceCase
{
    const char* name;
    // Says which of the four are present in a case. A portal needs the bus to be there too.
    bool bus, portal, zenity, kdialog;
    Kind expected;
};

// Walks down the order of preference: each kind is expected where nothing ranked above it is
// usable, and the framework's own dialog comes last.
constexpr ChoiceCase choiceCases[] = {
    { "portal first", true, true, true, true, Kind::portal },
    { "zenity without portal", true, false, true, true, Kind::zenity },
    { "zenity without bus", false, false, true, true, Kind::zenity },
    { "kdialog alone", false, false, false, true, Kind::kdialog },
    { "framework on a bus without portal", true, false, false, false, Kind::framework },
    { "framework without anything", false, false, false, false, Kind::framework },
};

TEST_F (ChooserFixture, PrefersPortalThenZenityThenKdialogThenFramework)
{
    for (const auto& c : choiceCases)
    {
        SCOPED_TRACE (c.name);
        // Programs left by the case before must go, or a later case would still find them. The
        // same chooser serves all cases, so it has to look again each time.
        bin.getChildFile ("zenity").deleteFile();
        bin.getChildFile ("kdialog").deleteFile();
        if (c.zenity)
            fakeProgram ("zenity", {}, 1);
        if (c.kdialog)
            fakeProgram ("kdialog", {}, 1);
        std::optional<PrivateBus> bus;
        // Declared after the bus, so it is destroyed first and closes its connection while the
        // daemon is still running.
        std::optional<FakePortal> portal;
        if (c.bus)
        {
            bus.emplace (root);
            ASSERT_TRUE (bus->started);
        }
        if (c.portal)
            portal.emplace (bus->address);
        EXPECT_EQ (findKind(), c.expected);
    }
}

struct ProgramCase
{
    const char* program;
    Kind kind;
    // A function, because the temporary folder's path is known only when the test runs.
    std::function<juce::String (const juce::File&)> startArgument;
    juce::String filterArgument;
};

// The two programs take the same facts in different forms. For a folder /t/music, zenity gets
// "--filename=/t/music/" and kdialog gets "/t/music/" as a plain argument. The slash at the end
// marks it as a folder to start in.
const ProgramCase programCases[] = {
    { "zenity", Kind::zenity, [] (const juce::File& f) { return "--filename=" + f.getFullPathName() + "/"; }, "--file-filter=Pick a sound | *.wav *.mp3" },
    { "kdialog", Kind::kdialog, [] (const juce::File& f) { return f.getFullPathName() + "/"; }, "Pick a sound (*.wav *.mp3)" },
};

TEST_F (ChooserFixture, ProgramStartsInMusicFolderThenInTheLastFolder)
{
    for (const auto& c : programCases)
    {
        SCOPED_TRACE (c.program);
        forget();
        // The second case needs zenity gone, since it would be chosen ahead of kdialog.
        bin.getChildFile ("zenity").deleteFile();
        const auto record = fakeProgram (c.program, song.getFullPathName(), 0);

        // Nothing is remembered yet, so the dialog starts in the music folder. The chosen song
        // lies in songs, and that folder is where the second open must start.
        EXPECT_EQ (open(), song);
        EXPECT_EQ (chooser.lastKind(), c.kind);
        EXPECT_TRUE (lines (record).contains (c.startArgument (music))) << lines (record).joinIntoString ("|");
        EXPECT_TRUE (lines (record).contains (c.filterArgument)) << lines (record).joinIntoString ("|");
        EXPECT_EQ (remembered(), songs.getFullPathName());

        EXPECT_EQ (open(), song);
        EXPECT_TRUE (lines (record).contains (c.startArgument (songs))) << lines (record).joinIntoString ("|");
    }
}

TEST_F (ChooserFixture, PortalAnswersThroughItsResponseAndStartsInTheLastFolder)
{
    // A working zenity is there as well, so the file alone would not show who answered; lastKind()
    // and the recorded calls do.
    fakeProgram ("zenity", song.getFullPathName(), 0);
    PrivateBus bus (root);
    ASSERT_TRUE (bus.started);
    FakePortal portal (bus.address);
    portal.give (song);

    EXPECT_EQ (open(), song);
    EXPECT_EQ (chooser.lastKind(), Kind::portal);
    EXPECT_EQ (remembered(), songs.getFullPathName());
    EXPECT_EQ (open(), song);

    const auto calls = portal.calls();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].folder, music.getFullPathName());
    EXPECT_EQ (calls[1].folder, songs.getFullPathName());
    EXPECT_EQ (calls[0].filters, "[('Pick a sound', [(0, '*.wav'), (0, '*.mp3')])]");
}

TEST_F (ChooserFixture, CancelOpensNothingAndKeepsTheLastFolder)
{
    // The temporary directory is neither the music nor the songs folder, so a cancel that changed
    // the setting would show.
    const auto kept = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    {
        ravu::core::UserPrefs prefs;
        prefs.setValue (folderKey, kept);
        ASSERT_TRUE (prefs.save());
    }
    // Exit code 1 with a blank line is the program's cancel. There is no bus yet, so the first
    // open goes to this program and the second, below, to the portal.
    fakeProgram ("zenity", {}, 1);
    EXPECT_EQ (open(), juce::File());
    EXPECT_EQ (remembered(), kept);

    PrivateBus bus (root);
    ASSERT_TRUE (bus.started);
    // No file is given to the portal, so it answers with a cancel.
    FakePortal portal (bus.address);
    EXPECT_EQ (open(), juce::File());
    EXPECT_EQ (chooser.lastKind(), Kind::portal);
    EXPECT_EQ (remembered(), kept);
}

TEST_F (ChooserFixture, PortalWithoutAChooserLeavesItToTheProgram)
{
    fakeProgram ("zenity", song.getFullPathName(), 0);
    PrivateBus bus (root);
    ASSERT_TRUE (bus.started);
    FakePortal portal (bus.address, false);

    // The portal's name is on the bus but its chooser is not, so the choice must rest on more than
    // the name having an owner.
    EXPECT_EQ (open(), song);
    EXPECT_EQ (chooser.lastKind(), Kind::zenity);
}

TEST_F (ChooserFixture, DeletingTheChooserEndsTheProgramItStarted)
{
    const auto pidFile = root.getChildFile ("zenity.pid");
    const auto program = bin.getChildFile ("zenity");
    // The shell writes its process id and then becomes sleep through exec, so the id in the file
    // is that of the running program. The full path to sleep is needed because PATH holds just the
    // bin folder.
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\necho $$ > '" + pidFile.getFullPathName() + "'\nexec /bin/sleep 600\n", false, false, "\n"));
    ASSERT_TRUE (program.setExecutePermission (true));

    auto running = std::make_unique<ravu::ui::DesktopFileChooser>();
    bool answered = false;
    running->open (request, [&] (const juce::File&) { answered = true; });
    // Waits for the id to be written; deleting the chooser sooner could end the program before
    // there is anything to check.
    ASSERT_TRUE (ravu::test::pumpMessagesUntil ([&] { return pidFile.loadFileAsString().trim().isNotEmpty(); }));
    const auto stat = juce::File ("/proc/" + pidFile.loadFileAsString().trim() + "/stat");
    running.reset();

    // The state letter follows the program's name in brackets, as in "123 (sleep) S 1". Cutting
    // after the last bracket keeps a bracket in the name from misleading it. Z is a process that
    // has ended but has not been collected by its parent yet, so it counts as ended.
    const auto ended = [&] { return ! stat.exists() || stat.loadFileAsString().fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z"); };
    EXPECT_TRUE (ravu::test::pumpMessagesUntil (ended));
    // Lets messages already queued run, so a callback that came after the deletion would be
    // noticed.
    ravu::test::drainMessages();
    EXPECT_FALSE (answered);
}

} // namespace
