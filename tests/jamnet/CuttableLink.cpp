/*
 * Joins the test thread's new network namespace to the server process's one by a veth pair, and
 * silences either end with a queue that holds no packets. The constructor stops at the first step
 * that fails and leaves the reason in why, so a caller looks at problem() before it uses server().
 * Shell commands do the network setup, through nsenter for the server's end.
 */
#include "CuttableLink.h"

#include <cstdlib>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace jamnet::test
{
namespace
{
    bool run (const std::string& commands)
    {
        return std::system (("{ " + commands + "; } > /dev/null 2>&1").c_str()) == 0;
    }
}

CuttableLink::CuttableLink()
{
    if (::getuid() != 0)
    {
        why = "needs root for network namespaces";
        return;
    }

    // Opened before unshare, since the destructor needs this descriptor to find the way back.
    home = ::open ("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    moved = home >= 0 && ::unshare (CLONE_NEWNET) == 0;

    if (! moved)
    {
        why = "network namespaces are not permitted here";
        return;
    }

    jam = std::make_unique<JamServerProcess> (JamServerProcess::Network::ownNamespace);

    if (! jam->isRunning())
    {
        why = "the server did not start in a network namespace of its own";
        return;
    }

    const auto pid = std::to_string (jam->processId());

    if (! run ("ip link set lo up && ip link add jamc type veth peer name jams netns " + pid
               + " && ip addr add " + clientAddress + "/24 dev jamc && ip link set jamc up")
        || ! onSide (Side::server, std::string ("ip link set lo up && ip addr add ") + serverAddress + "/24 dev jams && ip link set jams up"))
        why = "no veth link between network namespaces here";
}

CuttableLink::~CuttableLink()
{
    jam.reset();

    if (moved)
        ::setns (home, CLONE_NEWNET);

    if (home >= 0)
        ::close (home);
}

bool CuttableLink::cut (Side side)
{
    // A root pfifo of length 0 drops what the side sends; what it receives is not affected.
    return onSide (side, std::string ("tc qdisc add dev ") + (side == Side::server ? "jams" : "jamc") + " root pfifo limit 0");
}

bool CuttableLink::mend (Side side)
{
    return onSide (side, std::string ("tc qdisc del dev ") + (side == Side::server ? "jams" : "jamc") + " root");
}

bool CuttableLink::onSide (Side side, const std::string& commands) const
{
    if (side == Side::client)
        return run (commands);   // the test thread's namespace, which its child inherits

    // The commands stand inside single quotes, so they must not contain one.
    return jam != nullptr && run ("nsenter -t " + std::to_string (jam->processId()) + " -n sh -c '" + commands + "'");
}

} // namespace jamnet::test
