#include "engine/host/Transport.h"

#include "engine/host/MonotonicClock.h"
#include "engine/host/ServerNameResolver.h"
#include "engine/host/ThreadWake.h"
#include "engine/host/UdpSocket.h"
#include "engine/host/WakeEvent.h"

#include "core/base/AppLog.h"

#include "jamnet/Client.h"

#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>

#include <array>
#include <system_error>
#include <thread>

namespace ravu::engine
{
namespace
{
    constexpr int socketBufferBytes = 1 << 20;
    constexpr int receiveBufferBytes = 2048;
    constexpr int receiveBurst = 512;
    constexpr int sendBurst = 4096;
    constexpr int batch = UdpSocket::batchLimit;   // datagrams handed over in one system call
    constexpr int receiveTickMs = 50;
    constexpr uint64_t receiveTickUs = uint64_t (receiveTickMs) * 1000;
    constexpr int sendTickMs = 10;   // the engine's periodic control while no audio block wakes the thread
    constexpr int retryMs = 20;      // a wanted server's connect and the slot changes the engine could not take yet
    constexpr int systemThreadNameLength = 15;   // Linux refuses longer thread names
    constexpr size_t counterCount = size_t (Transport::Counter::sendErrors) + 1;
    const char* const alreadyMember = "already a group member";   // the jam server's refusal of a second join

    juce::String fromUtf8 (const std::string& text)
    {
        return juce::String::fromUTF8 (text.data(), int (text.size()));
    }

    void logEngine (const juce::String& text)
    {
        core::AppLog::write ("engine", text);
    }
}

/** What the transport shares with its threads, in one block that outlives them. */
struct Transport::Shared
{
    struct Handles
    {
        CorvelReceiver* receive = nullptr;
        CorvelSender* send = nullptr;
    };

    UdpSocket socket;
    std::unique_ptr<jamnet::Client> client;
    ThreadWake wakeUp;         // the send thread's: a sealed frame, a reply or a client datagram is due, or a stop
    WakeEvent receiveWakeUp;   // the receive thread's: the slots changed, or a stop
    SlotAddresses addresses;
    std::atomic<int> audioCpu { -1 };   // where the last block that sealed a frame ran
    std::atomic<int> audioRealtime { -1 };   // whether the audio thread runs real-time: 1, 0, or -1 while unknown
    Handles handles;
    std::atomic<const Handles*> published { nullptr };   // null while no engine is attached
    std::atomic<bool> receiveBusy { false }, sendBusy { false };
    std::array<std::atomic<uint64_t>, counterCount> counters {};

    void count (Counter which) noexcept { counters[size_t (which)].fetch_add (1, std::memory_order_relaxed); }
};

/** A transport thread: started once, asked to exit and always joined, never detached or killed.
    Every wait of its work ends when the transport signals the thread's event, so a join returns soon. */
class Transport::Worker
{
public:
    Worker (const char* threadName, Shared& s) : shared (s), name (threadName) {}
    virtual ~Worker() { jassert (! thread.joinable()); }

    /** Starts the thread, at a real-time priority when asked and granted; false when it did not start. */
    bool start (bool realtime);

    void signalExit() noexcept { exitRequested.store (true); }

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

protected:
    Shared& shared;

    bool threadShouldExit() const noexcept { return exitRequested.load(); }
    virtual void work() = 0;

    // Both network threads run on the audio thread's processor. There the send thread's wake
    // after each block is only a queueing, where another processor would take an interrupt
    // (costly on a virtual machine), and it runs as soon as the block's callback returns. The
    // receive thread writes the frames the audio thread reads next, and both threads seal and
    // open with the same code: in one processor's caches, a block finds them still there.
    void followTheAudioThread() noexcept
    {
        keepBelowTheAudioThread();
        const auto audioCpu = shared.audioCpu.load (std::memory_order_relaxed);

        if (audioCpu < 0 || audioCpu == cpu)
            return;

        cpu_set_t set;
        CPU_ZERO (&set);
        CPU_SET (audioCpu, &set);

        pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
        cpu = audioCpu;   // where the move is refused, the thread stays where it may run; one try a processor
    }

private:
    int cpu = -1;
    std::atomic<bool> realtimeGranted { false };   // set once start() knows
    bool realtimeNow = true;                       // the worker's own: what a granted start gave
    const char* name;
    std::atomic<bool> exitRequested { false };
    std::thread thread;

