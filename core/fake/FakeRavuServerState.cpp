/*
 * Converts the server's lasting data to a JSON tree and back: registered accounts with their
 * refresh tokens, the rotated and discarded token records, and the moderation data. saveState and
 * loadState must agree on every key. Loading goes through small readers that turn a missing or
 * wrongly typed value into an empty default, so one bad field does not stop the rest. Accounts are
 * restored before the rotated tokens, which look up sessions the accounts bring with them.
 */
#include "core/fake/FakeRavuServer.h"

#include "core/base/IsoTime.h"
#include "core/base/Json.h"
#include "core/base/ThreadCheck.h"
#include "core/model/Social.h"

namespace ravu::core
{

namespace
{
// Returns an empty string for missing values and also for non-strings; a number is not converted
// to text.
juce::String textOf (const juce::var& object, const char* key)
{
    const auto v = object.getProperty (key, {});
    return v.isString() ? v.toString() : juce::String();
}

// Keeps "not set" apart from "set to empty text": null or a missing key gives nullopt, while ""
// gives an empty string.
std::optional<juce::String> optionalTextOf (const juce::var& object, const char* key)
{
    const auto v = object.getProperty (key, {});
    return v.isString() ? std::optional<juce::String> (v.toString()) : std::nullopt;
}

// Only a real JSON true counts; 1 or "true" reads as false.
bool flagOf (const juce::var& object, const char* key)
{
    const auto v = object.getProperty (key, {});
    return v.isBool() && static_cast<bool> (v);
}

// Doubles are accepted and cut toward zero, so 12.9 becomes 12. Anything that is not a number
// gives 0.
int64_t numberOf (const juce::var& object, const char* key)
{
    const auto v = object.getProperty (key, {});
    return v.isInt() || v.isInt64() || v.isDouble() ? static_cast<juce::int64> (v) : 0;
}

const juce::Array<juce::var>& arrayOf (const juce::var& object, const char* key)
{
    // A static empty array lets the function return a reference even when the key is missing.
    // Otherwise the reference points into data owned by object, so object must outlive its use.
    static const juce::Array<juce::var> none;
    const auto* array = object.getProperty (key, {}).getArray();
    return array != nullptr ? *array : none;
}

// An unset optional becomes a void value, which the loading side reads back as unset.
juce::var optionalValue (const std::optional<juce::String>& v) { return v.has_value() ? juce::var (*v) : juce::var(); }
juce::var optionalValue (const std::optional<int>& v) { return v.has_value() ? juce::var (*v) : juce::var(); }
} // namespace

juce::var FakeRavuServer::saveState() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    juce::Array<juce::var> accountList;
    for (const auto& [id, a] : accounts)
    {
        // Only registered accounts are written. loadState relies on this and marks every account
        // it reads as registered.
        if (! a.registered)
            continue;

        juce::Array<juce::var> tokens;
        // The account's own token list may name tokens that are no longer in refreshTokens. Those
        // are dropped here, so only live tokens are saved, each with its session.
        for (const auto& t : a.refreshTokens)
            if (auto live = refreshTokens.find (t); live != refreshTokens.end())
                tokens.add (jsonObject ({ { "token", t }, { "session", live->second.session } }));

        // The photo is written in JUCE's own Base64 form, which has to be read back with
        // MemoryBlock's fromBase64Encoding. Without a photo the value is void.
        accountList.add (jsonObject ({
            { "id", a.id },
            { "username", a.username },
            { "email", a.email },
            { "salt", a.salt },
            { "password_hash", a.passwordHash },
            { "nickname", optionalValue (a.nickname) },
            { "part", optionalValue (a.part) },
            { "pending_email", optionalValue (a.pendingEmail) },
            { "email_verified", a.emailVerified },
            { "settings", toJson (a.settings) },
            { "created_at", formatIsoTime (a.createdAt) },
            { "aoo_password", a.aooPassword },
            { "refresh_tokens", tokens },
            { "verify_code", a.verifyCode },
            { "verify_code_at", static_cast<juce::int64> (a.verifyCodeAt) },
            { "deleted", a.deleted },
            { "terms_version", optionalValue (a.termsVersion) },
            { "age_confirmed", a.ageConfirmed },
            { "photo_version", optionalValue (a.photoVersion) },
            { "photo", a.photo.isEmpty() ? juce::var() : juce::var (a.photo.toBase64Encoding()) },
            { "social_links", toJson (a.socialLinks) },
        }));
    }

    juce::Array<juce::var> rotated;
    for (const auto& [old, r] : rotatedRefresh)
        rotated.add (jsonObject ({ { "old", old }, { "issued", r.issued }, { "user", r.user }, { "session", r.session },
                                   { "at", static_cast<juce::int64> (r.at) } }));

    juce::Array<juce::var> discarded;
    for (const auto& [token, r] : discardedRefresh)
        discarded.add (jsonObject ({ { "token", token }, { "user", r.user }, { "session", r.session } }));

