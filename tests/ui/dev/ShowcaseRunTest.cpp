/*
 * Starts the built program as a child process and judges a capture by what it leaves behind: its
 * exit code, its SHOWCASE lines on standard error, the pictures and the layout JSON. The fixture
 * provides the window manager, the jam server and a temporary folder that serves as the child's
 * working directory. run() blocks until the child has ended, and the tests read the log and the
 * output files after that. For the hover test a second thread keeps moving the real pointer while
 * run() waits.
 */
#include "core/base/Text.h"
#include "jamnet/JamServerProcess.h"
#include "support/TempFolder.h"
#include "support/TimeFactor.h"
#include "ui/toolkit/Palette.h"
#include "ui/window/XServer.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace
{
using ravu::core::text::utf8;

/** The built program run once in a folder of its own, with a private home, on the test's
    display under openbox, against the fake service and the test jam server: its exit code and
    standard error, or -1 when it did not end within two minutes (it is then killed). */
struct ShowcaseRun : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (manager.ready());
        ASSERT_TRUE (jamServer.isRunning());
        // createDirectory also makes missing parents, so this creates the working folder as well.
        // The runtime folder then gets mode 0700, because XDG_RUNTIME_DIR must be accessible to
        // its owner alone.
        for (auto* f : { &home, &runtime })
            ASSERT_TRUE (f->createDirectory());
        ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The given options follow the fixed ones. The result is -1 as well when the program cannot be
    // started or is ended by a signal.
    int run (std::vector<std::string> options)
    {
        std::vector<std::string> words { RAVU_PROGRAM, "--server=fake", "--fake-seed=1",
                                         "--fake-aoo=127.0.0.1:" + std::to_string (jamServer.port()) };
        words.insert (words.end(), options.begin(), options.end());
        // This is the child's whole environment, so the caller's home, language and time zone do
        // not affect a capture. DISPLAY alone is carried over, which puts the program on the same
        // display as the window manager. The memory backend keeps GSettings from reading or
        // writing the user's stored settings.
        std::vector<std::string> environment { "HOME=" + home.getFullPathName().toStdString(),
                                               "XDG_RUNTIME_DIR=" + runtime.getFullPathName().toStdString(),
                                               "DISPLAY=" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).toStdString(),
                                               "GSETTINGS_BACKEND=memory", "TZ=UTC", "LANG=C.UTF-8", "PATH=/usr/bin:/bin" };
        // These arrays point into the strings of words and environment, so neither vector may
        // change between here and the spawn. Both arrays need a null pointer at the end, as that
        // is how the new process finds their length.
        std::vector<char*> argv, envp;
        for (auto& w : words)
            argv.push_back (w.data());
        argv.push_back (nullptr);
        for (auto& e : environment)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        const auto errors = errorFile.getFullPathName().toStdString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The directory changes in the child alone; the test process stays where it is. Relative
        // output paths such as the default showcase-out therefore land inside folder.
        posix_spawn_file_actions_addchdir_np (&actions, folder.getFullPathName().toRawUTF8());
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        // Truncating means that the log holds the lines of the latest run, should a test run the
        // program twice.
        posix_spawn_file_actions_addopen (&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        // posix_spawn returns an error number instead of setting errno, so 0 means that it
        // started.
        const bool started = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        // Released before the result is looked at, so both outcomes free it.
        posix_spawn_file_actions_destroy (&actions);
        if (! started)
            return -1;
        int status = 0;
        const auto deadline = ravu::test::deadlineIn (std::chrono::minutes (4));
        // With WNOHANG, waitpid returns 0 while the child is still running; once the child has
        // ended it returns the pid and fills in status.
        while (::waitpid (pid, &status, WNOHANG) == 0)
        {
            // The second waitpid blocks until the killed child is gone and collects it, so no
            // zombie process is left.
            if (std::chrono::steady_clock::now() > deadline)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        // A child ended by a signal has no exit code. Reporting -1 keeps a crash apart from the
        // codes 0 and 1 that the tests expect.
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    /** The standard error's lines that begin with "SHOWCASE ". */
    juce::StringArray showcaseLines() const
    {
        // Dropping the other lines keeps messages from libraries out of the comparison. The order
        // is kept, so a test can compare the whole sequence at once.
        juce::StringArray all, lines;
        all.addLines (errorFile.loadFileAsString());
        for (const auto& l : all)
            if (l.startsWith ("SHOWCASE "))
                lines.add (l);
        return lines;
    }

    ravu::test::WindowManager manager;
    jamnet::test::JamServerProcess jamServer;
    // Must stay ahead of home, runtime and errorFile, whose initialisers are built from it.
    juce::File folder = ravu::test::uniqueTempFolder ("ravu-showcase");
    juce::File home = folder.getChildFile ("home"), runtime = folder.getChildFile ("runtime");
    juce::File errorFile = folder.getChildFile ("stderr.log");
};
/** Keeps the real pointer over the close button of every window the window manager lists,
    until it goes; says whether it ever found one. */
class PointerOnCloseButton
{
public:
    PointerOnCloseButton() : thread ([this] { run(); }) {}
    // The loop sees the flag at its next round, at most about one sleep later. A std::thread
    // destroyed without being joined would end the whole test program.
    ~PointerOnCloseButton()
    {
        stop = true;
        thread.join();
    }

    bool foundWindow() const { return found; }

private:
    // Opens a display connection of its own for this thread. If that fails the thread simply ends,
    // found stays false, and the test fails at its foundWindow check.
    void run()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        const auto root = DefaultRootWindow (display);
        // The root window property in which a window manager publishes the windows it manages.
        // Passing False creates the atom if nobody has yet, so the thread may start before the
        // property exists.
        const auto clientList = XInternAtom (display, "_NET_CLIENT_LIST", False);
        // Keeps repeating because the program's window appears some time after the thread starts
        // and may still move or change size.
        while (! stop)
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // The length is in 32-bit units, so up to 64 windows are read. Xlib delivers such
            // items as C longs, the size of a Window, which is why the cast below fits even where
            // a long has 64 bits. An absent property also returns Success, but with null data.
            if (XGetWindowProperty (display, root, clientList, 0, 64, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success
                && data != nullptr)
            {
                for (unsigned long i = 0; i < count; ++i)
                {
                    XWindowAttributes attributes {};
                    const auto window = reinterpret_cast<Window*> (data)[i];
                    int x = 0, y = 0;
                    Window child = 0;
                    // Listed windows that are not on screen are passed over. Translating the
                    // window's own origin gives its place on the root even when the window manager
                    // has wrapped it in a frame. A window 1100 wide at (100, 50) puts the pointer
                    // at (1173, 79): 27 in from the right edge and 29 down.
                    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable
                        && XTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child) != 0)
                    {
                        // The close button is the rightmost caption button, inside the 4 px frame.
                        XWarpPointer (display, None, root, 0, 0, 0, 0, x + attributes.width - 4 - 23, y + 4 + 25);
                        found = true;
                    }
                }
                // Xlib allocates the list anew on each successful read, so each round has to
                // release it.
                XFree (data);
            }
            // Warps wait in Xlib's output buffer; this sends them and waits for the server, so the
            // pointer has moved before the sleep.
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        XCloseDisplay (display);
    }

    std::atomic<bool> stop { false }, found { false };
    std::thread thread;
};

} // namespace

