/*
 * Drives one session with a jam server on a single thread. run() repeats a pass of queued
 * commands, received datagrams and due timers, then waits on the TCP link, whose bytes the framer
 * cuts into packets for handlePacket(). A session goes from idle through query, which asks for our
 * public address over UDP, and login, which sends that address over TCP, to connected, where group
 * and peer notices count. Announced peers are pinged directly until they answer or time out.
 * Whatever ends a session empties it through closeConnection() before the event about it is
 * published.
 */
#include "jamnet/ClientLoop.h"

#include "jamnet/Clock.h"
#include "jamnet/OscReader.h"
#include "jamnet/Wire.h"

#include <algorithm>

namespace jamnet
{
namespace
{
    // Upper limit of one wait while a session exists, and also of an idle one when the link cannot
    // be woken.
    constexpr int longestWaitMs = 1000;
    const std::string timedOut = "timed out";
    const std::string noResolver = "host names need a resolver";
    const std::string serverGone = "disconnected from server";
}

ClientLoop::ClientLoop (Channels& c, Resolver* r, int udpPort, int64_t token, Timing t)
    : channels (c), resolver (r), localPort (udpPort), ownToken (token), timing (t), framer (wire::maxPacketSize)
{
}

int64_t ClientLoop::now()
{
    return monotonicMs();
}

void ClientLoop::run()
{
    std::vector<uint8_t> received;

    while (! channels.quitRequested.load())
    {
        takeCommands();
        takeDatagrams();
        runTimers();

        // A quit during the steps above must not be followed by a wait that could last a full
        // second.
        if (channels.quitRequested.load())
            break;

        received.clear();
        const auto status = channels.link.wait (waitMs(), received);

        // Without a session there is nothing to feed or lose; the wait ended for a command or a
        // quit, which the loop's top handles.
        if (phase == Phase::idle)
            continue;

        // Packets come before the status, so a refusal that arrives together with the server's
        // close is reported with the server's own text and not as a lost connection.
        framer.feed (received.data(), received.size(), [this] (const auto& packet) { handlePacket (packet); });

        // The phase is tested again because a packet may just have closed the session and
        // published its event; a second one must not follow.
        if (phase != Phase::idle && status != ServerLink::Status::open)
            connectionLost (status);
    }

    closeConnection();
}

//==============================================================================
void ClientLoop::takeCommands()
{
    Command command;

    while (! channels.quitRequested.load() && channels.take (command))
    {
        switch (command.kind)
        {
            case Command::Kind::connect:
                startConnection (command);
                break;

            case Command::Kind::disconnect:
                // A request can be overtaken by a lost link. That loss has already been reported,
                // so the request is dropped without an event; join and leave do the same.
                if (phase == Phase::connected)
                {
                    closeConnection();
                    publish (EventType::disconnect, 1, {});
                }
                break;

            case Command::Kind::join:
                if (phase == Phase::connected)
                {
                    // try_emplace leaves an already joined group at true, so a refused second join
                    // does not forget it. The entry is made before sending because peerJoined()
                    // ignores groups that are not listed.
                    groups.try_emplace (command.group, false);
                    sendTcp (wire::groupJoin (command.group, command.passwordHash));
                }
                break;

            case Command::Kind::leave:
                if (phase == Phase::connected)
                {
                    // With the group gone first, peer notices still on their way for it find no
                    // entry and add no peers.
                    groups.erase (command.group);
                    dropPeers (command.group);
                    sendTcp (wire::groupLeave (command.group));
                }
                break;
        }
    }
}

void ClientLoop::startConnection (const Command& command)
{
    resetSession();   // the state stays "connecting", as the request set it

    // Lookup and connect share one time budget: with 5000 ms and a lookup of 1800 ms, open() gets
    // 3200 ms. The lower limit of 0 covers a lookup that overran.
    const auto started = now();
    Endpoint target { 0, uint16_t (command.port) };
    auto error = resolve (command.host, target.ip);

    if (error.empty() && ! channels.quitRequested.load())
        error = channels.link.open (target, int (std::max<int64_t> (timing.connectTimeoutMs - (now() - started), 0)),
                                    timing.unacknowledgedTimeoutMs, channels.quitRequested);

    // Quitting reports nothing; run() closes whatever was opened on its way out.
    if (channels.quitRequested.load())
        return;

    if (! error.empty())
    {
        closeConnection();
        publish (EventType::connect, 0, error);
        return;
    }

    // Kept for takeDatagrams(), since the login can only be sent once the UDP reply has told us
    // our public address.
    user = command.user;
    passwordHash = command.passwordHash;
    server = channels.link.remote();
    channels.serverKey = server.key();
    framer.reset();
    phase = Phase::query;
    answerDeadline = now() + timing.replyTimeoutMs;
    // Due at once: runTimers() sends the first address query later in this same pass.
    nextRequest = now();
}

// Returns an empty text on success, else the error to report; address is filled in only for the
// caller's use after success.
std::string ClientLoop::resolve (const std::string& host, uint32_t& address)
{
    if (const auto literal = Endpoint::parseIp (host))
    {
        address = *literal;
        return {};
    }

    if (resolver == nullptr)
        return noResolver;

    std::string error;

    if (resolver->resolve (host, address, error, timing.connectTimeoutMs))
        return {};

    // An empty text would read as success to the caller, so a resolver that fails without one
    // counts as timed out.
    return error.empty() ? timedOut : error;
}

//==============================================================================
void ClientLoop::takeDatagrams()
{
    Datagram datagram;

    while (channels.inbox.pop (datagram))
    {
        if (datagram.kind == Datagram::Kind::peerPing)
        {
            // Pings that arrive before the login is accepted are discarded, as there are no peers
            // yet to match them with.
            if (phase == Phase::connected)
                peerPinged (datagram);
        }
        else if (phase == Phase::query && datagram.sender == server)
        {
            // Set before sending for two reasons: further replies to repeated queries no longer
            // match and cause no second login, and a failed sendTcp() resets the phase to idle,
            // which a later assignment would overwrite.
            phase = Phase::login;
            answerDeadline = now() + timing.replyTimeoutMs;
            sendTcp (wire::login ({ user, passwordHash,
                                    datagram.publicAddress.ipText(), datagram.publicAddress.port,
                                    channels.link.local().ipText(), localPort, ownToken }));
        }
    }
}

void ClientLoop::peerPinged (const Datagram& ping)
{
    if (ping.hasToken)
    {
        // The token names the sender whatever its address (a peer behind a symmetric NAT), and only
        // it: the addresses a peer is announced with are its own claim, and may be another's.
        for (auto& peer : peers)
        {
            // Token 0 means that the peer was announced without one. The search goes on after a
            // match because the same client may be listed once for each group it shares with us.
            if (peer.token == 0 || peer.token != ping.token)
                continue;

            // This includes failed peers: a ping after peerJoinFailed still brings a peerJoin.
            if (peer.stage != Stage::confirmed)
                confirmPeer (peer, ping.sender);
            else if (ping.sender == peer.address)   // our answer to its handshake may have been lost
                sendUdp (wire::plain<wire::peerPing>(), peer.address);
        }

        return;
    }

    // A plain ping has only its address, which leads to one peer: the confirmed one that holds it,
    // else the first announced with it.
    const auto holds = [&ping] (const Peer& p) { return p.stage == Stage::confirmed && p.address == ping.sender; };
    const auto announcedAt = [&ping] (const Peer& p) { return p.publicAddress == ping.sender || p.localAddress == ping.sender; };

    // The address already belongs to a confirmed peer, so the ping is a routine one and must not
    // confirm another peer announced with the same address.
    if (std::any_of (peers.begin(), peers.end(), holds))
        return;

    const auto first = std::find_if (peers.begin(), peers.end(), announcedAt);

    if (first != peers.end() && first->stage != Stage::confirmed)
        confirmPeer (*first, ping.sender);
}

// Moves the peer from the short handshake interval to the long ping interval and answers with a
// ping, so that the other side hears from us even though our handshake pings now stop.
void ClientLoop::confirmPeer (Peer& peer, Endpoint address)
{
    peer.stage = Stage::confirmed;
    peer.address = address;
    peer.nextPing = now() + timing.pingIntervalMs;
    publish (EventType::peerJoin, 1, {}, peer.group, peer.user, peer.address);
    sendUdp (wire::plain<wire::peerPing>(), peer.address);
}

//==============================================================================
void ClientLoop::runTimers()
{
    const auto time = now();

    if (phase == Phase::query)
    {
        // The deadline is tested before the repeat, so no query goes out once the session has
        // timed out.
        if (time >= answerDeadline)
        {
            closeConnection();
            publish (EventType::disconnect, 0, timedOut);
        }
        else if (time >= nextRequest)
        {
            nextRequest = time + timing.handshakeIntervalMs;
            sendUdp (wire::plain<wire::serverRequest>(), server);
        }
    }
    else if (phase == Phase::login)
    {
        if (time >= answerDeadline)
        {
            closeConnection();
            publish (EventType::connect, 0, timedOut);
        }
    }
    else if (phase == Phase::connected)
    {
        if (time >= nextServerPing)
        {
            nextServerPing = time + timing.pingIntervalMs;

            // On failure sendTcp() has already closed the session, cleared the server and peers
            // and published the loss.
            if (! sendTcp (wire::plain<wire::serverPing>().bytes()))
                return;

            sendUdp (wire::plain<wire::serverPing>(), server);
        }

        runPeerTimers (time);
    }
}

void ClientLoop::runPeerTimers (int64_t time)
{
    for (auto& peer : peers)
    {
        if (peer.stage == Stage::handshake)
        {
            if (time >= peer.deadline)
            {
                // The entry stays in the list without further pings, so that a late ping can still
                // confirm it and its leaving is still reported.
                peer.stage = Stage::failed;
                publish (EventType::peerJoinFailed, 0, timedOut, peer.group, peer.user, peer.publicAddress);
            }
            else if (time >= peer.nextPing)
            {
                peer.nextPing = time + timing.handshakeIntervalMs;
                // Carries our token so that the peer can recognise us even if the ping arrives
                // from an address it was not told. Both announced addresses are tried, a shared
                // one only once.
                const auto ping = wire::peerHandshakePing (ownToken);
                sendUdp (ping, peer.publicAddress);

                if (peer.localAddress != peer.publicAddress)
                    sendUdp (ping, peer.localAddress);
            }
        }
        else if (peer.stage == Stage::confirmed && time >= peer.nextPing)
        {
            peer.nextPing = time + timing.pingIntervalMs;
            sendUdp (wire::plain<wire::peerPing>(), peer.address);
        }
    }
}

// Gives the time to the nearest deadline: with a server ping due in 4000 ms and a peer ping in 60
// ms it returns 60. Every timer that runTimers() acts on must be counted here, or it may fire up
// to a second late.
int ClientLoop::waitMs() const
{
    // Nothing is due without a connection: a command or quit() wakes the loop.
    if (phase == Phase::idle && channels.link.canWake())
        return -1;

    int64_t due = now() + longestWaitMs;

    if (phase == Phase::query)
        due = std::min ({ due, answerDeadline, nextRequest });

    if (phase == Phase::login)
        due = std::min (due, answerDeadline);

    if (phase == Phase::connected)
    {
        due = std::min (due, nextServerPing);

        for (const auto& peer : peers)
        {
            if (peer.stage == Stage::handshake)
                due = std::min ({ due, peer.deadline, peer.nextPing });
            else if (peer.stage == Stage::confirmed)
                due = std::min (due, peer.nextPing);
        }
    }

    // A time already past gives 0, never a negative number, which would be confused with the -1 of
    // an idle wait.
    return int (std::clamp<int64_t> (due - now(), 0, longestWaitMs));
}

//==============================================================================
void ClientLoop::handlePacket (const std::vector<uint8_t>& packet)
{
    // One batch of bytes can hold several packets; those after a refused login belong to a closed
    // session.
    if (phase == Phase::idle)
        return;

    OscReader message (packet.data(), packet.size());
    const auto address = message.address();
    std::string_view group, name, text, publicIp, localIp;
    // This localPort is the announced peer's and hides the member of the same name, which is our
    // own UDP port.
    int32_t result = 0, publicPort = 0, localPort = 0;
    int64_t token = 0;

    // A message whose texts are not UTF-8 is as malformed as one with wrong tags: ignored whole.
    const auto nextText = [&message] (std::string_view& out) { return message.next (out) && wire::isUtf8 (out); };

    if (! message.isValid())
        return;

    if (address == wire::clientLogin)
    {
        if (phase == Phase::login && message.next (result) && nextText (text))
            loginAnswered (result, text);
        return;
    }

    if (phase != Phase::connected)
        return;

    if (address == wire::clientGroupJoin)
    {
        // Arguments are read in order and the chain stops at the first mismatch, so nothing is
        // acted on until all of them have been read.
        if (nextText (group) && message.next (result) && nextText (text))
            groupJoinAnswered (group, result, text);
    }
    else if (address == wire::clientGroupLeave)
    {
        // The group and its peers were already dropped when the request was sent, so the answer is
        // only reported.
        if (nextText (group) && message.next (result) && nextText (text))
            publish (EventType::groupLeave, result, text, group);
    }
    else if (address == wire::clientPeerJoin)
    {
        // The two addresses need no UTF-8 test, as parseIp() accepts only digits and dots. A bad
        // one becomes an invalid endpoint, which sendUdp() skips.
        if (nextText (group) && nextText (name) && message.next (publicIp) && message.next (publicPort)
            && message.next (localIp) && message.next (localPort) && message.next (token))
            peerJoined (group, name, Endpoint::fromText (publicIp, publicPort), Endpoint::fromText (localIp, localPort), token);
    }
    else if (address == wire::clientPeerLeave)
    {
        if (nextText (group) && nextText (name))
            peerLeft (group, name);
    }
}

void ClientLoop::loginAnswered (int result, std::string_view text)
{
    if (result > 0)
    {
        phase = Phase::connected;
        nextServerPing = now() + timing.pingIntervalMs;
        // Set before the event, so that a join made in response to it already finds the client
        // connected.
        channels.state = connected;
        publish (EventType::connect, result, {});
        return;
    }

    // Copied first, because closeConnection() resets the framer that delivered this packet.
    const std::string error (text);
    closeConnection();
    publish (EventType::connect, result, error);
}

void ClientLoop::groupJoinAnswered (std::string_view group, int result, std::string_view text)
{
    // A refusal removes only a group still waiting for its first join. A group left in the
    // meantime is not listed and is not added again, but the answer is still reported.
    if (const auto known = groups.find (group); known != groups.end())
    {
        if (result > 0)
            known->second = true;
        else if (! known->second)
            groups.erase (known);
    }

    publish (EventType::groupJoin, result, result > 0 ? std::string_view() : text, group);
}

void ClientLoop::peerJoined (std::string_view group, std::string_view name, Endpoint publicAddress, Endpoint localAddress, int64_t token)
{
    if (groups.find (group) == groups.end() || name.empty())
        return;

    // A repeated announcement replaces the old entry and starts a new handshake, without a
    // peerLeave for the old one.
    std::erase_if (peers, [&] (const Peer& p) { return p.group == group && p.user == name; });

    Peer peer;
    peer.group = group;
    peer.user = name;
    peer.publicAddress = publicAddress;
    peer.localAddress = localAddress;
    peer.token = token;
    peer.deadline = now() + timing.peerTimeoutMs;
    // The first ping goes out in the next pass; with the default times about 50 rounds, 100 ms
    // apart, fit before the deadline.
    peer.nextPing = now();
    peers.push_back (std::move (peer));
}

void ClientLoop::peerLeft (std::string_view group, std::string_view name)
{
    const auto found = std::find_if (peers.begin(), peers.end(),
                                     [&] (const Peer& p) { return p.group == group && p.user == name; });

    if (found == peers.end())
        return;

    const auto address = found->stage == Stage::confirmed ? found->address : found->publicAddress;
    // Moved out before the erase, which ends the entry's life, because the event still needs its
    // names.
    const Peer gone = std::move (*found);
    peers.erase (found);
    publish (EventType::peerLeave, 1, {}, gone.group, gone.user, address);
}

void ClientLoop::dropPeers (std::string_view group)
{
    std::erase_if (peers, [&] (const Peer& p) { return p.group == group; });
}

//==============================================================================
bool ClientLoop::sendTcp (const std::vector<uint8_t>& message)
{
    const auto status = channels.link.write (SlipFramer::encode (message));

    if (status == ServerLink::Status::open)
        return true;

    connectionLost (status);
    return false;
}

void ClientLoop::sendUdp (const wire::ShortMessage& message, Endpoint to)
{
    if (! to.isValid())
        return;

    channels.outbox.push ({ to, message });   // a full ring drops it, like a lost datagram

    // The datagram is only queued here; the notification lets the sending thread pick it up.
    if (channels.sendNotify != nullptr)
        channels.sendNotify (channels.notifyUser);
}

void ClientLoop::connectionLost (ServerLink::Status status)
{
    // Text and phase are read before closing, which resets both link and phase. A loss before the
    // login was accepted counts as a failed connect, a later one as a disconnect.
    const auto text = status == ServerLink::Status::failed ? channels.link.error() : serverGone;
    const bool wasConnected = phase == Phase::connected;
    closeConnection();
    publish (wasConnected ? EventType::disconnect : EventType::connect, 0, text);
}

void ClientLoop::closeConnection()
{
    resetSession();
    channels.state = idle;
}

// Leaves channels.state alone, so that startConnection() can clear old data while still
// connecting; closeConnection() adds the change to idle.
void ClientLoop::resetSession()
{
    channels.link.close();
    channels.serverKey = 0;
    phase = Phase::idle;
    server = {};
    groups.clear();
    peers.clear();
    framer.reset();
}

void ClientLoop::publish (EventType type, int result, std::string_view text, std::string_view group, std::string_view name, Endpoint address)
{
    channels.publish ({ type, result, std::string (text), std::string (group), std::string (name), address });
}

} // namespace jamnet
