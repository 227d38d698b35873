/*
 * Exercises one control handle directly: opening, closing and tuning slots, polling events and
 * reading joined figures. The rig holds the handle together with its command rings, the event ring
 * and the mix and network blocks. Opens and closes are queued as commands that wait until a test
 * drains them or runs an audio block, while gains and latencies can be read back from the shared
 * blocks right after the call. The tests stand in for the other sides by pushing event records and
 * writing network fields. Slot numbers and generations depend on the earlier opens in the same
 * test, so call order matters.
 */
#include "ControlHandle.h"

#include "corvel/support/AudioRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace corvel {
namespace {

using test::AudioRig;
using test::kOwnPeer;

// A control handle whose command rings are read by nobody unless a test drains them.
class ControlHandleTest : public ::testing::Test
{
protected:
    // Drops the generation and leaves the commands queued, so a test can study a refusal or fill a
    // ring. The defaults, latency 4 and mode 0, are accepted values; with them a refusal comes
    // from the peer, the table or the rings.
    ControlResult open (std::uint64_t peer, std::uint32_t& slot, std::uint32_t latency = 4, std::uint32_t mode = 0)
    {
        std::uint32_t generation = 0;
        return rig.control->openSlot (peer, latency, mode, slot, generation);
    }

    // Drains after the open so that long runs of opens do not fill the rings. The start value 99
    // lies outside slots 0 to 15, so an open that fails without writing a slot cannot pass for a
    // real one. The check is EXPECT because gtest's ASSERT macros need a function returning void.
    std::uint32_t openOk (std::uint64_t peer)
    {
        std::uint32_t slot = 99;
        EXPECT_EQ (open (peer, slot), ControlResult::ok);
        rig.drainCommands();
        return slot;
    }

    // Puts an event straight on the ring that pollEvent reads. Both texts are filled in whatever
    // the type, which lets a test see which types hand them on.
    void raise (EventType type, std::uint32_t slot, std::uint32_t generation, std::uint8_t flag = 0, std::uint32_t value = 0)
    {
        EventRecord e;
        e.type = type;
        e.slot = static_cast<std::uint8_t> (slot);
        e.generation = generation;
        e.flag = flag;
        e.value = value;
        std::memcpy (e.text1, "hi", 2);
        // The bytes carry no terminator; the length alone marks where the text ends.
        e.text1Length = 2;
        std::memcpy (e.text2, "there", 5);
        e.text2Length = 5;
        ASSERT_TRUE (rig.events.push (e));
    }