TEST_F (ShowcaseRun, TheLobbySceneWithAJoinRequestEndsWithItsStillAndLayoutInTheDefaultFolder)
{
    ASSERT_EQ (run ({ "--showcase=rooms", "--capture-scale=1", "--capture-size=1100x700" }), 0) << errorFile.loadFileAsString();
    const auto out = folder.getChildFile ("showcase-out");
    // The comparison is exact, so a step that is added, renamed or reordered in the scene has to
    // be changed here too.
    const juce::StringArray expected { "SHOWCASE start scene=rooms mode=still out=" + out.getFullPathName(), "SHOWCASE step logged in",
                                       "SHOWCASE step my rtt", "SHOWCASE step request", "SHOWCASE step settle", "SHOWCASE step detach",
                                       "SHOWCASE still " + out.getChildFile ("rooms.png").getFullPathName() + " ok", "SHOWCASE step still" };
    EXPECT_EQ (showcaseLines(), expected);

    const auto picture = juce::ImageFileFormat::loadFrom (out.getChildFile ("rooms.png"));
    // At scale 1 a picture pixel is a window pixel, so the picture has the size asked for.
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));

    const auto layoutText = out.getChildFile ("rooms.layout.json").loadFileAsString();
    EXPECT_TRUE (layoutText.contains ("\r\n"));
    // Once the CRLF pairs are removed no line feed may be left, which proves that no line ends in
    // a bare one.
    EXPECT_FALSE (layoutText.replace ("\r\n", "").containsChar ('\n'));
    const auto layout = juce::JSON::parse (layoutText);
    EXPECT_EQ (layout["scene"].toString(), "rooms");
    EXPECT_FALSE ((bool) layout["plugin"]);
    EXPECT_EQ ((int) layout["width"], 1100);
    EXPECT_EQ ((int) layout["height"], 700);
    EXPECT_EQ ((double) layout["scale"], 1.0);
    const auto* nodes = layout["nodes"].getArray();
    // getArray returns null when the value is not an array, so this has to stop the test before
    // the pointer is used.
    ASSERT_NE (nodes, nullptr);
    ASSERT_GT (nodes->size(), 10);
    EXPECT_EQ (nodes->getReference (0)["type"].toString(), "ravu::RavuEditor");
    // The layout is a flat list in which each node names its parent by index and the root has -1.
    // The loop below checks that a parent comes before its children, so a reader can rebuild the
    // tree in one pass.
    EXPECT_EQ ((int) nodes->getReference (0)["parent"], -1);
    bool sawPing = false;
    for (int i = 1; i < nodes->size(); ++i)
    {
        const auto& n = nodes->getReference (i);
        const int parent = n["parent"];
        ASSERT_TRUE (parent >= 0 && parent < i) << i;
        EXPECT_TRUE ((bool) nodes->getReference (parent)["visible"]) << "a hidden component's children are not listed";
        // Collected over all nodes, as one latency badge with a text is enough.
        sawPing |= n["type"].toString() == "ravu::ui::PingBadge" && n.hasProperty ("text");
        if (n.hasProperty ("tooltip"))
            EXPECT_TRUE (n["tooltip"].toString().isNotEmpty());
    }
    EXPECT_TRUE (sawPing);
}

