/*
 * Turns the message thread's requests into changes the other threads pick up, and gathers their
 * counters and events into the C interface's structures. Slot openings and closings, buffer modes
 * and send formats travel as commands through rings, while gains, pans, mutes and latencies go
 * straight into shared atomics. The slot table kept here decides which slots are active and under
 * which generation. Requests, queries and queued events that name a slot are checked against it,
 * so a slot must be opened before it can be adjusted or queried.
 */
#include "ControlHandle.h"
#include "jitter/JitterBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvel {
namespace {

constexpr float kGainLimit = 4.0f;
constexpr float kMasterGainLimit = 2.0f;
constexpr float kMaxLatencyMs = 10000.0f;
// Depths are counted in frames and reported in milliseconds with this factor: a depth of 8 frames
// is 20 ms.
constexpr float kFrameMs = 2.5f;
// Half a second without accepted audio ends the receiving state in peerInfo.
constexpr std::uint64_t kReceivingWindowUs = 500000;

// A refused value leaves the field as it was. The relaxed store keeps the single value whole but
// gives no order relative to other fields.
ControlResult storeIf (bool accepted, std::atomic<float>& field, float value)
{
    if (! accepted)
        return ControlResult::invalidValue;
    relaxedStore (field, value);
    return ControlResult::ok;
}

} // namespace

ControlHandle::ControlHandle (ControlWiring wiring) : w (std::move (wiring)) {}

// NaN fails both comparisons and is refused, as are negative gains. Zero passes through the first
// test, whatever its sign.
bool ControlHandle::acceptsGain (float gain, float limit)
{
    return gain == 0.0f || (gain > 0.0f && std::isfinite (gain) && gain <= limit);
}

bool ControlHandle::acceptsPan (float pan)
{
    return std::isfinite (pan) && pan >= -1.0f && pan <= 1.0f;
}

// Opening and closing a slot push one command into each of the three rings without looking at the
// results, so room in all of them is required beforehand. A command that reached only some rings
// would leave the threads disagreeing about the slot.
bool ControlHandle::ringsHaveRoom() const
{
    return w.control.hasRoom() && w.receiveCommands.hasRoom() && w.sendCommands.hasRoom();
}

// All refusals come before the first change, so a failed call leaves the table, the cursor and the
// outputs untouched. The table entry is updated first and the commands are then built from it.
ControlResult ControlHandle::openSlot (std::uint64_t peerId, std::uint32_t latencyFrames, std::uint32_t bufferMode,
                                       std::uint32_t& slot, std::uint32_t& generation)
{
    // Commands carry the latency in eight bits. Values above 255 are refused here, before the peer
    // id is looked at; other depths out of range are reported only after it.
    if (! isBufferMode (bufferMode) || latencyFrames > UINT8_MAX)
        return ControlResult::invalidValue;
    if (peerId == 0 || peerId == w.ownPeerId)
        return ControlResult::ownOrZeroPeer;
    if (latencyFrames < JitterBuffer::kMinDepth || latencyFrames > JitterBuffer::kMaxDepth)
        return ControlResult::invalidValue;
    std::uint32_t existing = 0, existingGeneration = 0;
    if (findSlot (peerId, existing, existingGeneration))
        return ControlResult::peerHasSlot;

    // kSlotCount stands for no slot found. The search starts at the cursor and wraps: with the
    // cursor at 14 and slots 14 and 15 active, slot 0 is looked at next.
    std::uint32_t chosen = kSlotCount;
    for (std::uint32_t k = 0; k < kSlotCount && chosen == kSlotCount; ++k)
        if (! table[(cursor + k) % kSlotCount].active)
            chosen = (cursor + k) % kSlotCount;
    if (chosen == kSlotCount)
        return ControlResult::noFreeSlot;
    if (! ringsHaveRoom())
        return ControlResult::ringFull;

    auto& entry = table[chosen];
    // A new generation tells this occupant from the slot's earlier ones, whose events may still be
    // queued. The count goes from UINT32_MAX to 1, so an opened slot never has generation 0.
    entry.generation = entry.generation == UINT32_MAX ? 1 : entry.generation + 1;
    entry.peerId = peerId;
    entry.active = true;
    // The next search begins after this slot, which delays its reuse: once slot 3 is opened and
    // closed, the other free slots are tried before it.
    cursor = (chosen + 1) % kSlotCount;

    ControlCommand open;
    open.kind = ControlKind::open;
    open.slot = static_cast<std::uint8_t> (chosen);
    open.latencyFrames = static_cast<std::uint8_t> (latencyFrames);
    open.bufferMode = static_cast<BufferMode> (bufferMode);
    open.generation = entry.generation;
    w.control.push (open);
    // The receive and send sides get the same command, including the generation, so both describe
    // the same occupant.
    const SlotCommand command { SlotCommandKind::open, static_cast<std::uint8_t> (chosen), entry.generation, peerId };
    w.receiveCommands.push (command);
    w.sendCommands.push (command);

    slot = chosen;
    generation = entry.generation;
    return ControlResult::ok;
}