    bool makeRealtime();

    // On the audio thread's processor a real-time network thread runs ahead of an audio thread of
    // normal policy (JUCE's ALSA thread is one) and, under a flood of datagrams, takes its blocks
    // from it: there the network threads run real-time only while the audio thread does.
    void keepBelowTheAudioThread() noexcept
    {
        const auto audio = shared.audioRealtime.load (std::memory_order_relaxed);

        if (audio < 0 || ! realtimeGranted.load() || (audio != 0) == realtimeNow)
            return;

        sched_param param {};
        param.sched_priority = audio != 0 ? sched_get_priority_min (SCHED_RR) : 0;

        if (pthread_setschedparam (pthread_self(), audio != 0 ? SCHED_RR : SCHED_OTHER, &param) == 0)
            realtimeNow = audio != 0;
    }
};

/** Reads the socket in bursts, a batch of waiting datagrams to a system call, and hands each
    datagram to the engine or the jam-server client.
    While a slot is open it waits at most 50 ms and gives the engine its receive tick at the
    first wake 50 ms or more after the last; otherwise it sleeps until a datagram or its event
    arrives. */
class Transport::ReceiveThread final : public Worker
{
public:
    explicit ReceiveThread (Shared& s) : Worker ("Ravu UDP receive", s) {}

private:
    uint8_t buffers[batch][receiveBufferBytes];
    UdpSocket::Received got[batch];

    void work() override
    {
        auto lastTick = monotonicMicros();

        while (! threadShouldExit())
        {
            shared.socket.waitReadable (waitMs(), shared.receiveWakeUp);
            followTheAudioThread();
            shared.receiveBusy.exchange (true);
            const auto* handles = shared.published.load();
            readBurst (handles);

            // Also at once after a slot change, so that the engine takes its slot commands.
            if (handles != nullptr && (monotonicMicros() - lastTick >= receiveTickUs || ! shared.addresses.any()))
            {
                corvel_receiver_tick (handles->receive);
                lastTick = monotonicMicros();
            }

            shared.receiveBusy.store (false);
        }
    }

    // While a slot is open, a tick's length and not until the tick is due: with a peer's
    // datagrams coming every few milliseconds the tick then rides on one of their wakes, where a
    // wait cut to the tick's due time woke the thread once more for each tick, to find nothing.
    int waitMs() const noexcept
    {
        return shared.addresses.any() ? receiveTickMs : -1;
    }

    void readBurst (const Shared::Handles* handles) noexcept
    {
        for (int total = 0; total < receiveBurst;)
        {
            const auto taken = shared.socket.receiveMany (buffers[0], receiveBufferBytes, got, batch);

            if (taken < 0)
                shared.count (Counter::receiveErrors);

            for (int i = 0; i < taken; ++i)
            {
                shared.count (Counter::received);

                if (got[i].status == UdpSocket::Status::oversized)
                    shared.count (Counter::oversized);
                else if (got[i].length == 0 || ! got[i].sender.isValid())
                    shared.count (Counter::foreign);
                else
                    dispatch (handles, buffers[i], size_t (got[i].length), got[i].sender);
            }

            // A batch not filled emptied the socket; what comes next wakes the wait again.
            if (taken < batch)
                return;

            total += taken;
        }
    }

    void dispatch (const Shared::Handles* handles, const uint8_t* buffer, size_t length, jamnet::Endpoint sender) noexcept
    {
        const auto slot = handles != nullptr ? shared.addresses.slotOf (sender) : -1;

        switch (corvel_classify_datagram (buffer, length))
        {
            case CORVEL_KIND_AUDIO:
            case CORVEL_KIND_CONTROL:
                if (slot < 0)
                    shared.count (Counter::withoutSlot);
                else
                    ingest (handles->receive, uint32_t (slot), buffer, length);
                break;

            case CORVEL_KIND_AOO:
            case CORVEL_KIND_OSC_BUNDLE:
                toClient (buffer, length, sender);
                break;

            case CORVEL_KIND_AOO_PEER:
            case CORVEL_KIND_AOO_OTHER:
                if (slot < 0)
                    shared.count (Counter::withoutSlot);
                else
                    corvel_receiver_note_aoo (handles->receive, uint32_t (slot));
                break;

            default:
                shared.count (Counter::foreign);
                break;
        }
    }

