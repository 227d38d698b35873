#include "core/base/Text.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

using ravu::core::text::utf8;

/** Waits, pausing briefly, until done() holds; gives up after a generous minute. */
bool eventually (const std::function<bool()>& done)
{
    for (int i = 0; i < 1200; ++i)
    {
        if (done())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return done();
}

/** A virtual X display for the test program, started and stopped by it. */
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto fd = std::to_string (fds[1]);
        char* const argv[] = { const_cast<char*> ("Xvfb"), const_cast<char*> ("-displayfd"), const_cast<char*> (fd.c_str()),
                               const_cast<char*> ("-nolisten"), const_cast<char*> ("tcp"), const_cast<char*> ("-screen"),
                               const_cast<char*> ("0"), const_cast<char*> ("1600x1000x24"), nullptr };
        const bool started = posix_spawnp (&pid, "Xvfb", &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (fds[1]);

        char number[16] = {};
        pollfd in { fds[0], POLLIN, 0 };
        if (started && ::poll (&in, 1, 30000) > 0 && ::read (fds[0], number, sizeof (number) - 1) > 0)
            name = ":" + juce::String (number).trim();
        ::close (fds[0]);

        if (name.isNotEmpty())
            display = XOpenDisplay (name.toRawUTF8());

        // A window manager would have made these; the framework only takes atoms that exist.
        if (display != nullptr)
        {
            // A window may go between listing and reading it; Xlib's default answer ends the
            // test program and would leave the program it started running.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
            protocols = XInternAtom (display, "WM_PROTOCOLS", False);
            deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
            XSync (display, False);
        }
    }

    ~VirtualDisplay()
    {
        if (display != nullptr)
            XCloseDisplay (display);
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    /** The mapped top-level window with the title, or 0. */
    Window mappedWindow (const juce::String& wanted = "Ravu") const
    {
        Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        XSync (display, False);
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return 0;

        for (unsigned i = 0; i < count && found == 0; ++i)
        {
            XTextProperty title {};
            XWindowAttributes attributes {};
            if (XGetWMName (display, children[i], &title) != 0 && title.value != nullptr)
            {
                if (juce::String::fromUTF8 ((const char*) title.value, (int) title.nitems) == wanted
                    && XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    found = children[i];
                XFree (title.value);
            }
        }

        if (children != nullptr)
            XFree (children);
        return found;
    }

    /** What a window manager sends when the user closes the window. */
    void askToClose (Window window) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        XFlush (display);
    }

    juce::String name;
    Display* display = nullptr;

private:
    pid_t pid = 0;
    Atom protocols = 0, deleteWindow = 0;
};

/** The built program, started with a temporary HOME on the virtual display. */
class Program
{
public:
    Program (const juce::File& home, const juce::String& display, const std::string& bridgeName, const std::vector<std::string>& options = {})
    {
        const auto homeVar = ("HOME=" + home.getFullPathName()).toStdString();
        const auto displayVar = ("DISPLAY=" + display).toStdString();
        const auto bridgeVar = "RAVU_BRIDGE_NAME=" + bridgeName;
        const std::string path = "PATH=/usr/bin:/bin";
        char* const envp[] = { const_cast<char*> (homeVar.c_str()), const_cast<char*> (displayVar.c_str()),
                               const_cast<char*> (bridgeVar.c_str()), const_cast<char*> (path.c_str()), nullptr };
        std::vector<char*> argv { const_cast<char*> (RAVU_PROGRAM) };
        for (const auto& o : options)
            argv.push_back (const_cast<char*> (o.c_str()));
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn (&pid, RAVU_PROGRAM, &actions, nullptr, argv.data(), envp) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~Program()
    {
        if (pid > 0 && ! exited)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    void signal (int sig) const { ::kill (pid, sig); }

    /** The exit status once the program has ended, or -1 when it did not end in time. */
    int waitForExit()
    {
        int status = 0;
        if (pid <= 0 || ! eventually ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }))
            return -1;
        exited = true;
        return status;
    }

private:
    pid_t pid = 0;
    bool exited = false;
};

class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (display.name.isEmpty()) << "Xvfb did not start";
        ASSERT_NE (display.display, nullptr);
    }

    void TearDown() override
    {
        home.deleteRecursively();
        const auto suffix = "/" + bridgeName + "-" + std::to_string (::getuid());
        ::shm_unlink ((suffix + ".shm").c_str());
        ::sem_unlink ((suffix + ".in").c_str());
    }

    /** A program started with this test's home and display and a bridge channel of its own. */
    std::unique_ptr<Program> start (const std::vector<std::string>& options = {}) const
    {
        return std::make_unique<Program> (home, display.name, bridgeName, options);
    }

    juce::File ravuFolder() const { return home.getChildFile (".config/RAVU"); }
    juce::StringArray logLines() const
    {
        return juce::StringArray::fromLines (ravuFolder().getChildFile ("logs/app.log").loadFileAsString());
    }

    /** Indices of the lines holding each text, in the order given; -1 for a missing one. */
    std::vector<int> linesHolding (const std::vector<juce::String>& texts) const
    {
        const auto lines = logLines();
        std::vector<int> at;
        for (const auto& t : texts)
        {
            int found = -1;
            for (int i = 0; i < lines.size() && found < 0; ++i)
                if (lines[i].contains (t))
                    found = i;
            at.push_back (found);
        }
        return at;
    }

    Window waitForWindow() const
    {
        Window w = 0;
        eventually ([&] { return (w = display.mappedWindow()) != 0; });
        return w;
    }

    VirtualDisplay display;
    juce::File home = ravu::test::uniqueTempFolder ("ravu-program-home");
    const std::string bridgeName = "ravutest-program-" + std::to_string (::getpid());
};

