/*
 * Feeds forged datagrams to a Receiver and checks what they lead to: the status ingest() returns,
 * the counters and marks in the shared NetworkBlock, and the frames and events that come out of
 * the rings. A ReceiverRig opens slot 3 as it is built; the test then plays the peer, the control
 * side and the clock by hand. Accepted audio returns 1, accepted control 2, or 258 when a reply is
 * due, and refusals are negative. Times are microseconds passed in as arguments, so nothing waits.
 * Many tests follow a refusal with a good datagram to show that the slot's state was left alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "corvel/support/DatagramForge.h"
#include "net/Receiver.h"

namespace corvel {
namespace {

using test::Bytes;
using test::DatagramForge;

// The id that control datagrams must name as their destination; one naming another id is refused
// with -22.
constexpr std::uint64_t kOwnId = 0x7777;
constexpr std::uint32_t kSlot = 3;
constexpr std::uint32_t kGeneration = 5;
constexpr std::uint64_t t0 = 1000000000; // an arbitrary moment of the caller's clock

// A receive handle with slot 3 open for the forge's peer, and the far ends of its rings.
struct ReceiverRig
{
    // The receiver is built with this forge's key and room, and slot 3 is opened for its peer id,
    // so what it forges unchanged is acceptable. Tests that need a bad sender or key copy a forge
    // and alter the copy.
    DatagramForge peer;
    // Shared with the receiver, which counts and marks in it while the tests read the results.
    std::shared_ptr<NetworkBlock> net = std::make_shared<NetworkBlock>();
    RingProducer<SlotCommand> commands;
    RingConsumer<ReceivedFrame> frames;
    RingConsumer<EventRecord> events;
    std::unique_ptr<Receiver> receiver;

    // The rings come first because each is split here: the receiver gets the consuming end of the
    // commands and the producing ends of frames and events, and the rig keeps the opposite ends.
    // The closing open() means that a test starts with slot 3 already live.
    ReceiverRig()
    {
        auto c = makeRing<SlotCommand> (kReceiveCommandRingEntries);
        auto f = makeRing<ReceivedFrame> (kReceiveRingEntries);
        auto e = makeRing<EventRecord> (kEventRingEntries);
        commands = c.producer;
        frames = f.consumer;
        events = e.consumer;
        receiver = std::make_unique<Receiver> (peer.key, peer.roomId, kOwnId,
                                               Receiver::Rings { c.consumer, f.producer, e.producer }, net);
        open (kSlot, kGeneration, peer.peerId);
    }

    // The tick() takes up the command at once, so the fresh state of the slot can be read right
    // after this returns, without a datagram having to arrive first.
    void open (std::uint32_t slot, std::uint32_t generation, std::uint64_t peerId)
    {
        commands.push ({ SlotCommandKind::open, static_cast<std::uint8_t> (slot), generation, peerId });
        receiver->tick();
    }

    // Datagrams fed without a time all arrive at t0, so a test has to pass a later moment itself
    // whenever an interval matters.
    std::int32_t feed (const Bytes& d, std::uint64_t now = t0, std::uint32_t slot = kSlot)
    {
        return receiver->ingest (slot, d.data(), d.size(), now);
    }

    // Sequence numbers are judged per instance, so a test that plays a restarted peer passes
    // another instance and may begin again at 0.
    Bytes control (std::uint64_t sequence, const Bytes& records, std::uint64_t instance = 9) const
    {
        return peer.control (peer.controlHeader (kOwnId, sequence, instance), records);
    }

    // A state record asks for no reply, so a datagram holding just this returns 2, not 258, once
    // it is accepted.
    static Bytes state() { return DatagramForge::records ([] (auto& w) { w.state ({ 1, 2, 3, 3 }); }); }

    NetworkSlot& link() { return net->slots[kSlot]; }
};

TEST (ReceiverIntake, RoutingRefusals)
{
    // The AOO-like bytes come in on the open slot 3, and the audio on slots 16 and 4, which are
    // not open. These refusals are counted for the handle as a whole, and slot 3's own byte count
    // stays at 0.
    ReceiverRig rig;
    const Bytes aoo { '/', 'a', 'o', 'o', '/', 'x' };
    EXPECT_EQ (rig.feed (aoo), -20);
    EXPECT_EQ (rig.feed (rig.peer.audio (0), t0, 16), -21);
    EXPECT_EQ (rig.feed (rig.peer.audio (0), t0, 4), -21);
    EXPECT_EQ (rig.net->counterValue (NetCounter::notForEngine), 1u);
    EXPECT_EQ (rig.net->counterValue (NetCounter::badSlot), 2u);
    EXPECT_EQ (read (rig.link().bytesReceived), 0u);
}

// Datagrams after many queued reopenings on the next slot in turn meet only the last slot open.
TEST (ReceiverIntake, IntakeHonoursEveryQueuedReopening)
{
    ReceiverRig rig;
    // Holds the latest generation of each slot. Slot 3 starts at 5, as the rig opened it; the
    // others start at 0, so the pre-increment below opens them first as generation 1.
    std::uint32_t generations[kSlotCount] = {};
    std::uint32_t slot = kSlot;
    generations[slot] = kGeneration;
    // Queues 80 commands with no tick() between them. The 40 steps must not be a multiple of
    // kSlotCount, or the walk would end on slot 3 again and the -21 below would not come.
    for (int k = 0; k < 40; ++k)
    {
        rig.commands.push ({ SlotCommandKind::close, static_cast<std::uint8_t> (slot), generations[slot], 0 });
        slot = (slot + 1) % kSlotCount;
        rig.commands.push ({ SlotCommandKind::open, static_cast<std::uint8_t> (slot), ++generations[slot], rig.peer.peerId });
    }
    // No tick() has run since the pushes, so ingest() itself must drain the queue before it looks
    // at the slot. If it took only some of the commands, a slot from the middle of the walk would
    // still be open.
    EXPECT_EQ (rig.feed (rig.peer.audio (0), t0, kSlot), -21);
    EXPECT_EQ (rig.feed (rig.peer.audio (1), t0, slot), 1);
}

TEST (ReceiverAudio, AcceptedFrameIsQueuedWithItsMarks)
{
    ReceiverRig rig;
    // Kept to learn the size of a datagram; the second one carries an equally long payload.
    const Bytes first = rig.peer.audio (7);
    EXPECT_EQ (rig.feed (first), 1);
    EXPECT_EQ (rig.feed (rig.peer.audio (8), t0 + 2500), 1);

    ReceivedFrame f;
    ASSERT_TRUE (rig.frames.pop (f));
    EXPECT_EQ (f.sequence, 7u);
    EXPECT_EQ (f.generation, kGeneration);
    EXPECT_EQ (f.slot, kSlot);
    EXPECT_EQ (f.length, 240);
    EXPECT_EQ (f.format, 0);
    EXPECT_EQ (f.channels, 1);
    // The slot knew no stream before this frame, so it is marked as the start of one. The next
    // frame belongs to the same stream and comes out unmarked.
    EXPECT_EQ (f.newStream, 1);
    EXPECT_EQ (f.payload[239], 0x11);
    // The payload is 240 bytes long, so index 240 is the first one past it and must read as zero,
    // not as leftover data.
    EXPECT_EQ (f.payload[240], 0);
    ASSERT_TRUE (rig.frames.pop (f));
    EXPECT_EQ (f.newStream, 0);
    EXPECT_EQ (read (rig.link().framesAccepted), 2u);
    // Counts whole datagrams, header included, not just the 240 payload bytes of each.
    EXPECT_EQ (read (rig.link().bytesReceived), 2 * first.size());
    EXPECT_EQ (read (rig.link().lastAudioTime), t0 + 2500);
}

TEST (ReceiverAudio, Refusals)
{
    DatagramForge forge;
    // Starts from a valid header for sequence 3 and changes one thing. The result is sealed with
    // the right key afterwards, so it opens properly and has to be refused for the changed field
    // itself.
    auto header = [&forge] (auto change) { auto h = forge.audioHeader (3); change (h); return h; };
    DatagramForge stranger = forge;
    stranger.peerId = 0x4444;
    DatagramForge otherKey = forge;
    otherKey.key[0] ^= 1;

    // A valid sample position is the sequence times 120, so sequence 3 needs 360 and 361 is
    // refused. In the overflow case the sequence is UINT64_MAX / 60 and the product wraps to 2^64
    // - 32. The header's position wraps in the same way, so comparing the two products would find
    // them equal; the sequence must be refused for its range.
    const struct { const char* name; Bytes datagram; std::int32_t status; Counter NetworkSlot::*counter; } cases[] = {
        { "wrong key", otherKey.audio (3), -22, &NetworkSlot::refusedMalformed },
        { "foreign room", forge.audio (header ([] (auto& h) { h.roomId = 1; }), Bytes (240)), -22, &NetworkSlot::refusedMalformed },
        { "frame length 121", forge.audio (header ([] (auto& h) { h.frameLength = 121; }), Bytes (240)), -22, &NetworkSlot::refusedMalformed },
        { "format 3", forge.audio (header ([] (auto& h) { h.format = 3; }), Bytes (240)), -22, &NetworkSlot::refusedMalformed },
        { "channels 0", forge.audio (header ([] (auto& h) { h.channels = 0; }), Bytes (240)), -22, &NetworkSlot::refusedMalformed },
        { "sample position", forge.audio (header ([] (auto& h) { h.samplePosition = 361; }), Bytes (240)), -22, &NetworkSlot::refusedMalformed },
        { "sequence overflows", forge.audio (header ([] (auto& h) { h.sequence = UINT64_MAX / 60; h.samplePosition = h.sequence * 120; }), Bytes (240)), -22, &NetworkSlot::refusedMalformed },
        { "no payload", forge.audio (forge.audioHeader (3), {}), -22, &NetworkSlot::refusedMalformed },
        { "sender of another slot", stranger.audio (3), -24, &NetworkSlot::refusedSender },
        { "payload of 481 bytes", forge.audio (forge.audioHeader (3), Bytes (481)), -27, &NetworkSlot::refusedPayload },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case lets the counter be compared with exactly 1 and keeps one
        // refusal from hiding the effect of another.
        ReceiverRig rig;
        EXPECT_EQ (rig.feed (c.datagram), c.status) << c.name;
        EXPECT_EQ (read (rig.link().*c.counter), 1u) << c.name;
        EXPECT_EQ (rig.frames.size(), 0u) << c.name;
        // Reuses sequence 3, the number most of the refused datagrams carried. Had a refusal
        // entered it in the replay window, this would return -26.
        EXPECT_EQ (rig.feed (forge.audio (3)), 1) << c.name << ": the refusal changed the slot";
    }
}

// Truncated and oversized datagrams are refused from their length alone; each is fed from an
// exactly sized heap copy so that a read past its end shows under AddressSanitizer.
TEST (ReceiverIntake, OutOfRangeLengthsAreMalformed)
{
    ReceiverRig rig;
    // A payload of kMaxDatagram bytes plus the header makes the source longer than kMaxDatagram +
    // 1, so the memcpy of the largest length below stays inside it.
    const Bytes audio = rig.peer.audio (rig.peer.audioHeader (1), Bytes (kMaxDatagram));
    const Bytes control = rig.control (1, Bytes (kMaxDatagram));
    std::uint64_t refused = 0;
    // One length just above the maximum, then each from 4 up to one below the minimum. Four bytes
    // are just enough for the leading tag, so the shortest copies still tell audio from control.
    std::vector<std::size_t> lengths { kMaxDatagram + 1 };
    for (std::size_t length = 4; length < kMinDatagram; ++length)
        lengths.push_back (length);
    for (const Bytes* whole : { &audio, &control })
        for (const auto length : lengths)
        {
            const auto copy = std::make_unique<std::uint8_t[]> (length);
            std::memcpy (copy.get(), whole->data(), length);
            EXPECT_EQ (rig.receiver->ingest (kSlot, copy.get(), length, t0), -22) << length;
            ++refused;
        }
    // Each refusal is counted once on the slot, for audio and control alike: twice the number of
    // lengths in total.
    EXPECT_EQ (read (rig.link().refusedMalformed), refused);
}

// The caller's buffer is const: a failed open must leave it as it was, and nothing is opened in place.
TEST (ReceiverAudio, NeverWritesTheCallersDatagram)
{
    ReceiverRig rig;
    Bytes tampered = rig.peer.audio (1);
    // One flipped bit is enough to make the open fail, which is the path where a decryption in
    // place would leave changed bytes behind.
    tampered.back() ^= 0x80;
    const Bytes before = tampered;
    EXPECT_EQ (rig.feed (tampered), -22);
    EXPECT_EQ (tampered, before);

    // The same check for a datagram that opens: the plain text must not end up in the caller's
    // buffer either.
    const Bytes good = rig.peer.audio (2);
    const Bytes copy = good;
    EXPECT_EQ (rig.feed (good), 1);
    EXPECT_EQ (good, copy);
}

TEST (ReceiverAudio, StreamSwitchNeedsFiftyMillisecondsOfQuiet)
{
    ReceiverRig rig;
    ASSERT_EQ (rig.feed (rig.peer.audio (40, 1)), 1);
    // 49999 us after the last accepted frame is 1 us too early, and exactly 50000 is enough. The
    // refused attempt must not count as audio: if it restarted the quiet time, the retry would
    // come after 1 us and fail too.
    EXPECT_EQ (rig.feed (rig.peer.audio (0, 2), t0 + 49999), -25);
    EXPECT_EQ (read (rig.link().refusedSwitch), 1u);
    EXPECT_EQ (rig.feed (rig.peer.audio (0, 2), t0 + 50000), 1);
    ReceivedFrame f;
    // Takes out the frame of stream 1, so that the next pop yields the first frame of stream 2.
    rig.frames.pop (f);
    ASSERT_TRUE (rig.frames.pop (f));
    EXPECT_EQ (f.newStream, 1);
}

// A datagram refused for its payload must not switch the stream away from the one playing.
TEST (ReceiverAudio, RefusedPayloadDoesNotSwitchTheStream)
{
    ReceiverRig rig;
    ASSERT_EQ (rig.feed (rig.peer.audio (40, 1)), 1);
    // 60 ms of quiet would permit the switch to stream 2, so the payload is the one obstacle.
    EXPECT_EQ (rig.feed (rig.peer.audio (rig.peer.audioHeader (0, 2), Bytes (481)), t0 + 60000), -27);
    // Had the refused datagram switched the stream, stream 1 would now be a replaced one and this
    // frame would return -26.
    EXPECT_EQ (rig.feed (rig.peer.audio (41, 1), t0 + 60001), 1);
}

TEST (ReceiverAudio, FullRingKeepsTheNewStreamMarkForTheNextFrame)
{
    ReceiverRig rig;
    // Fills the ring to its last entry without popping, so that the first frame of stream 2 finds
    // no room.
    for (std::uint64_t s = 0; s < kReceiveRingEntries; ++s)
        ASSERT_EQ (rig.feed (rig.peer.audio (s, 1)), 1);
    EXPECT_EQ (rig.feed (rig.peer.audio (0, 2), t0 + 60000), -28);
    EXPECT_EQ (rig.net->counterValue (NetCounter::receiveRingFull), 1u);

    ReceivedFrame f;
    while (rig.frames.pop (f)) {}
    // Frame 0 of stream 2 never reached the playout, so frame 1 must carry the mark in its place.
    // Otherwise the playout would take the new numbering for a continuation of stream 1.
    EXPECT_EQ (rig.feed (rig.peer.audio (1, 2), t0 + 62500), 1);
    ASSERT_TRUE (rig.frames.pop (f));
    EXPECT_EQ (f.sequence, 1u);
    EXPECT_EQ (f.newStream, 1);
}

// Captured audio sent again is refused as a replay and never reaches the playout: a second copy
// inside the window, anything more than the window behind the highest accepted sequence, and any
// datagram of a stream that a newer stream replaced, however long the current one is quiet.
TEST (ReceiverAudio, ReplayedAudioIsRefused)
{
    ReceiverRig rig;
    std::vector<Bytes> captured;
    for (std::uint64_t s = 0; s < 200; ++s)
    {
        captured.push_back (rig.peer.audio (s));
        // Sequence 180 is captured but held back, which leaves one gap in the window to be filled
        // later.
        if (s != 180)
            ASSERT_EQ (rig.feed (captured.back(), t0 + 2500 * s), 1) << s;
    }
    ReceivedFrame f;
    // Empties the ring, so that anything popped further down must come from the datagrams sent
    // again.
    while (rig.frames.pop (f)) {}
    // The quiet is far longer than the 50 ms that a stream switch needs, so the refusals below
    // cannot come from that rule.
    const std::uint64_t quiet = t0 + 2500 * 200 + 250000; // a 250 ms gap in the real stream

    for (std::uint64_t s = 0; s < 100; ++s)
        EXPECT_EQ (rig.feed (captured[s], quiet), -26) << s;
    // The steps depend on their order: 180 is accepted the first time and is a replay the second.
    // It lies 19 behind the highest sequence, 199, so kSpan must stay above 19 for this to hold.
    const struct { std::uint64_t sequence; std::int32_t status; } steps[] = {
        { 199, -26 },                                          // the highest, again
        { 199 - ReplayWindow::kSpan + 1, -26 },                // inside the window, again
        { 199 - ReplayWindow::kSpan, -26 },                    // a window behind
        { 180, 1 },                                            // late but inside the window, never seen
        { 180, -26 },
    };
    for (const auto& step : steps)
        EXPECT_EQ (rig.feed (captured[step.sequence], quiet), step.status) << step.sequence;
    // 100 from the loop, three from the first steps and one for the second 180. The accepted
    // frames are the 199 of the first pass and the late 180.
    EXPECT_EQ (read (rig.link().refusedReplay), 104u);
    EXPECT_EQ (read (rig.link().framesAccepted), 200u);
    ASSERT_TRUE (rig.frames.pop (f));
    EXPECT_EQ (f.sequence, 180u);
    // The 104 refused datagrams left nothing in the ring; only 180 came through.
    EXPECT_FALSE (rig.frames.pop (f));

    // A pause followed by the stream resuming ahead of its highest sequence is no replay.
    EXPECT_EQ (rig.feed (rig.peer.audio (600), quiet + 1000000), 1);
}

TEST (ReceiverAudio, EarlierStreamIsAReplay)
{
    ReceiverRig rig;
    const Bytes first = rig.peer.audio (10, 1);
    ASSERT_EQ (rig.feed (first), 1);
    ASSERT_EQ (rig.feed (rig.peer.audio (0, 2), t0 + 60000), 1);
    // Nearly five seconds of quiet would let an unknown stream in, so it is the memory of stream 1
    // that refuses this. Without it, captured audio could take the slot over during a pause.
    EXPECT_EQ (rig.feed (first, t0 + 5000000), -26);
    EXPECT_EQ (rig.feed (rig.peer.audio (11, 1), t0 + 5000000), -26); // never seen, but of the old stream
    EXPECT_EQ (read (rig.link().refusedReplay), 2u);
    // A replaced stream is reported as a replay and not as a switch that came too early.
    EXPECT_EQ (read (rig.link().refusedSwitch), 0u);
    EXPECT_EQ (rig.feed (rig.peer.audio (1, 2), t0 + 5000000), 1);      // the current stream goes on
}

// Every replaced stream is remembered up to the history's size; the oldest is forgotten first.
TEST (ReceiverAudio, ReplacedStreamsAreRememberedUpToTheHistory)
{
    ReceiverRig rig;
    std::uint64_t now = t0;
    // The last stream is the current one, which leaves kEarlierStreams + 1 replaced ones: exactly
    // one more than the history holds.
    const std::uint64_t streams = Receiver::kEarlierStreams + 2;
    // Steps of 60 ms clear the 50 ms of quiet, so each id is admitted as a new stream. After the
    // loop, now lies 60 ms past the last frame as well.
    for (std::uint64_t id = 1; id <= streams; ++id, now += 60000)
        ASSERT_EQ (rig.feed (rig.peer.audio (0, id), now), 1) << id;
    ReceivedFrame f;
    while (rig.frames.pop (f)) {}
    // These ids are the kEarlierStreams still remembered. They go before stream 1, because
    // admitting that one replaces the current stream and changes the history.
    for (std::uint64_t id = 2; id < streams; ++id)
        EXPECT_EQ (rig.feed (rig.peer.audio (1, id), now), -26) << id;
    EXPECT_EQ (rig.feed (rig.peer.audio (1, 1), now), 1); // beyond the history: a new stream again
}

TEST (ReceiverControl, ReplayWindow)
{
    ReceiverRig rig;
    const auto r = ReceiverRig::state();
    // With 100 as the highest, 37 is 63 behind and still fits, while 36 is 64 behind and is
    // refused although it was never seen. UINT64_MAX is refused although it lies ahead: taking it
    // as the highest would put every later number out of the window.
    const struct { std::uint64_t sequence; std::int32_t status; } steps[] = {
        { 10, 2 }, { 12, 2 }, { 11, 2 }, { 11, -26 }, { 100, 2 }, { 37, 2 }, { 37, -26 }, { 36, -26 },
        { 101, 2 }, { UINT64_MAX, -26 },
    };
    for (const auto& s : steps)
        EXPECT_EQ (rig.feed (rig.control (s.sequence, r)), s.status) << s.sequence;
    // The four are the second 11, the second 37, 36 and UINT64_MAX.
    EXPECT_EQ (read (rig.link().refusedReplay), 4u);
    EXPECT_EQ (read (rig.link().controlAccepted), 6u);
}

// The datagram is opened into the handle's own scratch, so a copy passed again is a replay.
TEST (ReceiverControl, SameDatagramTwiceIsAReplay)
{
    ReceiverRig rig;
    const Bytes d = rig.control (0, ReceiverRig::state());
    EXPECT_EQ (rig.feed (d), 2);
    EXPECT_EQ (rig.feed (d), -26);
    // A first open that changed the buffer would make the second one fail as malformed instead of
    // being recognised as a replay.
    EXPECT_EQ (read (rig.link().refusedMalformed), 0u);
}

TEST (ReceiverControl, Refusals)
{
    DatagramForge forge;
    DatagramForge stranger = forge;
    stranger.peerId = 0x4444;
    const auto state = ReceiverRig::state();
    auto header = [&forge] (auto change) { auto h = forge.controlHeader (kOwnId, 1); change (h); return h; };
    Bytes nonzeroPad = forge.control (forge.controlHeader (kOwnId, 1), state);
    nonzeroPad[6] = 1;
    const Bytes badRecords { 2, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0 };

    const struct { const char* name; Bytes datagram; std::int32_t status; Counter NetworkSlot::*counter; } cases[] = {
        { "magic only", Bytes { 'K', 'T', 'C', '1' }, -22, &NetworkSlot::refusedMalformed },
        { "nonzero padding", nonzeroPad, -22, &NetworkSlot::refusedMalformed },
        { "foreign room", forge.control (header ([] (auto& h) { h.roomId = 2; }), state), -22, &NetworkSlot::refusedMalformed },
        { "other destination", forge.control (header ([] (auto& h) { h.destinationId = 1; }), state), -22, &NetworkSlot::refusedMalformed },
        { "no records", forge.control (forge.controlHeader (kOwnId, 1), {}), -22, &NetworkSlot::refusedMalformed },
        { "wrong sender", stranger.control (stranger.controlHeader (kOwnId, 1), state), -24, &NetworkSlot::refusedSender },
        { "malformed records", forge.control (forge.controlHeader (kOwnId, 1), badRecords), -27, &NetworkSlot::refusedPayload },
    };
    for (const auto& c : cases)
    {
        ReceiverRig rig;
        EXPECT_EQ (rig.feed (c.datagram), c.status) << c.name;
        EXPECT_EQ (read (rig.link().*c.counter), 1u) << c.name;
        // Carries sequence 1, as the refused datagrams built from a header do. Malformed records
        // are found only after the datagram has opened, and even then its number must not be used
        // up.
        EXPECT_EQ (rig.feed (forge.control (forge.controlHeader (kOwnId, 1), state)), 2) << c.name;
    }
}

TEST (ReceiverControl, UnsupportedProtocolIsReportedOncePerOpening)
{
    ReceiverRig rig;
    auto h = rig.peer.controlHeader (kOwnId, 1);
    h.protocol = 7;
    const Bytes d = rig.peer.control (h, ReceiverRig::state());
    EXPECT_EQ (rig.feed (d), -23);
    // The same bytes return -23 again, not -26, so a datagram of an unsupported protocol does not
    // enter its sequence in the replay window.
    EXPECT_EQ (rig.feed (d), -23);
    EXPECT_EQ (rig.link().peerProtocol.load(), 7);
    EventRecord e;
    ASSERT_TRUE (rig.events.pop (e));
    EXPECT_EQ (e.type, EventType::protocol);
    EXPECT_EQ (e.flag, 7);
    EXPECT_EQ (e.generation, kGeneration);
    EXPECT_FALSE (rig.events.pop (e));
}

// The protocol byte is read only from a datagram that opened: forged, foreign or another peer's
// bytes change nothing but counters, and the one report of the opening stays for the real peer.
TEST (ReceiverControl, UnauthenticProtocolByteChangesNothing)
{
    DatagramForge forge;
    DatagramForge stranger = forge;
    stranger.peerId = 0x4444;
    DatagramForge otherKey = forge;
    otherKey.key[0] ^= 1;
    // Each forge seals its own header with its own key and sender id, so the datagrams differ from
    // a genuine one in just the point under test.
    auto header = [] (const DatagramForge& f) { auto h = f.controlHeader (kOwnId, 1); h.protocol = 7; return h; };
    Bytes tampered = forge.control (header (forge), ReceiverRig::state());
    // Changed after sealing, so the datagram no longer opens although its protocol byte still
    // reads 7.
    tampered[5] ^= 1;

    // The unsealed case is eight bytes longer than the minimum, so its length alone does not get
    // it refused; it must fail at the open.
    const struct { const char* name; Bytes datagram; std::int32_t status; Counter NetworkSlot::*counter; } cases[] = {
        { "five bytes", Bytes { 'K', 'T', 'C', '1', 7 }, -22, &NetworkSlot::refusedMalformed },
        { "unsealed", [] { Bytes d (kMinDatagram + 8); std::memcpy (d.data(), "KTC1\x07", 5); return d; }(), -22, &NetworkSlot::refusedMalformed },
        { "wrong key", otherKey.control (header (otherKey), ReceiverRig::state()), -22, &NetworkSlot::refusedMalformed },
        { "tampered header", tampered, -22, &NetworkSlot::refusedMalformed },
        { "another peer", stranger.control (header (stranger), ReceiverRig::state()), -24, &NetworkSlot::refusedSender },
    };
    for (const auto& c : cases)
    {
        ReceiverRig rig;
        EXPECT_EQ (rig.feed (c.datagram), c.status) << c.name;
        EXPECT_EQ (read (rig.link().*c.counter), 1u) << c.name;
        EXPECT_EQ (rig.link().peerProtocol.load(), 0) << c.name;
        EventRecord e;
        EXPECT_FALSE (rig.events.pop (e)) << c.name;

        // The real peer's datagram still raises the event, which shows that the bad one before it
        // did not use up the single report of this opening.
        EXPECT_EQ (rig.feed (forge.control (header (forge), ReceiverRig::state())), -23) << c.name;
        ASSERT_TRUE (rig.events.pop (e)) << c.name;
        EXPECT_EQ (e.type, EventType::protocol) << c.name;
    }
}

TEST (ReceiverControl, HelloPingAndPongUpdateTheLink)
{
    ReceiverRig rig;
    const auto hello = DatagramForge::records ([] (auto& w) { w.hello ({ kHelloHeardPeer, 0x000100, 2, 2, 120 }); w.ping (4242); });
    // 258 is the 2 of accepted control plus 256, which is added when a reply is due. Here both the
    // ping and the hello ask for one.
    EXPECT_EQ (rig.feed (rig.control (0, hello)), 258);
    auto& n = rig.link();
    EXPECT_TRUE (holds (n.peerHelloMark, kGeneration));
    // Set by kHelloHeardPeer: the peer says that it hears us. kHelloPeerConfirmed is absent from
    // the same hello, and that is why a hello in return is requested below.
    EXPECT_TRUE (holds (n.confirmedMark, kGeneration));
    EXPECT_TRUE (holds (n.helloRequestMark, kGeneration)); // the peer has not confirmed our hello yet
    EXPECT_TRUE (holds (n.pongRequestMark, kGeneration));
    EXPECT_EQ (read (n.pingValue), 4242u);
    EXPECT_EQ (n.peerFormat.load(), 2);

    EventRecord e;
    ASSERT_TRUE (rig.events.pop (e));
    EXPECT_EQ (e.type, EventType::helloFlag);
    EXPECT_EQ (e.flag, 1);
    EXPECT_EQ (e.value, 0x000100u);

    // Pong for a ping sent at t0, held 5 ms by the peer, back 20 ms later: 15 ms round trip.
    const auto pong = DatagramForge::records ([] (auto& w) { w.pong ({ t0, 5000 }); });
    EXPECT_EQ (rig.feed (rig.control (1, pong), t0 + 20000), 2);
    EXPECT_FLOAT_EQ (n.roundTripLast.load(), 15.0f);
    // The first measurement becomes the average as it is; blending it with a starting value of 0
    // would give less than 15.
    EXPECT_FLOAT_EQ (n.roundTripAverage.load(), 15.0f);
    EXPECT_EQ (read (n.pongsReceived), 1u);

    // This hello lacks kHelloHeardPeer, so it takes the confirmation back and raises an event with
    // flag 0. It does carry kHelloPeerConfirmed, so no reply is due and the status is 2.
    const auto unconfirm = DatagramForge::records ([] (auto& w) { w.hello ({ kHelloPeerConfirmed, 0x000100, 1, 1, 120 }); });
    EXPECT_EQ (rig.feed (rig.control (2, unconfirm)), 2);
    EXPECT_FALSE (holds (n.confirmedMark, kGeneration));
    ASSERT_TRUE (rig.events.pop (e));
    EXPECT_EQ (e.flag, 0);
}

// Only records that ask for a reply (a ping, a hello without our confirmation) wake the sender.
TEST (ReceiverControl, RepliesThatAreDueWakeTheSendThread)
{
    const struct { const char* name; Bytes records; std::int32_t status; } cases[] = {
        { "ping", DatagramForge::records ([] (auto& w) { w.ping (5); }), 258 },
        { "state", ReceiverRig::state(), 2 },
        { "pong", DatagramForge::records ([] (auto& w) { w.pong ({ t0 - 1000, 0 }); }), 2 },
        { "confirmed hello", DatagramForge::records ([] (auto& w) { w.hello ({ kHelloPeerConfirmed, 0x000100, 1, 1, 120 }); }), 2 },
        { "unconfirmed hello", DatagramForge::records ([] (auto& w) { w.hello ({ 0, 0x000100, 1, 1, 120 }); }), 258 },
    };
    for (const auto& c : cases)
    {
        ReceiverRig rig;
        EXPECT_EQ (rig.feed (rig.control (0, c.records)), c.status) << c.name;
    }
}

// Events that find the ring full stay pending: link-up and the AOO notice are raised later.
TEST (ReceiverControl, EventsThatFindTheRingFullArePending)
{
    ReceiverRig rig;
    // Each message takes one entry and nothing is popped. The sequences used after the loop start
    // at 100, so kEventRingEntries must not exceed 100, or they would be refused as replays.
    for (std::uint64_t s = 0; s < kEventRingEntries; ++s)
        ASSERT_EQ (rig.feed (rig.control (s, DatagramForge::message ("a", "b"))), 2);
    const auto hello = DatagramForge::records ([] (auto& w) { w.hello ({ kHelloHeardPeer | kHelloPeerConfirmed, 0x000100, 1, 1, 120 }); });
    EXPECT_EQ (rig.feed (rig.control (100, DatagramForge::message ("x", "y"))), 2);
    EXPECT_EQ (rig.feed (rig.control (101, hello)), 2);
    // The message that found no room is lost for good, while the link-up is only postponed. Both
    // count as dropped events, which makes two, and messagesReceived covers only the messages that
    // got into the ring.
    EXPECT_EQ (read (rig.link().messagesDropped), 1u);
    EXPECT_EQ (read (rig.link().messagesReceived), kEventRingEntries);
    EXPECT_EQ (rig.net->counterValue (NetCounter::eventsDropped), 2u);

    EventRecord e;
    while (rig.events.pop (e))
        EXPECT_EQ (e.type, EventType::message);
    // The link was already confirmed by sequence 101, so this hello changes nothing; the event
    // comes because it was still pending.
    EXPECT_EQ (rig.feed (rig.control (102, hello)), 2);
    ASSERT_TRUE (rig.events.pop (e));
    EXPECT_EQ (e.type, EventType::helloFlag);
    EXPECT_EQ (e.flag, 1);
}

TEST (ReceiverControl, MessageBecomesAnEvent)
{
    ReceiverRig rig;
    EXPECT_EQ (rig.feed (rig.control (0, DatagramForge::message ("민수", "안녕하세요"))), 2);
    EventRecord e;
    ASSERT_TRUE (rig.events.pop (e));
    EXPECT_EQ (e.type, EventType::message);
    // The texts are compared by their stated lengths, which count bytes and not characters: the
    // five syllables of the second text take 15 bytes in UTF-8.
    EXPECT_EQ (std::string (reinterpret_cast<char*> (e.text1), e.text1Length), "민수");
    EXPECT_EQ (std::string (reinterpret_cast<char*> (e.text2), e.text2Length), "안녕하세요");
}

TEST (ReceiverControl, RestartedPeerIsAdmittedByAFreshPong)
{
    ReceiverRig rig;
    const auto state = ReceiverRig::state();
    ASSERT_EQ (rig.feed (rig.control (0, state, 1)), 2);
    // An unknown instance is turned away, but the refusal sets pingRequestMark. The send side
    // answers that mark with a ping, and the pong to it is what can admit the new instance.
    EXPECT_EQ (rig.feed (rig.control (0, state, 2)), -25);
    EXPECT_TRUE (holds (rig.link().pingRequestMark, kGeneration));

    const auto pong = DatagramForge::records ([] (auto& w) { w.pong ({ t0 - 30000, 0 }); });
    // Echoes a ping sent 30 ms ago, which an old recording could not do. Its sequence 1 is judged
    // in the new instance's own window.
    EXPECT_EQ (rig.feed (rig.control (1, pong, 2), t0), 2);
    EXPECT_EQ (rig.feed (rig.control (2, state, 2)), 2);
    EXPECT_EQ (rig.feed (rig.control (1, state, 1)), -25); // the old instance needs its own fresh pong
}

// An instance switch that the replay window refuses must leave the current instance in place.
TEST (ReceiverControl, ReplayRefusedSwitchKeepsTheCurrentInstance)
{
    ReceiverRig rig;
    const auto state = ReceiverRig::state();
    ASSERT_EQ (rig.feed (rig.control (5, state, 1)), 2);
    const auto pongA = DatagramForge::records ([] (auto& w) { w.pong ({ t0 - 30000, 0 }); });
    ASSERT_EQ (rig.feed (rig.control (0, pongA, 2)), 2); // instance 2 current, instance 1 previous

    const auto pongB = DatagramForge::records ([] (auto& w) { w.pong ({ t0 - 20000, 0 }); });
    // The pong is fresh enough for a switch, but instance 1 has already used number 5. So the
    // window of the previous instance must be kept after a switch, not cleared.
    EXPECT_EQ (rig.feed (rig.control (5, pongB, 1)), -26); // back to instance 1 with a replayed number
    // If the refused datagram had switched back to instance 1, this state from instance 2 would
    // return -25.
    EXPECT_EQ (rig.feed (rig.control (1, state, 2)), 2);
}

TEST (ReceiverAoo, NoticeOncePerOpeningAndPendingWhenTheRingIsFull)
{
    ReceiverRig rig;
    for (std::uint64_t s = 0; s < kEventRingEntries; ++s)
        rig.feed (rig.control (s, DatagramForge::message ("a", "")));
    // The return is 1 as long as the notice has not yet gone into the ring, and also for the call
    // that puts it there; after that it is 0.
    EXPECT_EQ (rig.receiver->noteAoo (kSlot), 1);
    EXPECT_EQ (rig.receiver->noteAoo (16), 0);

    EventRecord e;
    while (rig.events.pop (e)) {}
    EXPECT_EQ (rig.receiver->noteAoo (kSlot), 1);
    ASSERT_TRUE (rig.events.pop (e));
    EXPECT_EQ (e.type, EventType::aooNotice);
    EXPECT_EQ (rig.receiver->noteAoo (kSlot), 0);
    // The three calls for slot 3 count whatever they returned; the call for slot 16 does not.
    EXPECT_EQ (read (rig.link().aooDatagrams), 3u);
}

TEST (ReceiverSlots, ReopenedSlotForgetsTheOldPeerState)
{
    ReceiverRig rig;
    ASSERT_EQ (rig.feed (rig.control (9, ReceiverRig::state())), 2);
    ASSERT_EQ (rig.feed (rig.peer.audio (3)), 1);
    rig.commands.push ({ SlotCommandKind::close, kSlot, kGeneration, 0 });
    rig.receiver->tick();
    // Sequence 10 would be fine for the old opening, so the refusal comes from the slot being
    // closed.
    EXPECT_EQ (rig.feed (rig.control (10, ReceiverRig::state())), -21);

    rig.open (kSlot, kGeneration + 1, rig.peer.peerId);
    EXPECT_EQ (read (rig.link().controlAccepted), 0u);
    EXPECT_EQ (rig.feed (rig.control (9, ReceiverRig::state())), 2); // empty replay window again
    // Arrives at t0, the same moment as the audio before the close, and needs no 50 ms of quiet,
    // since the new opening has no stream to switch from.
    EXPECT_EQ (rig.feed (rig.peer.audio (0, 5)), 1);                  // no stream known
}

} // namespace
} // namespace corvel
