/*
 * Calls Sender::poll() with a hand-set clock and checks which datagram it writes, for which slots
 * and when. SenderRig plays everything around the sender: it queues slot commands and frames, sets
 * the marks that the receive side would set, and opens the sealed result as the peer would. One
 * poll yields at most one datagram and returns its length, or 0 when nothing is due, so tests poll
 * until 0 to clear periodic control out of the way. Marks hold the generation of the opening they
 * belong to.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/Sender.h"
#include "packet/ByteOrder.h"

namespace corvel {
namespace {

constexpr std::uint64_t kRoom = 0xabc;
constexpr std::uint64_t kOwn = 0x1001;
constexpr std::uint64_t kPeer = 0x2002;
constexpr std::uint64_t t0 = 5000000;

// The bytes 0 to 31. With a known seed a test can run a second generator in step with the sender's
// and predict the ids it draws.
struct Seed
{
    std::uint8_t bytes[32];
    Seed() { for (int i = 0; i < 32; ++i) bytes[i] = static_cast<std::uint8_t> (i); }
};

// A send handle with its rings' far ends, shared blocks and a fixed seed.
struct SenderRig
{
    std::uint8_t key[kKeyBytes] = { 9 };
    Seed seed;
    std::shared_ptr<MixBlock> mix = std::make_shared<MixBlock>();
    std::shared_ptr<NetworkBlock> net = std::make_shared<NetworkBlock>();
    RingProducer<SlotCommand> commands;
    RingProducer<SentFrame> frames;
    std::unique_ptr<Sender> sender;
    // Exactly kMaxDatagram bytes, the smallest size that poll() takes.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t> (kMaxDatagram);
    // Written by poll(): bit s is set when the datagram is meant for slot s.
    std::uint32_t mask = 0;
    std::uint8_t plain[kMaxSealedPayload];
    SubkeyCache subkeys; // the peer's, for opening what the sender sealed

    SenderRig()
    {
        auto c = makeRing<SlotCommand> (kSendCommandRingEntries);
        auto f = makeRing<SentFrame> (kSendRingEntries);
        commands = c.producer;
        frames = f.producer;
        // With 256 samples at 48 kHz the device block lasts 5333 us, the delay that the state
        // records report when no target depth is set.
        mix->deviceRate = 48000;
        mix->largestBlock = 256;
        sender = std::make_unique<Sender> (key, kRoom, kOwn, std::make_unique<ChaCha12Rng> (seed.bytes),
                                           Sender::Format { false, 1 }, Sender::Rings { c.consumer, f.consumer }, mix, net);
    }

    void open (std::uint32_t slot, std::uint32_t generation = 1, std::uint64_t peer = kPeer)
    {
        // Only queues the command; the next poll() takes it up.
        commands.push ({ SlotCommandKind::open, static_cast<std::uint8_t> (slot), generation, peer });
    }

    // The peer heard and confirmed us, as its hello would have told the receive side.
    void link (std::uint32_t slot, std::uint32_t generation = 1)
    {
        setMark (net->slots[slot].peerHelloMark, generation);
        setMark (net->slots[slot].confirmedMark, generation);
    }

    void queueFrame (std::uint64_t sequence, bool newStream = false, std::uint16_t length = 240)
    {
        SentFrame f {};
        f.sequence = sequence;
        f.length = length;
        f.channels = 1;
        f.flags = newStream ? kSentFrameNewStream : 0;
        // Fills the whole payload array whatever the length, so that a short frame still has known
        // bytes behind it.
        std::memset (f.payload, 0x5a, sizeof f.payload);
        frames.push (f);
    }

    std::int32_t poll (std::uint64_t now) { return sender->poll (now, buffer.data(), buffer.size(), &mask); }

    // Tells something only after a poll() that returned more than 0, since the buffer is reused
    // from call to call.
    bool isAudio() const { return std::memcmp (buffer.data(), "KTR2", 4) == 0; }

    // Opens the control datagram in the buffer and lists its record types; `list` points into `plain`.
    std::vector<RecordType> records (std::int32_t length, ControlRecordList& list)
    {
        // The length must come from a poll() that sent something: kMinDatagram is subtracted from
        // it below, and 0 would wrap to a huge size. The checks are EXPECT because ASSERT cannot
        // be used in a function that returns a value.
        EXPECT_TRUE (openDatagram (key, subkeys, kControlNonceOffset, buffer.data(), static_cast<std::size_t> (length), plain));
        EXPECT_TRUE (readControlRecords (plain, static_cast<std::size_t> (length) - kMinDatagram, list));
        std::vector<RecordType> types;
        for (std::size_t i = 0; i < list.count; ++i)
            types.push_back (static_cast<RecordType> (list.items[i].type));
        return types;
    }

    std::vector<RecordType> records (std::int32_t length)
    {
        ControlRecordList list;
        return records (length, list);
    }
};

using Types = std::vector<RecordType>;

TEST (SenderPoll, RefusesBadArguments)
{
    SenderRig rig;
    // One byte short of the required size.
    std::uint8_t small[kMaxDatagram - 1];
    EXPECT_EQ (rig.sender->poll (t0, small, sizeof small, &rig.mask), -8);
    EXPECT_EQ (rig.sender->poll (t0, nullptr, kMaxDatagram, &rig.mask), -8);
    EXPECT_EQ (rig.sender->poll (t0, rig.buffer.data(), kMaxDatagram, nullptr), -8);
}

TEST (SenderPoll, FramesWithoutAnyPeerAreCounted)
{
    SenderRig rig;
    rig.queueFrame (0, true);
    rig.queueFrame (1);
    EXPECT_EQ (rig.poll (t0), 0);
    // Frames that nobody can receive are taken out of the ring and counted, not kept for a peer
    // that opens later.
    EXPECT_EQ (rig.net->counterValue (NetCounter::noDestination), 2u);
}

TEST (SenderControl, HelloAtOnceThenEveryQuarterSecondUntilConfirmed)
{
    SenderRig rig;
    rig.open (2);
    // The boundary is inclusive: 249999 us after the last hello is too early, 250000 is due.
    const struct { std::uint64_t at; bool sends; } steps[] = {
        { t0, true }, { t0 + 1, false }, { t0 + 249999, false }, { t0 + 250000, true }, { t0 + 500000, true },
    };
    for (const auto& s : steps)
    {
        const auto n = rig.poll (s.at);
        ASSERT_EQ (n > 0, s.sends) << s.at;
        if (n > 0)
        {
            EXPECT_EQ (rig.mask, 1u << 2);
            EXPECT_EQ (rig.records (n), Types { RecordType::hello });
        }
    }
    // Only the confirmation is set, without the peerHelloMark that link() would add, so at 750 ms
    // no hello is due and no ping or state either. That leaves the three hellos at 0, 250 and 500
    // ms.
    setMark (rig.net->slots[2].confirmedMark, 1);
    EXPECT_EQ (rig.poll (t0 + 750000), 0);
    EXPECT_EQ (read (rig.net->slots[2].controlSent), 3u);
}

// The control handle reopens a peer on the next slot in turn; the poll after many reopenings
// must already know only the last one is open.
TEST (SenderControl, PollHonoursEveryQueuedReopening)
{
    SenderRig rig;
    std::uint32_t generations[kSlotCount] = {};
    std::uint32_t slot = 0;
    rig.open (slot, ++generations[slot]);
    // Leaves 81 commands in the ring before the first poll(). The mask below must name the last
    // slot alone, and the second poll at t0 must find nothing, or a slot closed on the way would
    // still be served.
    for (int k = 0; k < 40; ++k)
    {
        rig.commands.push ({ SlotCommandKind::close, static_cast<std::uint8_t> (slot), generations[slot], 0 });
        slot = (slot + 1) % kSlotCount;
        rig.open (slot, ++generations[slot]);
    }
    const auto n = rig.poll (t0);
    ASSERT_GT (n, 0);
    EXPECT_EQ (rig.mask, 1u << slot);
    EXPECT_EQ (rig.records (n), Types { RecordType::hello });
    EXPECT_EQ (rig.poll (t0), 0);
}

TEST (SenderControl, ControlHeaderCarriesTheInstanceIdAndIncreasingSequence)
{
    SenderRig rig;
    ChaCha12Rng reference (rig.seed.bytes);
    // The sender's first two draws make up its instance id. Each declarator draws once, from left
    // to right, so x0 is the first half.
    const auto x0 = reference.nextU64(), x1 = reference.nextU64();
    rig.open (0);
    rig.open (1, 1, kPeer + 1);
    // One poll serves one slot, slot 0 first. The sequence goes on from 0 to 1 although the
    // destination changes, so it is counted for the sender and not for each peer.
    for (std::uint64_t expected = 0; expected < 2; ++expected)
    {
        const auto n = rig.poll (t0);
        ASSERT_GT (n, 0);
        const auto h = readControlHeader (rig.buffer.data());
        EXPECT_EQ (h.instanceFirst, x0);
        EXPECT_EQ (h.instanceSecond, x1);
        EXPECT_EQ (h.sequence, expected);
        EXPECT_EQ (h.senderId, kOwn);
        EXPECT_EQ (h.destinationId, expected == 0 ? kPeer : kPeer + 1);
        EXPECT_EQ (h.roomId, kRoom);
    }
}

TEST (SenderAudio, GoesOnlyToPeersThatConfirmedAndWantIt)
{
    SenderRig rig;
    ChaCha12Rng reference (rig.seed.bytes);
    // Skips the two draws of the instance id; the next two form the id of the audio stream.
    for (int i = 0; i < 2; ++i)
        reference.nextU64();
    const auto x2 = reference.nextU64(), x3 = reference.nextU64();

    rig.open (0);
    rig.open (1, 1, kPeer + 1);
    rig.open (2, 1, kPeer + 2);
    rig.link (0);
    rig.link (1);
    rig.link (2);
    // The refusal of audio counts because stateMark holds the current generation. Slot 0 has had
    // no state record at all and still gets audio, so a peer is taken to want it until it says
    // otherwise.
    setMark (rig.net->slots[1].stateMark, 1);
    rig.net->slots[1].peerWantsAudio = 0;
    setMark (rig.net->slots[2].peerHelloMark, 0); // hello arrived but no confirmation
    rig.net->slots[2].confirmedMark = 0;
    while (rig.poll (t0) > 0 && ! rig.isAudio()) {} // the periodic control of all three slots comes first

    rig.queueFrame (7);
    const auto n = rig.poll (t0);
    ASSERT_EQ (n, static_cast<std::int32_t> (kMinDatagram + 240));
    ASSERT_TRUE (rig.isAudio());
    EXPECT_EQ (rig.mask, 1u);
    const auto h = readAudioHeader (rig.buffer.data());
    EXPECT_EQ (h.format, 1);
    EXPECT_EQ (h.channels, 1);
    EXPECT_EQ (h.sequence, 7u);
    // 7 frames of 120 samples.
    EXPECT_EQ (h.samplePosition, 840u);
    EXPECT_EQ (h.streamFirst, x2);
    EXPECT_EQ (h.streamSecond, x3);
    std::uint8_t plain[240];
    ASSERT_TRUE (openDatagram (rig.key, rig.subkeys, kAudioNonceOffset, rig.buffer.data(), static_cast<std::size_t> (n), plain));
    EXPECT_EQ (plain[239], 0x5a);
    EXPECT_EQ (read (rig.net->slots[0].audioSent), 1u);
    EXPECT_EQ (read (rig.net->slots[1].audioSent), 0u);
    EXPECT_EQ (rig.net->counterValue (NetCounter::audioSealed), 1u);

    // A second later the periodic control is due again. Each datagram names its own slots, so the
    // masks are gathered over all polls. In the check, the shift binds tighter than the &, so it
    // tests bit 1.
    std::uint32_t controlMasks = 0;
    while (rig.poll (t0 + 1000000) > 0)
        controlMasks |= rig.mask;
    EXPECT_NE (controlMasks & 1u << 1, 0u) << "the peer that wants no audio still gets its control";
}

TEST (SenderAudio, SequenceMustGrowUnlessTheStreamRestarts)
{
    SenderRig rig;
    rig.open (0);
    rig.link (0);
    while (rig.poll (t0) > 0) {}

    // The first 5 goes out. The second 5 and the 4 do not grow and are dropped, the 0 passes
    // because it starts a new stream, and the last frame is empty and repeats 0. That makes three
    // drops.
    rig.queueFrame (5);
    rig.queueFrame (5);
    rig.queueFrame (4);
    rig.queueFrame (0, true);
    rig.queueFrame (0, false, 0);
    ASSERT_GT (rig.poll (t0), 0);
    const auto first = readAudioHeader (rig.buffer.data());
    // This single poll passes over both dropped frames and sends the restarted one, under a new
    // stream id, so that its sequence 0 is not taken for a replay.
    ASSERT_GT (rig.poll (t0), 0);
    const auto restarted = readAudioHeader (rig.buffer.data());
    EXPECT_EQ (restarted.sequence, 0u);
    EXPECT_NE (restarted.streamFirst, first.streamFirst);
    EXPECT_NE (restarted.streamSecond, first.streamSecond);
    EXPECT_EQ (rig.poll (t0), 0);
    EXPECT_EQ (rig.net->counterValue (NetCounter::sendDrops), 3u);
}

TEST (SenderUrgent, MutingASlotSendsItsStateBeforeAudio)
{
    SenderRig rig;
    rig.open (0);
    rig.link (0);
    ASSERT_EQ (rig.records (rig.poll (t0)), (Types { RecordType::ping, RecordType::state }));
    // An inaudible slot no longer wants the peer's audio, so kStateWantsAudio disappears from the
    // flags. The change goes out 10 us after the last state, without waiting for the next periodic
    // one.
    rig.mix->slots[0].audible = 0;
    rig.queueFrame (1);

    ControlRecordList list;
    ASSERT_EQ (rig.records (rig.poll (t0 + 10), list), Types { RecordType::state });
    EXPECT_EQ (list.items[0].state().flags, kStateSending);
    // The && makes the poll run before isAudio() looks at the buffer.
    EXPECT_TRUE (rig.poll (t0 + 10) > 0 && rig.isAudio());
}

TEST (SenderUrgent, HelloAndPongReplies)
{
    SenderRig rig;
    rig.open (0);
    while (rig.poll (t0) > 0) {}
    auto& n = rig.net->slots[0];
    setMark (n.peerHelloMark, 1);
    n.pingValue = 777;
    // The ping arrived at t0 + 1000 and is answered at t0 + 4000, so the pong reports 3000 us
    // held. The peer subtracts that from its round trip.
    n.pingArrival = t0 + 1000;
    setMark (n.pongRequestMark, 1);
    setMark (n.helloRequestMark, 1);
    rig.net->inputLatencyUs = 2500;

    ControlRecordList list;
    ASSERT_EQ (rig.records (rig.poll (t0 + 4000), list), (Types { RecordType::hello, RecordType::pong, RecordType::state }));
    // The peer's hello has arrived but it has not confirmed ours, so the reply carries
    // kHelloHeardPeer without kHelloPeerConfirmed.
    EXPECT_EQ (list.items[0].hello().flags, kHelloHeardPeer);
    EXPECT_EQ (list.items[1].pong().echoed, 777u);
    EXPECT_EQ (list.items[1].pong().heldUs, 3000u);
    const auto state = list.items[2].state();
    EXPECT_EQ (state.inputLatencyUs, 2500u);
    EXPECT_EQ (state.delayUs, 5333u); // 256 samples at 48 kHz outweigh no target depth
    EXPECT_EQ (state.flags, kStateSending | kStateWantsAudio);
    // Cleared by the reply, so that one ping gets one pong.
    EXPECT_EQ (n.pongRequestMark.load(), 0u);
}

TEST (SenderUrgent, TheStatedDelayIsTheDepthOrTheBlockTheDevicePlayed)
{
    // The larger of the two counts. Four frames of 120 samples last 10000 us at 48 kHz and
    // outweigh the 5333 us of the block.
    const struct { std::uint32_t largestBlock; std::uint32_t depth; std::uint32_t delayUs; const char* what; } cases[] = {
        { 256, 0, 5333, "256 samples at 48 kHz outweigh no target depth" },
        { 256, 4, 10000, "four frames outweigh the block" },
        { 0, 0, 0, "a device that has played no block holds nothing back" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SenderRig rig;
        rig.mix->largestBlock = c.largestBlock;
        rig.mix->slots[0].targetDepth = c.depth;
        rig.open (0);
        // Clears the opening hello first, so that the next poll holds just the requested hello and
        // the state.
        while (rig.poll (t0) > 0) {}
        setMark (rig.net->slots[0].peerHelloMark, 1);
        setMark (rig.net->slots[0].helloRequestMark, 1);
        ControlRecordList list;
        ASSERT_EQ (rig.records (rig.poll (t0 + 4000), list), (Types { RecordType::hello, RecordType::state }));
        EXPECT_EQ (list.items[1].state().delayUs, c.delayUs);
    }
}

TEST (SenderControl, RequestedPingWaitsAtLeastATenthOfASecond)
{
    SenderRig rig;
    rig.open (0);
    rig.link (0);
    ASSERT_EQ (rig.records (rig.poll (t0)), (Types { RecordType::ping, RecordType::state }));
    setMark (rig.net->slots[0].pingRequestMark, 1);
    // The last ping went out at t0, so the request has to wait until t0 + 100000. It stays set
    // meanwhile and is cleared by the ping that serves it.
    EXPECT_EQ (rig.poll (t0 + 99999), 0);
    EXPECT_EQ (rig.records (rig.poll (t0 + 100000)), Types { RecordType::ping });
    EXPECT_EQ (rig.net->slots[0].pingRequestMark.load(), 0u);
    EXPECT_EQ (rig.poll (t0 + 999999), 0);
    // The requested ping restarts the one-second cycle of pings only. The state is still due one
    // second after t0, while the next ping comes one second after t0 + 100000.
    EXPECT_EQ (rig.records (rig.poll (t0 + 1000000)), Types { RecordType::state });
    EXPECT_EQ (rig.records (rig.poll (t0 + 1100000)), Types { RecordType::ping });
}

} // namespace
} // namespace corvel