ControlResult ControlHandle::closeSlot (std::uint32_t slot)
{
    std::uint32_t generation = 0;
    if (! slotState (slot, generation))
        return ControlResult::slotInactive;
    if (! ringsHaveRoom())
        return ControlResult::ringFull;

    // Only the active flag is cleared. The generation stays in the entry because the next opening
    // counts on from it.
    table[slot].active = false;
    ControlCommand close;
    close.kind = ControlKind::close;
    close.slot = static_cast<std::uint8_t> (slot);
    close.generation = generation;
    w.control.push (close);
    const SlotCommand command { SlotCommandKind::close, static_cast<std::uint8_t> (slot), generation, 0 };
    w.receiveCommands.push (command);
    w.sendCommands.push (command);
    return ControlResult::ok;
}

// The command carries no generation. Its place in the control ring, after the slot's open and
// before its close, ties it to the right occupant.
ControlResult ControlHandle::setBufferMode (std::uint32_t slot, std::uint32_t bufferMode)
{
    std::uint32_t generation = 0;
    if (! isBufferMode (bufferMode))
        return ControlResult::invalidValue;
    if (! slotState (slot, generation))
        return ControlResult::slotInactive;
    ControlCommand command;
    command.kind = ControlKind::bufferMode;
    command.slot = static_cast<std::uint8_t> (slot);
    command.bufferMode = static_cast<BufferMode> (bufferMode);
    return w.control.push (command) ? ControlResult::ok : ControlResult::ringFull;
}

ControlResult ControlHandle::setSendFormat (std::uint32_t format, std::uint32_t channels)
{
    if ((format != CORVEL_FORMAT_PCM16 && format != CORVEL_FORMAT_OPUS) || (channels != 1 && channels != 2))
        return ControlResult::invalidValue;
    ControlCommand command;
    command.kind = ControlKind::sendFormat;
    command.opus = format == CORVEL_FORMAT_OPUS ? 1 : 0;
    command.channels = static_cast<std::uint8_t> (channels);
    if (! w.control.push (command))
        return ControlResult::ringFull;
    // Remembered only once the command is queued, so a refused change leaves the old values.
    // peerInfo uses sendOpus for its round trip estimate.
    w.sendOpus = command.opus != 0;
    w.sendChannels = channels;
    return ControlResult::ok;
}

ControlResult ControlHandle::setSlotAudible (std::uint32_t slot, bool audible)
{
    std::uint32_t generation = 0;
    if (! slotState (slot, generation))
        return ControlResult::slotInactive;
    relaxedStore (w.mix->slots[slot].audible, audible ? 1 : 0);
    return ControlResult::ok;
}

// The slot is checked first, which also guards the array index: a gain of 5 on a closed slot gives
// slotInactive, on an open one invalidValue.
ControlResult ControlHandle::setSlotGain (std::uint32_t slot, float gain)
{
    std::uint32_t generation = 0;
    if (! slotState (slot, generation))
        return ControlResult::slotInactive;
    return storeIf (acceptsGain (gain, kGainLimit), w.mix->slots[slot].gain, gain);
}