TEST_F (ShowcaseRun, TheChatSceneBringsItsDemoMemberOverTheJamServerAndCapturesTheRoom)
{
    // The relative output folder is resolved in the child's working directory, so it ends up as
    // shots inside folder.
    ASSERT_EQ (run ({ "--showcase=chat", "--chat-case=en", "--capture-scale=1", "--capture-out=shots" }), 0) << errorFile.loadFileAsString();
    const auto out = folder.getChildFile ("shots");
    const juce::StringArray expected { "SHOWCASE start scene=chat mode=still out=" + out.getFullPathName(), "SHOWCASE step logged in",
                                       "SHOWCASE step create room", "SHOWCASE step join", "SHOWCASE step other", "SHOWCASE step mine",
                                       "SHOWCASE step settle", "SHOWCASE step detach",
                                       "SHOWCASE still " + out.getChildFile ("chat.png").getFullPathName() + " ok", "SHOWCASE step still" };
    EXPECT_EQ (showcaseLines(), expected);
    const auto layout = juce::JSON::parse (out.getChildFile ("chat.layout.json"));
    // No window size was asked for, so the width is compared with the one the layout records; at
    // scale 1 the two agree.
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (out.getChildFile ("chat.png")).getWidth(), (int) layout["width"]);
    ASSERT_TRUE (layout["nodes"].isArray());
    juce::StringArray pings;
    for (const auto& n : *layout["nodes"].getArray())
        if (n["type"].toString() == "ravu::ui::PingBadge" && (bool) n["visible"])
            pings.add (n["text"].toString());
    // This text marks the user's own badge. Another badge must end in "ms", which takes a second
    // member with a measured latency.
    EXPECT_TRUE (pings.contains (utf8 ("나")));
    EXPECT_TRUE (std::any_of (pings.begin(), pings.end(), [] (const juce::String& t) { return t.endsWith ("ms"); }))
        << "the demo member's latency is measured over its link: " << pings.joinIntoString (" ");
}

