/*
 * Serves loopback TCP connections and a UDP socket on the same port from one poll loop on its own
 * thread. TCP bytes go through a connection's framer into its received packets; handle() matches
 * these by address and tags and turns them into logins, joins and leaves, whose answers go out
 * through the connection's output buffer. Failures only mark a connection broken, and dropBroken()
 * alone removes it, so references stay valid while notices are being sent. start() stores the
 * state before the thread begins, and stop() joins the thread before destroying it.
 */
#include "jamnet/Server.h"

#include "jamnet/Client.h"
#include "jamnet/Clock.h"
#include "jamnet/OscReader.h"
#include "jamnet/OscWriter.h"
#include "jamnet/SlipFramer.h"
#include "jamnet/Wire.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace jamnet
{
namespace
{
    constexpr size_t outputLimit = 256 * 1024;   // a client that leaves more unread is dropped

    std::string errorText (int errorNumber) { return std::generic_category().message (errorNumber); }

    sockaddr_in loopbackAt (int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons (uint16_t (port));
        return address;
    }

    // Returns -1 on failure with errno still telling why, since start() builds its error text from
    // it.
    int boundSocket (int type, int port)
    {
        const int fd = ::socket (AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        const int one = 1;
        // Lets a restarted server bind its port while old connections linger in TIME_WAIT.
        if (type == SOCK_STREAM)
            setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one));
        const auto address = loopbackAt (port);
        if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        {
            // close() may overwrite errno, so the bind error is kept across it.
            const int error = errno;
            ::close (fd);
            errno = error;
            return -1;
        }
        return fd;
    }

    // Needed because binding to port 0 leaves the choice to the system; 0 when the query fails.
    int localPort (int fd)
    {
        sockaddr_in address {};
        socklen_t length = sizeof (address);
        return getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0 ? ntohs (address.sin_port) : 0;
    }

    // Resetting to -1 makes a second call harmless, which the retries in start() and ~State() rely
    // on.
    void closeHandle (int& fd)
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }
}

struct Server::State
{
    struct Connection
    {
        int fd = -1;
        SlipFramer framer { wire::maxPacketSize };
        // Framed bytes the socket has not taken yet; while there are some, run() also polls for
        // POLLOUT.
        std::vector<uint8_t> output;
        std::vector<std::vector<uint8_t>> received;   // packets read, not yet handled
        std::string user;   // empty until logged in
        // On the monotonic clock, and looked at only while user is empty.
        int64_t loginDeadlineMs = 0;
        // Once set it stays set; the next dropBroken() closes the connection.
        bool broken = false;
    };

    // A logged-in user, stored under its name. The addresses, ports and token are what the client
    // sent at login and are passed on unchanged in peer notices.
    struct Member
    {
        Connection* connection = nullptr;
        std::string publicIp, localIp;
        int publicPort = 0, localPort = 0;
        int64_t token = 0;
        // The mirror of Group::members: join() and removeFromGroup() change both together, and
        // dropBroken() uses this set to find the groups to leave.
        std::set<std::string> groups;
    };

    struct Group
    {
        // Set by the join that creates the group and compared as plain text with that of later
        // joins.
        std::string passwordHash;
        std::vector<std::string> members;   // in the order they joined
    };

    explicit State (const Config& c) : config (c) {}

    const Config config;
    int tcp = -1, udp = -1, wake = -1;
    // Held by pointer so that a Connection keeps its address when the vector grows or shrinks;
    // Member::connection depends on that.
    std::vector<std::unique_ptr<Connection>> connections;
    std::map<std::string, Member> users;
    std::map<std::string, Group> groups;

    ~State()
    {
        for (auto& c : connections)
            closeHandle (c->fd);
        closeHandle (tcp);
        closeHandle (udp);
        closeHandle (wake);
    }

