/*
 * Takes datagrams for one slot at a time, opens them and turns them into queued frames, events and
 * link state. Waiting slot commands are applied first, then the datagram goes down the audio or
 * the control path; both check size and header, open it, and compare the sender before they judge
 * its sequence. Replies are not sent from here: the control path leaves request marks carrying the
 * slot generation, and the send side takes them. The Slot records are private to this class, while
 * the network block is shared.
 */
#include "net/Receiver.h"
#include "net/SlotCommands.h"

#include <algorithm>
#include <cstring>
#include <sodium/utils.h>

namespace corvel {
namespace {

// How long the current stream must have made no progress before another one may replace it.
constexpr std::uint64_t kStreamSwitchQuietUs = 50000;
constexpr std::uint64_t kPongMaxAgeUs = 10000000;
constexpr float kRoundTripOutlierMs = 600.0f;

// The echoed value is a time this engine put into its ping, so it cannot lie ahead of now, and the
// peer cannot have held the ping longer than the whole trip took. These tests also keep the
// unsigned subtraction in takePong from wrapping.
bool pongIsTimely (const PongRecord& p, std::uint64_t now)
{
    return now >= p.echoed && now - p.echoed <= kPongMaxAgeUs && now - p.echoed >= p.heldUs;
}

// Header tests of an audio datagram that need no key (length already within 72..1200).
bool audioHeaderIsSound (const AudioHeader& h, std::uint64_t roomId)
{
    // The division comes before the product on purpose: a larger sequence would overflow the
    // multiplication and might then match a wrong sample position.
    return h.frameLength == kFrameSamples && isWireFormat (h.format) && (h.channels == 1 || h.channels == 2)
        && h.roomId == roomId && h.sequence <= UINT64_MAX / kFrameSamples && h.sequence * kFrameSamples == h.samplePosition;
}

} // namespace

Receiver::Receiver (const std::uint8_t (&roomKey)[kKeyBytes], std::uint64_t room, std::uint64_t ownPeer,
                    Rings r, std::shared_ptr<NetworkBlock> network)
    : roomId (room), ownPeerId (ownPeer), rings (std::move (r)), net (std::move (network))
{
    std::memcpy (key, roomKey, sizeof key);
}

Receiver::~Receiver()
{
    // A plain memset just before the object ends could be optimised away; sodium_memzero is not.
    sodium_memzero (key, sizeof key);
    sodium_memzero (scratch, sizeof scratch);
}

void Receiver::applyCommands()
{
    applySlotCommands (rings.commands, slots, [this] (Slot& s, const SlotCommand& c)
    {
        // A fresh Slot forgets the stream, instances, windows and round-trip history, so nothing
        // learnt from an earlier peer is used to judge the new one.
        s = Slot {};
        s.active = true;
        s.generation = c.generation;
        s.peerId = c.peerId;

        NetworkSlot& n = net->slots[c.slot];
        // These are counters the receive side writes; the sender resets its own. The marks need no
        // clearing because they hold an older generation, and the sender reads the ping fields
        // only after taking a pong mark of the current generation.
        for (Counter* counter : { &n.pongsReceived, &n.lastDatagramTime, &n.lastAudioTime, &n.aooDatagrams,
                                  &n.framesAccepted, &n.controlAccepted, &n.bytesReceived, &n.refusedMalformed,
                                  &n.refusedSender, &n.refusedReplay, &n.refusedPayload, &n.refusedSwitch,
                                  &n.messagesReceived, &n.messagesDropped })
            counter->store (0, std::memory_order_relaxed);
        n.roundTripAverage.store (0);
        n.roundTripLast.store (0);
        n.peerVersion.store (0);
        n.peerFormat.store (0);
        n.peerChannels.store (0);
        n.peerProtocol.store (0);
        // Until a state record says otherwise, the peer counts as sending and as wanting audio.
        n.peerSends.store (1);
        n.peerWantsAudio.store (1);
    });
}

std::int32_t Receiver::refuse (ReceiveError e, Counter* counter)
{
    if (counter != nullptr)
        bump (*counter);
    return receiveStatus (e);
}

// Claims an event and fills the common fields but does not publish it: a caller that gets one must
// complete it and call publish. Null means the ring is full, which is already counted here. The
// text bytes keep whatever they held, and the zero lengths make them void.
EventRecord* Receiver::startEvent (EventType type, std::uint32_t index)
{
    EventRecord* e = rings.events.claim();
    if (e == nullptr)
    {
        bump (net->counter (NetCounter::eventsDropped));
        return nullptr;
    }
    e->type = type;
    e->slot = static_cast<std::uint8_t> (index);
    e->flag = 0;
    e->generation = slots[index].generation;
    e->value = 0;
    e->text1Length = 0;
    e->text2Length = 0;
    return e;
}

std::int32_t Receiver::ingest (std::uint32_t index, const std::uint8_t* data, std::size_t length, std::uint64_t now)
{
    // Commands go first so that the datagram is judged by the slot's newest peer and generation.
    applyCommands();
    const auto kind = classifyDatagram (data, length);
    if (kind != DatagramKind::audio && kind != DatagramKind::control)
        return refuse (ReceiveError::notEngine, &net->counter (NetCounter::notForEngine));
    if (index >= kSlotCount || ! slots[index].active)
        return refuse (ReceiveError::badSlot, &net->counter (NetCounter::badSlot));
    // Refused datagrams are included, because their size and content are checked later.
    bump (net->slots[index].bytesReceived, length);
    return kind == DatagramKind::audio ? ingestAudio (index, data, length, now)
                                       : ingestControl (index, data, length, now);
}

std::int32_t Receiver::ingestAudio (std::uint32_t index, const std::uint8_t* data, std::size_t length, std::uint64_t now)
{
    Slot& s = slots[index];
    NetworkSlot& n = net->slots[index];
    if (length < kMinDatagram || length > kMaxDatagram)
        return refuse (ReceiveError::malformed, &n.refusedMalformed);
    const auto h = readAudioHeader (data);
    // The cheap header tests run before the costly opening. A length of exactly kMinDatagram would
    // mean an empty payload.
    if (! audioHeaderIsSound (h, roomId) || length == kMinDatagram
        || ! openDatagram (key, audioSubkeys[index], kAudioNonceOffset, data, length, scratch))
        return refuse (ReceiveError::malformed, &n.refusedMalformed);
    if (h.senderId != s.peerId)
        return refuse (ReceiveError::wrongSender, &n.refusedSender);

    // Checked before the stream step so that a refused datagram cannot switch the stream.
    const auto payloadLength = length - kMinDatagram;
    if (payloadLength > kMaxFramePayload)
        return refuse (ReceiveError::badPayload, &n.refusedPayload);

    // A copy of the current stream more than a window behind its highest accepted sequence, a
    // second copy of one inside the window, and anything of a stream that a newer one replaced
    // are replays: refused before they can reach the playout.
    bool newStream;
    if (s.streamKnown && s.stream.is (h))
    {
        ReplayWindow updated;
        if (! s.sequences.accept (h.sequence, updated))
            return refuse (ReceiveError::replayed, &n.refusedReplay);
        // Only a new highest sequence renews streamTime. A late frame that fills a gap does not,
        // so stragglers of a finished stream cannot hold off its successor.
        if (updated.next != s.sequences.next)
            s.streamTime = now;
        s.sequences = updated;
        newStream = s.pendingNewStream;
    }
    else
    {
        if (isEarlierStream (s, h))
            return refuse (ReceiveError::replayed, &n.refusedReplay);
        // With the last progress at 1000000, a frame of another stream is refused at 1030000 and
        // admitted at 1050000. A now earlier than streamTime counts as no quiet time instead of
        // wrapping to a huge one.
        if (s.streamKnown && (now > s.streamTime ? now - s.streamTime : 0) < kStreamSwitchQuietUs)
            return refuse (ReceiveError::switchRefused, &n.refusedSwitch);
        if (s.streamKnown)
        {
            // earlierNext runs round the array: the 33rd replaced stream lands on entry 0, over
            // the oldest, while earlierCount stays at 32.
            s.earlier[s.earlierNext] = s.stream;
            s.earlierNext = (s.earlierNext + 1) % kEarlierStreams;
            s.earlierCount = std::min (s.earlierCount + 1, kEarlierStreams);
        }
        s.streamKnown = true;
        s.stream = { h.streamFirst, h.streamSecond };
        s.sequences = ReplayWindow::holding (h.sequence);
        s.streamTime = now;
        newStream = true;
    }

    ReceivedFrame* f = rings.frames.claim();
    if (f == nullptr)
    {
        // Stream and window have already moved on, so this frame is lost and a second copy would
        // be a replay. The start of a stream must not be lost with it, so the flag waits for the
        // next frame that finds room.
        s.pendingNewStream = newStream;
        return refuse (ReceiveError::ringFull, &net->counter (NetCounter::receiveRingFull));
    }
    std::memcpy (f->payload, scratch, payloadLength);
    // Clears the rest of the payload so that the reader never meets bytes an earlier frame left in
    // this entry.
    std::memset (f->payload + payloadLength, 0, kMaxFramePayload - payloadLength);
    f->sequence = h.sequence;
    f->receivedUs = now;
    f->generation = s.generation;
    f->length = static_cast<std::uint16_t> (payloadLength);
    f->slot = static_cast<std::uint8_t> (index);
    // The ring carries a plain flag, 1 for Opus, and not the format value of the wire.
    f->format = h.format == kFormatOpus ? 1 : 0;
    f->channels = h.channels;
    f->newStream = newStream ? 1 : 0;
    rings.frames.publish();

    s.pendingNewStream = false;
    bump (n.framesAccepted);
    n.lastDatagramTime.store (now, std::memory_order_relaxed);
    n.lastAudioTime.store (now, std::memory_order_relaxed);
    return CORVEL_INGEST_AUDIO;
}

bool Receiver::isEarlierStream (const Slot& s, const AudioHeader& h)
{
    for (std::size_t i = 0; i < s.earlierCount; ++i)
        if (s.earlier[i].is (h))
            return true;
    return false;
}

// Decides whether a datagram may replace the slot's current instance. When none is known, any may.
// Otherwise it must show that it is current: either by a timely pong that echoes a later value
// than any taken so far, which an old pong cannot do, or by a hello while this generation has not
// had one yet.
bool Receiver::admitsNewInstance (std::uint32_t index, const ControlRecordList& records, std::uint64_t now) const
{
    const Slot& s = slots[index];
    if (! s.instance.known)
        return true;
    for (std::size_t i = 0; i < records.count; ++i)
    {
        const auto& r = records.items[i];
        if (r.type == static_cast<std::uint8_t> (RecordType::pong))
        {
            const auto p = r.pong();
            if (p.echoed > s.lastPongValue && pongIsTimely (p, now))
                return true;
        }
    }
    return records.contains (RecordType::hello) && ! holds (net->slots[index].peerHelloMark, s.generation);
}

std::int32_t Receiver::ingestControl (std::uint32_t index, const std::uint8_t* data, std::size_t length, std::uint64_t now)
{
    Slot& s = slots[index];
    NetworkSlot& n = net->slots[index];
    // The protocol byte is only believed once the datagram has opened: until then nothing but
    // counters may change, so a forged byte can neither set the peer's protocol nor use up the
    // once-per-opening report. Another protocol keeps the envelope but may use the reserved bytes.
    if (length < kMinDatagram + 1 || length > kMaxDatagram)
        return refuse (ReceiveError::malformed, &n.refusedMalformed);
    const bool supported = data[4] == kControlProtocol;
    if (supported && (data[5] != 0 || data[6] != 0 || data[7] != 0))
        return refuse (ReceiveError::malformed, &n.refusedMalformed);
    const auto h = readControlHeader (data);
    if (h.roomId != roomId || h.destinationId != ownPeerId
        || ! openDatagram (key, controlSubkeys[index], kControlNonceOffset, data, length, scratch))
        return refuse (ReceiveError::malformed, &n.refusedMalformed);
    if (h.senderId != s.peerId)
        return refuse (ReceiveError::wrongSender, &n.refusedSender);
    if (! supported)
    {
        // Leaves before the records are read, so instance, replay window and link marks stay as
        // they are.
        reportProtocol (index, h.protocol);
        return receiveStatus (ReceiveError::protocol);
    }

    ControlRecordList records;
    if (! readControlRecords (scratch, length - kMinDatagram, records))
        return refuse (ReceiveError::badPayload, &n.refusedPayload);

    // Decide everything before committing: a refused datagram leaves instance and window alone.
    const bool sameInstance = s.instance.is (h);
    if (! sameInstance && ! admitsNewInstance (index, records, now))
    {
        // Asks the sender for a ping. A peer that really restarted answers with a pong echoing a
        // fresh value, and admitsNewInstance then lets that datagram through.
        setMark (n.pingRequestMark, s.generation);
        return refuse (ReceiveError::switchRefused, &n.refusedSwitch);
    }
    // The window that judges the number belongs to the instance the datagram names: the current
    // one, the previous one, or an empty window that takes any number below UINT64_MAX. Returning
    // to the previous instance therefore does not make its used numbers valid again.
    const ReplayWindow& base = sameInstance ? s.instance.window
                             : s.previous.is (h) ? s.previous.window : ReplayWindow {};
    ReplayWindow updated;
    if (! base.accept (h.sequence, updated))
        return refuse (ReceiveError::replayed, &n.refusedReplay);

    if (! sameInstance)
    {
        // The old instance has to be saved before s.instance is overwritten. A switch with a hello
        // drops it; one without keeps it together with its window.
        if (records.contains (RecordType::hello))
            s.previous = Instance {};
        else
            s.previous = s.instance;
        s.instance = { true, h.instanceFirst, h.instanceSecond, {} };
    }
    s.instance.window = updated;

    bump (n.controlAccepted);
    n.lastDatagramTime.store (now, std::memory_order_relaxed);
    bool wake = false;
    // The |= runs actOn for every record even when wake is already true, where a short-circuiting
    // || would skip the rest.
    for (std::size_t i = 0; i < records.count; ++i)
        wake |= actOn (index, records.items[i], now);
    return CORVEL_INGEST_CONTROL + (wake ? CORVEL_INGEST_WAKE : 0);
}

void Receiver::reportProtocol (std::uint32_t index, std::uint8_t protocol)
{
    Slot& s = slots[index];
    net->slots[index].peerProtocol.store (protocol);
    if (s.protocolReported)
        return;
    // A report that finds the event ring full stays pending for the peer's next datagram.
    if (auto* e = startEvent (EventType::protocol, index))
    {
        e->flag = protocol;
        rings.events.publish();
        s.protocolReported = true;
    }
}

bool Receiver::actOn (std::uint32_t index, const ControlRecord& r, std::uint64_t now)
{
    Slot& s = slots[index];
    NetworkSlot& n = net->slots[index];
    switch (static_cast<RecordType> (r.type))
    {
        case RecordType::hello:
        {
            const auto hello = r.hello();
            const bool heardUs = (hello.flags & kHelloHeardPeer) != 0;
            n.peerVersion.store (hello.version);
            n.peerFormat.store (hello.format);
            n.peerChannels.store (hello.channels);
            // Set before the request mark further down, because helloFor builds the reply's flags
            // from this mark and the reply should already say that the peer was heard.
            setMark (n.peerHelloMark, s.generation);
            // The mark follows the latest hello in both directions. A restarted peer has not heard
            // this engine yet, and clearing the mark makes audioDestinations leave it out until it
            // confirms again.
            if (heardUs)
                setMark (n.confirmedMark, s.generation);
            else
                takeMark (n.confirmedMark, s.generation);
            // A change that finds the event ring full stays pending and is raised by a later hello.
            if (heardUs != s.helloFlagSeen)
                if (auto* e = startEvent (EventType::helloFlag, index))
                {
                    e->flag = heardUs ? 1 : 0;
                    e->value = hello.version;
                    rings.events.publish();
                    s.helloFlagSeen = heardUs;
                }
            // This test ends the exchange. A sends a hello without flags, B answers with heard, A
            // answers with heard and confirmed, and B then stays silent; without it the two would
            // answer each other endlessly.
            if ((hello.flags & kHelloPeerConfirmed) == 0)
            {
                setMark (n.helloRequestMark, s.generation);
                return true;
            }
            return false;
        }
        case RecordType::ping:
            // Both values must be stored before the mark: its release pairs with the acquiring
            // takeMark in the sender, which then sees them. A second ping that arrives before the
            // reply overwrites the first, and only the later one is answered.
            n.pingValue.store (r.ping(), std::memory_order_relaxed);
            n.pingArrival.store (now, std::memory_order_relaxed);
            setMark (n.pongRequestMark, s.generation);
            return true;
        case RecordType::pong:
            takePong (s, n, r.pong(), now);
            return false;
        case RecordType::state:
        {
            const auto state = r.state();
            n.peerDelay.store (state.delayUs);
            n.peerInputLatency.store (state.inputLatencyUs);
            n.peerOutputLatency.store (state.outputLatencyUs);
            n.peerSends.store ((state.flags & kStateSending) != 0 ? 1 : 0);
            n.peerWantsAudio.store ((state.flags & kStateWantsAudio) != 0 ? 1 : 0);
            // The mark comes last, so audioDestinations relies on peerWantsAudio only after a
            // state record of this generation has set it.
            setMark (n.stateMark, s.generation);
            return false;
        }
        case RecordType::message:
        {
            const auto m = r.message();
            auto* e = startEvent (EventType::message, index);
            // Unlike the hello and protocol events, a message is not kept for later: with a full
            // ring it is lost and counts in both eventsDropped and messagesDropped.
            if (e == nullptr)
            {
                bump (n.messagesDropped);
                return false;
            }
            std::memcpy (e->text1, m.text1, m.text1Length);
            std::memcpy (e->text2, m.text2, m.text2Length);
            e->text1Length = static_cast<std::uint8_t> (m.text1Length);
            e->text2Length = static_cast<std::uint16_t> (m.text2Length);
            rings.events.publish();
            bump (n.messagesReceived);
            return false;
        }
    }
    return false; // other types are passed over
}

void Receiver::takePong (Slot& s, NetworkSlot& n, const PongRecord& p, std::uint64_t now)
{
    if (! pongIsTimely (p, now))
        return;
    // An older pong arriving late still yields a round trip, but it cannot lower the value that
    // admitsNewInstance compares with.
    if (p.echoed > s.lastPongValue)
        s.lastPongValue = p.echoed;
    // A ping sent at 1000000 whose pong arrives at 1025000 after being held for 5000 gives 20000
    // µs, or 20 ms.
    const float r = static_cast<float> (now - p.echoed - p.heldUs) / 1000.0f;
    n.roundTripLast.store (r);
    bump (n.pongsReceived);
    if (r < kRoundTripOutlierMs)
    {
        // The old average weighs 0, then 0.5, 0.75 and so on towards 1, so the first value is
        // taken whole and a later one counts for about half. After 10 ms, a value of 40 ms gives
        // (40 + 10 * 0.5) / 1.5 = 30 ms. Outliers reach roundTripLast but never the average.
        s.roundTripWeight *= 0.5f;
        s.roundTripAverage = (r + s.roundTripAverage * s.roundTripWeight) / (s.roundTripWeight + 1.0f);
        s.roundTripWeight += 1.0f;
        n.roundTripAverage.store (s.roundTripAverage);
    }
}

std::int32_t Receiver::noteAoo (std::uint32_t index)
{
    applyCommands();
    if (index >= kSlotCount || ! slots[index].active)
        return CORVEL_ABSENT;
    Slot& s = slots[index];
    NetworkSlot& n = net->slots[index];
    bump (n.aooDatagrams);
    // At most one notice is raised per opening, and none once the peer's hello has arrived.
    if (s.aooNoticed || holds (n.peerHelloMark, s.generation))
        return CORVEL_ABSENT;
    // A notice that finds the event ring full stays pending for the next note.
    if (startEvent (EventType::aooNotice, index) != nullptr)
    {
        rings.events.publish();
        s.aooNoticed = true;
    }
    return CORVEL_PRESENT;
}

} // namespace corvel
