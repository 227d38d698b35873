#pragma once

#include "engine/host/PeerTable.h"

#include "corvel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

struct sockaddr;

namespace jamnet
{
struct Event;
}

namespace ravu::engine
{

/** The engine host's network side: one UDP socket that carries both the sound engine's
    datagrams and the jam-server client's UDP messages, the threads around it ("Ravu UDP
    receive", "Ravu UDP send", "Ravu AOO client"), the jam-server connection and group, and the
    group's peers turned into engine slots (PeerTable).

    Every operation, the handling of the jam-server client's events (woken by each one), the
    20 ms timer (running only while a wanted server or a slot change waits for a retry) and
    every Listener notification run on the message thread, except wake(), which the audio
    thread calls after a block that sealed a frame, and noteAudioThread(), which it calls in its
    first block. Input from the network that is not understood is dropped and counted
    (counter()). Peers come only from the notices of the current or the joining group. */
class Transport : private juce::Timer, private juce::AsyncUpdater
{
public:
    /** Notifications 1 to 7 mirror core::Engine::Listener; every one does nothing by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void serverConnected (bool /*ok*/, const juce::String& /*error*/) {}
        virtual void serverDisconnected (bool /*requested*/, const juce::String& /*reason*/) {}
        virtual void groupJoined (bool /*ok*/, const juce::String& /*group*/, const juce::String& /*error*/) {}
        virtual void groupLeft (const juce::String& /*group*/) {}
        virtual void peerJoined (const juce::String& /*peer*/) {}
        virtual void peerJoinFailed (const juce::String& /*peer*/) {}
        virtual void peerLeft (const juce::String& /*peer*/) {}
        /** The peer got a slot (0..15), or lost it (-1, with the generation it had). */
        virtual void peerSlotChanged (const juce::String& /*peer*/, int /*slot*/, uint32_t /*generation*/) {}
    };

    using OpenParams = PeerTable::OpenParams;
    using SlotOpener = PeerTable::SlotOpener;
    using PeerSnapshot = PeerTable::Snapshot;

    /** A jam-server login; two are the same server when host, port and user name are equal. */
    struct ServerParams
    {
        bool valid = false;
        juce::String host, userName, password;
        int port = 0;

        bool sameServer (const ServerParams& other) const
        {
            return host == other.host && port == other.port && userName == other.userName;
        }
    };

    /** Datagram counts since start(), kept by the UDP threads. */
    enum class Counter
    {
        received,        // datagrams read from the socket
        foreign,         // nobody's: empty, not IPv4, unknown kind, or refused by the jam-server client
        withoutSlot,     // engine or peer traffic from an address that has no slot
        oversized,       // longer than the receive buffer
        malformed,       // jam-server client messages it could not read
        refused,         // engine datagrams the engine did not accept
        receiveErrors,
        sent,            // engine datagrams sent
        sendErrors
    };

    /** nameServers: "host:port,..." to look up server names with instead of the system's (tests). */
    explicit Transport (std::string nameServers = {});
    ~Transport() override;

    /** Opens the socket on the port (0: the system chooses), creates the jam-server client and
        starts the threads; true when running (also when it already was). */
    bool start (int port);

    /** Stops everything start() began and forgets server, group and peers; nothing when not
        started. Returns soon whatever the threads are doing, a name lookup or connect included:
        every thread is joined, none is killed. */
    void stop();

    bool isStarted() const noexcept { return started; }
    int localPort() const noexcept { return port; }

    /** Keeps these as the wanted login and connects to it (outcome: serverConnected). False when
        not started, the host or user name is empty or the port is outside 1..65535. */
    bool connectServer (const juce::String& host, int port, const juce::String& userName, const juce::String& password);

    /** Forgets the wanted login, group and peers, and disconnects. */
    void disconnectServer();

    /** Asks to join (outcome: groupJoined); false when not started, the group is empty or the
        client did not take the request. */
    bool joinGroup (const juce::String& group, const juce::String& password);

    /** Leaves the current or the joining group, closing every slot; others are ignored. */
    void leaveGroup (const juce::String& group);

    /** With restrict (as at construction) only the named peers get slots. */
    void setAllowedPeers (const juce::StringArray& names, bool restrict);

    /** Closes the peer's slot and keeps it closed until the peer joins the group again. */
    void closePeer (const juce::String& name);

    /** Hands an engine session to the UDP threads and opens slots for the known peers through
        the control handle; the opener chooses each slot's parameters ({2, 0} without one). */
    void attachEngine (CorvelReceiver* receive, CorvelSender* send, CorvelControl* control, SlotOpener opener);

    /** Closes every slot and returns once neither UDP thread uses the session's handles. */
    void detachEngine();

    std::vector<PeerSnapshot> peers() const { return table.snapshots(); }
    int slotOf (const juce::String& name) const { return table.slotOf (name); }

    /** Wakes the send thread, which then moves to the caller's processor. Audio thread: no
        lock, no allocation. */
    void wake() noexcept;

    /** Reads how the calling audio thread is scheduled, so that the network threads on its
        processor run real-time only while it does. Audio thread, once in the first block after
        each start: one system call, no lock, no allocation. */
    void noteAudioThread() noexcept;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    bool isServerConnected() const noexcept { return serverConnected; }
    /** The user name of the last connectServer, kept after a disconnect. */
    juce::String userName() const { return lastUserName; }
    juce::String currentGroup() const { return group; }

    uint64_t counter (Counter which) const noexcept;

private:
    enum class ServerState { idle, connecting, connected, disconnecting };

    struct Shared;
    class Worker;
    class ReceiveThread;
    class SendThread;
    class AooThread;

    std::string nameServers;
    std::unique_ptr<Shared> shared;
    PeerTable table;
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<Worker> receiveThread, sendThread, aooThread;

    bool started = false;
    bool serverConnected = false;
    int port = 0;
    juce::String lastUserName, group, joiningGroup;
    ServerState serverState = ServerState::idle;
    ServerParams wanted, active;

    void timerCallback() override;
    void handleAsyncUpdate() override;
    /** The client's events, a wanted server's connect and the slot changes to retry. */
    void poll();
    void keepTimer();
    void teardown();
    void reconcileServer();
    void handleEvent (const jamnet::Event& event);
    bool isOwnGroup (const juce::String& name) const;
    void connectAnswered (bool ok, const juce::String& error);
    void disconnected (bool requested, const juce::String& reason);
    void deliverSlotChanges();
    void forgetPeers();

    static int sendForClient (void* shared, const uint8_t* data, int size, const sockaddr* address, int length);
};

} // namespace ravu::engine
