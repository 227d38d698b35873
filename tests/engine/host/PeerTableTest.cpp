/*
 * Checks the peer table against a real engine, comparing its own answers with the shared address
 * map and with the engine's record of who holds a slot. Joining, leaving, closing and changing the
 * allowed names open or close slots, and each such step leaves change entries that takeChanges
 * hands out once, so tests drain them before the step they examine. Slot commands pass through an
 * engine queue that empties only when a test calls process. That lets tests hold a close back,
 * watch it stay pending and then see retry finish it.
 */
#include "engine/host/PeerTable.h"

#include "TestEngine.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ravu::engine
{
namespace
{
    using Change = PeerTable::SlotChange;

    const jamnet::Endpoint bobAddress { 0x7f000001, 40001 };
    const jamnet::Endpoint carolAddress { 0x7f000001, 40002 };

    /** A table over a real engine (own name "alice") that lets every peer have a slot. No
        engine thread runs, so the engine's command queues fill only as the test wants. */
    class PeerTableTest : public ::testing::Test
    {
    protected:
        // The order of these members matters: the table is built from the address map and attached
        // to the engine, and reverse destruction removes the table while both still exist.
        test::TestEngine engine { "band", "pw", "alice" };
        SlotAddresses addresses;
        PeerTable table { addresses };

        void SetUp() override
        {
            ASSERT_TRUE (engine.isValid());
            table.attach (engine.control(), {});
            // False means that the list does not restrict anyone. With true, the same empty list
            // would close every slot.
            table.setAllowed ({}, false);
        }

        /** Fills the engine's control queue until it refuses. */
        void fillEngineQueue()
        {
            // Repeats a command that touches no slot until the queue answers busy, leaving no room
            // for a later open or close. The bound turns an endless loop into a failure.
            for (int i = 0; i < 1000; ++i)
                if (corvel_control_set_send_format (engine.control(), CORVEL_FORMAT_PCM16, 1) == CORVEL_EBUSY)
                    return;

            FAIL() << "the engine's queue never filled";
        }

        /** Opens and closes slots until the engine's next one is its last, so the one after that is 0. */
        void turnSlotsToTheLast()
        {
            // Relies on the engine handing out slots in rotation rather than reusing the one just
            // freed. Each round uses up one index, so one full turn is enough to meet the wanted
            // one.
            for (int i = 0; i < SlotAddresses::slotCount; ++i)
            {
                ASSERT_TRUE (table.join ("turn", { 0x7f000001, 41000 }));
                const auto slot = table.slotOf ("turn");
                table.leave ("turn");
                engine.process (0.0f);   // the audio side takes the queued commands

                // Stopping at slotCount - 2 leaves slotCount - 1 for the next peer to open and 0
                // for the one after it.
                if (slot == SlotAddresses::slotCount - 2)
                    return;
            }

            FAIL() << "the engine's slots never turned";
        }

        // Asks the engine instead of the table, so a slot the table has already given up still
        // shows while its close waits. The engine knows peers by an id computed from the name's
        // bytes, hence the comparison of ids.
        bool engineSlotHolds (int slot, const char* name)
        {
            CorvelPeerInfo info {};
            return corvel_control_peer_info (engine.control(), uint32_t (slot), 0, &info) == 1
                   && info.peer_id == corvel_peer_id (name, std::strlen (name));
        }
    };
}

TEST_F (PeerTableTest, PeerWithoutNameOrIPv4AddressChangesNothing)
{
    // An empty name, a default endpoint, a zero port and a zero IP are each refused. The cases
    // share one table, so an entry left by one would also show in the next.
    const struct { const char* name; jamnet::Endpoint address; } cases[] = {
        { "", bobAddress },
        { "bob", {} },
        { "bob", { 0x7f000001, 0 } },
        { "bob", { 0, 40001 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (table.join (c.name, c.address)) << c.name;
        EXPECT_TRUE (table.snapshots().empty());
        EXPECT_TRUE (table.takeChanges().empty());
    }
}

TEST_F (PeerTableTest, JoinedPeerGetsSlotWithItsAddress)
{
    ASSERT_TRUE (table.join ("bob", bobAddress));

    const auto changes = table.takeChanges();
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].peer, "bob");
    ASSERT_GE (changes[0].slot, 0);
    EXPECT_EQ (addresses.slotOf (bobAddress), changes[0].slot);
    EXPECT_TRUE (engineSlotHolds (changes[0].slot, "bob"));

    const auto peers = table.snapshots();
    ASSERT_EQ (peers.size(), 1u);
    EXPECT_EQ (peers[0].address, "127.0.0.1:40001");
    EXPECT_TRUE (peers[0].joined);
    EXPECT_TRUE (peers[0].allowed);
    EXPECT_EQ (peers[0].slot, changes[0].slot);
    EXPECT_EQ (peers[0].generation, changes[0].generation);
}

TEST_F (PeerTableTest, ClosedPeerStaysClosedUntilItJoinsAgain)
{
    table.join ("bob", bobAddress);
    const auto opened = table.takeChanges().at (0);

    table.close ("bob");
    // The closing entry has slot -1 but keeps the generation of the opening it ends, which ties it
    // to that opening.
    EXPECT_THAT (table.takeChanges(), ::testing::ElementsAre (::testing::AllOf (
                     ::testing::Field (&Change::slot, -1), ::testing::Field (&Change::generation, opened.generation))));
    EXPECT_EQ (addresses.slotOf (bobAddress), -1);
    EXPECT_FALSE (engineSlotHolds (opened.slot, "bob"));

    // Applying the allowed names again reopens peers that merely lack a slot, but a peer closed by
    // name has to join again, although its entry is still listed.
    table.setAllowed ({}, false);
    EXPECT_EQ (table.slotOf ("bob"), -1);
    ASSERT_EQ (table.snapshots().size(), 1u);

    table.join ("bob", bobAddress);
    EXPECT_GE (table.slotOf ("bob"), 0);
}

TEST_F (PeerTableTest, AllowedNamesDecideWhoHasSlots)
{
    table.join ("bob", bobAddress);
    table.join ("carol", carolAddress);

    // The steps build on each other: the third starts with only bob open, so it must close bob and
    // open carol in a single call.
    const struct { juce::StringArray names; bool restrict; bool bob, carol; } steps[] = {
        { {}, true, false, false },           // restricted to nobody: every slot closes
        { { "bob" }, true, true, false },
        { { "Bob", "carol" }, true, false, true },   // names compare exactly
        { {}, false, true, true },            // no restriction: every peer reopens
    };

    for (const auto& step : steps)
    {
        table.setAllowed (step.names, step.restrict);
        EXPECT_EQ (table.slotOf ("bob") >= 0, step.bob) << step.names.joinIntoString (",");
        EXPECT_EQ (table.slotOf ("carol") >= 0, step.carol) << step.names.joinIntoString (",");
        EXPECT_EQ (addresses.slotOf (bobAddress) >= 0, step.bob);
        // Losing permission takes away the slot, not the entry, which is how the last step can
        // reopen both without a new join.
        EXPECT_EQ (table.snapshots().size(), 2u);
    }
}

TEST_F (PeerTableTest, LeavingPeerLosesSlotAndEntry)
{
    table.join ("bob", bobAddress);
    const auto slot = table.slotOf ("bob");
    table.takeChanges();

    EXPECT_TRUE (table.leave ("bob"));
    EXPECT_EQ (table.takeChanges().size(), 1u);
    EXPECT_TRUE (table.snapshots().empty());
    EXPECT_FALSE (engineSlotHolds (slot, "bob"));
    // The result tells whether the peer was known, so leaving a second time gives false.
    EXPECT_FALSE (table.leave ("bob"));
}

TEST_F (PeerTableTest, DetachClosesEverySlotAndAttachReopens)
{
    table.join ("bob", bobAddress);
    table.join ("carol", carolAddress);
    table.takeChanges();

    table.detach();
    EXPECT_EQ (table.takeChanges().size(), 2u);
    EXPECT_EQ (addresses.slotOf (bobAddress), -1);
    EXPECT_EQ (addresses.slotOf (carolAddress), -1);

    // Nobody joins again here: the entries outlive the detach, and attaching opens a slot for each
    // of them.
    table.attach (engine.control(), [] (const juce::String&) { return PeerTable::OpenParams { 8, 1 }; });
    EXPECT_EQ (table.takeChanges().size(), 2u);
    EXPECT_GE (table.slotOf ("bob"), 0);
    EXPECT_GE (table.slotOf ("carol"), 0);
}

TEST_F (PeerTableTest, OpenParametersOutOfRangeAreBroughtIntoRange)
{
    // Attaching again replaces the empty parameter source from SetUp. Between them the two peers
    // try a value too low and one too high for both parameters; the test sees only that the slots
    // open, not which values were used.
    table.attach (engine.control(), [] (const juce::String& peer)
    {
        return peer == "bob" ? PeerTable::OpenParams { 0, 5 } : PeerTable::OpenParams { 1000, -1 };
    });

    table.join ("bob", bobAddress);
    table.join ("carol", carolAddress);
    EXPECT_GE (table.slotOf ("bob"), 0);
    EXPECT_GE (table.slotOf ("carol"), 0);
}

TEST_F (PeerTableTest, CloseRefusedByFullQueueIsRetriedBeforeThePeerReopens)
{
    test::LogCapture log;
    table.join ("bob", bobAddress);
    const auto first = table.slotOf ("bob");
    table.takeChanges();

    // Filled only after bob's slot is open, so that the close is the command the queue refuses.
    fillEngineQueue();
    table.close ("bob");

    // Unaddressed and reported closed at once, although the engine still holds the slot.
    EXPECT_EQ (table.takeChanges().size(), 1u);
    EXPECT_EQ (addresses.slotOf (bobAddress), -1);
    EXPECT_TRUE (engineSlotHolds (first, "bob"));
    EXPECT_EQ (log.count ("engine", ("칸 닫기를 미룸 (엔진 대기열이 참, 칸 " + std::to_string (first) + "): 다시 닫는다").c_str()), 1);

    table.join ("bob", bobAddress);
    // Nothing has drained the queue yet, so this retry cannot get the close through, and bob must
    // wait without a slot even though the join was accepted.
    table.retry();
    EXPECT_EQ (table.slotOf ("bob"), -1);
    EXPECT_TRUE (table.hasPendingWork());

    for (int block = 0; block < 100 && table.slotOf ("bob") < 0; ++block)
    {
        engine.process (0.0f);   // the audio side takes queued commands
        table.retry();
    }

    const auto second = table.slotOf ("bob");
    ASSERT_GE (second, 0);
    EXPECT_TRUE (engineSlotHolds (second, "bob"));
    // The new slot may have the old index or another one. If it is another, the old slot must no
    // longer hold bob, or the engine would have him twice.
    EXPECT_TRUE (second == first || ! engineSlotHolds (first, "bob"));
    EXPECT_FALSE (table.hasPendingWork());
}

/** The engine still holds a slot for the peer (its queue free or full when the peer joins). */
class StaleSlotTest : public PeerTableTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P (StaleSlotTest, IsClosedBeforeThePeerGetsItsNewSlot)
{
    const bool queueFull = GetParam();
    test::LogCapture log;
    uint32_t stale = 0, generation = 0;
    // Opened directly on the engine, behind the table's back, so the table first meets this slot
    // when bob joins.
    ASSERT_EQ (corvel_control_open_slot (engine.control(), corvel_peer_id ("bob", 3), 2, 0, &stale, &generation), CORVEL_OK);

    if (queueFull)
        fillEngineQueue();

    ASSERT_TRUE (table.join ("bob", bobAddress));
    const auto logged = "엔진에 이미 칸이 있던 사람 (bob, 칸 " + std::to_string (stale) + "): " + (queueFull ? "닫기를 미룸" : "닫고 다시 엶");
    EXPECT_EQ (log.count ("engine", logged.c_str()), 1);
    // With a free queue the stale slot is closed and a new one opened within the join, and the
    // loop below never runs. With a full queue the join still succeeds, but the slot comes only
    // after process and retry.
    EXPECT_EQ (table.slotOf ("bob") >= 0, ! queueFull);

    for (int block = 0; block < 100 && table.slotOf ("bob") < 0; ++block)
    {
        engine.process (0.0f);
        table.retry();
    }

    const auto slot = table.slotOf ("bob");
    ASSERT_GE (slot, 0);
    EXPECT_TRUE (engineSlotHolds (slot, "bob"));
    EXPECT_FALSE (table.hasPendingWork());
}

INSTANTIATE_TEST_SUITE_P (EngineQueue, StaleSlotTest, ::testing::Values (false, true),
                          [] (const auto& info) { return std::string (info.param ? "Full" : "Free"); });

} // namespace ravu::engine

