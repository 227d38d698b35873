/*
 * Decides which peers hold a slot in the sound engine, and keeps the shared address table in step
 * with those slots. Changes of membership, permission or engine lead to a pass over the peers that
 * closes unwanted slots before it opens or addresses others. What cannot be done at once is left
 * as a mark on the peer, a deferred close or a wish for another pass, which retry() and later
 * changes take up. Slots opened and closed are queued until takeChanges() collects them. The
 * public methods belong to the message thread.
 */
#include "engine/host/PeerTable.h"

#include "core/base/ThreadCheck.h"
#include "engine/host/MonotonicClock.h"

#include "core/base/AppLog.h"

#include <algorithm>
#include <utility>

namespace ravu::engine
{
namespace
{
    // Worked out from the name's UTF-8 bytes alone, so a deferred close can still be matched to
    // its peer after the peer's entry is gone.
    uint64_t peerIdOf (const juce::String& name)
    {
        return corvel_peer_id (name.toRawUTF8(), name.getNumBytesAsUTF8());
    }

    PeerTable::OpenParams limited (PeerTable::OpenParams params)
    {
        // The unsigned cast sends a negative mode past the last valid one, so it falls back to
        // grow-only like any unknown mode. A latency of 0 becomes 2 frames, and 100 becomes 64.
        const auto mode = uint32_t (params.bufferMode);
        return { std::clamp (params.latencyFrames, 2, 64), mode <= CORVEL_BUFFER_FIXED ? int (mode) : int (CORVEL_BUFFER_GROW_ONLY) };
    }

    void logEngine (const juce::String& text)
    {
        core::AppLog::write ("engine", text);
    }
}

PeerTable::PeerTable (SlotAddresses& a)
    : addresses (a)
{
}

bool PeerTable::join (const juce::String& name, jamnet::Endpoint address)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (name.isEmpty() || ! address.isValid())
        return false;

    auto found = std::find_if (endpoints.begin(), endpoints.end(), [&] (const PeerEndpoint& e) { return e.name == name; });

    if (found == endpoints.end())
    {
        found = endpoints.insert (endpoints.end(), PeerEndpoint {});
        found->name = name;
    }

    // Joining again under a known name updates the address in place and lifts an earlier close().
    found->address = address;
    found->joined = true;
    found->closed = false;
    syncPeerSlots();
    return true;
}

bool PeerTable::leave (const juce::String& name)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto found = std::find_if (endpoints.begin(), endpoints.end(), [&] (const PeerEndpoint& e) { return e.name == name; });

    if (found == endpoints.end())
        return false;

    // Closed while the entry still exists, since the queued change takes its name and generation
    // from it.
    closeEndpointSlot (*found);
    endpoints.erase (found);
    // The slot or address just freed may be what another peer waits for.
    openWaitingSlots();
    return true;
}

void PeerTable::close (const juce::String& name)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    for (auto& endpoint : endpoints)
        if (endpoint.name == name)
        {
            // The entry stays in the list, but the mark keeps later passes from opening a slot for
            // it until the name joins again.
            endpoint.closed = true;
            closeEndpointSlot (endpoint);
        }

    openWaitingSlots();
}

void PeerTable::setAllowed (const juce::StringArray& names, bool restrict)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    allowedNames = names;
    restricting = restrict;
    syncPeerSlots();
}

void PeerTable::clear()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    for (auto& endpoint : endpoints)
        closeEndpointSlot (endpoint);

    endpoints.clear();
}

void PeerTable::attach (CorvelControl* newControl, SlotOpener newOpener)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    control = newControl;
    opener = std::move (newOpener);
    syncPeerSlots();
}

void PeerTable::detach()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Needs the engine pointer still set, so that the closes reach the engine; the pointer is
    // dropped afterwards. The peers stay listed and get slots again at the next attach().
    for (auto& endpoint : endpoints)
        closeEndpointSlot (endpoint);

    control = nullptr;
    opener = nullptr;
    // Deferred closes name slots of the engine being let go and mean nothing to the next one.
    deferred.clear();
}

