/*
 * Looks a host name up through the wrapped resolver and reduces the answers to a single IPv4
 * address for the jam-server client.
 */
#include "engine/host/ServerNameResolver.h"

#include <netinet/in.h>

namespace ravu::engine
{

ServerNameResolver::ServerNameResolver (std::string servers)
    : resolver (std::move (servers))
{
}

bool ServerNameResolver::resolve (const std::string& host, uint32_t& address, std::string& error, int timeoutMs)
{
    constexpr int anyPort = 1;   // only the address is used; c-ares refuses the service "0"
    std::vector<core::NameResolver::Address> found;

    if (! resolver.resolve (host, anyPort, found, error, timeoutMs))
        return false;

    for (const auto& candidate : found)
        if (candidate.storage.ss_family == AF_INET)
        {
            address = ntohl (reinterpret_cast<const sockaddr_in&> (candidate.storage).sin_addr.s_addr);
            return true;
        }

    // The lookup succeeded but gave no IPv4 entry, so the text is set here and address stays
    // untouched.
    error = "no IPv4 address";
    return false;
}

void ServerNameResolver::cancel() noexcept
{
    resolver.cancel();
}

} // namespace ravu::engine
