#pragma once

#include "core/model/RoomDetail.h"

#include <memory>
#include <vector>

namespace ravu::ui::dev
{

/** Stand-ins for the showcase's demo members on the jam server: each logs in under the member's
    id with an engine of its own, joins the room's group and plays silence at a device's pace,
    so the program's link to it comes up as to any musician's. Message thread only; each peer's
    block thread stops and is joined when the object goes. */
class DemoPeers
{
public:
    DemoPeers();
    ~DemoPeers();

    /** Brings the member onto the room's jam server; a member already there is left alone. */
    void join (const juce::String& userId, const core::RoomConnection& room);

    /** Lets go of every member not named. */
    void keepOnly (const juce::StringArray& userIds);

private:
    struct Peer;
    std::vector<std::unique_ptr<Peer>> peers;
};

} // namespace ravu::ui::dev
