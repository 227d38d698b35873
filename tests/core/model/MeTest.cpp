/*
 * Checks the JSON forms of Me, the user's own account record, and of MePatch, the set of changes
 * to it. Me writes most absent values as null and tolerates some odd input, whereas MePatch writes
 * just the changes it holds and reads strictly. The tables change one key or body at a time and
 * compare the whole record, so side effects on other fields show up too.
 */
#include "core/model/Me.h"
#include "support/JsonTesting.h"

using ravu::core::Me;
using ravu::core::MePatch;
using ravu::core::SocialLink;
using ravu::core::Suspension;
using ravu::test::json;
using ravu::test::text;

namespace
{
const char* const fullMe = R"({"id": "u1", "username": "a", "nickname": "N", "part": "keys", "email": "a@b.c",
    "email_verified": true, "pending_email": "n@b.c", "settings": {"friend_requests": "none", "room_invites": "none"},
    "created_at": "2024-01-01T00:00:00Z", "suspension": {"until": "2024-02-01T00:00:00Z", "permanent": false, "reason": "r"},
    "terms_version": 3, "terms_required": true, "photo_version": "v2",
    "social_links": [{"platform": "threads", "handle": "a"}]})";

// Sets the fields to values other than their defaults, so a key that was not read makes the
// comparison fail.
Me fullMeRecord()
{
    Me me;
    me.id = "u1";
    me.username = "a";
    me.nickname = "N";
    me.part = "keys";
    me.email = "a@b.c";
    me.emailVerified = true;
    me.pendingEmail = "n@b.c";
    me.settings = { "none", "none" };
    me.createdAt = "2024-01-01T00:00:00Z";
    me.suspension = Suspension { juce::String ("2024-02-01T00:00:00Z"), false, "r" };
    me.termsVersion = 3;
    me.termsRequired = true;
    me.photoVersion = "v2";
    me.socialLinks = std::vector<SocialLink> { { "threads", "a" } };
    return me;
}
} // namespace

TEST (Me, WritesKeysInOrderWithNullAndOmittedForms)
{
    Me me;
    me.id = "u1";
    EXPECT_EQ (text (toJson (me)),
               R"({"id": "u1", "username": "", "nickname": null, "part": null, "email": "", "email_verified": false, )"
               R"("pending_email": null, "settings": {"friend_requests": "everyone", "room_invites": "friends"}, )"
               R"("created_at": "", "suspension": null, "terms_version": null, "terms_required": false, "photo_version": null})");

    // Absent links leave the key out altogether, while a present but empty list is written as
    // "[]".
    me.socialLinks.emplace();
    EXPECT_TRUE (text (toJson (me)).endsWith (R"("photo_version": null, "social_links": []})"));
    EXPECT_EQ (text (toJson (fullMeRecord())), text (json (fullMe)));
}

TEST (Me, ReadsEachKeyOnItsOwn)
{
    // A missing terms_required passes as false, but null fails. Missing settings give two empty
    // texts, not the defaults "everyone" and "friends". 4294967299 is 2^32 + 3 and would wrap to
    // the valid 3 if cut to 32 bits, so it must fail. Unreadable links are skipped without
    // failing: of the three entries just the first stays, which equals the full record and needs
    // no lambda, as does 3.7 cut to 3.
    ravu::test::expectKeyCases<Me> (fullMe, fullMeRecord(), {
        { "terms_required", nullptr, true, [] (auto& m) { m.termsRequired = false; } },
        { "terms_required", "null", false, [] (auto& m) { m.termsRequired = false; } },
        { "terms_required", "1", false, [] (auto& m) { m.termsRequired = false; } },
        { "settings", nullptr, false, [] (auto& m) { m.settings = { "", "" }; } },
        { "settings", R"({"friend_requests": "none"})", false, [] (auto& m) { m.settings.roomInvites = {}; } },
        { "suspension", "null", true, [] (auto& m) { m.suspension.reset(); } },
        { "suspension", "{}", false, [] (auto& m) { m.suspension.reset(); } },
        { "suspension", R"({"permanent": true, "reason": "x"})", true, [] (auto& m) { m.suspension = Suspension { {}, true, "x" }; } },
        { "terms_version", "3.7", true },
        { "terms_version", "\"3\"", false, [] (auto& m) { m.termsVersion.reset(); } },
        { "terms_version", "4294967299", false, [] (auto& m) { m.termsVersion.reset(); } },
        { "email_verified", "\"true\"", false, [] (auto& m) { m.emailVerified = false; } },
        { "social_links", R"([{"platform": "threads", "handle": "a"}, 5, {"platform": "youtube"}])", true },
        { "social_links", "null", true, [] (auto& m) { m.socialLinks.reset(); } },
        { "social_links", R"({"platform": "threads"})", true, [] (auto& m) { m.socialLinks.reset(); } },
        { "social_links", "[]", true, [] (auto& m) { m.socialLinks.emplace(); } },
        { "pending_email", "false", false, [] (auto& m) { m.pendingEmail.reset(); } },
    });

    // A suspension that does not read keeps the one the record held.
    Me held = fullMeRecord();
    auto value = json (fullMe);
    value.getDynamicObject()->setProperty ("suspension", json ("{}"));
    EXPECT_FALSE (fromJson (value, held));
    EXPECT_EQ (held.suspension, fullMeRecord().suspension);
}

