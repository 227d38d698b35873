#include "core/base/Text.h"
#include "support/DisplayNumber.h"
#include "support/FileMode.h"
#include "support/TimeFactor.h"
#include "support/TempFolder.h"
#include "ui/toolkit/PictureCheck.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include "support/CloseRequest.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{

using ravu::core::text::utf8;

/** Waits, pausing briefly, until done() holds; gives up after a generous limit (a minute unless
    told), scaled by the time factor. */
bool eventually (const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes (1))
{
    const auto deadline = ravu::test::deadlineIn (limit);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return true;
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

        if (const auto number = started ? ravu::test::readDisplayNumber (fds[0], ravu::test::scaledMs (30000)) : std::string(); ! number.empty())
            name = ":" + juce::String (number);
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
        if (managerPid > 0)
        {
            ::kill (managerPid, SIGTERM);
            ::waitpid (managerPid, nullptr, 0);
        }
        if (display != nullptr)
            XCloseDisplay (display);
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    /** Ends the X server, as the end of the desktop session does; this side's connection goes
        first, since Xlib's default answer to a lost connection ends the test program. */
    void stopServer()
    {
        disconnect();
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (std::exchange (pid, 0), nullptr, 0);
        }
    }

    /** Closes this side's connection; the server runs on. */
    void disconnect()
    {
        if (display != nullptr)
            XCloseDisplay (std::exchange (display, nullptr));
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

    /** The window's width and height. */
    std::pair<int, int> sizeOf (Window window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 ? std::pair (attributes.width, attributes.height)
                                                                       : std::pair (0, 0);
    }

    /** The window's place on the screen and its size. */
    juce::Rectangle<int> placeOf (Window window) const
    {
        XWindowAttributes attributes {};
        int x = 0, y = 0;
        Window child = 0;
        if (XGetWindowAttributes (display, window, &attributes) == 0
            || XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
            return {};
        return { x, y, attributes.width, attributes.height };
    }

    /** The pointer to the screen's corner, off every control: a picture then shows no hover. */
    void pointerAside() const
    {
        XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, 0, 0);
        XFlush (display);
    }

    /** What a window manager sends when the user closes the window. */
    void askToClose (Window window) const
    {
        ravu::test::sendCloseRequest (display, window, protocols, deleteWindow);
        XFlush (display);
    }

    /** The window's pixels as they are on the screen. */
    juce::Image picture (Window window) const
    {
        const auto [width, height] = sizeOf (window);
        XImage* shot = width > 0 ? XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap) : nullptr;
        if (shot == nullptr)
            return {};
        juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto v = XGetPixel (shot, x, y);
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (v >> 16), (juce::uint8) (v >> 8), (juce::uint8) v));
            }
        XDestroyImage (shot);
        return image;
    }

    /** Starts openbox on the display and waits until it has claimed the screen. */
    bool startWindowManager()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto entry = "DISPLAY=" + name.toStdString();
        char* const argv[] = { const_cast<char*> ("openbox"), const_cast<char*> ("--sm-disable"), nullptr };
        char* const envp[] = { const_cast<char*> (entry.c_str()), const_cast<char*> ("PATH=/usr/bin:/bin"), nullptr };
        if (posix_spawnp (&managerPid, "openbox", &actions, nullptr, argv, envp) != 0)
            managerPid = 0;
        posix_spawn_file_actions_destroy (&actions);
        const Atom check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
        return managerPid > 0 && eventually ([&] {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, AnyPropertyType, &type, &format, &items, &left, &data);
            if (data != nullptr)
                XFree (data);
            return items > 0;
        });
    }

    juce::String name;
    Display* display = nullptr;

private:
    pid_t pid = 0, managerPid = 0;
    Atom protocols = 0, deleteWindow = 0;
};

/** How a test starts the program besides its HOME and display. */
struct Launch
{
    std::vector<std::string> arguments;
    juce::File standardError; // /dev/null when none is given
    bool asOtherUser = false;  // as "nobody" when the test runs as root, so file modes hold
    std::vector<std::string> environment; // "NAME=value" entries beside HOME, DISPLAY, the bridge name and PATH
};

/** The built program, started with a temporary HOME on the virtual display and, beside the
    launch's environment entries, nothing else of this process's environment but the time
    factor and the sanitizers' options. */
class Program
{
public:
    Program (const juce::File& home, const juce::String& display, const std::string& bridgeName, const Launch& launch = {})
    {
        const passwd* nobody = launch.asOtherUser && ::geteuid() == 0 ? ::getpwnam ("nobody") : nullptr;
        auto environment = launch.environment;
        environment.push_back ("HOME=" + home.getFullPathName().toStdString());
        environment.push_back ("DISPLAY=" + display.toStdString());
        environment.push_back ("RAVU_BRIDGE_NAME=" + bridgeName);
        environment.push_back ("PATH=/usr/bin:/bin");
        for (const char* passed : { "RAVU_TEST_TIME_FACTOR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" })
            if (const char* value = std::getenv (passed))
                environment.push_back (std::string (passed) + "=" + value);
        if (nobody != nullptr)
            for (auto& entry : environment)
                if (entry.starts_with ("TSAN_OPTIONS="))
                    handOverSuppressions (entry);
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back (entry.data());
        envp.push_back (nullptr);
        std::vector<std::string> words;
        if (nobody != nullptr)
            words = { "/usr/bin/setpriv", "--reuid=" + std::to_string (nobody->pw_uid),
                      "--regid=" + std::to_string (nobody->pw_gid), "--clear-groups", "--" };
        words.push_back (RAVU_PROGRAM);
        words.insert (words.end(), launch.arguments.begin(), launch.arguments.end());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);

