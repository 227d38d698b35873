/*
 * Converts the signed-in user, its nested records and the changes of a profile patch to and from
 * JSON. The plain records go straight through their tables. The patch differs: absent members mean
 * "no change", its two privacy members share one nested object, and its link list is read whole,
 * so two of its rows use functions of their own.
 */
#include "core/model/Me.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<PrivacySettings> settingsFields[] = {
    field<&PrivacySettings::friendRequests> ("friend_requests"),
    field<&PrivacySettings::roomInvites> ("room_invites"),
};

constexpr Field<Suspension> suspensionFields[] = {
    field<&Suspension::until> ("until"),
    field<&Suspension::permanent> ("permanent"),
    field<&Suspension::reason> ("reason"),
};

constexpr Field<Me> meFields[] = {
    field<&Me::id> ("id"),
    field<&Me::username> ("username"),
    field<&Me::nickname> ("nickname"),
    field<&Me::part> ("part"),
    field<&Me::email> ("email"),
    field<&Me::emailVerified> ("email_verified"),
    field<&Me::pendingEmail> ("pending_email"),
    field<&Me::settings> ("settings"),
    field<&Me::createdAt> ("created_at"),
    field<&Me::suspension> ("suspension"),
    field<&Me::termsVersion> ("terms_version"),
    field<&Me::termsRequired, FieldForm::ifPresent> ("terms_required"),
    field<&Me::photoVersion> ("photo_version"),
    field<&Me::socialLinks, FieldForm::lenient | FieldForm::omitted> ("social_links"),
};

// A patch's privacy changes travel in one nested "settings" object, present when either is.
void readSettingsChanges (FieldReader& r, const juce::Identifier& key, MePatch& patch)
{
    if (! r.has (key))
        return;

    // The nested object gets its own reader, whose failure reaches the outer one only through the
    // last line of this function. For {"friend_requests": "none"}, friendRequests becomes "none"
    // and roomInvites stays absent.
    FieldReader settings (propertyOf (r, key)); // fails when it is no object
    readChange (settings, "friend_requests", patch.friendRequests);
    readChange (settings, "room_invites", patch.roomInvites);
    r.ok = r.ok && settings.ok;
}

void writeSettingsChanges (juce::DynamicObject& o, const juce::Identifier& key, const MePatch& patch)
{
    // Without this return, a patch that only changes the nickname would also carry an empty
    // "settings" object.
    if (! patch.friendRequests.has_value() && ! patch.roomInvites.has_value())
        return;

    auto* settings = new juce::DynamicObject();
    putIfPresent (*settings, "friend_requests", patch.friendRequests);
    putIfPresent (*settings, "room_invites", patch.roomInvites);
    // The var takes shared ownership of the reference-counted object, so nothing here deletes it.
    o.setProperty (key, juce::var (settings));
}

// The new list of a patch is taken whole: every element must read, or the patch has none.
void readLinkChanges (FieldReader& r, const juce::Identifier& key, MePatch& patch)
{
    if (! r.has (key))
        return;

    std::vector<SocialLink> links;
    // Reads into a local list, so a bad element cannot leave half a list in the patch. An empty
    // array that reads is stored as a present, empty list, which asks to remove all links and
    // differs from an absent one.
    if (fromJson (propertyOf (r, key), links))
        patch.socialLinks = std::move (links);
    else
        r.ok = false;
}

// The "settings" row is written out by hand because it covers two members, not one.
constexpr Field<MePatch> patchFields[] = {
    field<&MePatch::nickname, FieldForm::change> ("nickname"),
    field<&MePatch::part, FieldForm::change> ("part"),
    { "settings", readSettingsChanges, writeSettingsChanges },
    field<&MePatch::socialLinks, FieldForm::omitted> ("social_links").readingWith (readLinkChanges),
};
} // namespace

juce::var toJson (const PrivacySettings& settings) { return writeFields (settingsFields, settings); }
bool fromJson (const juce::var& value, PrivacySettings& settings) { return readFields (value, settingsFields, settings); }

juce::var toJson (const Suspension& suspension) { return writeFields (suspensionFields, suspension); }
bool fromJson (const juce::var& value, Suspension& suspension) { return readFields (value, suspensionFields, suspension); }

juce::var toJson (const Me& me) { return writeFields (meFields, me); }
bool fromJson (const juce::var& value, Me& me) { return readFields (value, meFields, me); }

juce::var toJson (const MePatch& patch) { return writeFields (patchFields, patch); }

bool fromJson (const juce::var& value, MePatch& patch)
{
    FieldReader r (value);
    if (r.object == nullptr)
        return false;

    // Cleared only once the value has proved to be an object, so any other value leaves the patch
    // untouched. The clearing is needed because a key that is missing leaves its member alone, and
    // an earlier change would survive.
    patch = {};
    readFields (r, patchFields, patch);
    return r.ok;
}

} // namespace ravu::core