    void run()
    {
        std::vector<pollfd> polled;
        for (;;)
        {
            // Slots 0 to 2 are fixed, so connection i sits at i + 3. The loop over the events
            // below relies on this order.
            polled.assign ({ { wake, POLLIN, 0 }, { tcp, POLLIN, 0 }, { udp, POLLIN, 0 } });
            // POLLOUT is asked for only with output waiting; an idle socket is nearly always
            // writable and would end every poll at once.
            for (auto& c : connections)
                polled.push_back ({ c->fd, short (POLLIN | (c->output.empty() ? 0 : POLLOUT)), 0 });
            if (::poll (polled.data(), polled.size(), msToNextLoginDeadline()) < 0 && errno != EINTR)
                return;
            // stop() has written to the wake handle. It is never read back, as the loop ends here.
            if (polled[0].revents != 0)
                return;
            if (polled[1].revents & POLLIN)
                accept();
            if (polled[2].revents & POLLIN)
                receiveDatagrams();

            // Reads first, then closes, then what was read: a client that saw another's
            // connection close before it asked finds that close done.
            const size_t count = polled.size() - 3;   // connections accepted above are polled next time
            // The indices still match the polled slots, because accept() only appends and nothing
            // is removed before dropBroken().
            for (size_t i = 0; i < count; ++i)
            {
                auto& c = *connections[i];
                const auto events = polled[i + 3].revents;
                if (events & POLLOUT)
                    flush (c);
                if (events & (POLLIN | POLLHUP | POLLERR))
                    receive (c);
            }
            // Packets read from a connection that broke in this round are discarded with it.
            dropBroken();
            // Handling a packet may mark connections broken but removes none, so the index and the
            // reference stay good.
            for (size_t i = 0; i < connections.size(); ++i)
            {
                auto& c = *connections[i];
                for (const auto& packet : c.received)
                    handle (c, packet);
                c.received.clear();
            }
            closeLateLogins();   // after the reads, so a login that came in time counts
            dropBroken();
        }
    }

