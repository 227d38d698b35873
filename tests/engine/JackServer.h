#pragma once

#include "engine/host/AudioDeviceSetup.h"
#include "engine/MessagePump.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include "support/HangWatch.h"
#include "support/TimeFactor.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// libjack shares buffers between clients with synchronisation the sanitizer cannot see.
#if defined(__SANITIZE_THREAD__)
 #define RAVU_SKIP_WITH_JACK_UNDER_THREAD_SANITIZER() GTEST_SKIP() << "not under ThreadSanitizer"
#else
 #define RAVU_SKIP_WITH_JACK_UNDER_THREAD_SANITIZER() (void) 0
#endif

namespace ravu::test
{

/** The name of a JACK server of this test alone, made the default server of this process. */
inline std::string uniqueJackServerName()
{
    static int made = 0;
    const auto name = "ravu-test-" + std::to_string (getpid()) + "-" + std::to_string (++made);
    setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
    return name;
}

/** A JACK server on the dummy backend (48 kHz, 256 frames) under a name of this test alone,
    made the default server of this process; stopped with the object, or stopped and started
    again by the test. Test programs run one such server at a time: servers that start and stop
    side by side disturb each other's clients through the user's shared JACK memory registry.
    Every wait is bounded, and what jackd printed goes to a log the failures quote. */
class JackServer
{
public:
    JackServer()
    {
        const auto path = "/tmp/ravu-test-jackd-" + std::to_string (getuid()) + ".lock";
        lock = open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const auto deadline = deadlineIn (std::chrono::milliseconds (lockPatienceMs));

        while (lock >= 0 && flock (lock, LOCK_EX | LOCK_NB) != 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                problem = "the JACK lock " + path + " stayed taken";
                return;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        start();
        watch.emplace (hangPatienceMs, [this] { hung(); });
    }

    ~JackServer()
    {
        watch.reset();
        stop();
        unlink (logPath.c_str());

        if (lock >= 0)
            close (lock);   // releases the lock
    }

    void start()
    {
        if (! problem.empty())
            return;

        // Out of real time: a test server's threads must never starve a loaded machine's others.
        const char* argv[] = { "jackd", "--no-realtime", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "256", nullptr };
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init (&output);
        posix_spawn_file_actions_addopen (&output, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2 (&output, STDOUT_FILENO, STDERR_FILENO);

        pid_t started = -1;

        if (posix_spawnp (&started, "jackd", &output, nullptr, const_cast<char**> (argv), environ) != 0)
            started = -1;

        posix_spawn_file_actions_destroy (&output);
        pid = started;
    }

    /** Stops the server, killing it when it does not end in its own time (a killed server keeps
        its place in JACK's registry of eight servers, so the wait is long). */
    void stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);

            if (! reaped (stopPatienceMs))
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }

        pid = -1;
    }

    /** Waits for the server to take clients; the client it opened is the caller's. Without one,
        `whatWentWrong()` says why. */
    jack_client_t* connect (const char* clientName)
    {
        jack_client_t* client = nullptr;
        pumpMessagesUntil ([&]
        {
            jack_status_t status {};
            client = jack_client_open (clientName, JackNoStartServer, &status);
            return client != nullptr || pid <= 0 || reaped (0);
        }, connectPatienceMs);

        if (client == nullptr && problem.empty())
            problem = pid > 0 ? "jackd took no client" : "jackd ended";

        return client;
    }

    /** Why the server could not be used, and what jackd printed. */
    std::string whatWentWrong() const { return problem + "\n" + printed(); }

private:
    static constexpr int lockPatienceMs = 120000;
    static constexpr int connectPatienceMs = 30000;
    static constexpr int stopPatienceMs = 30000;
    static constexpr int hangPatienceMs = 120000;

    std::string name = uniqueJackServerName();
    std::string logPath = "/tmp/" + name + ".log";
    std::string problem;
    std::atomic<pid_t> pid { -1 };
    int lock = -1;
    std::optional<HangWatch> watch;

    /** A test still holding its server long after any test needs prints every thread's stack and
        what jackd printed, then kills jackd, so that a call stuck in libjack fails the test in
        time and says where instead of waiting for the test runner's limit. */
    void hung()
    {
        ADD_FAILURE() << "the test still holds its JACK server after " << scaledMs (hangPatienceMs) / 1000 << " s";
        printEveryThreadsStack();
        std::fprintf (stderr, "%s\n", printed().c_str());
        std::fflush (stderr);

        if (const pid_t server = pid; server > 0)
            kill (server, SIGKILL);
    }

    std::string printed() const
    {
        std::ifstream file (logPath);
        std::stringstream text;
        text << file.rdbuf();
        return "jackd printed:\n" + text.str();
    }

    /** Whether jackd has ended (and been reaped) within the time; forgets its pid when it has. */
    bool reaped (int patienceMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (patienceMs);

        for (;;)
        {
            if (pid <= 0 || waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                return true;
            }

            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }
};

/** Opens the program's driver types' default device as the program does at start. */
inline juce::String openDefaultDevice (juce::AudioDeviceManager& manager)
{
    core::audiosetup::addDriverTypes (manager);
    return core::audiosetup::restoreDeviceSetup (
               manager, 2, 2, nullptr, [&] { manager.setCurrentAudioDeviceType (core::audiosetup::defaultDriver (manager), false); },
               juce::String::fromUTF8 ("켤 때"), core::audiosetup::bridgeTypeName)
        .error;
}

} // namespace ravu::test
