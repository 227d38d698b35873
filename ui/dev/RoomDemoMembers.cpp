/*
 * Keeps demo peers in step with the current room's member list: each change of that room drops a
 * former room's peers, then, once a jam server port is known, matches the peers to the list.
 */
#include "ui/dev/RoomDemoMembers.h"

#include "engine/app/RavuCore.h"

namespace ravu::ui::dev
{

RoomDemoMembers::RoomDemoMembers (core::RavuCore& core) : store (core.appStore())
{
    store.addListener (this);
    // A room entered before this object existed gets its peers now, without waiting for a change.
    storeChanged (core::AppStore::currentRoom);
}

RoomDemoMembers::~RoomDemoMembers() { store.removeListener (this); }

RavuEditor::DevWorldMaker RoomDemoMembers::maker()
{
    return [] (RavuEditor& editor) -> std::shared_ptr<void> {
        auto& core = editor.getCore();
        if (! core.runsOwnJamServer() || core.configuration().showcase.isNotEmpty())
            return {};
        return std::make_shared<RoomDemoMembers> (core);
    };
}

void RoomDemoMembers::storeChanged (core::AppStore::Change change)
{
    if (change != core::AppStore::currentRoom)
        return;
    const auto& room = store.state().currentRoom;
    const auto id = room.has_value() ? room->id : juce::String();
    // Leaving gives an empty id, so it also lands here and frees the peers; a change within the
    // same room keeps them.
    if (id != roomId)
    {
        peers.reset();
        roomId = id;
    }
    if (! room.has_value() || room->connection.aooPort <= 0)
        return;
    if (peers == nullptr)
        peers = std::make_unique<DemoPeers>();
    // Members who come in later are brought in as they appear, those who left let go.
    auto others = room->connection.members;
    // Without this the user would get a demo double.
    others.removeString (room->connection.aooUsername);
    peers->keepOnly (others);
    for (const auto& name : others)
        peers->join (name, room->connection);
}

} // namespace ravu::ui::dev
