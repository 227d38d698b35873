#include "core/model/Me.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

namespace ravu::core
{
namespace
{
bool readPatchLinks (const juce::var& value, std::optional<std::vector<SocialLink>>& out)
{
    out.reset();
    const auto* array = value.getArray();
    if (array == nullptr)
        return false;

    std::vector<SocialLink> links;
    for (const auto& element : *array)
        if (! fromJson (element, links.emplace_back()))
            return false;

    out = std::move (links);
    return true;
}
} // namespace

juce::var toJson (const PrivacySettings& settings)
{
    return jsonObject ({ { "friend_requests", settings.friendRequests }, { "room_invites", settings.roomInvites } });
}

bool fromJson (const juce::var& value, PrivacySettings& settings)
{
    FieldReader r (value);
    readText (r, "friend_requests", settings.friendRequests);
    readText (r, "room_invites", settings.roomInvites);
    return r.ok;
}

juce::var toJson (const Suspension& suspension)
{
    auto* o = new juce::DynamicObject();
    putOptional (*o, "until", suspension.until);
    o->setProperty ("permanent", suspension.permanent);
    o->setProperty ("reason", suspension.reason);
    return juce::var (o);
}

bool fromJson (const juce::var& value, Suspension& suspension)
{
    FieldReader r (value);
    readOptionalText (r, "until", suspension.until);
    readFlag (r, "permanent", suspension.permanent);
    readText (r, "reason", suspension.reason);
    return r.ok;
}

juce::var toJson (const Me& me)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("id", me.id);
    o->setProperty ("username", me.username);
    putOptional (*o, "nickname", me.nickname);
    putOptional (*o, "part", me.part);
    o->setProperty ("email", me.email);
    o->setProperty ("email_verified", me.emailVerified);
    putOptional (*o, "pending_email", me.pendingEmail);
    o->setProperty ("settings", toJson (me.settings));
    o->setProperty ("created_at", me.createdAt);
    putOptionalRecord (*o, "suspension", me.suspension);
    putOptional (*o, "terms_version", me.termsVersion);
    o->setProperty ("terms_required", me.termsRequired);
    putOptional (*o, "photo_version", me.photoVersion);
    return putSocialLinks (juce::var (o), me.socialLinks);
}

bool fromJson (const juce::var& value, Me& me)
{
    FieldReader r (value);
    readText (r, "id", me.id);
    readText (r, "username", me.username);
    readOptionalText (r, "nickname", me.nickname);
    readOptionalText (r, "part", me.part);
    readText (r, "email", me.email);
    readFlag (r, "email_verified", me.emailVerified);
    readOptionalText (r, "pending_email", me.pendingEmail);
    readRecord (r, "settings", me.settings);
    readText (r, "created_at", me.createdAt);
    readOptionalRecord (r, "suspension", me.suspension);
    readOptionalInt (r, "terms_version", me.termsVersion);

    readIfPresent (r, "terms_required", me.termsRequired, readFlag);
    readOptionalText (r, "photo_version", me.photoVersion);
    readSocialLinks (value, "social_links", me.socialLinks);
    return r.ok;
}

juce::var toJson (const MePatch& patch)
{
    auto* o = new juce::DynamicObject();
    putIfPresent (*o, "nickname", patch.nickname);
    putIfPresent (*o, "part", patch.part);

    if (patch.friendRequests.has_value() || patch.roomInvites.has_value())
    {
        auto* settings = new juce::DynamicObject();
        putIfPresent (*settings, "friend_requests", patch.friendRequests);
        putIfPresent (*settings, "room_invites", patch.roomInvites);
        o->setProperty ("settings", juce::var (settings));
    }

    return putSocialLinks (juce::var (o), patch.socialLinks);
}

bool fromJson (const juce::var& value, MePatch& patch)
{
    FieldReader r (value);
    if (r.object == nullptr)
        return false;

    patch = {};
    readChange (r, "nickname", patch.nickname);
    readChange (r, "part", patch.part);

    if (r.has ("settings"))
    {
        FieldReader settings (propertyOf (r, "settings")); // fails when it is no object
        readChange (settings, "friend_requests", patch.friendRequests);
        readChange (settings, "room_invites", patch.roomInvites);
        r.ok = r.ok && settings.ok;
    }

    if (r.has ("social_links") && ! readPatchLinks (propertyOf (r, "social_links"), patch.socialLinks))
        r.ok = false;

    return r.ok;
}

} // namespace ravu::core
