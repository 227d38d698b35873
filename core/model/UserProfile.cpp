/*
 * Converts the three records to and from JSON. Each has one table that its writer and its reader
 * both use, so a key or a field's form is set once for both directions. The exceptions to the
 * plain form stand as flags in the tables, not as code in the functions.
 */
#include "core/model/UserProfile.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<ReportState> reportFields[] = {
    field<&ReportState::roomId> ("room_id"),
    field<&ReportState::reportedInRoom> ("reported_in_room"),
    field<&ReportState::photoReported> ("photo_reported"),
};

// The flags are independent: lenient concerns reading, omitted concerns writing. An absent
// my_review is therefore still written as null, while an absent social_links leaves no key at all.
constexpr Field<UserProfile> profileFields[] = {
    field<&UserProfile::user> ("user"),
    field<&UserProfile::relation> ("relation"),
    field<&UserProfile::status> ("status"),
    field<&UserProfile::lastSeenAt> ("last_seen_at"),
    field<&UserProfile::room> ("room"),
    field<&UserProfile::canSendFriendRequest> ("can_send_friend_request"),
    field<&UserProfile::canInvite> ("can_invite"),
    field<&UserProfile::report> ("report"),
    field<&UserProfile::reviewSummary, FieldForm::lenient> ("review_summary"),
    field<&UserProfile::myReview, FieldForm::lenient> ("my_review"),
    field<&UserProfile::socialLinks, FieldForm::lenient | FieldForm::omitted> ("social_links"),
};

// The room is a plain member here, not an optional as in a profile, so there is always one to
// write.
constexpr Field<RecentMember> recentFields[] = {
    field<&RecentMember::user> ("user"),
    field<&RecentMember::room> ("room"),
    field<&RecentMember::lastTogetherAt> ("last_together_at"),
    field<&RecentMember::myReview, FieldForm::lenient> ("my_review"),
};
} // namespace

juce::var toJson (const ReportState& report) { return writeFields (reportFields, report); }
bool fromJson (const juce::var& value, ReportState& report) { return readFields (value, reportFields, report); }

juce::var toJson (const UserProfile& profile) { return writeFields (profileFields, profile); }
bool fromJson (const juce::var& value, UserProfile& profile) { return readFields (value, profileFields, profile); }

juce::var toJson (const RecentMember& member) { return writeFields (recentFields, member); }
bool fromJson (const juce::var& value, RecentMember& member) { return readFields (value, recentFields, member); }

} // namespace ravu::core
