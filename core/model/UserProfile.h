#pragma once

#include "core/model/Review.h"
#include "core/model/Room.h"
#include "core/model/SocialLink.h"

#include <optional>
#include <vector>

namespace ravu::core
{

/** What the viewer has already reported about a user. */
struct ReportState
{
    std::optional<juce::String> roomId; // the room they share; absent when none
    bool reportedInRoom = false;
    bool photoReported = false;

    bool operator== (const ReportState&) const = default;
};

/** Another user's profile as the signed-in user (the viewer) sees it. */
struct UserProfile
{
    UserPublic user;
    juce::String relation = "none"; // "none", "friend", "request_sent", "request_received" or "blocked_by_me"
    std::optional<juce::String> status; // "online", "in_room" or "offline", when visible
    std::optional<juce::String> lastSeenAt;
    std::optional<RoomRef> room;
    bool canSendFriendRequest = false;
    bool canInvite = false;
    std::optional<ReportState> report;
    std::optional<ReviewSummary> reviewSummary;
    std::optional<ReviewState> myReview;
    std::optional<std::vector<SocialLink>> socialLinks;

    bool operator== (const UserProfile&) const = default;
};

/** A person the viewer played with recently, the room where they met and the viewer's review
    state towards them. */
struct RecentMember
{
    UserPublic user;
    RoomBrief room;
    std::optional<juce::String> lastTogetherAt;
    std::optional<ReviewState> myReview;

    bool operator== (const RecentMember&) const = default;
};

// Writers and readers in the service's JSON form. Pure; any thread, on values the caller owns.

/** "room_id" as null when absent. */
juce::var toJson (const ReportState& report);
bool fromJson (const juce::var& value, ReportState& report);

/** Absent optionals as null, except "social_links", which is left out. */
juce::var toJson (const UserProfile& profile);

/** "review_summary" and "my_review" are read leniently: a malformed one is left out and never
    fails the profile. An unreadable "room" or "report" fails and keeps what it held. */
bool fromJson (const juce::var& value, UserProfile& profile);

/** "last_together_at" and "my_review" as null when absent; "room" always {"id", "title"}. */
juce::var toJson (const RecentMember& member);

/** "my_review" is read leniently, as in a profile. */
bool fromJson (const juce::var& value, RecentMember& member);

} // namespace ravu::core