    // Takes one connection per round; if more are queued, the next poll returns at once.
    void accept()
    {
        const int fd = ::accept4 (tcp, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // An empty user marks a connection that has not logged in. With the default limit of 64, a
        // 65th such connection is accepted and closed straight away, so it does not stay in the
        // backlog and keep waking the poll.
        const auto waiting = std::count_if (connections.begin(), connections.end(), [] (const auto& c) { return c->user.empty(); });
        if (waiting >= config.maxWaitingConnections)
        {
            ::close (fd);
            return;
        }
        const int one = 1;
        // Small answers go out at once instead of waiting for earlier data to be acknowledged.
        setsockopt (fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof (one));
        connections.push_back (std::make_unique<Connection>());
        connections.back()->fd = fd;
        connections.back()->loginDeadlineMs = monotonicMs() + config.loginTimeoutMs;
    }

    /** The poll's time-out: until the first connection without a login is due, -1 for none. */
    int msToNextLoginDeadline() const
    {
        int64_t next = -1;
        for (const auto& c : connections)
            if (c->user.empty() && (next < 0 || c->loginDeadlineMs < next))
                next = c->loginDeadlineMs;
        // An overdue deadline must give 0, as poll() takes a negative time-out as no limit. A
        // deadline 300 ms ahead gives 300, one 50 ms past gives 0.
        return next < 0 ? -1 : int (std::max<int64_t> (0, next - monotonicMs()));
    }

    void closeLateLogins()
    {
        const auto now = monotonicMs();
        // The comparison includes equality, so a poll that ends exactly on the deadline closes the
        // connection without another round.
        for (auto& c : connections)
            if (c->user.empty() && c->loginDeadlineMs <= now)
                c->broken = true;
    }

    // UDP: the address query and the pings, answered to whoever sent them.
    void receiveDatagrams()
    {
        uint8_t data[wire::maxPacketSize];
        // Reads until the non-blocking socket has nothing left. An empty datagram has size 0,
        // which does not end the loop; the reader finds it invalid and it is skipped.
        for (;;)
        {
            sockaddr_in sender {};
            // recvfrom() overwrites the length, so it is set afresh for each datagram.
            socklen_t length = sizeof (sender);
            const auto size = ::recvfrom (udp, data, sizeof (data), 0, reinterpret_cast<sockaddr*> (&sender), &length);
            if (size < 0)
                return;
            const OscReader message (data, size_t (size));
            if (! message.isValid() || message.isBundle())
                continue;
            std::vector<uint8_t> answer;
            if (message.address() == wire::serverRequest)
            {
                // The address as the server sees it, converted to the host byte order that
                // Endpoint uses.
                const Endpoint from { ntohl (sender.sin_addr.s_addr), ntohs (sender.sin_port) };
                answer = OscWriter (wire::clientReply).string (from.ipText()).int32 (from.port).bytes();
            }
            else if (message.address() == wire::serverPing)
                answer = OscWriter (wire::clientPing).bytes();
            if (! answer.empty())
                ::sendto (udp, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*> (&sender), length);
        }
    }

    // TCP -----------------------------------------------------------------------------------
    void receive (Connection& c)
    {
        uint8_t data[16384];
        const auto size = ::recv (c.fd, data, sizeof (data), 0);
        // Size 0 means the other side has closed; EAGAIN and EINTR only mean there is nothing to
        // read now.
        if (size == 0 || (size < 0 && errno != EAGAIN && errno != EINTR))
        {
            c.broken = true;
            return;
        }
        if (size > 0)
            c.framer.feed (data, size_t (size), [&c] (const std::vector<uint8_t>& packet) { c.received.push_back (packet); });
    }

    // Appends behind older output before flushing, which keeps messages in order. The limit is
    // tested after the flush, so it counts only what the socket would not take.
    void send (Connection& c, const std::vector<uint8_t>& message)
    {
        if (c.broken)
            return;
        const auto framed = SlipFramer::encode (message);
        c.output.insert (c.output.end(), framed.begin(), framed.end());
        flush (c);
        if (c.output.size() > outputLimit)
            c.broken = true;
    }

    void flush (Connection& c)
    {
        while (! c.output.empty())
        {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // could end the process.
            const auto sent = ::send (c.fd, c.output.data(), c.output.size(), MSG_NOSIGNAL);
            if (sent < 0)
            {
                // On EAGAIN or EINTR the rest stays queued and goes out when poll reports POLLOUT.
                if (errno != EAGAIN && errno != EINTR)
                    c.broken = true;
                return;
            }
            c.output.erase (c.output.begin(), c.output.begin() + sent);
        }
    }

    // Comparing the complete tag list first means the next() calls for the listed arguments cannot
    // fail. A packet with another address or other tags gets no answer.
    void handle (Connection& c, const std::vector<uint8_t>& packet)
    {
        OscReader message (packet.data(), packet.size());
        if (! message.isValid() || message.isBundle())
            return;
        const auto address = message.address();
        const auto tags = message.tags();
        // As the real server does, a login may leave out its token and a join its public flag.
        if (address == wire::serverLogin && (tags == "sssisih" || tags == "sssisi"))
            login (c, message);
        else if (address == wire::serverPing)
            send (c, OscWriter (wire::clientPing).bytes());
        else if (address == wire::serverGroupJoin && (tags == "ss" || tags == "ssF" || tags == "ssT"))
        {
            std::string_view group, password;
            message.next (group);
            message.next (password);
            // join() sends the peer notices itself, so the joining client receives those before
            // the answer to its request.
            const auto refusal = join (c, std::string (group), std::string (password));
            send (c, OscWriter (wire::clientGroupJoin).string (group).int32 (refusal.empty() ? 1 : 0).string (refusal).bytes());
        }
        else if (address == wire::serverGroupLeave && tags == "s")
        {
            std::string_view group;
            message.next (group);
            const auto refusal = leave (c, std::string (group));
            send (c, OscWriter (wire::clientGroupLeave).string (group).int32 (refusal.empty() ? 1 : 0).string (refusal).bytes());
        }
    }

    void login (Connection& c, OscReader& message)
    {
        std::string_view user, password, publicIp, localIp;
        int32_t publicPort = 0, localPort = 0;
        int64_t token = 0;
        message.next (user);
        message.next (password);
        message.next (publicIp);
        message.next (publicPort);
        message.next (localIp);
        message.next (localPort);
        // Without an h tag this takes nothing and the token stays 0.
        message.next (token);
        if (! c.user.empty())
        {
            send (c, OscWriter (wire::clientLogin).int32 (0).string ("already logged in").bytes());
            return;
        }
        // Names are keys in `users`, so a taken one is refused; an empty one would look like a
        // connection without a login.
        if (user.empty() || users.count (std::string (user)) != 0)
        {
            send (c, OscWriter (wire::clientLogin).int32 (0).string ("access denied").bytes());
            return;
        }
        // Filling in the name also ends the login deadline and frees a place among the waiting
        // connections.
        c.user = std::string (user);
        auto& member = users[c.user];
        member = { &c, std::string (publicIp), std::string (localIp), publicPort, localPort, token, {} };
        send (c, OscWriter (wire::clientLogin).int32 (1).string ("").bytes());
    }

    // The name must belong to a logged-in user, as at() throws for any other.
    std::vector<uint8_t> peerNotice (const std::string& group, const std::string& name) const
    {
        const auto& m = users.at (name);
        return OscWriter (wire::clientPeerJoin).string (group).string (name).string (m.publicIp).int32 (m.publicPort)
            .string (m.localIp).int32 (m.localPort).int64 (m.token).bytes();
    }

    /** The refusal's text, empty when joined. The password is checked first, as the real server does. */
    std::string join (Connection& c, const std::string& group, const std::string& passwordHash)
    {
        if (c.user.empty())
            return "not logged in";
        // Because this comes before the membership test, a member that joins again with a
        // different password hears "wrong password", not "already a group member".
        auto found = groups.find (group);
        if (found != groups.end() && found->second.passwordHash != passwordHash)
            return "wrong password";
        auto& member = users.at (c.user);
        if (member.groups.count (group) != 0)
            return "already a group member";
        // The group is created only after every refusal has been ruled out, so a refused join
        // leaves no empty group behind.
        auto& entry = found != groups.end() ? found->second : groups[group];
        entry.passwordHash = passwordHash;
        // Runs before the new name is added, so nobody is told about itself. When C joins A and B,
        // C gets two notices, and A and B get one each about C.
        for (const auto& other : entry.members)
        {
            send (c, peerNotice (group, other));
            send (*users.at (other).connection, peerNotice (group, c.user));
        }
        entry.members.push_back (c.user);
        member.groups.insert (group);
        return {};
    }

    std::string leave (Connection& c, const std::string& group)
    {
        if (c.user.empty())
            return "not logged in";
        if (groups.count (group) == 0)
            return "couldn't find group";
        if (users.at (c.user).groups.count (group) == 0)
            return "not a group member";
        // A group emptied here keeps its entry and password, so joining it again needs the same
        // password until some connection is closed.
        removeFromGroup (group, c.user);
        return {};
    }

    // Both arguments are used after the erasures, so neither may refer to a string stored in the
    // member list or in the user's group set.
    void removeFromGroup (const std::string& group, const std::string& name)
    {
        auto& entry = groups.at (group);
        // The name goes before the notices are sent, so the one leaving gets none.
        entry.members.erase (std::remove (entry.members.begin(), entry.members.end(), name), entry.members.end());
        users.at (name).groups.erase (group);
        for (const auto& other : entry.members)
            send (*users.at (other).connection, OscWriter (wire::clientPeerLeave).string (group).string (name).bytes());
    }

    /** Closes broken connections; each takes its user out of its groups, and only a closed
        connection removes the groups left empty. */
    void dropBroken()
    {
        for (bool dropped = true; dropped;)   // a leave notice may break another connection
        {
            dropped = false;
            for (size_t i = 0; i < connections.size(); ++i)
            {
                auto& c = *connections[i];
                if (! c.broken)
                    continue;
                if (! c.user.empty())
                {
                    // A copy, because removeFromGroup() erases from the original set while this
                    // loop walks it and still uses the group name afterwards.
                    const auto memberGroups = users.at (c.user).groups;
                    for (const auto& group : memberGroups)
                        removeFromGroup (group, c.user);
                    users.erase (c.user);
                }
                // Also clears groups that were emptied earlier by a plain leave.
                for (auto g = groups.begin(); g != groups.end();)
                    g = g->second.members.empty() ? groups.erase (g) : std::next (g);
                closeHandle (c.fd);
                connections.erase (connections.begin() + long (i));
                dropped = true;
                // The erase has shifted the indices, so the search starts over. Each pass removes
                // one connection, so the loop ends.
                break;
            }
        }
    }
};

Server::Server() = default;

Server::Server (Config c) : config (c) {}

// A std::thread destroyed while still joinable would terminate the program.
Server::~Server() { stop(); }

std::string Server::start (int port)
{
    stop();
    // Kept local until everything works: on an early return its destructor closes the sockets
    // opened so far and the server stays stopped.
    auto s = std::make_unique<State> (config);
    // With no port given, one that is free for both protocols: TCP's pick, tried for UDP.
    for (int attempt = 0; attempt < 100 && s->udp < 0; ++attempt)
    {
        // If TCP was given 40001 but UDP finds it taken, the TCP socket is given up and the system
        // picks again. A port named by the caller is tried only once.
        closeHandle (s->tcp);
        s->tcp = boundSocket (SOCK_STREAM, port);
        if (s->tcp < 0)
            return errorText (errno);
        s->udp = boundSocket (SOCK_DGRAM, localPort (s->tcp));
        if (s->udp < 0 && port != 0)
            return errorText (errno);
    }
    if (s->udp < 0)
        return errorText (EADDRINUSE);
    s->wake = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Listening starts only when both sockets are bound, so no client can connect to a port that
    // the search then abandons.
    if (s->wake < 0 || ::listen (s->tcp, 16) != 0)
        return errorText (errno);

    servedPort = localPort (s->tcp);
    // Must come before the thread starts, as the thread reaches the state through this member.
    state = std::move (s);
    thread = std::thread ([this]
    {
        pthread_setname_np (pthread_self(), "RAVU jam server");
        state->run();
    });
    return {};
}

void Server::stop()
{
    // Makes repeated calls harmless and avoids joining a thread that was never started.
    if (state == nullptr)
        return;
    const uint64_t one = 1;
    // The eventfd stays readable once written, so the loop sees it even when it is not inside
    // poll() at this moment.
    [[maybe_unused]] const auto written = ::write (state->wake, &one, sizeof (one));
    thread.join();
    // Only after the join, as the loop uses the state until it returns.
    state.reset();
    servedPort = 0;
}

} // namespace jamnet