    return jsonObject ({
        { "version", 1 },
        { "accounts", accountList },
        { "rotated_refresh", rotated },
        { "discarded_refresh", discarded },
        { "moderation", moderationToJson() },
    });
}

// Adds to the current state instead of clearing it first: an entry with the same id or token is
// replaced and others stay. Must run on the message thread.
void FakeRavuServer::loadState (const juce::var& state)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    for (const auto& item : arrayOf (state, "accounts"))
    {
        Account a;
        a.id = textOf (item, "id");
        if (! a.id.startsWith ("u_"))
            continue;

        a.username = textOf (item, "username");
        a.email = textOf (item, "email");
        a.salt = textOf (item, "salt");
        a.passwordHash = textOf (item, "password_hash");
        a.nickname = optionalTextOf (item, "nickname");
        a.part = optionalTextOf (item, "part");
        a.pendingEmail = optionalTextOf (item, "pending_email");
        a.emailVerified = flagOf (item, "email_verified");
        const auto settings = item.getProperty ("settings", {});
        a.settings.friendRequests = textOf (settings, "friend_requests");
        a.settings.roomInvites = textOf (settings, "room_invites");
        a.createdAt = parseIsoTime (textOf (item, "created_at"));
        a.aooPassword = textOf (item, "aoo_password");
        // An account saved without this value gets a fresh random one, so it is never empty after
        // loading.
        if (a.aooPassword.isEmpty())
            a.aooPassword = juce::Uuid().toString();
        a.verifyCode = textOf (item, "verify_code");
        a.verifyCodeAt = numberOf (item, "verify_code_at");
        a.deleted = flagOf (item, "deleted");
        if (const auto v = item.getProperty ("terms_version", {}); v.isInt() || v.isInt64() || v.isDouble())
            a.termsVersion = static_cast<int> (v);
        a.ageConfirmed = flagOf (item, "age_confirmed");

        // The photo and its version are restored together, and only when the text decodes to at
        // least one byte. Otherwise neither is set, so no version is left pointing at a missing
        // photo.
        if (const auto photo = item.getProperty ("photo", {}); photo.isString())
            if (juce::MemoryBlock bytes; bytes.fromBase64Encoding (photo.toString()) && bytes.getSize() > 0)
            {
                a.photo = std::move (bytes);
                a.photoVersion = optionalTextOf (item, "photo_version");
            }

        std::vector<SocialLink> links;
        bool linksRead = true;
        for (const auto& l : arrayOf (item, "social_links"))
        {
            SocialLink link;
            // After the first link that fails to read, no further one is parsed. The list is then
            // taken whole or not at all: one bad link, or a list that is not canonical, leaves the
            // account's links at their default.
            linksRead = linksRead && fromJson (l, link);
            links.push_back (link);
        }
        if (linksRead && social::isCanonical (links))
            a.socialLinks = std::move (links);

        for (const auto& entry : arrayOf (item, "refresh_tokens"))
        {
            // Two forms are accepted: a plain string, or an object with token and session. A plain
            // "abc" carries no session, so it gets a new id starting with s_.
            const auto token = entry.isString() ? entry.toString() : textOf (entry, "token");
            if (token.isEmpty())
                continue;

            auto session = entry.isString() ? juce::String() : textOf (entry, "session");
            if (session.isEmpty())
                session = newId ("s_");

            // The session, the account's token list and the refreshTokens map must all know the
            // token; saveState later writes it only if the last two agree.
            sessions[session] = { a.id, 0 };
            a.refreshTokens.add (token);
            refreshTokens[token] = { a.id, session };
        }

        a.registered = true;
        // std::move is only a cast here, so a.id is still intact when it is used as the key; the
        // contents move during the assignment afterwards.
        accounts[a.id] = std::move (a);
    }

    for (const auto& item : arrayOf (state, "rotated_refresh"))
    {
        const auto old = textOf (item, "old");
        const auto issued = textOf (item, "issued");
        auto session = textOf (item, "session");
        // Without a stored session, the one belonging to the token issued in its place is used.
        // That lookup works because the accounts loop has already filled refreshTokens; if the
        // issued token is unknown, the session stays empty.
        if (session.isEmpty())
            if (auto live = refreshTokens.find (issued); live != refreshTokens.end())
                session = live->second.session;

        if (old.isNotEmpty())
            rotatedRefresh[old] = { textOf (item, "user"), session, issued, numberOf (item, "at") };
    }

    moderationFromJson (state.getProperty ("moderation", {}));

    for (const auto& item : arrayOf (state, "discarded_refresh"))
        if (const auto token = textOf (item, "token"); token.isNotEmpty())
            discardedRefresh[token] = { textOf (item, "user"), textOf (item, "session") };
}

} // namespace ravu::core
