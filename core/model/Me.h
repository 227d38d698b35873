#pragma once

#include "core/model/SocialLink.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace ravu::core
{

/** Who may send the user friend requests and room invites. */
struct PrivacySettings
{
    juce::String friendRequests = "everyone"; // "everyone" or "none"
    juce::String roomInvites = "friends";     // "friends" or "none"

    bool operator== (const PrivacySettings&) const = default;
};

/** A suspension of the account; also the details of a "suspended" error and realtime event. */
struct Suspension
{
    std::optional<juce::String> until; // time text; absent when it has no end
    bool permanent = false;
    juce::String reason;

    bool operator== (const Suspension&) const = default;
};

/** The signed-in user with the private fields of the account. */
struct Me
{
    juce::String id;
    juce::String username;
    std::optional<juce::String> nickname;
    std::optional<juce::String> part;
    juce::String email;
    bool emailVerified = false;
    std::optional<juce::String> pendingEmail;
    PrivacySettings settings;
    juce::String createdAt;
    std::optional<Suspension> suspension;
    std::optional<int> termsVersion;
    bool termsRequired = false;
    std::optional<juce::String> photoVersion;
    std::optional<std::vector<SocialLink>> socialLinks; // absent when the answer did not carry them

    bool operator== (const Me&) const = default;
};

/** The changes one PATCH "/me" carries; only the present members are sent. */
struct MePatch
{
    std::optional<juce::String> nickname;
    std::optional<juce::String> part;
    std::optional<juce::String> friendRequests;
    std::optional<juce::String> roomInvites;
    std::optional<std::vector<SocialLink>> socialLinks; // the complete new list; empty removes all

    bool operator== (const MePatch&) const = default;
};

// Writers and readers in the service's JSON form. Pure; any thread.

juce::var toJson (const PrivacySettings& settings);
bool fromJson (const juce::var& value, PrivacySettings& settings);

juce::var toJson (const Suspension& suspension);
bool fromJson (const juce::var& value, Suspension& suspension);

/** "social_links" only when present; the other optionals as null. */
juce::var toJson (const Me& me);

/** A missing "settings" fails and leaves both texts empty; a missing "terms_required" is false;
    unreadable social links are skipped without failing. */
bool fromJson (const juce::var& value, Me& me);

/** Only the present members; "settings" holds the present privacy changes. */
juce::var toJson (const MePatch& patch);

/** The strict reading of a PATCH "/me" body: only the keys it holds are looked at; a key of the
    wrong kind (null included) fails, and "social_links" must be a list of links throughout. */
bool fromJson (const juce::var& value, MePatch& patch);

} // namespace ravu::core