        const auto errorPath = launch.standardError == juce::File() ? std::string ("/dev/null")
                                                                     : launch.standardError.getFullPathName().toStdString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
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
        suppressionsCopy.deleteFile();
    }

    void signal (int sig) const { ::kill (pid, sig); }

    /** What the program's main thread waits on at this moment: in its event loop, several
        descriptors; for an answer of the display server, one without end. */
    struct Wait
    {
        int descriptors = 0; // 0 when it does not wait in a poll
        bool endless = false;
    };

    Wait mainThreadWait() const
    {
        juce::StringArray call;
        call.addTokens (juce::File ("/proc/" + juce::String (pid) + "/syscall").loadFileAsString(), " ", {});
        const auto number = call[0].getLargeIntValue();
        const int descriptors = (int) call[2].getHexValue64();
       #ifdef SYS_poll
        if (number == SYS_poll)
            return { descriptors, (call[3].getHexValue64() & 0xffffffff) == 0xffffffff };
       #endif
        if (number == SYS_ppoll)
            return { descriptors, call[3].getHexValue64() == 0 };
        return {};
    }

    /** True once the program has ended, with its exit status. */
    bool hasExited (int& status)
    {
        if (! exited && pid > 0 && ::waitpid (pid, &status, WNOHANG) == pid)
            exited = true, lastStatus = status;
        status = lastStatus;
        return exited;
    }

    /** The exit status once the program has ended, or -1 when it did not end in time. */
    int waitForExit (std::chrono::milliseconds limit = std::chrono::minutes (1))
    {
        int status = 0;
        if (pid <= 0 || ! eventually ([&] { return hasExited (status); }, limit))
            return -1;
        return status;
    }

private:
    /** The checkout may sit in a folder the other user cannot enter (a clone in a private
        folder), and a sanitizer that cannot read its suppressions ends the program; so the
        entry names a readable copy beside the test's own folders instead. */
    void handOverSuppressions (std::string& entry)
    {
        static const std::string key = "suppressions=";
        const auto at = entry.find (key);
        if (at == std::string::npos)
            return;
        const auto start = at + key.size();
        const auto end = entry.find_first_of (" :", start);
        const juce::File original (entry.substr (start, end == std::string::npos ? std::string::npos : end - start));
        suppressionsCopy = ravu::test::uniqueTempFolder ("ravu-tsan-suppressions");
        if (! original.copyFileTo (suppressionsCopy) || ::chmod (suppressionsCopy.getFullPathName().toRawUTF8(), 0644) != 0)
            return;
        entry.replace (start, end == std::string::npos ? std::string::npos : end - start, suppressionsCopy.getFullPathName().toStdString());
    }

    pid_t pid = 0;
    bool exited = false;
    int lastStatus = -1;
    juce::File suppressionsCopy;
};

/** The processes whose environment holds the entry ("NAME=value"). */
std::vector<int> processesWithEnvironment (const std::string& entry)
{
    std::vector<int> found;
    for (const auto& folder : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const int pid = folder.getFileName().getIntValue();
        std::ifstream file (folder.getChildFile ("environ").getFullPathName().toStdString(), std::ios::binary);
        const std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        if (pid > 0 && text.find (entry + '\0') != std::string::npos)
            found.push_back (pid);
    }
    return found;
}

/** Another user ("nobody") holding the program's single-instance name for this user, as a
    squatter would: it listens and never answers, binds it without listening, or listens with
    its backlog full so that a blocking connect would wait for ever. Needs root. */
class InstanceNameSquatter
{
public:
    enum Manner { listens, bindsOnly, fillsItsBacklog };

    explicit InstanceNameSquatter (Manner manner = listens)
    {
        const passwd* nobody = ::getpwnam ("nobody");
        int ready[2];
        if (nobody == nullptr || ::pipe (ready) != 0 || ::pipe (release) != 0)
            return;

        const auto name = "ravu-" + std::to_string (::getuid()) + "-instance";
        pid = ::fork();
        if (pid == 0)
        {
            ::close (release[1]);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::memcpy (address.sun_path + 1, name.data(), name.size());
            const int s = ::socket (AF_UNIX, SOCK_STREAM, 0);
            const auto length = socklen_t (offsetof (sockaddr_un, sun_path) + 1 + name.size());
            bool held = ::setgroups (0, nullptr) == 0 && ::setgid (nobody->pw_gid) == 0 && ::setuid (nobody->pw_uid) == 0
                        && ::bind (s, (const sockaddr*) &address, length) == 0
                        && (manner == bindsOnly || ::listen (s, manner == listens ? 16 : 0) == 0);
            for (bool room = held && manner == fillsItsBacklog; room;)
            {
                const int c = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                room = ::connect (c, (const sockaddr*) &address, length) == 0;
                held = room || errno == EAGAIN;
            }
            (void) ::write (ready[1], held ? "y" : "n", 1);
            char byte;
            (void) ::read (release[0], &byte, 1);
            ::_exit (0);
        }

        char answer = 0;
        ::close (ready[1]);
        held = pid > 0 && ::read (ready[0], &answer, 1) == 1 && answer == 'y';
        ::close (ready[0]);
        ::close (release[0]);
        uid = nobody->pw_uid;
    }

