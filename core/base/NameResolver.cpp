/*
 * Turns a host name into socket addresses on the caller's thread, with a wait that another thread
 * can break. resolve() answers literal addresses and reserved names itself; for others it opens a
 * c-ares channel, starts one query whose answer collect() puts into a Query on the stack, and
 * polls the channel's sockets beside an eventfd. cancel() sets a flag and makes the eventfd
 * readable; both last until reset(), so a cancel that comes before the wait is not lost.
 */
#include "core/base/NameResolver.h"

#include <ares.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>

namespace ravu::core
{
namespace
{

// Lives on resolve()'s stack while c-ares holds a pointer to it, so the channel must be destroyed
// before it goes out of scope.
struct Query
{
    bool done = false;
    int status = ARES_SUCCESS;
    std::vector<NameResolver::Address> addresses;
};

// The c-ares callback. It can run inside ares_getaddrinfo itself, when no query is needed, as well
// as from ares_process_fd or ares_destroy. The result list belongs to it and is freed at the end.
void collect (void* arg, int status, int, ares_addrinfo* result)
{
    auto& query = *static_cast<Query*> (arg);
    query.done = true;
    query.status = status;
    if (result == nullptr)
        return;

    // Two passes over the list put IPv4 first and keep the order c-ares gave within each family.
    for (int family : { AF_INET, AF_INET6 })
        for (auto* node = result->nodes; node != nullptr; node = node->ai_next)
            if (node->ai_family == family && node->ai_addrlen <= (int) sizeof (sockaddr_storage))
            {
                NameResolver::Address address;
                std::memcpy (&address.storage, node->ai_addr, (size_t) node->ai_addrlen);
                address.length = (socklen_t) node->ai_addrlen;
                query.addresses.push_back (address);
            }
    ares_freeaddrinfo (result);
}

/** A literal IPv4 or IPv6 address, without asking anyone. */
bool literalAddress (const std::string& host, int port, NameResolver::Address& address)
{
    auto* v4 = reinterpret_cast<sockaddr_in*> (&address.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*> (&address.storage);
    if (::inet_pton (AF_INET, host.c_str(), &v4->sin_addr) == 1)
    {
        v4->sin_family = AF_INET;
        v4->sin_port = htons ((uint16_t) port);
        address.length = sizeof (sockaddr_in);
        return true;
    }
    if (::inet_pton (AF_INET6, host.c_str(), &v6->sin6_addr) == 1)
    {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons ((uint16_t) port);
        address.length = sizeof (sockaddr_in6);
        return true;
    }
    return false;
}

/** A name under the top-level domain reserved never to resolve: "invalid" itself or any name
    below it, in any case, with or without the final dot. */
bool underInvalid (const std::string& host)
{
    std::string name = host;
    if (! name.empty() && name.back() == '.')
        name.pop_back();
    for (auto& c : name)
        c = (char) std::tolower ((unsigned char) c);
    const std::string tld = "invalid";
    // The dot is part of the comparison: "host.invalid" matches from its ".invalid" on, while
    // "notinvalid" does not.
    return name == tld || (name.size() > tld.size() && name.compare (name.size() - tld.size() - 1, std::string::npos, "." + tld) == 0);
}

bool libraryReady()
{
    // Set up once for the process, on first use; a failure is remembered and not tried again.
    static const bool ready = ares_library_init (ARES_LIB_INIT_ALL) == ARES_SUCCESS;
    return ready;
}

} // namespace

NameResolver::NameResolver (std::string serverList)
    : servers (std::move (serverList)), wakeFd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

NameResolver::~NameResolver()
{
    if (wakeFd >= 0)
        ::close (wakeFd);
}

void NameResolver::cancel()
{
    // Set before the wake-up, so a loop woken by the descriptor finds the flag already true.
    cancelled = true;
    const uint64_t one = 1;
    [[maybe_unused]] auto written = ::write (wakeFd, &one, sizeof one);
}

void NameResolver::reset()
{
    cancelled = false;
    uint64_t count = 0;
    // Takes the count back to zero; left unread, it would make every later poll return at once.
    // The descriptor is non-blocking, so this does not wait when cancel() was never called.
    [[maybe_unused]] auto read = ::read (wakeFd, &count, sizeof count);
}

bool NameResolver::resolve (const std::string& host, int port, std::vector<Address>& out,
                            std::string& error, int timeoutMs)
{
    out.clear();
    if (cancelled)
        return (error = "cancelled"), false;
    if (Address literal; literalAddress (host, port, literal))
    {
        out.push_back (literal);
        return true;
    }
    // Asking about such a name could only wait for the servers to say what is already known.
    if (underInvalid (host))
        return (error = "no such host"), false;
    if (wakeFd < 0 || ! libraryReady())
        return (error = "resolver unavailable"), false;

    ares_channel channel = nullptr;
    ares_options options {};
    options.timeout = timeoutMs;
    // One try per server; with several servers the deadline below still bounds the whole wait.
    options.tries = 1;
    if (ares_init_options (&channel, &options, ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES) != ARES_SUCCESS)
        return (error = "resolver unavailable"), false;
    if (! servers.empty() && ares_set_servers_ports_csv (channel, servers.c_str()) != ARES_SUCCESS)
    {
        ares_destroy (channel);
        return (error = "bad resolver servers"), false;
    }

    ares_addrinfo_hints hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    Query query;
    ares_getaddrinfo (channel, host.c_str(), std::to_string (port).c_str(), &hints, collect, &query);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! query.done && ! cancelled)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (
                              deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;

        ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
        const int mask = ares_getsock (channel, sockets, ARES_GETSOCK_MAXNUM);
        pollfd fds[ARES_GETSOCK_MAXNUM + 1];
        nfds_t count = 0;
        // Entry 0 is the wake-up descriptor. The loop over the results starts at 1, so c-ares is
        // never handed it.
        fds[count++] = { wakeFd, POLLIN, 0 };
        for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i)
        {
            short events = 0;
            if (ARES_GETSOCK_READABLE (mask, i)) events |= POLLIN;
            if (ARES_GETSOCK_WRITABLE (mask, i)) events |= POLLOUT;
            if (events != 0)
                fds[count++] = { sockets[i], events, 0 };
        }

