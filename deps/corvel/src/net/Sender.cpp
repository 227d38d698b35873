/*
 * Builds at most one datagram per poll in the caller's buffer and names its receivers by a bit
 * mask of slots. Replies that the receive side asked for go first, then queued audio, then control
 * datagrams due by time; a stage is tried only when the one before gave nothing. One sealed audio
 * datagram serves all its destinations, while a control datagram is addressed to a single peer.
 * What the peers have heard and want is read from marks that count only for the slot's current
 * generation.
 */
#include "net/Sender.h"
#include "net/SlotCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sodium/utils.h>

namespace corvel {
namespace {

constexpr std::uint64_t kHelloIntervalUs = 250000;
constexpr std::uint64_t kPingIntervalUs = 1000000;
constexpr std::uint64_t kStateIntervalUs = 1000000;
constexpr std::uint64_t kRequestedRepeatUs = 100000; // earliest repeat of a requested ping or changed state

std::uint32_t clampToU32 (double v)
{
    // The negated test also catches NaN, which compares false with everything. Converting NaN or a
    // value out of range to an integer would be undefined.
    if (! (v > 0))
        return 0;
    return v >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t> (v);
}

} // namespace

Sender::Sender (const std::uint8_t (&roomKey)[kKeyBytes], std::uint64_t room, std::uint64_t ownPeer,
                std::unique_ptr<ChaCha12Rng> generator, Format configured, Rings r,
                std::shared_ptr<MixBlock> mixBlock, std::shared_ptr<NetworkBlock> network)
    : roomId (room), ownPeerId (ownPeer), rng (std::move (generator)), lastFormat (configured),
      rings (std::move (r)), mix (std::move (mixBlock)), net (std::move (network))
{
    std::memcpy (key, roomKey, sizeof key);
    // Two random 64-bit words name this instance and two more the audio stream; nextAudio draws
    // the stream's pair again whenever a new stream begins.
    instanceFirst = rng->nextU64();
    instanceSecond = rng->nextU64();
    streamFirst = rng->nextU64();
    streamSecond = rng->nextU64();
}

Sender::~Sender() { sodium_memzero (key, sizeof key); }

void Sender::applyCommands (std::uint64_t now)
{
    applySlotCommands (rings.commands, slots, [this, now] (Slot& s, const SlotCommand& c)
    {
        s = Slot { true, c.generation, c.peerId, now, now, 0, now, 0, {} };
        NetworkSlot& n = net->slots[c.slot];
        for (Counter* counter : { &n.audioSent, &n.controlSent, &n.bytesSent, &n.messagesSent })
            counter->store (0, std::memory_order_relaxed);
    });
}

std::int32_t Sender::poll (std::uint64_t now, std::uint8_t* buffer, std::size_t capacity, std::uint32_t* destinations)
{
    // This single check covers all three stages, which write to the buffer without looking at its
    // capacity again.
    if (buffer == nullptr || destinations == nullptr || capacity < kMaxDatagram)
        return CORVEL_EMISSING;
    applyCommands (now);
    if (const auto n = urgentReply (now, buffer, destinations))
        return n;
    if (const auto n = nextAudio (buffer, destinations))
        return n;
    if (const auto n = periodicControl (now, buffer, destinations))
        return n;
    *destinations = 0;
    return 0;
}

Sender::Report Sender::currentReport (std::uint32_t index) const
{
    const double blockMs = mix->deviceBlockMs();
    // Depth counts steps of 2.5 ms, and the larger of depth and device block is reported: depth 4
    // gives 10 ms, more than a block of 5 ms, so delayUs becomes 10000. When the block length is
    // NaN, the depth stands alone.
    const double depthMs = relaxedLoad (mix->slots[index].targetDepth) * 2.5;
    const double delayMs = std::isnan (blockMs) ? depthMs : std::max (depthMs, blockMs);

    Report r;
    r.delayUs = clampToU32 (std::round (delayMs * 1000.0));
    r.inputLatencyUs = net->inputLatencyUs.load (std::memory_order_relaxed);
    r.outputLatencyUs = net->outputLatencyUs.load (std::memory_order_relaxed);
    r.sending = relaxedLoad (mix->sendMuted) == 0;
    r.wantsAudio = relaxedLoad (mix->slots[index].audible) != 0 ? 1 : 0;
    return r;
}

HelloRecord Sender::helloFor (std::uint32_t index) const
{
    const NetworkSlot& n = net->slots[index];
    const auto g = slots[index].generation;
    HelloRecord h;
    // These flags drive the peer's side of the handshake: heard lets it send audio here, and
    // confirmed stops it from asking for another hello.
    h.flags = static_cast<std::uint8_t> ((holds (n.peerHelloMark, g) ? kHelloHeardPeer : 0)
                                         | (holds (n.confirmedMark, g) ? kHelloPeerConfirmed : 0));
    h.format = wireFormat (lastFormat.opus);
    h.channels = lastFormat.channels;
    return h;
}

void Sender::writeState (ControlRecordWriter& w, Slot& s, const Report& current, std::uint64_t now)
{
    w.state ({ current.delayUs, current.inputLatencyUs, current.outputLatencyUs,
               static_cast<std::uint8_t> ((current.sending ? kStateSending : 0) | (current.wantsAudio ? kStateWantsAudio : 0)) });
    // Both callers compare later reports with this copy to notice a change.
    s.reported = current;
    s.lastStateTime = now;
}

std::int32_t Sender::sealControl (std::uint32_t index, std::uint8_t* buffer, std::size_t recordsLength)
{
    // The highest number is never sent because ReplayWindow::accept refuses it. One counter serves
    // all peers, so each may see gaps: after 7 to slot 0 and 8 to slot 1, slot 0 gets 9. The
    // window accepts any higher number below the maximum, so gaps do no harm.
    if (nextControlSequence == UINT64_MAX)
        return 0;
    writeControlHeader (buffer, { kControlProtocol, roomId, ownPeerId, slots[index].peerId,
                                  instanceSecond, instanceFirst, nextControlSequence });
    const auto total = sealDatagram (key, controlSubkey, kControlNonceOffset, buffer, recordsLength);
    if (total == 0)
        return 0;
    ++nextControlSequence;
    bump (net->slots[index].controlSent);
    bump (net->slots[index].bytesSent, total);
    return static_cast<std::int32_t> (total);
}

// Serves the first active slot that needs a reply and returns, so the marks of later slots stay
// set for the next poll.
std::int32_t Sender::urgentReply (std::uint64_t now, std::uint8_t* buffer, std::uint32_t* destinations)
{
    for (std::uint32_t i = 0; i < kSlotCount; ++i)
    {
        Slot& s = slots[i];
        if (! s.active)
            continue;
        NetworkSlot& n = net->slots[i];
        // The marks are taken before the reply is built. A request that arrives meanwhile sets its
        // mark again and gets its own answer, whereas clearing afterwards would lose it.
        const bool hello = takeMark (n.helloRequestMark, s.generation);
        const bool pong = takeMark (n.pongRequestMark, s.generation);
        const auto current = currentReport (i);
        // currentReport gives only 0 or 1, so a stored 2 would always look like a change; the
        // first test leaves such a slot to periodicControl.
        const bool stateChanged = s.reported.wantsAudio != 2 && current.wantsAudio != s.reported.wantsAudio;
        if (! hello && ! pong && ! stateChanged)
            continue;

        ControlRecordWriter w (buffer + kHeaderBytes);
        if (hello)
            w.hello (helloFor (i));
        if (pong)
        {
            const auto arrival = read (n.pingArrival);
            // The peer subtracts this holding time from its round trip. An arrival later than now
            // gives 0 instead of wrapping.
            w.pong ({ read (n.pingValue), clampToU32 (now > arrival ? double (now - arrival) : 0.0) });
        }
        if (hello || stateChanged)
            writeState (w, s, current, now);
        if (const auto total = sealControl (i, buffer, w.length()))
        {
            *destinations = 1u << i;
            return total;
        }
        bump (net->counter (NetCounter::sendDrops));
        return 0;
    }
    return 0;
}

std::uint32_t Sender::audioDestinations() const
{
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < kSlotCount; ++i)
    {
        const Slot& s = slots[i];
        const NetworkSlot& n = net->slots[i];
        if (! s.active || ! holds (n.confirmedMark, s.generation))
            continue;
        // Until a state record of this generation has arrived, a confirmed peer is taken to want
        // audio.
        if (holds (n.stateMark, s.generation) && n.peerWantsAudio.load (std::memory_order_relaxed) == 0)
            continue;
        mask |= 1u << i;
    }
    return mask;
}