TEST_F (ProgramRun, StartsShowsItsWindowAndShutsDownInOrder)
{
    const auto program = start();
    const auto window = waitForWindow();
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (eventually ([&] { return logLines().joinIntoString ("\n").contains ("[audio] "); }));

    const auto settingsPath = ravuFolder().getChildFile ("RAVUDevice.settings").getFullPathName();
    ASSERT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[bridge] ") })[0] >= 0; }));
    const auto start = linesHolding ({ utf8 (" ==== 시작 ===="), utf8 ("[app] 크래시 덤프: 켜짐 ("),
                                       utf8 ("[audio] 장치 설정 파일: ") + settingsPath, utf8 ("[audio] 장치 목록 · "),
                                       utf8 ("[audio] 켤 때: "), utf8 ("[bridge] ") });
    EXPECT_GE (start[0], 0);
    for (size_t i = 1; i < start.size(); ++i)
        EXPECT_GT (start[i], start[i - 1]) << "start-up line " << i;
    EXPECT_TRUE (eventually ([&] { return ! ravuFolder().getChildFile ("audio-starting").exists(); }));

    display.askToClose (window);
    const int status = program->waitForExit();
    ASSERT_TRUE (WIFEXITED (status)) << status;
    EXPECT_EQ (WEXITSTATUS (status), 0);

    const auto trace = utf8 ("[window] 끄는 순서: 창 숨김 → 내용 뗌 (창 보임 0) → 에디터·자체 창 틀 뗌 (창 보임 0) → 창 없앰 (창 보임 0)");
    const auto end = linesHolding ({ trace, utf8 (" ==== 정상 종료 ====") });
    EXPECT_GE (end[0], 0);
    EXPECT_GT (end[1], end[0]);

    // The window's place was saved for the next start, and the plug-in can find the program.
    EXPECT_TRUE (ravuFolder().getChildFile ("RAVUDevice.settings").loadFileAsString().contains ("windowState"));
    EXPECT_EQ (ravuFolder().getChildFile ("install-path").loadFileAsString(),
               juce::File (RAVU_PROGRAM).getLinkedTarget().getFullPathName() + "\n");
}

TEST_F (ProgramRun, APlainStartShowsTheLoginFormAndAFakeLoginTheLobby)
{
    const struct
    {
        std::vector<std::string> options;
        const char* step;
    } cases[] = { { {}, "[auth] 화면 단계: 불러오는 중 → 로그인" }, { { "--fake-login" }, "[auth] 화면 단계: 불러오는 중 → 홈" } };
    for (const auto& c : cases)
    {
        home.deleteRecursively();
        const auto program = start (c.options);
        const auto window = waitForWindow();
        ASSERT_NE (window, 0u);
        EXPECT_TRUE (eventually ([&] { return linesHolding ({ utf8 (c.step) })[0] >= 0; })) << c.step;
        display.askToClose (window);
        const int status = program->waitForExit();
        ASSERT_TRUE (WIFEXITED (status)) << status;
        EXPECT_EQ (WEXITSTATUS (status), 0);
        EXPECT_GE (linesHolding ({ utf8 (" ==== 정상 종료 ====") })[0], 0);
    }
}

