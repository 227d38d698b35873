#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace jamnet::test
{

/** The test jam server (jam_server.py) in a child process, on loopback and a port the system
    chose. Commands go to its standard input, its report lines come from its standard output;
    every wait is bounded. Killing it (or destroying this object) is the server going away.
    Test thread only. */
class JamServerProcess
{
public:
    /** On loopback, or on every address of a network namespace of its own (root only), which the
        test links to its own. */
    enum class Network { loopback, ownNamespace };

    explicit JamServerProcess (Network network = Network::loopback);
    ~JamServerProcess();

    JamServerProcess (const JamServerProcess&) = delete;
    JamServerProcess& operator= (const JamServerProcess&) = delete;

    bool isRunning() const noexcept { return pid > 0 && serverPort > 0; }
    int port() const noexcept { return serverPort; }
    pid_t processId() const noexcept { return pid; }

    /** Sends one command line and waits for the server's "ok" for it. */
    bool command (const std::string& line);

    /** A member that never answers over UDP: its token and the port it was announced with. */
    struct Ghost
    {
        int64_t token = 0;
        int port = 0;
    };

    /** Announces a ghost member to the group's members (the group must exist), with its own
        port as both addresses, or with localPort as its local one when that is given. */
    std::optional<Ghost> addGhost (const std::string& group, const std::string& user, int localPort = 0);

    /** Takes the first report line that begins with the prefix, waiting for it when needed. */
    std::optional<std::string> waitForLine (std::string_view prefix);

    void kill();

private:
    pid_t pid = -1;
    int toServer = -1, fromServer = -1, serverPort = 0;
    std::string partial;
    std::deque<std::string> lines;

    bool readSome (int timeoutMs);
};

} // namespace jamnet::test
