/*
 * Turns a JSON seed into the fake server's starting state. Accounts and rooms are built
 * immediately, while friends, friend requests and blocks are only remembered, because they belong
 * to whichever account applySeedSocial() is later called for. Times are computed back from the
 * scheduler's clock, so seeded data looks equally old whenever it is loaded.
 */
#include "core/fake/FakeRavuServer.h"

#include "core/base/ThreadCheck.h"
#include "core/model/Config.h"

namespace ravu::core
{

namespace
{
juce::StringArray textsOf (const juce::var& seed, const char* key)
{
    // A missing key or a value that isn't an array gives an empty list. The pointer outlives the
    // temporary var because the seed itself still holds the reference-counted array.
    juce::StringArray texts;
    if (const auto* array = seed.getProperty (key, {}).getArray())
        for (const auto& v : *array)
            texts.add (v.toString());
    return texts;
}

// The fallback applies only when the key is absent; a key that is present but empty gives an empty
// string.
juce::String textOr (const juce::var& object, const char* key, const juce::String& fallback)
{
    auto* o = object.getDynamicObject();
    return o != nullptr && o->hasProperty (key) ? o->getProperty (key).toString() : fallback;
}

int intOr (const juce::var& object, const char* key, int fallback)
{
    auto* o = object.getDynamicObject();
    return o != nullptr && o->hasProperty (key) ? static_cast<int> (o->getProperty (key)) : fallback;
}
} // namespace

// Accounts, rooms and codes are merged by key, so a second load overwrites matching entries and
// keeps the rest. The lists for the script and the social data are replaced. Users must be read
// before friends, whose status is written to existing accounts.
void FakeRavuServer::loadSeed (const juce::var& value)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto now = scheduler.now();
    seed = value;

    config = {};
    fromJson (value.getProperty ("config", juce::var (new juce::DynamicObject())), config);

    if (const auto* users = value.getProperty ("users", {}).getArray())
        for (const auto& u : *users)
        {
            Account a;
            a.id = textOr (u, "id", {});
            a.username = textOr (u, "username", {});
            a.email = a.username + "@fake.ravu.invalid";
            a.nickname = textOr (u, "nickname", {});
            a.part = textOr (u, "part", "other");
            a.emailVerified = true;
            // 2592000000 ms is 30 days.
            a.createdAt = now - 2592000000LL;
            a.seeded = true;
            a.online = true;
            if (auto* o = u.getDynamicObject(); o != nullptr && o->hasProperty ("rtt_ms"))
                a.rttMs = static_cast<int> (o->getProperty ("rtt_ms"));
            a.aooPassword = juce::Uuid().toString();

            if (const auto* links = u.getProperty ("social_links", {}).getArray())
                for (const auto& l : *links)
                {
                    SocialLink link;
                    // The first link that can't be parsed ends the list: earlier links are kept,
                    // later ones dropped.
                    if (! fromJson (l, link))
                        break;
                    a.socialLinks.push_back (link);
                }

            accounts[a.id] = std::move (a);
        }

    seedSamplePhotos();

    if (const auto* seedRooms = value.getProperty ("rooms", {}).getArray())
        for (const auto& entry : *seedRooms)
        {
            const auto id = textOr (entry, "id", {});
            // The LL suffix makes the multiplication 64-bit; in 32 bits, an age above 35791
            // minutes would overflow.
            rooms[id] = buildSeedRoom (entry, id, now - intOr (entry, "age_min", 10) * 60000LL);
            // Chat history is added only if the script is on at load time; setScriptEnabled()
            // doesn't add it later.
            if (options.script)
                addSeedChat (id, intOr (entry, "chat_history", 0));
        }

    extraRooms.clear();
    if (const auto* extra = value.getProperty ("extra_rooms", {}).getArray())
        extraRooms.assign (extra->begin(), extra->end());

    joiners = textsOf (value, "joiners");
    joinRequesters = textsOf (value, "join_requesters");
    inviters = textsOf (value, "inviters");
    seedFriendRequests = textsOf (value, "friend_requests");
    seedBlocks = textsOf (value, "blocks");

    seedFriends.clear();
    if (const auto* friends = value.getProperty ("friends", {}).getArray())
        for (const auto& entry : *friends)
        {
            const auto userId = textOr (entry, "user", {});
            // Stored even when no account matches, so users of this list check account()
            // themselves.
            seedFriends.emplace_back (userId, entry);
            if (auto* a = account (userId))
            {
                const auto status = textOr (entry, "status", "online");
                // Any status other than "offline" counts as online.
                a->online = status != "offline";
                if (status == "offline")
                {
                    // Not null here: textOr() can return "offline" only if entry is an object,
                    // since its fallback is "online". Hours may be fractional, so 0.5 means
                    // 1800000 ms ago.
                    auto* o = entry.getDynamicObject();
                    const double hours = o->hasProperty ("last_seen_hours") ? static_cast<double> (o->getProperty ("last_seen_hours")) : 1.0;
                    a->lastSeenAt = now - static_cast<int64_t> (3600000.0 * hours);
                }
            }
        }

    if (auto* forced = value.getProperty ("codes", {}).getDynamicObject())
        for (const auto& property : forced->getProperties())
            codes[property.name.toString()] = property.value.toString();
}

FakeRavuServer::RoomRecord FakeRavuServer::buildSeedRoom (const juce::var& entry, const juce::String& id, int64_t createdAt) const
{
    RoomRecord r;
    r.id = id;
    r.entryMode = textOr (entry, "entry_mode", "instant");
    r.title = textOr (entry, "title", {});
    r.description = textOr (entry, "description", {});
    r.capacity = intOr (entry, "capacity", 6);
    r.host = textOr (entry, "host", {});
    r.groupName = "ravu-fake-" + id;
    r.createdAt = createdAt;

    int k = 0;
    // Members join one minute apart, starting a minute after creation. In a room created 10
    // minutes ago, the first three joined 9, 8 and 7 minutes ago.
    for (const auto& member : textsOf (entry, "members"))
        r.members.push_back ({ member, createdAt + ++k * 60000LL });

    return r;
}

// Gives an account the seeded friends, requests and blocks once. Call it after loadSeed(): the
// flag is set even if the lists are still empty, and later calls then do nothing. Ids without an
// account are skipped.
void FakeRavuServer::applySeedSocial (Account& a)
{
    if (a.seedSocialApplied)
        return;
    a.seedSocialApplied = true;

    const auto now = scheduler.now();
    for (const auto& [userId, entry] : seedFriends)
        if (account (userId) != nullptr)
            friendPairs.insert (pairKey (a.id, userId));

    // Requests are spaced a minute apart in list order, the first 19 minutes ago and the second
    // 18.
    auto t = now - 1200000;
    for (const auto& from : seedFriendRequests)
        if (account (from) != nullptr)
        {
            t += 60000;
            friendRequests.push_back ({ newId ("fr_"), from, a.id, t, false, false });
        }

    // Blocks are dated three days back.
    for (const auto& blocked : seedBlocks)
        if (account (blocked) != nullptr)
            blocks[a.id][blocked] = now - 259200000LL;
}

} // namespace ravu::core