        // c-ares keeps its own retry timer; wake up for it as well as for the sockets.
        timeval maxWait { (time_t) (left / 1000), (suseconds_t) ((left % 1000) * 1000) }, wait {};
        // Gives the shorter of the time left and c-ares' own timer: with 1500 ms left, maxWait is
        // 1 s and 500000 us, and waitMs is at most 1500.
        const auto* next = ares_timeout (channel, &maxWait, &wait);
        const int waitMs = (int) (next->tv_sec * 1000 + next->tv_usec / 1000);
        if (::poll (fds, count, waitMs) < 0 && errno != EINTR)
            break;

        bool activity = false;
        for (nfds_t i = 1; i < count; ++i)
            if (fds[i].revents != 0)
            {
                activity = true;
                // An error or hang-up counts as readable, so that c-ares reads the socket and
                // learns of the failure.
                const bool readable = (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
                const bool writable = (fds[i].revents & POLLOUT) != 0;
                ares_process_fd (channel, readable ? fds[i].fd : ARES_SOCKET_BAD,
                                 writable ? fds[i].fd : ARES_SOCKET_BAD);
            }
        // With no socket to handle, this call lets c-ares act on its expired timers.
        if (! activity)
            ares_process_fd (channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
    }

    // Read before the destroy: its callback sets query.done for a pending query too, and a timeout
    // would then look like an answer.
    const bool done = query.done;
    ares_destroy (channel); // runs the callback with ARES_EDESTRUCTION when still pending

    // Tested first, so a cancel wins even over an answer that has already arrived.
    if (cancelled)
        return (error = "cancelled"), false;
    if (! done)
        return (error = "timed out"), false;
    if (query.status != ARES_SUCCESS || query.addresses.empty())
        return (error = query.status == ARES_ETIMEOUT ? "timed out"
                        : query.status != ARES_SUCCESS ? ares_strerror (query.status) : "no address"), false;
    out = std::move (query.addresses);
    return true;
}

} // namespace ravu::core