    AudioRig rig;
};

TEST_F (ControlHandleTest, OpenSlotRefusals)
{
    std::uint32_t slot = 0;
    // Needed by the last row, where peer 100 asks for a second slot.
    ASSERT_EQ (open (100, slot), ControlResult::ok);
    // The row { 0, 256, 0 } has two faults, and the latency wins over the zero peer. Peer 7 could
    // otherwise be opened, so its rows fail on latency or mode alone.
    const struct { std::uint64_t peer; std::uint32_t latency; std::uint32_t mode; ControlResult result; } cases[] = {
        { 0, 4, 0, ControlResult::ownOrZeroPeer },
        { kOwnPeer, 4, 0, ControlResult::ownOrZeroPeer },
        { 7, 1, 0, ControlResult::invalidValue },
        { 7, 65, 0, ControlResult::invalidValue },
        { 7, 4, 3, ControlResult::invalidValue },
        { 0, 256, 0, ControlResult::invalidValue }, // the interface's range is checked first
        { 100, 4, 0, ControlResult::peerHasSlot },
    };
    for (const auto& c : cases)
        EXPECT_EQ (open (c.peer, slot, c.latency, c.mode), c.result) << c.peer << " " << c.latency << " " << c.mode;
    // The C interface hands out this number, so it is pinned apart from the enum name.
    EXPECT_EQ (controlStatus (ControlResult::peerHasSlot), -2);
}

TEST_F (ControlHandleTest, SlotNumbersRotateThroughTheTable)
{
    for (std::uint64_t peer = 1; peer <= 16; ++peer)
        EXPECT_EQ (openOk (peer), peer - 1);
    std::uint32_t slot = 0;
    EXPECT_EQ (open (17, slot), ControlResult::noFreeSlot);

    // No drain comes between this close and the next open, so slot 4 is free for a new peer as
    // soon as closeSlot returns.
    ASSERT_EQ (rig.control->closeSlot (4), ControlResult::ok);
    EXPECT_EQ (openOk (17), 4u); // the only free slot; the cursor moves to 5
    ASSERT_EQ (rig.control->closeSlot (3), ControlResult::ok);
    ASSERT_EQ (rig.control->closeSlot (7), ControlResult::ok);
    rig.drainCommands();
    // From cursor 5 the search meets slot 7 before slot 3. The next one starts at 8, wraps after
    // 15 and reaches 3. A search for the lowest free slot would give 3 first.
    EXPECT_EQ (openOk (18), 7u);
    EXPECT_EQ (openOk (19), 3u);

    std::uint32_t generation = 0;
    // Slot 4 went to peer 5 first and to peer 17 second, hence generation 2.
    ASSERT_TRUE (rig.control->findSlot (17, slot, generation));
    EXPECT_EQ (slot, 4u);
    EXPECT_EQ (generation, 2u);
}

TEST_F (ControlHandleTest, CloseAndBufferModeNeedAnActiveSlot)
{
    const auto slot = openOk (5);
    // Here the slot is active and the value is at fault. After the close the calls pass acceptable
    // values, so slotInactive can only come from the slot's state. Slot 16, one past the table,
    // gives the same result as a closed one.
    EXPECT_EQ (rig.control->setBufferMode (slot, 3), ControlResult::invalidValue);
    EXPECT_EQ (rig.control->setBufferMode (slot, 2), ControlResult::ok);
    EXPECT_EQ (rig.control->closeSlot (slot), ControlResult::ok);
    EXPECT_EQ (rig.control->closeSlot (slot), ControlResult::slotInactive);
    EXPECT_EQ (rig.control->closeSlot (16), ControlResult::slotInactive);
    EXPECT_EQ (rig.control->setBufferMode (slot, 1), ControlResult::slotInactive);
    EXPECT_EQ (rig.control->setSlotGain (slot, 1.0f), ControlResult::slotInactive);
    EXPECT_EQ (rig.control->setSlotAudible (slot, false), ControlResult::slotInactive);
}

TEST_F (ControlHandleTest, FullCommandRingChangesNothing)
{
    std::uint32_t slot = 0;
    // Each pair puts an open and a close on the send command ring, so half as many pairs as
    // entries fill it.
    for (std::size_t i = 0; i < kSendCommandRingEntries / 2; ++i)
    {
        ASSERT_EQ (open (50, slot), ControlResult::ok);
        ASSERT_EQ (rig.control->closeSlot (slot), ControlResult::ok);
    }
    SlotCommand taken;
    while (rig.receiveCommands.pop (taken)) {} // only the send command ring stays full
    // An open that queued to one ring before finding another full would show as a changed size
    // here.
    const auto controlQueued = rig.audio->state().controlIn.size();
    const auto receiveQueued = rig.receiveCommands.size();
    EXPECT_EQ (open (51, slot), ControlResult::ringFull);
    EXPECT_EQ (rig.audio->state().controlIn.size(), controlQueued);
    EXPECT_EQ (rig.receiveCommands.size(), receiveQueued);
    std::uint32_t generation = 0;
    EXPECT_FALSE (rig.control->findSlot (51, slot, generation));

    rig.drainCommands();
    std::uint32_t before = 0, beforeGeneration = 0;
    // Each successful open moves the cursor on by one, so slot 0 is next only if the pairs above
    // came to a multiple of 16 and the refused open did not count. A ring size that breaks this
    // changes the expected slot.
    ASSERT_EQ (rig.control->openSlot (51, 4, 0, before, beforeGeneration), ControlResult::ok);
    EXPECT_EQ (before, 0u) << "the cursor did not move";
}

TEST_F (ControlHandleTest, GainAndPanAcceptance)
{
    const auto slot = openOk (5);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The slotGain column also serves the send gain, and pan also the self monitor pan. Gains run
    // from 0 to 4, the master gain to 2 and pans from -1 to 1, ends included. Negative zero equals
    // zero and passes, while the denormal -1e-40f is below zero and fails as a gain. NaN compares
    // false with everything, so a check must be written to refuse it.
    const struct { float value; bool slotGain; bool masterGain; bool pan; } cases[] = {
        { 4.0f, true, false, false }, { 4.0001f, false, false, false }, { 2.0f, true, true, false },
        { 2.0001f, true, false, false }, { -0.0f, true, true, true }, { 1e-40f, true, true, true },
        { -1e-40f, false, false, true }, { nan, false, false, false }, { inf, false, false, false },
        { -1.0f, false, false, true }, { 1.0f, true, true, true }, { 1.0001f, true, true, false },
    };
    for (const auto& c : cases)
    {
        const auto verdict = [] (bool ok) { return ok ? ControlResult::ok : ControlResult::invalidValue; };
        EXPECT_EQ (rig.control->setSlotGain (slot, c.value), verdict (c.slotGain)) << c.value;
        EXPECT_EQ (rig.control->setSendGain (c.value), verdict (c.slotGain)) << c.value;
        EXPECT_EQ (rig.control->setMasterGain (c.value), verdict (c.masterGain)) << c.value;
        EXPECT_EQ (rig.control->setSlotPan (slot, c.value), verdict (c.pan)) << c.value;
        EXPECT_EQ (rig.control->setSelfMonitorPan (c.value), verdict (c.pan)) << c.value;
    }
    ASSERT_EQ (rig.control->setSlotGain (slot, 0.75f), ControlResult::ok);
    ASSERT_EQ (rig.control->setSlotGain (slot, nan), ControlResult::invalidValue);
    // No drain comes before this read: the setter writes the gain straight into the mix block.
    EXPECT_EQ (relaxedLoad (rig.mix().slots[slot].gain), 0.75f) << "a refused value leaves the last accepted one";
}

TEST_F (ControlHandleTest, DeviceLatencyIsStoredInMicroseconds)
{
    // Milliseconds become whole microseconds, so 3.0004 ms is stored as 3000. The refused rows
    // expect the second row's values, which makes the row order matter. In the last row only the
    // output is out of range, yet the valid input is not stored either.
    const struct { float input; float output; bool accepted; std::uint32_t inputUs; std::uint32_t outputUs; } cases[] = {
        { 2.5f, 3.0004f, true, 2500, 3000 },
        { 10000.0f, 0.0f, true, 10000000, 0 },
        { -1.0f, 1.0f, false, 10000000, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f, false, 10000000, 0 },
        { 1.0f, 10000.5f, false, 10000000, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (rig.control->setDeviceLatency (c.input, c.output) == ControlResult::ok, c.accepted) << c.input;
        EXPECT_EQ (relaxedLoad (rig.network->inputLatencyUs), c.inputUs) << c.input;
        EXPECT_EQ (relaxedLoad (rig.network->outputLatencyUs), c.outputUs) << c.input;
    }
}

TEST_F (ControlHandleTest, EventsBecomeInterfaceEventsWhileTheirSlotLasts)
{
    const auto slot = openOk (5);
    std::uint32_t generation = 0;
    rig.control->slotState (slot, generation);
    // For helloFlag the flag picks link up or link down and the value passes through; for protocol
    // the flag becomes the code.
    const struct { EventType type; std::uint8_t flag; std::uint32_t kind; std::uint32_t value; std::uint32_t code; } cases[] = {
        { EventType::helloFlag, 1, CORVEL_EVENT_LINK_UP, 0x000100, 0 },
        { EventType::helloFlag, 0, CORVEL_EVENT_LINK_DOWN, 0x000100, 0 },
        { EventType::message, 0, CORVEL_EVENT_MESSAGE, 0, 0 },
        { EventType::aooNotice, 0, CORVEL_EVENT_AOO_ONLY, 0, 0 },
        { EventType::protocol, 7, CORVEL_EVENT_PROTOCOL, 0, 7 },
    };
    for (const auto& c : cases)
    {
        raise (c.type, slot, generation, c.flag, c.type == EventType::helloFlag ? 0x000100 : 0);
        CorvelEvent e;
        ASSERT_TRUE (rig.control->pollEvent (e));
        EXPECT_EQ (e.kind, c.kind);
        EXPECT_EQ (e.slot, slot);
        EXPECT_EQ (e.generation, generation);
        EXPECT_EQ (e.value, c.value);
        EXPECT_EQ (e.code, c.code);
        EXPECT_EQ (e.text1_length, c.type == EventType::message ? 2u : 0u);
        if (c.type == EventType::message)
        {
            EXPECT_EQ (std::string (reinterpret_cast<const char*> (e.text1), e.text1_length), "hi");
            EXPECT_EQ (std::string (reinterpret_cast<const char*> (e.text2), e.text2_length), "there");
        }
    }

    // This event is queued while its slot is open and polled after the slot has closed. Both
    // openings have generation 1, so the generation alone could not tell the two events apart.
    raise (EventType::aooNotice, slot, generation);
    ASSERT_EQ (rig.control->closeSlot (slot), ControlResult::ok);
    rig.drainCommands();
    EXPECT_EQ (openOk (5), slot + 1) << "the cursor moved on";
    raise (EventType::aooNotice, slot + 1, generation); // the new slot's first generation is 1 too
    CorvelEvent e;
    ASSERT_TRUE (rig.control->pollEvent (e)) << "the old slot's event is dropped, the new one's delivered";
    EXPECT_EQ (e.slot, slot + 1);
    EXPECT_FALSE (rig.control->pollEvent (e));
}

TEST_F (ControlHandleTest, ReopenedSlotDropsEventsOfItsEarlierGeneration)
{
    // With the table full, slot 9 is the only one the next peer can get.
    for (std::uint64_t peer = 1; peer <= 16; ++peer)
        openOk (peer);
    ASSERT_EQ (rig.control->closeSlot (9), ControlResult::ok);
    // By the time this event is polled, slot 9 is active again under peer 40. Only the generation,
    // 1 against 2, shows that it belongs to the earlier opening.
    raise (EventType::aooNotice, 9, 1);
    rig.drainCommands();
    EXPECT_EQ (openOk (40), 9u);
    std::uint32_t generation = 0;
    rig.control->slotState (9, generation);
    EXPECT_EQ (generation, 2u);
    CorvelEvent e;
    EXPECT_FALSE (rig.control->pollEvent (e));
}

TEST_F (ControlHandleTest, StatsJoinTheAudioAndNetworkCounters)
{
    // Each counter gets its own number, so a field joined to the wrong counter shows. Mix counter
    // i holds i + 1 and network counter i holds 100 + i: encode_failures reads 8 from index 7.
    // Inserting a counter before one of these shifts the expected values.
    for (int i = 0; i < int (MixCounter::count); ++i)
        bump (rig.mix().counter (MixCounter (i)), std::uint64_t (i + 1));
    for (int i = 0; i < int (NetCounter::count); ++i)
        bump (rig.network->counter (NetCounter (i)), std::uint64_t (100 + i));
    CorvelStats stats;
    rig.control->stats (stats);
    EXPECT_EQ (stats.process_calls, 1u);
    EXPECT_EQ (stats.encode_failures, 8u);
    EXPECT_EQ (stats.not_for_engine, 100u);
    EXPECT_EQ (stats.events_dropped, 103u);
    EXPECT_EQ (stats.send_drops, 106u);
}

TEST_F (ControlHandleTest, PeerInfoOfAnOpenSlot)
{
    CorvelPeerInfo info;
    info.peer_id = 77;
    EXPECT_FALSE (rig.control->peerInfo (3, 0, info));
    EXPECT_EQ (info.peer_id, 77u) << "untouched";

    const auto slot = openOk (0xBEEF);
    rig.process (256); // the slot opens on the audio side; largest block 256 at 48000 Hz
    auto& net = rig.network->slots[slot];
    bump (net.framesAccepted, 5);
    // Times are in microseconds. Polled at 1400000 the last audio is 400 ms old and counts as
    // receiving; at 1600000 it is 600 ms old and does not.
    relaxedStore (net.lastAudioTime, 1000000u);
    relaxedStore (net.roundTripAverage, 20.0f);
    setMark (net.confirmedMark, 1);

    ASSERT_TRUE (rig.control->peerInfo (slot, 1400000, info));
    EXPECT_EQ (info.peer_id, 0xBEEFu);
    EXPECT_EQ (info.slot, slot);
    EXPECT_EQ (info.generation, 1u);
    EXPECT_EQ (info.audio_accepted, 5u);
    EXPECT_EQ (info.receiving, 1u);
    EXPECT_EQ (info.sending, 1u);
    EXPECT_EQ (info.no_report, 1u);
    EXPECT_EQ (info.peer_sends, 1u);
    // Four frames of 120 samples at 48000 Hz, 2.5 ms each.
    EXPECT_FLOAT_EQ (info.jitter_buffer_ms, 10.0f);
    const float blockMs = 256.0f * 1000.0f / 48000.0f;
    // Without a report the 10 ms buffer counts twice: 20 + 20 + 5.33 gives about 45.33 ms.
    EXPECT_FLOAT_EQ (info.round_trip_ms, 2.0f * 10.0f + 20.0f + blockMs);
    relaxedStore (rig.mix().largestBlock, 0u); // as after a new device setup, before its first block
    ASSERT_TRUE (rig.control->peerInfo (slot, 1400000, info));
    EXPECT_FLOAT_EQ (info.round_trip_ms, 2.0f * 10.0f + 20.0f) << "a device that has played no block holds nothing back";
    rig.process (256);

    // These fields act as the peer's report, which counts as present once stateMark is set.
    relaxedStore (net.peerInputLatency, 3000u);
    relaxedStore (net.peerOutputLatency, 4000u);
    relaxedStore (net.peerDelay, 5000u);
    relaxedStore (net.peerWantsAudio, 0u);
    setMark (net.stateMark, 1);
    ASSERT_TRUE (rig.control->peerInfo (slot, 1600000, info));
    EXPECT_EQ (info.receiving, 0u) << "nothing accepted in the last 500 ms";
    EXPECT_EQ (info.sending, 0u) << "the peer does not want this engine's audio";
    EXPECT_EQ (info.report_present, 1u);
    // The peer's 3, 4 and 5 ms now enter the sum, which comes to 42 ms. The block's 5.33 ms is no
    // longer a term, although the block size was restored above.
    EXPECT_FLOAT_EQ (info.round_trip_ms, 10.0f + 3.0f + 10.0f + 10.0f + 4.0f + 5.0f);
}

} // namespace
} // namespace corvel