namespace ravu::engine
{

TEST_F (PeerTableTest, PeerRefusedForWantOfASlotGetsTheNextFreedOne)
{
    // Leaving removes peer3's entry while closing keeps it, so the second case also shows that a
    // closed peer does not take its slot back ahead of the waiting one.
    const struct { const char* how; void (*free) (PeerTable&); } cases[] = {
        { "leave", [] (PeerTable& t) { t.leave ("peer3"); } },
        { "close", [] (PeerTable& t) { t.close ("peer3"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        test::LogCapture log;
        table.clear();

        for (int i = 0; i < SlotAddresses::slotCount; ++i)
            ASSERT_TRUE (table.join ("peer" + juce::String (i), { 0x7f000001, uint16_t (41000 + i) }));

        // Joining succeeds even with every slot taken: the peer is recorded and waits.
        ASSERT_TRUE (table.join ("late", { 0x7f000001, 42000 }));
        table.setAllowed ({}, false);   // another synchronisation: still no slot, no second log line
        EXPECT_EQ (table.slotOf ("late"), -1);
        EXPECT_EQ (log.count ("engine", "칸이 모두 차서 칸을 주지 못함 (late): 칸이 비면 준다"), 1);

        const auto freed = table.slotOf ("peer3");
        // Drops the entries from filling the table, so the two counted below are peer3's closing,
        // then late's opening.
        table.takeChanges();
        c.free (table);

        EXPECT_EQ (table.slotOf ("late"), freed);
        EXPECT_TRUE (engineSlotHolds (freed, "late"));
        EXPECT_EQ (addresses.slotOf ({ 0x7f000001, 42000 }), freed);
        const auto changes = table.takeChanges();
        ASSERT_EQ (changes.size(), 2u);
        EXPECT_EQ (changes[1].peer, "late");
        EXPECT_EQ (changes[1].slot, freed);
    }
}

TEST_F (PeerTableTest, AddressThatAnotherSlotHoldsIsNotGivenToASecondPeer)
{
    // Carol gives up the address either by leaving or by joining again from a different one, which
    // moves her entry.
    const struct { const char* how; void (*free) (PeerTable&); } cases[] = {
        { "leave", [] (PeerTable& t) { t.leave ("carol"); } },
        { "move", [] (PeerTable& t) { t.join ("carol", bobAddress); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        test::LogCapture log;
        table.clear();
        // Carol then gets the last slot and mallory slot 0. In the opposite order, a plain
        // lowest-slot lookup would find carol anyway and the test would prove nothing.
        turnSlotsToTheLast();

        // mallory claims carol's address and gets the lower slot, which the first match would find.
        ASSERT_TRUE (table.join ("carol", carolAddress));
        ASSERT_TRUE (table.join ("mallory", carolAddress));
        const auto mallory = table.slotOf ("mallory");
        ASSERT_GE (mallory, 0);
        ASSERT_LT (mallory, table.slotOf ("carol"));

        EXPECT_EQ (addresses.slotOf (carolAddress), table.slotOf ("carol"));
        // Mallory has a slot in the engine, but its place in the address map stays empty, so the
        // shared address still leads to carol alone.
        EXPECT_FALSE (addresses.at (mallory).isValid());
        const auto logged = "다른 사람의 칸이 쓰는 주소라 주소를 주지 못함 (mallory, carol의 칸 " + std::to_string (table.slotOf ("carol")) + "): 주소가 비면 준다";
        EXPECT_EQ (log.count ("engine", logged.c_str()), 1);

        // Once carol lets the address go, it is mallory's.
        c.free (table);
        // The address goes to the slot mallory already has, without another join.
        EXPECT_EQ (addresses.slotOf (carolAddress), mallory);
    }
}

} // namespace ravu::engine
