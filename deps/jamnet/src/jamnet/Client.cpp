/*
 * Checks the calls of the client's user and passes them to the run loop through the shared
 * Channels. Control calls post a command and return before it is carried out; outcomes come back
 * as events through pollEvents. Received UDP packets are parsed in handleMessage and queued in the
 * inbox, while send() empties the outbox through the user's send function. The notify functions
 * are plain fields and must be set before run().
 */
#include "jamnet/Client.h"

#include "jamnet/Channels.h"
#include "jamnet/ClientLoop.h"
#include "jamnet/OscReader.h"
#include "jamnet/Wire.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <random>

namespace jamnet
{
namespace
{
    // Masking to 63 bits and replacing 0 by 1 keeps the token within 1 to INT64_MAX.
    int64_t makeToken()
    {
        std::random_device random;
        const auto value = ((uint64_t (random()) << 32) ^ random()) & uint64_t (INT64_MAX);
        return value == 0 ? 1 : int64_t (value);
    }

    // An OSC string ends at its first NUL, so a text containing one would arrive cut short.
    bool isText (std::string_view text) { return text.find ('\0') == std::string_view::npos; }

    bool fitsPacket (const std::vector<uint8_t>& message) { return message.size() <= wire::maxPacketSize; }

    // The real addresses are not known when connect() checks the size, so the login is measured
    // with the longest address text.
    constexpr std::string_view widestIp = "255.255.255.255";
}

// The loop is given the channels, the resolver and the token, so these must be initialised before
// it. Members follow their order in the class, not the order of this list.
Client::Client (void* user, SendFunction send, int localUdpPort, Timing timing, std::unique_ptr<Resolver> nameResolver)
    : sendUser (user),
      sendFunction (send),
      ownToken (makeToken()),
      resolver (std::move (nameResolver)),
      channels (std::make_unique<Channels>()),
      loop (std::make_unique<ClientLoop> (*channels, resolver.get(), localUdpPort, ownToken, timing))
{
}

Client::~Client() = default;

void Client::setSendNotify (NotifyFunction notify) noexcept
{
    channels->sendNotify = notify;
    channels->notifyUser = sendUser;
}

void Client::setEventNotify (NotifyFunction notify, void* user) noexcept
{
    channels->eventNotify = notify;
    channels->eventUser = user;
}

void Client::run()
{
    loop->run();
}

void Client::quit() noexcept
{
    // The flag is set before the cancel and the wake, so a loop roused by either finds it already
    // set.
    channels->quitRequested = true;

    if (resolver != nullptr)
        resolver->cancel();

    channels->link.wake();
}

int Client::connect (std::string_view host, int port, std::string_view user, std::string_view password)
{
    const auto hash = wire::passwordHash (password);

    if (host.empty() || user.empty() || port <= 0 || port > 65535 || ! isText (host) || ! isText (user) || ! isText (password)
        || ! fitsPacket (wire::login ({ std::string (user), hash, std::string (widestIp), 65535, std::string (widestIp), 65535, ownToken })))
        return invalidArgument;

    int expected = idle;

    // Claims the state in one step, so of two simultaneous calls only one posts. It must come
    // before the post: otherwise the loop could already have moved the state on, and this would
    // overwrite it.
    if (! channels->state.compare_exchange_strong (expected, connecting))
        return notNow;

    channels->post ({ Command::Kind::connect, std::string (host), port, std::string (user), hash, {} });
    return queued;
}

int Client::disconnect()
{
    // Only a snapshot: the loop may lose the connection before it takes the command. While still
    // connecting the answer is notNow too.
    if (channels->state.load() != connected)
        return notNow;

    channels->post ({ Command::Kind::disconnect, {}, 0, {}, {}, {} });
    return queued;
}

int Client::joinGroup (std::string_view group, std::string_view password)
{
    const auto hash = wire::passwordHash (password);

    // Arguments are judged before the state, so a bad group name gives invalidArgument even
    // without a connection.
    if (group.empty() || ! isText (group) || ! isText (password) || ! fitsPacket (wire::groupJoin (group, hash)))
        return invalidArgument;

    if (channels->state.load() != connected)
        return notNow;

    channels->post ({ Command::Kind::join, {}, 0, {}, hash, std::string (group) });
    return queued;
}

int Client::leaveGroup (std::string_view group)
{
    if (group.empty() || ! isText (group) || ! fitsPacket (wire::groupLeave (group)))
        return invalidArgument;

    if (channels->state.load() != connected)
        return notNow;

    channels->post ({ Command::Kind::leave, {}, 0, {}, {}, std::string (group) });
    return queued;
}

int Client::handleMessage (const uint8_t* data, int size, const sockaddr* senderAddress, int senderLength) noexcept
{
    if (data == nullptr || size <= 0)
        return malformed;

    const auto sender = Endpoint::fromSockaddr (senderAddress, senderLength);

    if (! sender || size_t (size) > wire::maxPacketSize)
        return notOurs;

    OscReader message (data, size_t (size));

    if (message.isBundle())
        return notOurs;

    if (! message.isValid())
        return malformed;

    const auto address = message.address();
    Datagram datagram;
    datagram.sender = *sender;

    // The sender's address decides which messages are accepted: from the server only ping and
    // reply, from others only peer messages. While serverKey is 0 the server is not yet
    // recognised.
    if (sender->key() == channels->serverKey.load())
    {
        if (! address.starts_with (wire::clientPrefix))
            return notOurs;

        if (address == wire::clientPing)
            return taken;

        if (address != wire::clientReply)
            return notOurs;

        std::string_view ip;
        int32_t port = 0;

        if (! message.next (ip) || ! message.next (port))
            return malformed;

        datagram.kind = Datagram::Kind::reply;
        datagram.publicAddress = Endpoint::fromText (ip, port);

        if (! datagram.publicAddress.isValid())
            return malformed;
    }
    else
    {
        if (address != wire::peerPing)
            return address.starts_with (wire::peerPrefix) ? taken : notOurs;

        datagram.kind = Datagram::Kind::peerPing;
        datagram.hasToken = message.next (datagram.token);

        // The token is optional, so a ping without arguments passes; one whose argument cannot be
        // read as a token does not.
        if (! datagram.hasToken && ! message.atEnd())
            return malformed;

        if (channels->state.load() != connected)
            return taken;   // no peers without a connection
    }

    channels->inbox.push (datagram);   // a full ring drops it, like a lost datagram
    channels->link.wake();
    return taken;
}

// Runs until the outbox is empty and returns how many datagrams were handed over whole. A short or
// failed send is counted and not retried, as its entry has already been popped. For the send
// thread only, the ring's single consumer.
int Client::send() noexcept
{
    Outgoing datagram;
    int count = 0;

    while (channels->outbox.pop (datagram))
    {
        sockaddr_in to;
        datagram.to.toSockaddr (to);

        const auto size = int (datagram.message.size());

        if (sendFunction != nullptr
            && sendFunction (sendUser, datagram.message.data(), size, reinterpret_cast<const sockaddr*> (&to), int (sizeof (to))) == size)
            ++count;
        else
            channels->failedSends.fetch_add (1);
    }

    return count;
}

uint64_t Client::failedSends() const noexcept
{
    return channels->failedSends.load();
}

bool Client::eventsPending() const noexcept
{
    return channels->hasEvents.load();
}

int Client::pollEvents (EventFunction function, void* user)
{
    // Spares an idle poll the lock. An event published just after this test waits for the next
    // poll.
    if (! channels->hasEvents.load())
        return 0;

    // Takes the whole queue at once, so the callbacks run without the lock and may call the client
    // again. With a null function the events are discarded but still counted.
    const auto events = channels->takeEvents();

    if (function != nullptr)
        for (const auto& event : events)
            function (user, event);

    return int (events.size());
}

} // namespace jamnet