TEST (Me, RoundTrips)
{
    ravu::test::expectRoundTrip (fullMeRecord());
    // Covers the absent side: values written as null or left out must come back as absent, not as
    // empty text or an empty list.
    Me sparse;
    sparse.id = "u1";
    ravu::test::expectRoundTrip (sparse);
}

TEST (MePatch, WritesOnlyThePresentChanges)
{
    struct Case
    {
        MePatch patch;
        const char* json;
    };
    // An absent change writes no key, and the settings object appears when at least one of its two
    // values is present. An empty link list is a change of its own and is written as "[]".
    const Case cases[] = {
        { {}, "{}" },
        { { {}, {}, {}, juce::String ("none"), {} }, R"({"settings": {"room_invites": "none"}})" },
        { { juce::String ("N"), juce::String ("bass"), juce::String ("none"), juce::String ("friends"), std::vector<SocialLink> {} },
          R"({"nickname": "N", "part": "bass", "settings": {"friend_requests": "none", "room_invites": "friends"}, "social_links": []})" },
        { { {}, {}, {}, {}, std::vector<SocialLink> { { "youtube", "x" } } }, R"({"social_links": [{"platform": "youtube", "handle": "x"}]})" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (text (toJson (c.patch)), c.json);
        ravu::test::expectRoundTrip (c.patch);
    }
}

TEST (MePatch, ReadsBodiesStrictly)
{
    struct Case
    {
        const char* body;
        bool ok;
        MePatch patch;
    };
    // A nickname of the wrong type fails and is left present but empty, and the keys after it are
    // still read. Links are stricter than in Me: one bad entry fails the read and leaves the whole
    // list absent. Unknown keys are ignored, and an empty object is a valid patch without changes.
    const Case cases[] = {
        { R"({"nickname": null})", false, { juce::String(), {}, {}, {}, {} } },
        { R"({"nickname": 5, "part": "bass"})", false, { juce::String(), juce::String ("bass"), {}, {}, {} } },
        { R"({"social_links": []})", true, { {}, {}, {}, {}, std::vector<SocialLink> {} } },
        { R"({"social_links": null})", false, {} },
        { R"({"social_links": [{"platform": "threads", "handle": "a"}, {"platform": "x"}]})", false, {} },
        { R"({"settings": "x"})", false, {} },
        { R"({"settings": []})", false, {} },
        { R"({"settings": {"room_invites": "none"}, "other": 1})", true, { {}, {}, {}, juce::String ("none"), {} } },
        { R"({"settings": {"friend_requests": null}})", false, { {}, {}, juce::String(), {}, {} } },
        { "{}", true, {} },
    };
    for (const auto& c : cases)
    {
        MePatch patch;
        EXPECT_EQ (fromJson (json (c.body), patch), c.ok) << c.body;
        // The patch is compared after failed reads as well, since what they leave behind is part
        // of the table.
        EXPECT_TRUE (patch == c.patch) << c.body << " read as " << text (toJson (patch));
    }

    // A body that is no object fails before any field is touched, so the earlier nickname stays.
    MePatch untouched { juce::String ("kept"), {}, {}, {}, {} };
    EXPECT_FALSE (fromJson (json ("[]"), untouched));
    EXPECT_EQ (untouched.nickname, juce::String ("kept"));
}
