#include "core/model/UserProfile.h"

#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const ReportState& report)
{
    auto* o = new juce::DynamicObject();
    putOptional (*o, "room_id", report.roomId);
    o->setProperty ("reported_in_room", report.reportedInRoom);
    o->setProperty ("photo_reported", report.photoReported);
    return juce::var (o);
}

bool fromJson (const juce::var& value, ReportState& report)
{
    FieldReader r (value);
    readOptionalText (r, "room_id", report.roomId);
    readFlag (r, "reported_in_room", report.reportedInRoom);
    readFlag (r, "photo_reported", report.photoReported);
    return r.ok;
}

juce::var toJson (const UserProfile& profile)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("user", toJson (profile.user));
    o->setProperty ("relation", profile.relation);
    putOptional (*o, "status", profile.status);
    putOptional (*o, "last_seen_at", profile.lastSeenAt);
    putOptionalRoomRef (*o, "room", profile.room);
    o->setProperty ("can_send_friend_request", profile.canSendFriendRequest);
    o->setProperty ("can_invite", profile.canInvite);
    putReport (*o, "report", profile.report);
    putOptionalRecord (*o, "review_summary", profile.reviewSummary);
    putOptionalReviewState (*o, "my_review", profile.myReview);
    return putSocialLinks (juce::var (o), profile.socialLinks);
}

bool fromJson (const juce::var& value, UserProfile& profile)
{
    FieldReader r (value);
    readRecord (r, "user", profile.user);
    readText (r, "relation", profile.relation);
    readOptionalText (r, "status", profile.status);
    readOptionalText (r, "last_seen_at", profile.lastSeenAt);
    readOptionalRoomRef (r, "room", profile.room);
    readFlag (r, "can_send_friend_request", profile.canSendFriendRequest);
    readFlag (r, "can_invite", profile.canInvite);
    readOptionalRecord (r, "report", profile.report);
    readLeniently (r, "review_summary", profile.reviewSummary);
    readLeniently (r, "my_review", profile.myReview);
    readSocialLinks (value, "social_links", profile.socialLinks);
    return r.ok;
}

juce::var toJson (const RecentMember& member)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("user", toJson (member.user));
    o->setProperty ("room", toJson (member.room));
    putOptional (*o, "last_together_at", member.lastTogetherAt);
    putOptionalReviewState (*o, "my_review", member.myReview);
    return juce::var (o);
}

bool fromJson (const juce::var& value, RecentMember& member)
{
    FieldReader r (value);
    readRecord (r, "user", member.user);
    readRecord (r, "room", member.room);
    readOptionalText (r, "last_together_at", member.lastTogetherAt);
    readLeniently (r, "my_review", member.myReview);
    return r.ok;
}

void putReport (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<ReportState>& report)
{
    putOptionalRecord (object, key, report);
}

} // namespace ravu::core
