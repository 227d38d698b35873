/*
 * Checks which names are resolved without a DNS server, and how a lookup that gets no answer ends.
 * The resolver is pointed at a local server that never replies but can tell whether a query came.
 * A lookup that needs it can therefore only time out or be cancelled.
 */
#include "core/base/NameResolver.h"

#include "support/SilentServers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

using ravu::core::NameResolver;
using ravu::test::SilentDnsServer;
using Clock = std::chrono::steady_clock;

// The family tells which layout the storage holds; anything but AF_INET is read as IPv6. Ports are
// stored in network byte order, hence ntohs.
int portOf (const NameResolver::Address& address)
{
    return address.storage.ss_family == AF_INET
               ? ntohs (reinterpret_cast<const sockaddr_in&> (address.storage).sin_port)
               : ntohs (reinterpret_cast<const sockaddr_in6&> (address.storage).sin6_port);
}

TEST (NameResolverTest, LiteralsAndHostsFileNeedNoServer)
{
    SilentDnsServer silent;
    NameResolver resolver (silent.servers());
    for (const char* host : { "127.0.0.1", "::1", "localhost" })
    {
        std::vector<NameResolver::Address> out;
        std::string error;
        ASSERT_TRUE (resolver.resolve (host, 4321, out, error, 2000)) << host << ": " << error;
        ASSERT_FALSE (out.empty());
        EXPECT_EQ (portOf (out.front()), 4321) << host;
    }
}

TEST (NameResolverTest, NamesUnderInvalidFailAtOnceWithoutAQuery)
{
    struct Case
    {
        const char* host;
        bool queries;
    };
    // Only the last label counts, in either case and with or without the final dot. In
    // invalid.example it is example, so that name is asked for and times out.
    const Case cases[] = {
        { "x.invalid", false },
        { "X.INVALID", false },
        { "x.invalid.", false },
        { "invalid", false },
        { "invalid.example", true },
    };
    for (const auto& c : cases)
    {
        // A new server for each case, so a query from an earlier one cannot be counted here.
        SilentDnsServer silent;
        NameResolver resolver (silent.servers());
        std::vector<NameResolver::Address> out;
        std::string error;
        const auto start = Clock::now();
        EXPECT_FALSE (resolver.resolve (c.host, 10998, out, error, 300)) << c.host;
        EXPECT_EQ (error, c.queries ? "timed out" : "no such host") << c.host;
        // Well below the 300 ms limit, so a timeout cannot pass for a prompt refusal.
        if (! c.queries)
            EXPECT_LT (Clock::now() - start, std::chrono::milliseconds (100)) << c.host;
        EXPECT_EQ (silent.queried (0), c.queries) << c.host;
    }
}

TEST (NameResolverTest, SilentServerTimesOut)
{
    SilentDnsServer silent;
    NameResolver resolver (silent.servers());
    std::vector<NameResolver::Address> out;
    std::string error;
    EXPECT_FALSE (resolver.resolve ("jam.example.test", 10999, out, error, 300));
    EXPECT_EQ (error, "timed out");
}

TEST (NameResolverTest, CancelInterruptsAWaitingQueryAndLaterOnes)
{
    SilentDnsServer silent;
    NameResolver resolver (silent.servers());
    std::string error;
    std::vector<NameResolver::Address> out;
    // Cancelled once the query is out, so the resolver is waiting for the server's answer.
    const auto start = Clock::now();
    std::thread stopper ([&] { silent.queried (120000); resolver.cancel(); });
    EXPECT_FALSE (resolver.resolve ("jam.example.test", 10999, out, error, 240000));
    // The thread holds references to the server and the resolver, so it must end before they do.
    stopper.join();
    EXPECT_EQ (error, "cancelled");
    EXPECT_LT (Clock::now() - start, std::chrono::seconds (120)) << "the cancel woke the wait, long before its own deadline";

    // A cancel lasts until reset(): even a literal address, which needs no query, is refused until
    // then.
    EXPECT_FALSE (resolver.resolve ("127.0.0.1", 1, out, error));
    EXPECT_EQ (error, "cancelled");
    resolver.reset();
    EXPECT_TRUE (resolver.resolve ("127.0.0.1", 1, out, error));
}

} // namespace
