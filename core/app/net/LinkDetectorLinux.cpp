/*
 * Finds the link type in three steps: the kernel's routing gives the local source address, the
 * interface list gives the name that owns this address, and sysfs gives the type of that name. A
 * step that fails ends the chain with unknown. No state is kept, so each call sees the routing of
 * the moment.
 */
#include "core/app/net/LinkDetector.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace ravu::core::net
{

namespace
{

/** The local IPv4 address the system would use towards 192.0.2.1: connecting a UDP socket only
    picks the route, no datagram leaves. */
bool routeSourceAddress (in_addr& out)
{
    const int fd = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons (9);
    ::inet_pton (AF_INET, "192.0.2.1", &target.sin_addr);

    sockaddr_in local {};
    socklen_t length = sizeof (local);
    // A missing route makes connect() fail and skips getsockname(); a source address that is still
    // the wildcard would match no interface, so it counts as a failure too.
    const bool ok = ::connect (fd, reinterpret_cast<const sockaddr*> (&target), sizeof (target)) == 0
                 && ::getsockname (fd, reinterpret_cast<sockaddr*> (&local), &length) == 0
                 && local.sin_addr.s_addr != htonl (INADDR_ANY);
    ::close (fd);

    if (ok)
        out = local.sin_addr;
    return ok;
}

juce::String interfaceWithAddress (const in_addr& address)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs (&list) != 0)
        return {};

    juce::String name;
    // The list has one entry per address, so an interface can appear several times, and entries
    // without an address carry a null pointer. The family must be checked before the cast to
    // sockaddr_in.
    for (auto* i = list; i != nullptr; i = i->ifa_next)
        if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET
            && reinterpret_cast<const sockaddr_in*> (i->ifa_addr)->sin_addr.s_addr == address.s_addr)
        {
            // Copied into a string here because i points into the list that freeifaddrs()
            // releases.
            name = juce::String::fromUTF8 (i->ifa_name);
            break;
        }

    ::freeifaddrs (list);
    return name;
}

} // namespace

Link linkOfInterface (const juce::File& sysfsRoot, const juce::String& interfaceName)
{
    // An interface name never holds a slash; anything else would leave the interface's folder.
    if (interfaceName.isEmpty() || interfaceName.containsChar ('/') || interfaceName == "." || interfaceName == "..")
        return Link::unknown;

    const auto folder = sysfsRoot.getChildFile ("class/net").getChildFile (interfaceName);
    // Wi-Fi has to be tested before the type file, since Wi-Fi interfaces usually report type 1 as
    // well and would pass for wired.
    if (folder.getChildFile ("wireless").exists() || folder.getChildFile ("phy80211").exists())
        return Link::wifi;

    const auto type = folder.getChildFile ("type");
    // The file's content ends in a newline, which trim() removes before the comparison.
    if (type.existsAsFile() && type.loadFileAsString().trim() == "1")
        return Link::wired;

    return Link::unknown;
}

Link detectLink (const juce::File& sysfsRoot)
{
    in_addr source {};
    if (! routeSourceAddress (source))
        return Link::unknown;

    const auto name = interfaceWithAddress (source);
    return name.isEmpty() ? Link::unknown : linkOfInterface (sysfsRoot, name);
}

Link detectLink()
{
    return detectLink (juce::File ("/sys"));
}

} // namespace ravu::core::net