std::int32_t Sender::nextAudio (std::uint8_t* buffer, std::uint32_t* destinations)
{
    // The loop header releases the frame on each continue, so a skipped frame leaves the queue and
    // the search goes on with the next.
    for (const SentFrame* f; (f = rings.frames.front()) != nullptr; rings.frames.release())
    {
        // A new stream gets a fresh random name and may restart its sequence, since receivers
        // judge replays per stream. Within a stream the number must rise, because a repeated one
        // would be refused as a replay.
        if ((f->flags & kSentFrameNewStream) != 0)
        {
            streamFirst = rng->nextU64();
            streamSecond = rng->nextU64();
        }
        else if (sentAudio && f->sequence <= lastSequence)
        {
            bump (net->counter (NetCounter::sendDrops));
            continue;
        }
        // Noted before destinations are checked, so that the sequence order and the format
        // announced in hellos stay current even while no peer takes audio.
        sentAudio = true;
        lastSequence = f->sequence;
        lastFormat = { f->format != 0, f->channels };

        const auto mask = audioDestinations();
        if (mask == 0)
        {
            bump (net->counter (NetCounter::noDestination));
            continue;
        }
        // The last test keeps the sample position, sequence times kFrameSamples, from overflowing;
        // the receiver applies the same limit.
        if ((f->channels != 1 && f->channels != 2) || f->length == 0 || f->sequence > UINT64_MAX / kFrameSamples)
        {
            bump (net->counter (NetCounter::sendDrops));
            continue;
        }
        writeAudioHeader (buffer, { wireFormat (f->format != 0), f->channels, kFrameSamples, roomId,
                                    ownPeerId, streamSecond, streamFirst, f->sequence, f->sequence * kFrameSamples });
        const std::size_t length = f->length < kMaxFramePayload ? f->length : kMaxFramePayload;
        std::memcpy (buffer + kHeaderBytes, f->payload, length);
        const auto total = sealDatagram (key, audioSubkey, kAudioNonceOffset, buffer, length);
        if (total == 0)
        {
            bump (net->counter (NetCounter::sendDrops));
            continue;
        }
        bump (net->counter (NetCounter::audioSealed));
        for (std::uint32_t i = 0; i < kSlotCount; ++i)
            if ((mask >> i & 1u) != 0)
            {
                bump (net->slots[i].audioSent);
                bump (net->slots[i].bytesSent, total);
            }
        // The return bypasses the release in the loop header, so it is done here. It must follow
        // the last use of f, which points into the ring.
        rings.frames.release();
        *destinations = mask;
        return static_cast<std::int32_t> (total);
    }
    return 0;
}