TEST_F (ProgramRun, ATerminationSignalShutsDownInOrderToo)
{
    const auto program = start();
    ASSERT_NE (waitForWindow(), 0u);

    program->signal (SIGTERM);
    const int status = program->waitForExit();
    ASSERT_TRUE (WIFEXITED (status)) << status;
    EXPECT_EQ (WEXITSTATUS (status), 0);
    EXPECT_GE (linesHolding ({ utf8 ("[window] 끄는 순서: 창 숨김 → ") })[0], 0);
    EXPECT_GE (linesHolding ({ utf8 (" ==== 정상 종료 ====") })[0], 0);
}

TEST_F (ProgramRun, ASecondStartRaisesTheFirstAndEnds)
{
    const auto first = start();
    const auto window = waitForWindow();
    ASSERT_NE (window, 0u);

    const auto second = start();
    const int secondStatus = second->waitForExit();
    ASSERT_TRUE (WIFEXITED (secondStatus)) << secondStatus;
    EXPECT_EQ (WEXITSTATUS (secondStatus), 0);
    EXPECT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[audio] 다른 실행이 창을 앞으로 불러옴") })[0] >= 0; }));
    EXPECT_EQ (linesHolding ({ utf8 ("[audio] 장치 설정 파일: ") }).size(), 1u);

    display.askToClose (window);
    const int firstStatus = first->waitForExit();
    ASSERT_TRUE (WIFEXITED (firstStatus));
    EXPECT_EQ (WEXITSTATUS (firstStatus), 0);

    // One start-up, one shutdown: the second copy created nothing of its own.
    int starts = 0;
    for (const auto& line : logLines())
        starts += line.contains (utf8 ("[audio] 장치 설정 파일: ")) ? 1 : 0;
    EXPECT_EQ (starts, 1);
}

TEST_F (ProgramRun, DamagedSettingsOrALeftMarkerStillComeUp)
{
    ASSERT_TRUE (ravuFolder().createDirectory());
    ASSERT_TRUE (ravuFolder().getChildFile ("RAVUDevice.settings").replaceWithText ("\x01garbage<PROPERTIES"));
    ASSERT_TRUE (ravuFolder().getChildFile ("audio-starting").create());

    const auto program = start();
    const auto window = waitForWindow();
    ASSERT_NE (window, 0u);

    ASSERT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[audio] 지난번에 오디오 장치를") })[0] >= 0; }));
    const auto at = linesHolding ({ utf8 ("[audio] 장치 설정 파일: "), utf8 ("[audio] 장치 설정 파일을 읽지 못해 처음 상태로 시작함 (전 파일: RAVUDevice "),
                                    utf8 ("[audio] 지난번에 오디오 장치를 여는 중에 앱이 끝나 장치 설정을 처음 상태로 되돌림") });
    EXPECT_EQ (at[1], at[0] + 1);
    EXPECT_EQ (at[2], at[1] + 1);
    EXPECT_EQ (ravuFolder().getNumberOfChildFiles (juce::File::findFiles, "RAVUDevice *.bad"), 1);
    EXPECT_TRUE (eventually ([&] { return ! ravuFolder().getChildFile ("audio-starting").exists(); }));
    EXPECT_TRUE (eventually ([&] { return display.mappedWindow (utf8 ("오디오 장치 설정을 되돌렸어요")) != 0; })); // the alert

    display.askToClose (window); // the first close answers the alert's window or the main window
    eventually ([&] {
        if (const auto w = display.mappedWindow())
            display.askToClose (w);
        return linesHolding ({ utf8 ("[window] 끄는 순서: ") })[0] >= 0;
    });
    const int status = program->waitForExit();
    ASSERT_TRUE (WIFEXITED (status)) << status;
    EXPECT_EQ (WEXITSTATUS (status), 0);
}

} // namespace
