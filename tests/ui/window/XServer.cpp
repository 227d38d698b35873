#include "XServer.h"

#include "support/DisplayNumber.h"
#include "support/HangWatch.h"
#include "support/TimeFactor.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

extern char** environ;

namespace ravu::test
{

ChildProgram::ChildProgram (const std::vector<std::string>& arguments, int keepFd)
{
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const int devNull = open ("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0)
    {
        posix_spawn_file_actions_adddup2 (&actions, devNull, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, devNull, STDERR_FILENO);
    }
    if (keepFd >= 0)
        fcntl (keepFd, F_SETFD, 0);
    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    if (devNull >= 0)
        close (devNull);
}

ChildProgram::~ChildProgram()
{
    if (pid <= 0)
        return;
    kill (pid, SIGTERM);
    const auto deadline = test::deadlineIn (std::chrono::seconds (10));
    while (waitpid (pid, nullptr, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

namespace
{

bool hasWindowManager()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const Atom check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                &after, &data) == Success)
        {
            found = count == 1;
            if (data != nullptr)
                XFree (data);
        }
    }
    XCloseDisplay (display);
    return found;
}

} // namespace

WindowManager::WindowManager() : program ({ "openbox", "--sm-disable" })
{
    const auto deadline = test::deadlineIn (std::chrono::seconds (30));
    while (program.started() && ! (isReady = hasWindowManager()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
}

namespace
{

/** An Xvfb display of its own for the whole test program, picked by the server (-displayfd), so
    parallel test processes never share one; local connections only. The framework is shut down
    before the server stops. */
class XServerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        printStacksOnCrash();
        int fds[2];
        ASSERT_EQ (pipe2 (fds, O_CLOEXEC), 0);
        server = std::make_unique<ChildProgram> (std::vector<std::string> { "Xvfb", "-displayfd", std::to_string (fds[1]),
                                                                            "-screen", "0", "1280x800x24", "-nolisten",
                                                                            "tcp", "-noreset" },
                                                 fds[1]);
        close (fds[1]);
        const auto number = ravu::test::readDisplayNumber (fds[0], ravu::test::scaledMs (30000));
        close (fds[0]);
        ASSERT_FALSE (number.empty()) << "Xvfb did not start";
        setenv ("DISPLAY", (":" + number).c_str(), 1);
        // The desktop settings from memory: the system's backend would start a session bus on
        // this display, which ends the process when the display goes.
        setenv ("GSETTINGS_BACKEND", "memory", 1);
        // The framework installs its own handler while it runs and puts this one back when it
        // shuts down, where a request about an atom the server never made would end the process.
        XSetErrorHandler ([] (Display*, XErrorEvent* e)
        {
            std::fprintf (stderr, "X error %d of request %d ignored\n", e->error_code, e->request_code);
            return 0;
        });
        juce::MessageManager::getInstance();
    }

    void TearDown() override
    {
        const pid_t serverId = server != nullptr ? server->processId() : -1;
        const auto watch = watchTheEnd ("the framework's shutdown and the display's end", [serverId]
        {
            if (serverId > 0)
                kill (serverId, SIGKILL);
        });
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
        server.reset();
    }

private:
    std::unique_ptr<ChildProgram> server;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new XServerEnvironment);

} // namespace
} // namespace ravu::test