std::int32_t Sender::periodicControl (std::uint64_t now, std::uint8_t* buffer, std::uint32_t* destinations)
{
    for (std::uint32_t k = 0; k < kSlotCount; ++k)
    {
        // The search starts after the slot served last: once slot 7 has been served, it runs from
        // 8 to 15 and then from 0 to 7.
        const std::uint32_t i = (rotation + k) % kSlotCount;
        Slot& s = slots[i];
        if (! s.active)
            continue;
        NetworkSlot& n = net->slots[i];
        const auto g = s.generation;
        const auto current = currentReport (i);
        const bool linked = holds (n.peerHelloMark, g);
        // Hellos repeat every 250 ms until the peer confirms, while pings and states wait for its
        // hello. A requested ping or a changed state may come ahead of schedule, but not within
        // 100 ms of the last one: a change 30 ms after a report waits another 70 ms.
        const bool hello = ! holds (n.confirmedMark, g) && now >= s.nextHelloTime;
        const bool ping = linked && (now >= s.nextPingTime || (holds (n.pingRequestMark, g) && now >= s.lastPingTime + kRequestedRepeatUs));
        const bool state = linked && (now >= s.nextStateTime || (! (current == s.reported) && now >= s.lastStateTime + kRequestedRepeatUs));
        if (! hello && ! ping && ! state)
            continue;

        ControlRecordWriter w (buffer + kHeaderBytes);
        if (hello)
        {
            w.hello (helloFor (i));
            s.nextHelloTime = now + kHelloIntervalUs;
        }
        if (ping)
        {
            w.ping (now);
            s.nextPingTime = now + kPingIntervalUs;
            s.lastPingTime = now;
            // Cleared only when a ping is written, so a request that came too soon stays pending.
            takeMark (n.pingRequestMark, g);
        }
        if (state)
        {
            writeState (w, s, current, now);
            s.nextStateTime = now + kStateIntervalUs;
        }
        // Advanced before sealing, so a slot whose datagram cannot be sealed does not hold up the
        // others.
        rotation = (i + 1) % kSlotCount;
        if (const auto total = sealControl (i, buffer, w.length()))
        {
            *destinations = 1u << i;
            return total;
        }
        bump (net->counter (NetCounter::sendDrops));
        return 0;
    }
    return 0;
}

} // namespace corvel