TEST_F (ShowcaseRun, AnUnknownSceneEndsAtOnceWithItsFailureLineAndExitCode1)
{
    // Scene names are matched with their case, so "Jam" is not the scene "jam".
    EXPECT_EQ (run ({ "--showcase=Jam", "--capture-out=shots" }), 1);
    const auto out = folder.getChildFile ("shots");
    const juce::StringArray expected { "SHOWCASE start scene=Jam mode=still out=" + out.getFullPathName(), "SHOWCASE FAIL unknown scene Jam" };
    EXPECT_EQ (showcaseLines(), expected);
    // The output folder is there even though the scene was refused; what must be missing is the
    // picture.
    EXPECT_TRUE (out.isDirectory());
    EXPECT_FALSE (out.getChildFile ("Jam.png").exists());
}

TEST_F (ShowcaseRun, AVideoOfTwoFramesWritesNumberedFramesThePingRecordAndTheLayoutTwice)
{
    ASSERT_EQ (run ({ "--showcase=rooms-before", "--capture=video", "--capture-frames=2", "--capture-wait=0", "--capture-scale=1",
                      "--capture-name=clip" }),
               0)
        << errorFile.loadFileAsString();
    const auto frames = folder.getChildFile ("showcase-out/frames");
    EXPECT_TRUE (frames.getChildFile ("0000.png").existsAsFile());
    EXPECT_TRUE (frames.getChildFile ("0001.png").existsAsFile());
    const auto lines = showcaseLines();
    EXPECT_TRUE (lines.contains ("SHOWCASE frame 0"));
    // Both frames are written, yet frame 1 has no line: progress is not reported for each frame.
    EXPECT_FALSE (lines.contains ("SHOWCASE frame 1"));
    EXPECT_EQ (lines[lines.size() - 1], "SHOWCASE video done 2 frames");
    const auto pings = juce::JSON::parse (frames.getChildFile ("pings.json"));
    ASSERT_TRUE (pings.isArray());
    // One entry per frame, each holding the badges seen in that frame.
    ASSERT_EQ (pings.size(), 2);
    EXPECT_GT (pings[0].size(), 0) << "the lobby's cards show their latency badges";
    // The capture name replaces the scene name in the layout's file name.
    EXPECT_TRUE (folder.getChildFile ("showcase-out/clip.layout.json").existsAsFile());
}

TEST_F (ShowcaseRun, AStillShowsNoHoverWhereverThePointerRests)
{
    // Created before the run and alive until the test returns, so the pointer is held in place for
    // the whole capture.
    PointerOnCloseButton pointer;
    ASSERT_EQ (run ({ "--showcase=rooms", "--capture-scale=1" }), 0) << errorFile.loadFileAsString();
    // Without this the test could pass for the wrong reason, with the pointer never having been
    // over a window.
    ASSERT_TRUE (pointer.foundWindow());
    const auto picture = juce::ImageFileFormat::loadFrom (folder.getChildFile ("showcase-out/rooms.png"));
    ASSERT_TRUE (picture.isValid());
    // Counts exact matches of the hover colour in the top right corner, 160 by 60 pixels. At scale
    // 1 the pointer's spot, 27 from the right and 29 down, lies inside it.
    int hovered = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = picture.getWidth() - 160; x < picture.getWidth(); ++x)
            hovered += picture.getPixelAt (x, y) == ravu::ui::palette::closeHover ? 1 : 0;
    EXPECT_EQ (hovered, 0) << "the close button's hover red is in the still";
}