ControlResult ControlHandle::setSlotPan (std::uint32_t slot, float pan)
{
    std::uint32_t generation = 0;
    if (! slotState (slot, generation))
        return ControlResult::slotInactive;
    return storeIf (acceptsPan (pan), w.mix->slots[slot].pan, pan);
}

ControlResult ControlHandle::setSendGain (float gain) { return storeIf (acceptsGain (gain, kGainLimit), w.mix->sendGain, gain); }
ControlResult ControlHandle::setFileGain (float gain) { return storeIf (acceptsGain (gain, kGainLimit), w.mix->fileGain, gain); }
ControlResult ControlHandle::setSelfMonitorGain (float gain) { return storeIf (acceptsGain (gain, kGainLimit), w.mix->selfMonitorGain, gain); }
// The master limit is half that of the other gains: 3 is accepted by setSendGain but refused here.
ControlResult ControlHandle::setMasterGain (float gain) { return storeIf (acceptsGain (gain, kMasterGainLimit), w.mix->masterGain, gain); }
ControlResult ControlHandle::setSelfMonitorPan (float pan) { return storeIf (acceptsPan (pan), w.mix->selfMonitorPan, pan); }
void ControlHandle::setSendMuted (bool muted) { relaxedStore (w.mix->sendMuted, muted ? 1 : 0); }
void ControlHandle::setSelfMonitor (bool enabled) { relaxedStore (w.mix->selfMonitor, enabled ? 1 : 0); }
void ControlHandle::setMonitorMuted (bool muted) { relaxedStore (w.mix->monitorMuted, muted ? 1 : 0); }

// Both values are checked before either is stored, so a refused pair changes nothing. They are
// kept in whole microseconds: 5.8 ms becomes 5800.
ControlResult ControlHandle::setDeviceLatency (float inputMs, float outputMs)
{
    const auto valid = [] (float ms) { return std::isfinite (ms) && ms >= 0.0f && ms <= kMaxLatencyMs; };
    if (! valid (inputMs) || ! valid (outputMs))
        return ControlResult::invalidValue;
    relaxedStore (w.network->inputLatencyUs, std::llround (double (inputMs) * 1000.0));
    relaxedStore (w.network->outputLatencyUs, std::llround (double (outputMs) * 1000.0));
    return ControlResult::ok;
}

// Closed entries keep their last peer id, so the active flag must be tested too. openSlot refuses
// a peer that already has a slot, so at most one entry matches.
bool ControlHandle::findSlot (std::uint64_t peerId, std::uint32_t& slot, std::uint32_t& generation) const
{
    for (std::uint32_t i = 0; i < kSlotCount; ++i)
        if (table[i].active && table[i].peerId == peerId)
        {
            slot = i;
            generation = table[i].generation;
            return true;
        }
    return false;
}

// The range test comes first because it protects the table access. On false, generation is left
// unchanged.
bool ControlHandle::slotState (std::uint32_t slot, std::uint32_t& generation) const
{
    if (slot >= kSlotCount || ! table[slot].active)
        return false;
    generation = table[slot].generation;
    return true;
}

void ControlHandle::stats (CorvelStats& out) const
{
    // The counters are copied as one block, audio side first and network side after, so both
    // enumerations must follow the field order of CorvelStats. The assertion notices a changed
    // number of counters but not a changed order.
    std::uint64_t values[int (MixCounter::count) + int (NetCounter::count)];
    for (int i = 0; i < int (MixCounter::count); ++i)
        values[i] = w.mix->counterValue (MixCounter (i));
    for (int i = 0; i < int (NetCounter::count); ++i)
        values[int (MixCounter::count) + i] = w.network->counterValue (NetCounter (i));
    static_assert (sizeof (values) == sizeof (CorvelStats));
    std::memcpy (&out, values, sizeof (values));
}