    void ingest (CorvelReceiver* receive, uint32_t slot, const uint8_t* buffer, size_t length) noexcept
    {
        const auto result = corvel_receiver_ingest (receive, slot, buffer, length, monotonicMicros());

        if (result <= 0)
            shared.count (Counter::refused);
        else if ((result & CORVEL_INGEST_WAKE) != 0)
            shared.wakeUp.set();   // the engine owes the peer an answer now
    }

    void toClient (const uint8_t* buffer, size_t length, jamnet::Endpoint sender) noexcept
    {
        sockaddr_in from;
        sender.toSockaddr (from);
        const auto result = shared.client->handleMessage (buffer, int (length), reinterpret_cast<const sockaddr*> (&from), int (sizeof (from)));

        if (result == jamnet::Client::malformed)
            shared.count (Counter::malformed);
        else if (result == jamnet::Client::notOurs)
            shared.count (Counter::foreign);
    }
};

/** Sends what the client and the engine queued, the engine's datagrams a batch to a system call.
    Woken after each audio block that sealed a frame, by a reply the
    receive thread found due, by each datagram the client queues, by a slot change and by a stop;
    while a slot is open also every 10 ms for the engine's periodic control. */
class Transport::SendThread final : public Worker
{
public:
    explicit SendThread (Shared& s) : Worker ("Ravu UDP send", s) {}

private:
    uint8_t buffers[batch][CORVEL_DATAGRAM_MAX];
    int lengths[batch];
    uint32_t destinations[batch];
    UdpSocket::Outgoing outgoing[batch * SlotAddresses::slotCount];

    void work() override
    {
        while (! threadShouldExit())
        {
            shared.wakeUp.wait (shared.addresses.any() ? sendTickMs : -1);

            if (threadShouldExit())
                return;

            followTheAudioThread();
            shared.client->send();
            shared.sendBusy.exchange (true);

            if (const auto* handles = shared.published.load())
                sendEngineDatagrams (handles->send);

            shared.sendBusy.store (false);
        }
    }

    void sendEngineDatagrams (CorvelSender* sender) noexcept
    {
        const auto now = monotonicMicros();
        int filled = 0;

        for (int i = 0; i < sendBurst; ++i)
        {
            if (filled == batch)
            {
                flush (filled);
                filled = 0;
            }

            const auto length = corvel_sender_poll (sender, now, buffers[filled], CORVEL_DATAGRAM_MAX, &destinations[filled]);

            if (length <= 0)
                break;

            lengths[filled++] = length;
        }

        flush (filled);
    }

