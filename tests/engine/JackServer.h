#pragma once

#include "engine/host/AudioDeviceSetup.h"
#include "engine/MessagePump.h"

#include <jack/jack.h>

#include <csignal>
#include <string>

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
    side by side disturb each other's clients through the user's shared JACK memory registry. */
class JackServer
{
public:
    JackServer()
    {
        const auto path = "/tmp/ravu-test-jackd-" + std::to_string (getuid()) + ".lock";
        lock = open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

        if (lock >= 0)
            flock (lock, LOCK_EX);

        start();
    }

    ~JackServer()
    {
        stop();

        if (lock >= 0)
            close (lock);   // releases the lock
    }

    void start()
    {
        const char* argv[] = { "jackd", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "256", nullptr };

        if (posix_spawnp (&pid, "jackd", nullptr, nullptr, const_cast<char**> (argv), environ) != 0)
            pid = -1;
    }

    void stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }

        pid = -1;
    }

    /** Waits for the server to take clients; the client it opened is the caller's. */
    jack_client_t* connect (const char* clientName)
    {
        jack_client_t* client = nullptr;
        pumpMessagesUntil ([&]
        {
            jack_status_t status {};
            client = jack_client_open (clientName, JackNoStartServer, &status);
            return client != nullptr || pid <= 0;
        });
        return client;
    }

private:
    std::string name = uniqueJackServerName();
    pid_t pid = -1;
    int lock = -1;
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
