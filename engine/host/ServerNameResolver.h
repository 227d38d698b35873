#pragma once

#include "core/base/NameResolver.h"

#include "jamnet/Client.h"

namespace ravu::engine
{

/** The jam-server client's name lookups, through core::NameResolver so that stopping the
    transport interrupts one that waits for a name server. Takes the first IPv4 address.
    resolve() on the client's loop thread; cancel() from any thread, for good. */
class ServerNameResolver final : public jamnet::Resolver
{
public:
    /** servers: "host:port,..." to ask instead of the system's name servers (tests). */
    explicit ServerNameResolver (std::string servers = {});

    bool resolve (const std::string& host, uint32_t& address, std::string& error, int timeoutMs) override;
    void cancel() noexcept override;

private:
    core::NameResolver resolver;
};

} // namespace ravu::engine