// Each level is loaded on its own, so left and right may come from different audio blocks.
void ControlHandle::meters (CorvelMeters& out) const
{
    const MixBlock& m = *w.mix;
    out.input_left = relaxedLoad (m.inputLevelLeft);
    out.input_right = relaxedLoad (m.inputLevelRight);
    out.send_left = relaxedLoad (m.sendLevelLeft);
    out.send_right = relaxedLoad (m.sendLevelRight);
    for (std::size_t i = 0; i < kSlotCount; ++i)
    {
        out.slot[i][0] = relaxedLoad (m.slots[i].levelLeft);
        out.slot[i][1] = relaxedLoad (m.slots[i].levelRight);
    }
}

// Returns false and leaves out untouched when the slot is not active. The values are read one by
// one while other threads keep writing, so they are not a snapshot of a single moment.
bool ControlHandle::peerInfo (std::uint32_t slot, std::uint64_t nowUs, CorvelPeerInfo& out) const
{
    std::uint32_t generation = 0;
    if (! slotState (slot, generation))
        return false;
    const MixSlot& m = w.mix->slots[slot];
    const NetworkSlot& n = w.network->slots[slot];

    out = {};
    out.peer_id = table[slot].peerId;
    out.audio_accepted = read (n.framesAccepted);
    out.frames_concealed = read (m.framesConcealed);
    out.audio_sent = read (n.audioSent);
    out.frames_decoded = read (m.framesDecoded);
    out.late_frames = read (m.lateFrames);
    out.duplicate_frames = read (m.duplicateFrames);
    out.decode_failures = read (m.decodeFailures);
    out.resyncs = read (m.resyncs);
    out.control_accepted = read (n.controlAccepted);
    out.control_sent = read (n.controlSent);
    out.bytes_received = read (n.bytesReceived);
    out.bytes_sent = read (n.bytesSent);
    out.refused_malformed = read (n.refusedMalformed);
    out.refused_sender = read (n.refusedSender);
    out.refused_replay = read (n.refusedReplay);
    out.refused_payload = read (n.refusedPayload);
    out.refused_switch = read (n.refusedSwitch);
    out.messages_received = read (n.messagesReceived);
    out.messages_sent = read (n.messagesSent);
    out.messages_dropped = read (n.messagesDropped);
    out.aoo_noted = read (n.aooDatagrams);
    out.slot = slot;
    out.generation = generation;

    const bool report = holds (n.stateMark, generation);
    const bool peerHearsUs = holds (n.confirmedMark, generation);
    const bool weHearPeer = holds (n.peerHelloMark, generation);
    // Until the peer has reported, it is taken to send and to want audio, so a missing report
    // alone does not clear receiving or sending.
    const bool peerSends = report ? relaxedLoad (n.peerSends) != 0 : true;
    const bool peerWants = report ? relaxedLoad (n.peerWantsAudio) != 0 : true;
    const std::uint64_t lastAudio = read (n.lastAudioTime);
    // The count test keeps an initial time from passing as recent audio. The first comparison
    // covers audio stamped after the caller read its clock, where the unsigned subtraction would
    // wrap. With the last audio at 1000000, a time of 1499999 still counts as receiving and
    // 1500000 does not.
    const bool recentAudio = out.audio_accepted > 0 && (nowUs <= lastAudio || nowUs - lastAudio < kReceivingWindowUs);

    out.peer_hears_us = peerHearsUs;
    out.we_hear_peer = weHearPeer;
    out.receiving = recentAudio && peerSends && relaxedLoad (m.audible) != 0;
    out.sending = peerHearsUs && peerWants && relaxedLoad (w.mix->sendMuted) == 0;
    out.report_present = report;
    out.peer_sends = peerSends;
    out.peer_wants_audio = peerWants;
    out.aoo_only = out.aoo_noted > 0 && ! weHearPeer;
    out.no_report = ! report;
    out.peer_channels = relaxedLoad (m.channels);
    out.peer_engine_version = relaxedLoad (n.peerVersion);
    out.peer_control_protocol = relaxedLoad (n.peerProtocol);
    out.depth_increases = relaxedLoad (m.depthIncreases);
    out.depth_reductions = relaxedLoad (m.depthReductions);
    out.drift_ppm = relaxedLoad (m.driftPpm);

    const float ping = relaxedLoad (n.roundTripAverage);
    out.ping_ms = ping;
    out.last_ping_ms = relaxedLoad (n.roundTripLast);
    out.jitter_buffer_ms = float (relaxedLoad (m.targetDepth)) * kFrameMs;
    // The peer's reported times are in microseconds. They stay 0 without a report for this
    // generation.
    out.peer_playout_delay_ms = report ? float (relaxedLoad (n.peerDelay)) / 1000.0f : 0.0f;
    out.peer_input_latency_ms = report ? float (relaxedLoad (n.peerInputLatency)) / 1000.0f : 0.0f;
    out.peer_output_latency_ms = report ? float (relaxedLoad (n.peerOutputLatency)) / 1000.0f : 0.0f;
    // The queue is measured in thousandths of a frame: 1500 is 1.5 frames, or 3.75 ms.
    out.queue_ms = float (relaxedLoad (m.queuedMilliFrames)) / 1000.0f * kFrameMs;
    out.buffer_floor_ms = float (relaxedLoad (m.effectiveFloor)) * kFrameMs;

    const float blockMs = float (w.mix->deviceBlockMs());
    // Once a channel count is known the mixer's format decides, before that the one noted by the
    // network side. The two number Opus differently: 1 in the mixer, CORVEL_FORMAT_OPUS in the
    // network block.
    const bool peerOpus = out.peer_channels != 0 ? relaxedLoad (m.format) == 1 : relaxedLoad (n.peerFormat) == CORVEL_FORMAT_OPUS;
    // Adds up both directions, with one frame for each side that uses Opus. With a 10 ms buffer, 5
    // ms blocks, 20 ms ping, Opus both ways, and peer input, output and playout times of 3, 4 and
    // 10 ms, the sum is 52 ms. Without a report the peer's buffer is assumed equal to ours, giving
    // 45 ms.
    if (report)
        out.round_trip_ms = std::max (out.jitter_buffer_ms, blockMs) + out.peer_input_latency_ms + (peerOpus ? kFrameMs : 0.0f)
                          + ping / 2.0f + ping / 2.0f + (w.sendOpus ? kFrameMs : 0.0f) + out.peer_output_latency_ms
                          + out.peer_playout_delay_ms;
    else
        out.round_trip_ms = 2.0f * out.jitter_buffer_ms + ping + blockMs;
    return true;
}

