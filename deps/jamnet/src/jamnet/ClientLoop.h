#pragma once

#include "jamnet/Channels.h"
#include "jamnet/Client.h"
#include "jamnet/SlipFramer.h"
#include "jamnet/Wire.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace jamnet
{

/** The client's run loop and what only it touches: the connection phases (TCP connect, UDP
    address query, login, connected), the groups, the peers and their handshakes. Runs on the
    loop's thread; meets the other threads only through Channels. */
class ClientLoop
{
public:
    ClientLoop (Channels& channels, Resolver* resolver, int localUdpPort, int64_t ownToken, Timing timing);

    /** Until Channels::quitRequested. */
    void run();

private:
    enum class Phase { idle, query, login, connected };
    enum class Stage { handshake, failed, confirmed };

    struct Peer
    {
        std::string group, user;
        Endpoint publicAddress, localAddress, address;   // address: the one its pings came from
        int64_t token = 0;
        Stage stage = Stage::handshake;
        int64_t deadline = 0, nextPing = 0;
    };

    Channels& channels;
    Resolver* const resolver;   // may be null: literal addresses only
    const int localPort;
    const int64_t ownToken;
    const Timing timing;

    Phase phase = Phase::idle;
    std::string user, passwordHash;
    Endpoint server;
    int64_t answerDeadline = 0;   // of the UDP reply, then of the login answer
    int64_t nextRequest = 0, nextServerPing = 0;
    SlipFramer framer;
    std::map<std::string, bool, std::less<>> groups;   // asked for or joined -> joined
    std::vector<Peer> peers;

    void takeCommands();
    void startConnection (const Command& command);
    std::string resolve (const std::string& host, uint32_t& address);
    void takeDatagrams();
    void peerPinged (const Datagram& ping);
    void confirmPeer (Peer& peer, Endpoint address);
    void runTimers();
    void runPeerTimers (int64_t now);
    int waitMs() const;

    void handlePacket (const std::vector<uint8_t>& packet);
    void loginAnswered (int result, std::string_view text);
    void groupJoinAnswered (std::string_view group, int result, std::string_view text);
    void peerJoined (std::string_view group, std::string_view name, Endpoint publicAddress, Endpoint localAddress, int64_t token);
    void peerLeft (std::string_view group, std::string_view name);
    void dropPeers (std::string_view group);

    bool sendTcp (const std::vector<uint8_t>& message);
    void sendUdp (const wire::ShortMessage& message, Endpoint to);
    void connectionLost (ServerLink::Status status);
    void closeConnection();
    void resetSession();
    void publish (EventType type, int result, std::string_view text, std::string_view group = {}, std::string_view name = {}, Endpoint address = {});

    static int64_t now();
};

} // namespace jamnet