void PeerTable::retry()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Closes go first, so that the opens below can use the slots they free. Id 0 stands for every
    // peer.
    if (! deferred.empty())
        retryDeferredCloses (0);

    if (resyncNeeded)
        syncPeerSlots();
    else
        openWaitingSlots();
}

std::vector<PeerTable::Snapshot> PeerTable::snapshots() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    std::vector<Snapshot> result;

    for (const auto& e : endpoints)
        result.push_back ({ e.name, juce::String (e.address.ipText()) + ":" + juce::String (e.address.port),
                            e.joined, isAllowed (e), e.slot, e.generation });

    return result;
}

int PeerTable::slotOf (const juce::String& name) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    for (const auto& endpoint : endpoints)
        if (endpoint.name == name)
            return endpoint.slot;

    // The same answer as for a known peer without a slot.
    return -1;
}

std::vector<PeerTable::SlotChange> PeerTable::takeChanges()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return std::exchange (changes, {});
}

//==============================================================================
void PeerTable::syncPeerSlots()
{
    // Reset before the passes, because openSlot() sets it again when the engine cannot take a
    // call.
    resyncNeeded = false;

    // Closes first, so that a slot freed here can go to a peer further down the list, and a moved
    // peer's old address is let go before another peer asks for it.
    for (auto& endpoint : endpoints)
    {
        if (! wantsSlot (endpoint))
            closeEndpointSlot (endpoint);
        else if (endpoint.slot >= 0 && addresses.at (endpoint.slot) != endpoint.address)
            addresses.clear (endpoint.slot);
    }

    for (auto& endpoint : endpoints)
    {
        if (! wantsSlot (endpoint))
            continue;

        if (endpoint.slot >= 0)
            addressSlot (endpoint);
        else
            openSlot (endpoint);
    }
}

void PeerTable::openWaitingSlots()
{
    // Both marks mean that a peer lacks something another one may have given up; without them a
    // full pass is spared.
    if (std::any_of (endpoints.begin(), endpoints.end(), [] (const PeerEndpoint& e) { return e.waitingForSlot || e.unaddressed; }))
        syncPeerSlots();
}

bool PeerTable::wantsSlot (const PeerEndpoint& endpoint) const
{
    // Without an engine no peer wants a slot.
    return endpoint.joined && ! endpoint.closed && isAllowed (endpoint) && control != nullptr;
}

bool PeerTable::isAllowed (const PeerEndpoint& endpoint) const
{
    return ! restricting || allowedNames.contains (endpoint.name);
}

void PeerTable::openSlot (PeerEndpoint& endpoint)
{
    const auto peerId = peerIdOf (endpoint.name);

    // A new slot for a peer waits until the engine has taken the close of its old one.
    if (! retryDeferredCloses (peerId))
    {
        resyncNeeded = true;
        return;
    }

    const auto params = limited (opener != nullptr ? opener (endpoint.name) : OpenParams {});
    uint32_t slot = 0, generation = 0;
    const auto open = [&] { return corvel_control_open_slot (control, peerId, uint32_t (params.latencyFrames),
                                                             uint32_t (params.bufferMode), &slot, &generation); };
    auto result = open();

    // The engine holds a slot for this id that the table has no record of; it is closed and the
    // open tried once more.
    if (result == CORVEL_EHASSLOT)
    {
        if (! closeStaleSlot (peerId, endpoint.name))
        {
            resyncNeeded = true;
            return;
        }

        result = open();
    }

    if (result == CORVEL_ENOSLOT)
    {
        // Every slot is taken: the peer gets the next one that a leave or a close frees.
        if (! std::exchange (endpoint.waitingForSlot, true))
            logEngine (juce::String::fromUTF8 ("칸이 모두 차서 칸을 주지 못함 (") + endpoint.name
                       + juce::String::fromUTF8 ("): 칸이 비면 준다"));
        return;
    }

    endpoint.waitingForSlot = false;

    if (result == CORVEL_OK)
    {
        endpoint.slot = int (slot);
        endpoint.generation = generation;
        addressSlot (endpoint);
        changes.push_back ({ endpoint.name, endpoint.slot, generation });
    }
    else if (result == CORVEL_EBUSY || result == CORVEL_EHASSLOT)
    {
        // The engine could not take the open yet, so the next retry() runs a full pass.
        resyncNeeded = true;
    }
}

