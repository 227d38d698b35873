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
        || ! onServerSide (std::string ("ip link set lo up && ip addr add ") + serverAddress + "/24 dev jams && ip link set jams up"))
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

bool CuttableLink::cut()
{
    return onServerSide ("tc qdisc add dev jams root pfifo limit 0");
}

bool CuttableLink::mend()
{
    return onServerSide ("tc qdisc del dev jams root");
}

bool CuttableLink::onServerSide (const std::string& commands) const
{
    return jam != nullptr && run ("nsenter -t " + std::to_string (jam->processId()) + " -n sh -c '" + commands + "'");
}

} // namespace jamnet::test