    ~InstanceNameSquatter()
    {
        if (pid > 0)
        {
            ::close (release[1]);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool held = false;
    uid_t uid = 0;

private:
    pid_t pid = 0;
    int release[2] = { -1, -1 };
};

/** A window manager, in a process of its own, that grabs the X server, tells the window where it
    is (a notice of its place, as the window already has it) and keeps the grab until the server
    ends: the program's requests meanwhile go unanswered, and its events still come. */
class BusyWindowManager
{
public:
    BusyWindowManager (const juce::String& displayName, Window window, const XWindowAttributes& place)
    {
        const auto name = displayName.toStdString();
        int ready[2];
        if (::pipe (ready) != 0 || ::pipe (release) != 0)
            return;

        pid = ::fork();
        if (pid == 0)
        {
            ::close (release[1]);
            Display* d = XOpenDisplay (name.c_str());
            if (d != nullptr)
            {
                XGrabServer (d);
                XEvent notice {};
                notice.xconfigure.type = ConfigureNotify;
                notice.xconfigure.event = notice.xconfigure.window = window;
                notice.xconfigure.x = place.x;
                notice.xconfigure.y = place.y;
                notice.xconfigure.width = place.width;
                notice.xconfigure.height = place.height;
                XSendEvent (d, window, False, StructureNotifyMask, &notice);
                XSync (d, False);
            }
            (void) ::write (ready[1], d != nullptr ? "y" : "n", 1);
            char byte;
            (void) ::read (release[0], &byte, 1);
            ::_exit (0); // the server has gone by then: its connection is left as it is
        }

        char answer = 0;
        ::close (ready[1]);
        holds = pid > 0 && ::read (ready[0], &answer, 1) == 1 && answer == 'y';
        ::close (ready[0]);
        ::close (release[0]);
    }

    ~BusyWindowManager()
    {
        if (pid > 0)
        {
            ::close (release[1]);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool holds = false;

private:
    pid_t pid = 0;
    int release[2] = { -1, -1 };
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
    std::unique_ptr<Program> start (const Launch& launch = {}) const
    {
        return std::make_unique<Program> (home, display.name, bridgeName, launch);
    }

    /** Asks the window to close until the program ends, a request each few seconds: a program
        slowed several times over (ThreadSanitizer) once left a single request untaken. Its exit
        status, -1 when it did not end within the limit. */
    int closeUntilExit (Program& program, Window window) const
    {
        int status = -1;
        eventually ([&] {
            display.askToClose (window);
            status = program.waitForExit (std::chrono::seconds (5));
            return status != -1;
        });
        return status;
    }

    /** Closes the program's window once its start has settled (the sign-in step is logged)
        and expects a clean exit. */
    void closeAndWait (Program& program, Window window) const
    {
        EXPECT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[auth] 시작: ") })[0] >= 0; }));
        const int status = closeUntilExit (program, window);
        ASSERT_TRUE (WIFEXITED (status)) << status << "\n" << logLines().joinIntoString ("\n");
        EXPECT_EQ (WEXITSTATUS (status), 0);
    }

    juce::File ravuFolder() const { return home.getChildFile (".config/RAVU"); }

    /** A device settings file that holds only the window's state text. */
    void storeWindowState (const juce::String& state) const
    {
        ASSERT_TRUE (ravuFolder().createDirectory());
        ASSERT_TRUE (ravuFolder().getChildFile ("RAVUDevice.settings").replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"windowState\" val=\"" + state
            + "\"/>\n</PROPERTIES>\n"));
    }

    /** The window's state text in the device settings file; empty when there is none. */
    juce::String savedWindowState() const
    {
        return ravuFolder().getChildFile ("RAVUDevice.settings").loadFileAsString()
            .fromFirstOccurrenceOf ("windowState\" val=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    }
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

    /** While another's holder keeps the single-instance name: a start with the runtime folder
        shows its window and logs holds and the guard; a second start raises it and ends. */
    void expectGuardedThroughTheRuntimeFolder (const juce::String& holds, const juce::File& runtime) const
    {
        const std::vector<std::string> withRuntime { "XDG_RUNTIME_DIR=" + runtime.getFullPathName().toStdString() };
        const auto socket = runtime.getChildFile ("RAVU/instance.sock").getFullPathName();
        const auto first = start ({ .environment = withRuntime });
        const auto window = waitForWindow();
        ASSERT_NE (window, 0u);
        EXPECT_GE (linesHolding ({ holds + utf8 (": 무시하고 시작, 런타임 폴더의 소켓으로 지킴 (") + socket + ")" })[0], 0)
            << logLines().joinIntoString ("\n");

        const auto second = start ({ .environment = withRuntime });
        const int secondStatus = second->waitForExit();
        ASSERT_TRUE (WIFEXITED (secondStatus)) << secondStatus;
        EXPECT_EQ (WEXITSTATUS (secondStatus), 0);
        EXPECT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[audio] 다른 실행이 창을 앞으로 불러옴") })[0] >= 0; }));
        closeAndWait (*first, window);
    }

    Window waitForWindow() const
    {
        Window w = 0;
        if (! eventually ([&] { return (w = display.mappedWindow()) != 0; }))
            ADD_FAILURE() << "no window came; the log so far:\n" << logLines().joinIntoString ("\n");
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

    const int status = closeUntilExit (*program, window);
    ASSERT_TRUE (WIFEXITED (status)) << status << "\n" << logLines().joinIntoString ("\n");
    EXPECT_EQ (WEXITSTATUS (status), 0);

    const auto trace = utf8 ("[window] 끄는 순서: 창 숨김 → 내용 뗌 (창 보임 0) → 에디터·자체 창 틀 뗌 (창 보임 0) → 창 없앰 (창 보임 0)");
    const auto end = linesHolding ({ trace, utf8 (" ==== 정상 종료 ====") });
    EXPECT_GE (end[0], 0);
    EXPECT_GT (end[1], end[0]);

    // The window's place was saved for the next start, and the plug-in can find the program. A
    // first start opens at the default size, not the smallest one.
    const auto saved = savedWindowState();
    juce::StringArray state;
    state.addTokens (saved, " ", {});
    EXPECT_GE (state[2].getIntValue(), 1280) << saved;
    EXPECT_GE (state[3].getIntValue(), 800) << saved;
    EXPECT_EQ (ravuFolder().getChildFile ("install-path").loadFileAsString(),
               juce::File (RAVU_PROGRAM).getLinkedTarget().getFullPathName() + "\n");
    EXPECT_EQ (ravu::test::fileMode (ravuFolder().getChildFile ("install-path")), 0600) << "replaced whole by the one atomic writer";
    EXPECT_EQ (ravu::test::fileMode (ravuFolder()), 0700);
    EXPECT_EQ (ravu::test::fileMode (ravuFolder().getChildFile ("logs")), 0700);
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
        const auto program = start ({ c.options });
        const auto window = waitForWindow();
        ASSERT_NE (window, 0u);
        EXPECT_TRUE (eventually ([&] { return linesHolding ({ utf8 (c.step) })[0] >= 0; })) << c.step;
        // A first start opens at the editor's default size, inside the window's resize border.
        const auto [width, height] = display.sizeOf (window);
        EXPECT_GE (width, 1280);
        EXPECT_EQ (width - 1280, height - 800) << width << " x " << height;
        const int status = closeUntilExit (*program, window);
        ASSERT_TRUE (WIFEXITED (status)) << status << "\n" << logLines().joinIntoString ("\n");
        EXPECT_EQ (WEXITSTATUS (status), 0);
        EXPECT_GE (linesHolding ({ utf8 (" ==== 정상 종료 ====") })[0], 0);
    }
}

TEST_F (ProgramRun, ATerminationSignalShutsDownInOrderToo)
{
    for (const int sig : { SIGTERM, SIGHUP, SIGINT })
    {
        home.deleteRecursively();
        const auto program = start();
        ASSERT_NE (waitForWindow(), 0u) << sig;

        program->signal (sig);
        const int status = program->waitForExit();
        ASSERT_TRUE (WIFEXITED (status)) << sig << ": " << status;
        EXPECT_EQ (WEXITSTATUS (status), 0) << sig;
        EXPECT_GE (linesHolding ({ utf8 ("[window] 끄는 순서: 창 숨김 → ") })[0], 0) << sig;
        EXPECT_GE (linesHolding ({ utf8 (" ==== 정상 종료 ====") })[0], 0) << sig;
        EXPECT_TRUE (eventually ([&] { return display.mappedWindow() == 0; })) << sig;
    }
}

TEST_F (ProgramRun, ALostDisplayShutsDownInOrderTooAndLeavesNoCrashReport)
{
    // A logout takes the X server away under the program: it must still save, leave and close.
    const auto program = start();
    const auto window = waitForWindow();
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[auth] 시작: ") })[0] >= 0; }));
    ASSERT_TRUE (eventually ([&] { return ! ravuFolder().getChildFile ("audio-starting").exists(); }));

    display.stopServer();
    const int status = program->waitForExit();
    ASSERT_TRUE (WIFEXITED (status)) << status << "\n" << logLines().joinIntoString ("\n");
    EXPECT_EQ (WEXITSTATUS (status), 0) << logLines().joinIntoString ("\n");
    const auto end = linesHolding ({ utf8 ("[window] 끄는 순서: "), utf8 ("[app] 종료 중"), utf8 (" ==== 정상 종료 ====") });
    EXPECT_GE (end[0], 0) << logLines().joinIntoString ("\n");
    EXPECT_GT (end[1], end[0]);
    EXPECT_GT (end[2], end[1]);
    EXPECT_TRUE (savedWindowState().isNotEmpty());
    EXPECT_EQ (ravuFolder().getChildFile ("crashes").getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (ProgramRun, ADisplayLostBeforeItAnswersLeavesTheWindowSavedAsItWas)
{
    // The window manager's notice of the window's place comes while the server answers no one
    // else, and the server ends before it answers: the program asks where its window is of a
    // display that is gone.
    const struct { const char* stored; const char* saved; } cases[] = {
        { "300 150 1100 720 frame 0 0 0 0", "300 150 1100 720 frame 0 0 0 0" },
        { "fs 300 150 1100 720 frame 0 0 0 0", "fs 300 150 1100 720 frame 0 0 0 0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        home.deleteRecursively();
        storeWindowState (c.stored);
        VirtualDisplay own;
        ASSERT_NE (own.display, nullptr);
        const auto program = std::make_unique<Program> (home, own.name, bridgeName);
        Window window = 0;
        ASSERT_TRUE (eventually ([&] { return (window = own.mappedWindow()) != 0; }));
        ASSERT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[auth] 화면 단계: 불러오는 중 → 로그인") })[0] >= 0; }));

        // Once the start has settled the program idles, and the notice is the next thing it reads.
        ASSERT_TRUE (eventually ([&] { return program->mainThreadWait().descriptors > 1; }));
        XWindowAttributes place {};
        ASSERT_NE (XGetWindowAttributes (own.display, window, &place), 0);
        own.disconnect();
        const BusyWindowManager manager (own.name, window, place);
        ASSERT_TRUE (manager.holds);
        EXPECT_TRUE (eventually ([&] {
            const auto wait = program->mainThreadWait();
            return wait.descriptors == 1 && wait.endless;
        }));
        own.stopServer();

        const int status = program->waitForExit();
        ASSERT_TRUE (WIFEXITED (status)) << status;
        EXPECT_EQ (WEXITSTATUS (status), 0);
        EXPECT_EQ (savedWindowState(), juce::String (c.saved));
    }
}

TEST_F (ProgramRun, AStoredPlaceTheScreenCannotShowOpensTheWindowWhollyOnIt)
{
    // The screen is 1600 by 1000; the content's smallest size with the resize frame 1032 by 688.
    const struct { const char* stored; juce::Rectangle<int> expected; } cases[] = {
        { "300 150 1100 720 frame 0 0 0 0", { 300, 150, 1100, 720 } },
        { "1550 100 1100 720 frame 0 0 0 0", { 500, 100, 1100, 720 } }, // but its left edge on a screen gone
        { "100 100 2400 1500 frame 0 0 0 0", { 0, 0, 1600, 1000 } },    // from a larger screen
        { "0 0 99999 99999", { 0, 0, 1600, 1000 } },                    // edited by hand
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        home.deleteRecursively();
        storeWindowState (c.stored);
        const auto program = start();
        const auto window = waitForWindow();
        ASSERT_NE (window, 0u);
        EXPECT_EQ (display.placeOf (window).toString(), c.expected.toString());
        closeAndWait (*program, window);
    }
}

TEST_F (ProgramRun, AWindowStoredMaximisedComesBackFromItToItsNormalPlace)
{
    // As a lost display leaves it; the quit brings the window back from maximised before it saves.
    storeWindowState ("fs 300 150 1100 720 frame 0 0 0 0");
    const auto program = start();
    const auto window = waitForWindow();
    ASSERT_NE (window, 0u);
    EXPECT_EQ (display.placeOf (window).toString(), "0 0 1600 1000");
    closeAndWait (*program, window);
    EXPECT_EQ (savedWindowState(), juce::String ("300 150 1100 720 frame 0 0 0 0"));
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

    const int firstStatus = closeUntilExit (*first, window);
    ASSERT_TRUE (WIFEXITED (firstStatus)) << firstStatus << "\n" << logLines().joinIntoString ("\n");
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
    const auto at = linesHolding ({ utf8 ("[audio] 장치 설정 파일: "), utf8 ("[audio] 장치 설정 파일을 읽지 못해 처음 상태로 시작함 (전 파일: RAVUDevice.settings "),
                                    utf8 ("[audio] 지난번에 오디오 장치를 여는 중에 앱이 끝나 장치 설정을 처음 상태로 되돌림") });
    EXPECT_EQ (at[1], at[0] + 1);
    EXPECT_EQ (at[2], at[1] + 1);
    EXPECT_EQ (ravuFolder().getNumberOfChildFiles (juce::File::findFiles, "RAVUDevice.settings *.bad"), 1);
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

TEST_F (ProgramRun, RecordsTheAppImageItRunsFromAndLeavesNoProcessWithoutASessionBus)
{
    // Started as the AppImage runtime would, without a session bus: the plug-in is pointed at
    // the AppImage (the program's own file lives in a mount that goes with it), and the
    // credential store starts no bus or keyring daemon of its own.
    const auto appImage = home.getChildFile ("Ravu.AppImage");
    ASSERT_TRUE (appImage.create());
    const auto marker = "RAVU_TEST_RUN=" + juce::Uuid().toString().toStdString();
    const auto mount = juce::File (RAVU_PROGRAM).getLinkedTarget().getParentDirectory();
    const auto program = start ({ .environment = { "APPIMAGE=" + appImage.getFullPathName().toStdString(),
                                                   "APPDIR=" + mount.getFullPathName().toStdString(), marker } });
    const auto window = waitForWindow();
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[auth] 시작: ") })[0] >= 0; }));
    EXPECT_GE (linesHolding ({ utf8 ("[auth] 비밀 저장소(Secret Service)에 닿지 않아") })[0], 0);
    closeAndWait (*program, window);

    EXPECT_EQ (ravuFolder().getChildFile ("install-path").loadFileAsString(), appImage.getFullPathName() + "\n");
    EXPECT_EQ (processesWithEnvironment (marker), std::vector<int>());
}

TEST_F (ProgramRun, AnotherUserHoldingTheInstanceNameDoesNotKeepItFromStarting)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const InstanceNameSquatter squatter;
    ASSERT_TRUE (squatter.held) << "the name is taken already (another copy running?)";
    const auto otherUser = utf8 ("[app] 단일 실행 이름을 다른 사용자(uid ") + juce::String ((int) squatter.uid) + utf8 (")가 차지함");

    // With this user's runtime folder, a socket there keeps the second start out.
    const auto runtime = home.getChildFile ("run");
    ASSERT_TRUE (runtime.createDirectory());
    ASSERT_EQ (::chmod (runtime.getFullPathName().toRawUTF8(), 0700), 0);
    const std::vector<std::string> withRuntime { "XDG_RUNTIME_DIR=" + runtime.getFullPathName().toStdString() };
    const auto socket = runtime.getChildFile ("RAVU/instance.sock").getFullPathName();
    expectGuardedThroughTheRuntimeFolder (otherUser, runtime);

    // A socket left by a copy that died is replaced; without a runtime folder nothing guards.
    ASSERT_TRUE (home.getChildFile (".config/RAVU/logs").deleteRecursively());
    {
        const auto program = start ({ .environment = withRuntime });
        const auto window = waitForWindow();
        ASSERT_NE (window, 0u);
        // Killed once its start is over, so the next start has no device setup to recover.
        ASSERT_TRUE (eventually ([&] { return ! ravuFolder().getChildFile ("audio-starting").exists(); }));
        program->signal (SIGKILL);
        EXPECT_NE (program->waitForExit(), -1);
        EXPECT_TRUE (eventually ([&] { return display.mappedWindow() == 0; })); // its window went with it
    }
    ASSERT_TRUE (juce::File (socket).exists());
    for (const auto& environment : { withRuntime, std::vector<std::string>() })
    {
        ASSERT_TRUE (home.getChildFile (".config/RAVU/logs").deleteRecursively());
        const auto program = start ({ .environment = environment });
        const auto window = waitForWindow();
        ASSERT_NE (window, 0u) << environment.size();
        EXPECT_GE (linesHolding ({ otherUser + utf8 (environment.empty() ? ": 무시하고 시작, 지킬 런타임 폴더가 없어 보호 없이 실행함"
                                                                         : ": 무시하고 시작, 런타임 폴더의 소켓으로 지킴 (") })[0], 0)
            << logLines().joinIntoString ("\n");
        closeAndWait (*program, window);
    }

    // A folder or a file where the socket belongs is moved aside, and the socket guards again.
    const juce::File socketFile (socket);
    const struct { const char* what; std::function<bool()> put; } obstacles[] = {
        { "folder", [&] { return socketFile.getChildFile ("inside").createDirectory().wasOk(); } },
        { "file", [&] { return socketFile.create().wasOk() && socketFile.replaceWithText ("not a socket"); } },
    };
    for (const auto& o : obstacles)
    {
        SCOPED_TRACE (o.what);
        ASSERT_TRUE (home.getChildFile (".config/RAVU/logs").deleteRecursively());
        ASSERT_TRUE (runtime.getChildFile ("RAVU").deleteRecursively());
        ASSERT_TRUE (o.put());

        expectGuardedThroughTheRuntimeFolder (otherUser, runtime);
        const auto aside = socketFile.getSiblingFile ("instance.sock.aside");
        EXPECT_GE (linesHolding ({ utf8 ("[app] 런타임 폴더의 소켓 자리에 있던 소켓이 아닌 것을 옮겨 둠 (") + aside.getFullPathName() + ")" })[0], 0)
            << logLines().joinIntoString ("\n");
        EXPECT_TRUE (aside.exists());
    }
}

TEST_F (ProgramRun, ANameHeldThatRefusesOrNeverAnswersCountsAsAnotherUsers)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const auto runtime = home.getChildFile ("run");
    ASSERT_TRUE (runtime.createDirectory());
    ASSERT_EQ (::chmod (runtime.getFullPathName().toRawUTF8(), 0700), 0);

    const struct { InstanceNameSquatter::Manner manner; const char* holds; } cases[] = {
        { InstanceNameSquatter::bindsOnly, "[app] 단일 실행 이름을 차지한 쪽이 연결을 받지 않음" },
        { InstanceNameSquatter::fillsItsBacklog, "[app] 단일 실행 이름을 차지한 쪽이 답하지 않음" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (home.getChildFile (".config/RAVU/logs").deleteRecursively());
        const InstanceNameSquatter squatter (c.manner);
        ASSERT_TRUE (squatter.held) << c.holds;
        expectGuardedThroughTheRuntimeFolder (utf8 (c.holds), runtime);
    }
}

TEST_F (ProgramRun, ASignUpTypedOnTheDisplayReachesHome)
{
    // The program's sign-up self-test clicks and types through the display; the window manager
    // gives its window the keyboard.
    ASSERT_TRUE (display.startWindowManager());
    ASSERT_TRUE (home.createDirectory());
    const auto errors = home.getChildFile ("stderr.txt");
    const auto program = start ({ { "--server=fake", "--uitest=signup" }, errors });
    const int status = program->waitForExit (std::chrono::minutes (4)); // every wait of the run within its limit
    const auto said = errors.loadFileAsString();
    ASSERT_TRUE (WIFEXITED (status)) << status << "\n" << said;
    EXPECT_EQ (WEXITSTATUS (status), 0) << said;
    const auto done = said.fromLastOccurrenceOf ("UITEST DONE ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_GT (done.getIntValue(), 0) << said;
    EXPECT_TRUE (done.endsWith (" passed, 0 failed")) << said;

    const auto at = linesHolding ({ utf8 ("[auth] 화면 단계: 불러오는 중 → 로그인"), utf8 ("[auth] 화면 단계: 로그인 → 가입"),
                                    utf8 ("[auth] 화면 단계: 완료 → 홈"), utf8 ("[window] 끄는 순서: 창 숨김 → "),
                                    utf8 (" ==== 정상 종료 ====") });
    EXPECT_GE (at[0], 0) << logLines().joinIntoString ("\n");
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_GT (at[i], at[i - 1]) << "line " << i << "\n" << logLines().joinIntoString ("\n");
}

/** The mean brightness of the picture's pixels, 0 to 255. */
double brightness (const juce::Image& picture)
{
    double sum = 0.0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            sum += picture.getPixelAt (x, y).getPerceivedBrightness();
    return picture.getWidth() * picture.getHeight() > 0 ? 255.0 * sum / (picture.getWidth() * picture.getHeight()) : 0.0;
}

// Started and signed in, the program takes the keyboard at once: the settings shortcut pressed
// on the lobby opens the settings (its backdrop darkens the window) without a click first.
TEST_F (ProgramRun, TheLobbyTakesKeysWithoutAClickFirst)
{
    const auto program = start ({ { "--fake-login", "--fake-script=0" } });
    const auto window = waitForWindow();
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[auth] 화면 단계: 불러오는 중 → 홈") })[0] >= 0; }));
    ASSERT_TRUE (eventually ([&] {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus (display.display, &focused, &revert);
        return focused == window;
    })) << "the window holds the display's keyboard";
    display.pointerAside();
    double lobby = 0.0;
    ASSERT_TRUE (eventually ([&] {
        const auto before = brightness (display.picture (window));
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        lobby = brightness (display.picture (window));
        return lobby > 200.0 && std::abs (lobby - before) < 0.5;
    })) << lobby;

    const auto control = XKeysymToKeycode (display.display, XK_Control_L), comma = XKeysymToKeycode (display.display, XK_comma);
    XTestFakeKeyEvent (display.display, control, True, CurrentTime);
    XTestFakeKeyEvent (display.display, comma, True, CurrentTime);
    XTestFakeKeyEvent (display.display, comma, False, CurrentTime);
    XTestFakeKeyEvent (display.display, control, False, CurrentTime);
    XSync (display.display, False);
    double shown = lobby;
    EXPECT_TRUE (eventually ([&] { return (shown = brightness (display.picture (window))) < lobby - 20.0; }, std::chrono::seconds (10)))
        << "the lobby " << lobby << ", after Ctrl+, " << shown;

    closeAndWait (*program, window);
}

TEST_F (ProgramRun, EachSignInStepShownByNameLooksAsItsPicture)
{
    for (const char* name : { "login", "signup", "verify", "nickname", "part", "discord", "done", "outdated", "replaced", "terms", "suspended" })
    {
        SCOPED_TRACE (name);
        home.deleteRecursively();
        const auto program = start ({ { "--server=fake", "--fake-login", std::string ("--screen=") + name } });
        const auto window = waitForWindow();
        ASSERT_NE (window, 0u);
        // The preview shows the signed-in account once the sign-in is through.
        ASSERT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[auth] 화면 단계: 불러오는 중 → 홈") })[0] >= 0; }));

        // Settled once two pictures a moment apart are alike but for a blinking caret; then
        // caught in the caret's state of the reference, which a blink reaches within a second.
        juce::Image picture;
        EXPECT_TRUE (eventually ([&] {
            display.pointerAside();
            const auto before = display.picture (window);
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            picture = display.picture (window);
            return picture.isValid() && before.getBounds() == picture.getBounds()
                   && ravu::test::comparePictures (before, picture).differingPixels <= 64;
        }));
        const auto reference = juce::String ("shell/references/onboarding-") + name;
        eventually ([&] {
            picture = display.picture (window);
            return ravu::test::matchesPicture (picture, reference, ravu::test::PictureComparison::focusMayVary);
        }, std::chrono::seconds (5));
        ravu::test::expectMatchesPicture (picture, reference, ravu::test::PictureComparison::focusMayVary);

        const int status = closeUntilExit (*program, window);
        ASSERT_TRUE (WIFEXITED (status)) << status << "\n" << logLines().joinIntoString ("\n");
        EXPECT_EQ (WEXITSTATUS (status), 0);
    }
}

} // namespace

TEST_F (ProgramRun, TheWindowStopsAtTheSmallestContentAndTellsTheWindowManagerSo)
{
    const auto program = start ({ { "--server=fake" } });
    const auto window = waitForWindow();
    ASSERT_NE (window, 0u);
    // The content's smallest size is 1024 by 680; the resize frame adds 4 pixels on each side.
    const auto minimum = std::pair (1032, 688);

    // The window manager is told so, in the size hints xprop shows, once the window frame is set up.
    juce::String hints;
    EXPECT_TRUE (eventually ([&] {
        juce::ChildProcess xprop;
        const auto id = "0x" + juce::String::toHexString ((juce::int64) window);
        hints = xprop.start (juce::StringArray { "xprop", "-display", display.name, "-id", id, "WM_NORMAL_HINTS" })
                    ? xprop.readAllProcessOutput()
                    : juce::String();
        return hints.contains ("program specified minimum size: 1032 by 688");
    })) << hints;

    // A drag of the bottom-right corner far up and left stops at the smallest size.
    XWindowAttributes attributes {};
    ASSERT_NE (XGetWindowAttributes (display.display, window, &attributes), 0);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display.display, window, DefaultRootWindow (display.display), 0, 0, &x, &y, &child);
    const int cornerX = x + attributes.width - 2, cornerY = y + attributes.height - 2;
    XTestFakeMotionEvent (display.display, -1, cornerX, cornerY, CurrentTime);
    XTestFakeButtonEvent (display.display, 1, True, CurrentTime);
    XSync (display.display, False);
    for (int step = 1; step <= 4; ++step) // each step waits for the window, as a hand would
    {
        const int pullX = cornerX - 100 * step, pullY = cornerY - 60 * step;
        XTestFakeMotionEvent (display.display, -1, pullX, pullY, CurrentTime);
        XSync (display.display, False);
        eventually ([&] { return display.sizeOf (window).first <= std::max (minimum.first, pullX - x + 2); });
    }
    XTestFakeMotionEvent (display.display, -1, x + 100, y + 100, CurrentTime);
    XTestFakeButtonEvent (display.display, 1, False, CurrentTime);
    XSync (display.display, False);
    EXPECT_TRUE (eventually ([&] { return display.sizeOf (window) == minimum; }))
        << display.sizeOf (window).first << " by " << display.sizeOf (window).second;

    closeAndWait (*program, window);
}

TEST_F (ProgramRun, UnknownDeveloperOptionsAreLoggedOnceTheLogIsOpen)
{
    const auto program = start ({ { "--no-such-option=1", "--server=fake" } });
    const auto window = waitForWindow();
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (eventually ([&] { return linesHolding ({ utf8 ("[dev] ") })[0] >= 0; }));
    const auto at = linesHolding ({ utf8 (" ==== 시작 ===="), utf8 ("[dev] 알 수 없는 개발 옵션 무시: --no-such-option=1") });
    EXPECT_GE (at[0], 0);
    EXPECT_GT (at[1], at[0]);
    EXPECT_EQ (linesHolding ({ utf8 ("--server=fake") })[0], -1) << "a known option is no unknown one";

    const int status = closeUntilExit (*program, window);
    ASSERT_TRUE (WIFEXITED (status)) << status << "\n" << logLines().joinIntoString ("\n");
    EXPECT_EQ (WEXITSTATUS (status), 0);
}

TEST_F (ProgramRun, AFolderThatCannotBeWrittenIsSaidOnceAndTheProgramRunsOn)
{
    const auto errors = ravu::test::uniqueTempFolder ("ravu-program-stderr");
    ASSERT_TRUE (home.createDirectory() && errors.createDirectory());
    ASSERT_EQ (::chmod (home.getFullPathName().toRawUTF8(), 0555), 0);
    const auto errorFile = errors.getChildFile ("stderr.txt");

    auto program = start ({ {}, errorFile, true });
    const auto window = waitForWindow();
    ASSERT_NE (window, 0u);
    EXPECT_TRUE (eventually ([&] { return display.mappedWindow (utf8 ("설정을 저장할 수 없어요")) != 0; })); // the alert

    int status = -1;
    eventually ([&] {
        for (const auto* title : { "설정을 저장할 수 없어요", "Ravu" })
            if (const auto w = display.mappedWindow (utf8 (title)))
                display.askToClose (w);
        return program->hasExited (status);
    });
    ASSERT_TRUE (WIFEXITED (status)) << status;
    EXPECT_EQ (WEXITSTATUS (status), 0);

    const auto said = utf8 ("설정 폴더에 쓸 수 없어요 (") + home.getFullPathName() + "/.config/RAVU)";
    int times = 0;
    for (const auto& line : juce::StringArray::fromLines (errorFile.loadFileAsString()))
        times += line.contains (said) ? 1 : 0;
    EXPECT_EQ (times, 1) << errorFile.loadFileAsString();
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing was made or lost";

    ::chmod (home.getFullPathName().toRawUTF8(), 0755);
    errors.deleteRecursively();
}