// Events of a closed slot or an earlier occupant are dropped, so one call may take several records
// from the ring. If slot 3 is now at generation 5, a queued event of generation 4 is skipped.
// False means the ring ran empty, and out is then unchanged.
bool ControlHandle::pollEvent (CorvelEvent& out)
{
    EventRecord record;
    while (w.events.pop (record))
    {
        std::uint32_t generation = 0;
        if (! slotState (record.slot, generation) || generation != record.generation)
            continue;
        out = {};
        out.slot = record.slot;
        out.generation = record.generation;
        switch (record.type)
        {
            case EventType::helloFlag:
                out.kind = record.flag != 0 ? CORVEL_EVENT_LINK_UP : CORVEL_EVENT_LINK_DOWN;
                out.value = record.value;
                break;
            case EventType::message:
                out.kind = CORVEL_EVENT_MESSAGE;
                // The lengths are capped to the output arrays before copying, so longer texts are
                // cut at 120 and 1000 bytes.
                out.text1_length = std::min<std::uint32_t> (record.text1Length, CORVEL_TEXT1_MAX);
                out.text2_length = std::min<std::uint32_t> (record.text2Length, CORVEL_TEXT2_MAX);
                std::memcpy (out.text1, record.text1, out.text1_length);
                std::memcpy (out.text2, record.text2, out.text2_length);
                break;
            case EventType::aooNotice:
                out.kind = CORVEL_EVENT_AOO_ONLY;
                break;
            case EventType::protocol:
                out.kind = CORVEL_EVENT_PROTOCOL;
                // The flag field depends on the event type: here it holds the protocol byte, for
                // helloFlag it tells up from down.
                out.code = record.flag;
                break;
        }
        return true;
    }
    return false;
}

} // namespace corvel
