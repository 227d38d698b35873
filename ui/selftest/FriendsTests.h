#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The friend request group: accepting and declining received requests from the notification
    list at home and inside a room, each sent for its own request id, and a failed accept rolled
    back with a toast and retried with the same id. Its state is the requests the fake service saw
    and the ones copied from the store before a row was pressed. */
struct FriendsTests : GroupState<FriendsTests>
{
    explicit FriendsTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    juce::StringArray log;
    std::vector<core::FriendRequest> copied;

    // The sequences, in the order they run.
    void addFriendsHomeListSteps();
    void addFriendsFailureSteps();
    void addFriendsInRoomSteps();

    juce::StringArray friendRequestIds() const;
    /** The notification list, null while it is not open. */
    juce::Component* friendsStep5() const;
    bool friendsStep6 (const juce::String& userId) const;
    void friendsStep9 (const juce::String& text);
    bool listHasAccept() const;
    bool firstCopiedIsFriend() const;
    void friendsStep1();
    void friendsStep2();
    void friendsStep3();
    void friendsStep7();
    void friendsStep8();
    void friendsStep10();
};

} // namespace ravu::ui