void PeerTable::addressSlot (PeerEndpoint& endpoint)
{
    // Peers announce their own addresses, so one may claim another's: the address stays with the
    // slot that had it first, and the receiving side never has to choose between two slots.
    const auto holder = addresses.slotOf (endpoint.address);

    if (holder < 0 || holder == endpoint.slot)
    {
        endpoint.unaddressed = false;
        addresses.set (endpoint.slot, endpoint.address);
        return;
    }

    // The peer keeps its slot without this address until the holder gives it up. Logged once, when
    // the wait begins.
    if (std::exchange (endpoint.unaddressed, true))
        return;

    juce::String holderName;

    for (const auto& other : endpoints)
        if (other.slot == holder)
            holderName = other.name;

    logEngine (juce::String::fromUTF8 ("다른 사람의 칸이 쓰는 주소라 주소를 주지 못함 (") + endpoint.name + ", " + holderName
               + juce::String::fromUTF8 ("의 칸 ") + juce::String (holder) + juce::String::fromUTF8 ("): 주소가 비면 준다"));
}

void PeerTable::closeEndpointSlot (PeerEndpoint& endpoint)
{
    endpoint.waitingForSlot = false;
    endpoint.unaddressed = false;

    if (endpoint.slot < 0)
        return;

    const auto slot = uint32_t (endpoint.slot);
    addresses.clear (endpoint.slot);

    if (control != nullptr && corvel_control_close_slot (control, slot) == CORVEL_EBUSY)
    {
        // The table forgets the slot at once, even though the engine still has it; this record is
        // what gets it closed later.
        deferred.push_back ({ slot, peerIdOf (endpoint.name) });
        logEngine (juce::String::fromUTF8 ("칸 닫기를 미룸 (엔진 대기열이 참, 칸 ") + juce::String (slot)
                   + juce::String::fromUTF8 ("): 다시 닫는다"));
    }

    endpoint.slot = -1;
    // Slot -1 tells of a close, with the generation of the slot that was held.
    changes.push_back ({ endpoint.name, -1, endpoint.generation });
}

bool PeerTable::retryDeferredCloses (uint64_t peerId)
{
    bool allTaken = true;

    for (auto entry = deferred.begin(); entry != deferred.end();)
    {
        if (peerId != 0 && entry->peerId != peerId)
        {
            ++entry;
            continue;
        }

        // By now the slot may be empty or belong to another peer. Closing it then would cut off
        // the wrong one, so such an entry is dropped without a call.
        if (slotHolds (entry->slot, entry->peerId) && corvel_control_close_slot (control, entry->slot) == CORVEL_EBUSY)
        {
            allTaken = false;
            ++entry;
            continue;
        }

        entry = deferred.erase (entry);
    }

    return allTaken;
}

bool PeerTable::closeStaleSlot (uint64_t peerId, const juce::String& name)
{
    for (uint32_t slot = 0; slot < uint32_t (SlotAddresses::slotCount); ++slot)
    {
        if (! slotHolds (slot, peerId))
            continue;

        addresses.clear (int (slot));
        const auto result = corvel_control_close_slot (control, slot);
        const auto prefix = juce::String::fromUTF8 ("엔진에 이미 칸이 있던 사람 (") + name
                            + juce::String::fromUTF8 (", 칸 ") + juce::String (slot) + "): ";

        if (result == CORVEL_EBUSY)
        {
            deferred.push_back ({ slot, peerId });
            logEngine (prefix + juce::String::fromUTF8 ("닫기를 미룸"));
        }
        else
        {
            logEngine (prefix + juce::String::fromUTF8 ("닫고 다시 엶"));
        }

        // A postponed close gives false, so the caller leaves the opening to a later pass.
        return result == CORVEL_OK;
    }

    return false;
}

bool PeerTable::slotHolds (uint32_t slot, uint64_t peerId) const
{
    CorvelPeerInfo info {};
    // The id must match as well as the slot be reported, since slot numbers are used again for
    // other peers.
    return control != nullptr && corvel_control_peer_info (control, slot, monotonicMicros(), &info) == 1
           && info.peer_id == peerId;
}

} // namespace ravu::engine
