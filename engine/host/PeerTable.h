#pragma once

#include "engine/host/SlotAddresses.h"

#include "corvel.h"

#include <functional>
#include <vector>

#include <juce_core/juce_core.h>

namespace ravu::engine
{

/** The peers of the joined group and their slots in the attached sound engine: a peer gets a
    slot while it is joined, not closed by the host, allowed and an engine is attached, and
    loses it otherwise. Keeps the slot address table current and retries the closes and opens
    that the engine's full command queue refused, so no close is ever lost. A peer that finds
    every slot taken waits for one and gets the first that a leave or a close frees; one whose
    address another peer's slot holds has its slot unaddressed until that peer lets it go.

    Slot changes are collected and handed out by takeChanges(), in the order they happened.
    Message thread only; the transport owns it. */
class PeerTable
{
public:
    /** What a slot opens with: latency 2..64 frames, one of the engine's buffer modes. */
    struct OpenParams
    {
        int latencyFrames = 2;
        int bufferMode = 0;
    };

    using SlotOpener = std::function<OpenParams (const juce::String& peer)>;

    struct Snapshot
    {
        juce::String name;
        juce::String address;   // "192.0.2.7:40000"
        bool joined = false;
        bool allowed = false;
        int slot = -1;
        uint32_t generation = 0;
    };

    /** A peer got a slot (0..15) or lost it (-1, with the generation it had). */
    struct SlotChange
    {
        juce::String peer;
        int slot = -1;
        uint32_t generation = 0;
    };

    explicit PeerTable (SlotAddresses& addresses);

    /** The AOO client reported the peer at that address: it is joined and no longer closed.
        False, changing nothing, for an empty name or an address that is not IPv4. */
    bool join (const juce::String& name, jamnet::Endpoint address);

    /** Closes the peer's slot and forgets it; false when the peer was not known. */
    bool leave (const juce::String& name);

    /** Closes the peer's slot until it joins again. */
    void close (const juce::String& name);

    /** With restrict, only the named peers (exact names) have slots; without, every peer. */
    void setAllowed (const juce::StringArray& names, bool restrict);

    /** Closes every slot and forgets every peer. */
    void clear();

    /** Opens slots through this control handle from now on. */
    void attach (CorvelControl* control, SlotOpener opener);

    /** Closes every slot, then forgets the control handle, the opener and the pending closes. */
    void detach();

    /** The timer's step: retries refused closes and, when one was refused, the slot opens. */
    void retry();

    bool hasPendingWork() const noexcept { return ! deferred.empty() || resyncNeeded; }

    std::vector<Snapshot> snapshots() const;

    /** The slot of the peer of that name, or -1. */
    int slotOf (const juce::String& name) const;

    std::vector<SlotChange> takeChanges();

private:
    struct PeerEndpoint
    {
        juce::String name;
        jamnet::Endpoint address;
        bool joined = false;
        bool closed = false;
        int slot = -1;
        uint32_t generation = 0;
        bool waitingForSlot = false;   // wants a slot; all were taken
        bool unaddressed = false;      // has a slot; another slot holds its address
    };

    /** A slot close the engine refused with its queue full. */
    struct DeferredClose
    {
        uint32_t slot = 0;
        uint64_t peerId = 0;
    };

    SlotAddresses& addresses;
    std::vector<PeerEndpoint> endpoints;
    juce::StringArray allowedNames;
    bool restricting = true;
    CorvelControl* control = nullptr;
    SlotOpener opener;
    std::vector<DeferredClose> deferred;
    bool resyncNeeded = false;
    std::vector<SlotChange> changes;

    void syncPeerSlots();
    void openWaitingSlots();
    bool wantsSlot (const PeerEndpoint&) const;
    bool isAllowed (const PeerEndpoint&) const;
    void openSlot (PeerEndpoint&);
    void addressSlot (PeerEndpoint&);
    void closeEndpointSlot (PeerEndpoint&);
    bool retryDeferredCloses (uint64_t peerId);
    bool closeStaleSlot (uint64_t peerId, const juce::String& name);
    bool slotHolds (uint32_t slot, uint64_t peerId) const;
};

} // namespace ravu::engine
