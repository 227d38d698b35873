#pragma once

#include "core/app/AppStore.h"
#include "core/service/ApiClient.h"
#include "core/base/Liveness.h"

#include <memory>

namespace ravu::core
{

/** The operations on the room the user is in: the host changes its settings, hands over the
    host role, removes members, closes it and answers join requests; while the user hosts a
    public room that needs approval, its join requests are loaded into the store. Every
    operation works on the store's current room at the call; without one nothing is sent and
    the callback is dropped. Answers for a room that is no longer current leave the store
    alone. Message thread only. */
class RoomController : public AppStore::Listener
{
public:
    template <typename T>
    using Callback = std::function<void (Result<T>)>;

    RoomController (ApiClient& api, AppStore& store);
    ~RoomController() override;

    /** The main window's toasts for failures that concern another member or a request. */
    std::function<void (ErrorCode)> onActionFailed;

    /** Set when the current room ended because this user closed it; the main window clears it. */
    bool closedByMe = false;

    void updateRoom (const RoomPatch& patch, Callback<RoomDetail> callback);
    void transferHost (const juce::String& userId, Callback<RoomDetail> callback);
    void kick (const juce::String& userId, Callback<Done> callback);
    void closeRoom (Callback<Done> callback);
    void acceptJoinRequest (const juce::String& requestId, Callback<RoomDetail> callback);
    void declineJoinRequest (const juce::String& requestId);
    void refreshJoinRequests();

    // AppStore::Listener
    void storeChanged (AppStore::Change) override;

private:
    juce::String currentRoomId() const;
    bool isCurrent (const juce::String& roomId) const { return roomId == currentRoomId(); }
    /** Still the current room, and the channel brought no update of it since the request went:
        such an update is newer than the answer, which would drop a member who joined meanwhile. */
    bool isCurrentAsSent (const juce::String& roomId, int updatesWhenSent) const
    {
        return isCurrent (roomId) && store.currentRoomUpdates() == updatesWhenSent;
    }
    void reportFailure (ErrorCode code);

    ApiClient& api;
    AppStore& store;
    bool wasHost = false;
    juce::String lastRoomId;
    Liveness alive;

    JUCE_DECLARE_NON_COPYABLE (RoomController)
};

} // namespace ravu::core