    // A peer's datagrams side by side, in the order they were sealed, so that the socket can
    // hand a run of them to the system as one.
    void flush (int filled) noexcept
    {
        int queued = 0;

        for (int slot = 0; slot < SlotAddresses::slotCount; ++slot)
            for (int i = 0; i < filled; ++i)
                if ((destinations[i] & (1u << slot)) != 0)
                    if (const auto to = shared.addresses.at (slot); to.isValid())
                        outgoing[queued++] = { buffers[i], lengths[i], to };

        const auto whole = queued > 0 ? shared.socket.sendMany (outgoing, queued) : 0;

        for (int i = 0; i < queued; ++i)
            shared.count (i < whole ? Counter::sent : Counter::sendErrors);
    }
};

/** Runs the jam-server client's own loop on its TCP connection. */
class Transport::AooThread final : public Worker
{
public:
    explicit AooThread (Shared& s) : Worker ("Ravu AOO client", s) {}

private:
    void work() override { shared.client->run(); }
};

//==============================================================================
bool Transport::Worker::start (bool realtime)
{
    try
    {
        thread = std::thread ([this] { work(); });
    }
    catch (const std::system_error&)
    {
        logEngine (juce::String::fromUTF8 ("스레드를 시작하지 못함: ") + name);
        return false;
    }

    const auto handle = thread.native_handle();
    pthread_setname_np (handle, juce::String (name).substring (0, systemThreadNameLength).toRawUTF8());
    realtimeGranted.store (realtime && makeRealtime());
    const auto how = realtimeGranted.load() ? "실시간 우선순위" : "보통 우선순위";
    logEngine (juce::String::fromUTF8 ("스레드 시작: ") + name + " (" + juce::String::fromUTF8 (how) + ")");
    return true;
}

bool Transport::Worker::makeRealtime()
{
    // The least real-time priority: ahead of every ordinary thread, never ahead of a real-time
    // audio thread (JACK's runs higher), which must not wait for a datagram to be sealed.
    sched_param param {};
    param.sched_priority = sched_get_priority_min (SCHED_RR);
    return pthread_setschedparam (thread.native_handle(), SCHED_RR, &param) == 0;
}

Transport::Transport (std::string servers)
    : nameServers (std::move (servers)),
      shared (std::make_unique<Shared>()),
      table (shared->addresses)
{
}

Transport::~Transport()
{
    stop();
}

bool Transport::start (int wantedPort)
{
    if (started)
        return true;

    auto& socket = shared->socket;

    if (! socket.open (wantedPort, socketBufferBytes))
    {
        logEngine (juce::String::fromUTF8 ("UDP 소켓을 열지 못함 (포트 ") + juce::String (wantedPort) + "): " + socket.error());
        return false;
    }

    const auto buffers = socket.buffers();
    logEngine (juce::String::fromUTF8 ("UDP 소켓 포트 ") + juce::String (socket.localPort())
         + juce::String::fromUTF8 (": 받기 버퍼 ") + juce::String (buffers.receiveBytes)
         + juce::String::fromUTF8 (" 바이트, 보내기 버퍼 ") + juce::String (buffers.sendBytes)
         + juce::String::fromUTF8 (" 바이트 (요청 ") + juce::String (socketBufferBytes) + juce::String::fromUTF8 (" 바이트씩)"));

    for (auto& counter : shared->counters)
        counter.store (0);

    if (! shared->receiveWakeUp.isValid())
    {
        logEngine (juce::String::fromUTF8 ("UDP 스레드의 이벤트를 만들지 못함"));
        socket.close();
        return false;
    }

    shared->client = std::make_unique<jamnet::Client> (shared.get(), &Transport::sendForClient, socket.localPort(), jamnet::Timing {},
                                                       std::make_unique<ServerNameResolver> (nameServers));
    shared->client->setSendNotify ([] (void* user) noexcept { static_cast<Shared*> (user)->wakeUp.set(); });
    shared->client->setEventNotify ([] (void* user) noexcept { static_cast<Transport*> (user)->triggerAsyncUpdate(); }, this);
    receiveThread = std::make_unique<ReceiveThread> (*shared);
    sendThread = std::make_unique<SendThread> (*shared);
    aooThread = std::make_unique<AooThread> (*shared);

    if (! (receiveThread->start (true) && sendThread->start (true) && aooThread->start (false)))
    {
        teardown();
        return false;
    }

    port = socket.localPort();
    started = true;
    return true;
}

void Transport::stop()
{
    if (! started)
        return;

    detachEngine();
    forgetPeers();
    wanted = {};
    serverConnected = false;
    group.clear();
    joiningGroup.clear();
    teardown();
    serverState = ServerState::idle;
    port = 0;
    started = false;
    stopTimer();   // last, as the steps above may ask for it
    cancelPendingUpdate();
}

void Transport::teardown()
{
    // The client's quit interrupts its name lookup, connect or wait; the UDP threads' events end theirs.
    if (shared->client != nullptr)
        shared->client->quit();

    for (auto* thread : { receiveThread.get(), sendThread.get(), aooThread.get() })
        if (thread != nullptr)
            thread->signalExit();

    shared->wakeUp.set();
    shared->receiveWakeUp.set();

    for (auto* thread : { aooThread.get(), receiveThread.get(), sendThread.get() })
        if (thread != nullptr)
            thread->join();

    shared->client.reset();
    shared->socket.close();
    receiveThread.reset();
    sendThread.reset();
    aooThread.reset();
}

//==============================================================================
bool Transport::connectServer (const juce::String& host, int serverPort, const juce::String& user, const juce::String& password)
{
    if (! started || host.isEmpty() || serverPort <= 0 || serverPort > 65535 || user.isEmpty())
        return false;

    wanted = { true, host, user, password, serverPort };
    lastUserName = user;
    reconcileServer();
    keepTimer();
    return true;
}

void Transport::disconnectServer()
{
    wanted = {};
    serverConnected = false;
    group.clear();
    joiningGroup.clear();
    forgetPeers();
    reconcileServer();
    keepTimer();
}

bool Transport::joinGroup (const juce::String& name, const juce::String& password)
{
    if (! started || name.isEmpty())
        return false;

    if (shared->client->joinGroup (name.toStdString(), password.toStdString()) != jamnet::Client::queued)
        return false;

    joiningGroup = name;
    return true;
}

void Transport::leaveGroup (const juce::String& name)
{
    if (! started || name.isEmpty() || (name != group && name != joiningGroup))
        return;

    shared->client->leaveGroup (name.toStdString());
    group.clear();
    joiningGroup.clear();
    forgetPeers();
    keepTimer();
}

void Transport::reconcileServer()
{
    if (! started)
        return;

    auto& client = *shared->client;

    if (serverState == ServerState::idle && wanted.valid)
    {
        const auto result = client.connect (wanted.host.toStdString(), wanted.port, wanted.userName.toStdString(),
                                            wanted.password.toStdString());

        if (result == jamnet::Client::queued)
        {
            active = wanted;
            serverState = ServerState::connecting;
        }
        else if (result == jamnet::Client::invalidArgument)
        {
            // Texts the client cannot carry would be refused on every retry: report it once.
            wanted.valid = false;
            logEngine (juce::String::fromUTF8 ("잼 서버 접속 값을 보낼 수 없음: ") + wanted.host + ":" + juce::String (wanted.port));
            listeners.call ([] (Listener& l) { l.serverConnected (false, "invalid argument"); });
        }
    }
    else if (serverState == ServerState::connected && ! (wanted.valid && wanted.sameServer (active)))
    {
        serverState = client.disconnect() == jamnet::Client::queued ? ServerState::disconnecting : ServerState::idle;
    }
}

//==============================================================================
void Transport::setAllowedPeers (const juce::StringArray& names, bool restrict)
{
    table.setAllowed (names, restrict);
    deliverSlotChanges();
    keepTimer();
}

void Transport::closePeer (const juce::String& name)
{
    table.close (name);
    deliverSlotChanges();
    keepTimer();
}

void Transport::attachEngine (CorvelReceiver* receive, CorvelSender* send, CorvelControl* control, SlotOpener opener)
{
    detachEngine();
    shared->handles = { receive, send };

    if (receive != nullptr && send != nullptr)
        shared->published.exchange (&shared->handles);

    table.attach (control, std::move (opener));
    deliverSlotChanges();
    keepTimer();
}

void Transport::detachEngine()
{
    table.detach();
    deliverSlotChanges();
    shared->published.exchange (nullptr);

    while (shared->receiveBusy.load() || shared->sendBusy.load())
        std::this_thread::yield();

    shared->handles = {};
    keepTimer();
}

void Transport::noteAudioThread() noexcept
{
    const auto policy = sched_getscheduler (0) & ~SCHED_RESET_ON_FORK;   // rtkit's threads carry the flag
    shared->audioRealtime.store (policy == SCHED_RR || policy == SCHED_FIFO ? 1 : 0, std::memory_order_relaxed);
}

void Transport::wake() noexcept
{
    shared->audioCpu.store (sched_getcpu(), std::memory_order_relaxed);
    shared->wakeUp.set();
}

void Transport::addListener (Listener* listener)
{
    listeners.add (listener);
}

void Transport::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

uint64_t Transport::counter (Counter which) const noexcept
{
    return shared->counters[size_t (which)].load (std::memory_order_relaxed);
}

//==============================================================================
void Transport::timerCallback()
{
    poll();
}

void Transport::handleAsyncUpdate()
{
    poll();
}

void Transport::poll()
{
    if (! started)
        return;

    if (shared->client->eventsPending())
    {
        std::vector<jamnet::Event> events;
        shared->client->pollEvents ([] (void* list, const jamnet::Event& event)
                                    { static_cast<std::vector<jamnet::Event>*> (list)->push_back (event); },
                                    &events);

        for (const auto& event : events)
            if (started)   // a listener may have stopped the transport
                handleEvent (event);
    }

    if (! started)
        return;

    if (serverState == ServerState::idle && wanted.valid)
        reconcileServer();

    if (table.hasPendingWork())
    {
        table.retry();
        deliverSlotChanges();
    }

    keepTimer();
}

void Transport::keepTimer()
{
    // The client's events wake the transport themselves; only a retry waits for the timer.
    const bool needed = started && ((serverState == ServerState::idle && wanted.valid) || table.hasPendingWork());

    if (! needed)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (retryMs);
}

void Transport::handleEvent (const jamnet::Event& event)
{
    using jamnet::EventType;
    const bool ok = event.result > 0;
    const auto error = fromUtf8 (event.errorText);
    const auto eventGroup = fromUtf8 (event.group);
    const auto user = fromUtf8 (event.user);

    switch (event.type)
    {
        case EventType::connect:
            connectAnswered (ok, error);
            break;

        case EventType::disconnect:
            disconnected (ok, error);
            break;

        case EventType::groupJoin:
        {
            // A join repeated while this login is in the group is refused as a second membership.
            // The server checks the password first, so the refusal says that login, group and
            // password are the ones joined: the group goes on as it is.
            const bool joined = ok || (eventGroup == group && event.errorText == alreadyMember);

            if (eventGroup == joiningGroup)
            {
                if (joined)
                    group = eventGroup;

                joiningGroup.clear();
            }

            listeners.call ([&] (Listener& l) { l.groupJoined (joined, eventGroup, joined ? juce::String() : error); });
            break;
        }

        case EventType::groupLeave:
            listeners.call ([&] (Listener& l) { l.groupLeft (eventGroup); });
            break;

        case EventType::peerJoin:
            // A notice still queued when its group was left opens nothing.
            if (isOwnGroup (eventGroup) && table.join (user, event.address))
            {
                listeners.call ([&] (Listener& l) { l.peerJoined (user); });
                deliverSlotChanges();
            }
            break;

        case EventType::peerJoinFailed:
            listeners.call ([&] (Listener& l) { l.peerJoinFailed (user); });
            break;

        case EventType::peerLeave:
            table.leave (user);
            deliverSlotChanges();
            listeners.call ([&] (Listener& l) { l.peerLeft (user); });
            break;
    }
}

bool Transport::isOwnGroup (const juce::String& name) const
{
    return name.isNotEmpty() && (name == group || name == joiningGroup);
}

void Transport::connectAnswered (bool ok, const juce::String& error)
{
    serverState = ok ? ServerState::connected : ServerState::idle;

    if (wanted.valid && wanted.sameServer (active))
    {
        if (ok)
        {
            serverConnected = true;
            listeners.call ([] (Listener& l) { l.serverConnected (true, {}); });
        }
        else
        {
            wanted.valid = false;   // no automatic retry: the caller decides
            listeners.call ([&] (Listener& l) { l.serverConnected (false, error); });
        }
    }

    reconcileServer();
}

void Transport::disconnected (bool requested, const juce::String& reason)
{
    serverState = ServerState::idle;
    serverConnected = false;   // also when a change of login asked for this disconnect

    if (! requested)
    {
        group.clear();
        wanted.valid = false;
    }

    listeners.call ([&] (Listener& l) { l.serverDisconnected (requested, reason); });
    reconcileServer();
}

void Transport::forgetPeers()
{
    table.clear();
    deliverSlotChanges();
}

void Transport::deliverSlotChanges()
{
    const auto changes = table.takeChanges();

    if (changes.empty())
        return;

    // The threads take the engine's slot commands and choose their waits anew.
    shared->wakeUp.set();
    shared->receiveWakeUp.set();

    for (const auto& change : changes)
        listeners.call ([&] (Listener& l) { l.peerSlotChanged (change.peer, change.slot, change.generation); });
}

int Transport::sendForClient (void* user, const uint8_t* data, int size, const sockaddr* address, int length)
{
    auto& s = *static_cast<Shared*> (user);
    const auto to = jamnet::Endpoint::fromSockaddr (address, length);

    if (data == nullptr || size <= 0 || ! to)
        return -1;

    if (s.socket.sendTo (data, size, *to))
        return size;

    s.count (Counter::sendErrors);
    return -1;
}

} // namespace ravu::engine
