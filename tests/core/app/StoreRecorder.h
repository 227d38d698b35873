/*
 * Records what a store announces, one list per kind of event, and builds sparsely filled model
 * objects for tests. Each list keeps arrival order, but the order between different kinds is not
 * kept. The recorder registers itself on construction and unregisters on destruction, so the store
 * must outlive it.
 */
#pragma once

#include "core/app/AppStore.h"

#include <vector>

namespace ravu::test
{

/** Listens to a store for its lifetime and records what it hears. */
struct StoreRecorder : core::AppStore::Listener
{
    explicit StoreRecorder (core::AppStore& s) : store (s) { store.addListener (this); }
    ~StoreRecorder() override { store.removeListener (this); }

    void storeChanged (core::AppStore::Change c) override { changes.push_back (c); }
    void noticeReceived (const core::AppStore::Notice& n) override { notices.push_back (n); }
    void chatMessageReceived (const core::ChatMessage& m) override { chats.push_back (m); }
    void storeResynced() override { ++resyncs; }

    // The braces hold two iterators, not two values, so the vector's range constructor runs and
    // turns each Change into an int.
    std::vector<int> changeIds() const { return { changes.begin(), changes.end() }; }
    std::vector<int> noticeKinds() const
    {
        std::vector<int> kinds;
        for (const auto& n : notices)
            kinds.push_back (n.kind);
        return kinds;
    }
    // Leaves the registration in place, so a test can drop the set-up's events and then check one
    // step alone.
    void forget() { changes.clear(); notices.clear(); chats.clear(); resyncs = 0; }

    core::AppStore& store;
    std::vector<core::AppStore::Change> changes;
    std::vector<core::AppStore::Notice> notices;
    std::vector<core::ChatMessage> chats;
    int resyncs = 0;
};

inline core::RoomDetail roomDetail (const char* id, const char* title = "")
{
    core::RoomDetail r;
    r.id = id;
    r.title = title;
    // Counts one member without adding an entry to members, unlike joinedRoom, which counts its
    // list.
    r.memberCount = 1;
    return r;
}

inline core::Invite invite (const char* id, const char* roomId = "r9")
{
    core::Invite i;
    i.id = id;
    i.room.id = roomId;
    i.room.title = "invited";
    return i;
}

inline core::JoinRequest joinRequest (const char* id)
{
    core::JoinRequest j;
    j.id = id;
    return j;
}

inline core::SanctionItem sanction (const char* id, const char* kind = "warning", const char* status = "active")
{
    core::SanctionItem s;
    s.id = id;
    s.kind = kind;
    s.status = status;
    return s;
}

} // namespace ravu::test
