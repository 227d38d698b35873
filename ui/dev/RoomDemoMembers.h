#pragma once

#include "core/app/AppStore.h"
#include "ui/app/RavuEditor.h"
#include "ui/dev/DemoPeers.h"

namespace ravu::core
{
class RavuCore;
}

namespace ravu::ui::dev
{

/** In the development world on its own jam server, the other members of the room the user is
    in play there as demo members (silence, with engines of their own), so their rows connect
    and their latency shows as in a real room. Leaving the room lets them go. Message thread only. */
class RoomDemoMembers : private core::AppStore::Listener
{
public:
    explicit RoomDemoMembers (core::RavuCore& core);
    ~RoomDemoMembers() override;

    /** The editor's maker: demo members when the fake runs its own jam server, outside the
        showcase (whose scenes bring in their members themselves). */
    static RavuEditor::DevWorldMaker maker();

private:
    core::AppStore& store;
    juce::String roomId;
    std::unique_ptr<DemoPeers> peers;

    void storeChanged (core::AppStore::Change change) override;
};

} // namespace ravu::ui::dev
