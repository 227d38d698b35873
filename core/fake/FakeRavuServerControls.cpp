/*
 * Gives direct controls over the fake server: dropping the realtime connection, changing the
 * current room and its members, and creating test accounts. Most room controls start from the room
 * that socketUser is in and do nothing when there is none. They change the state first and then
 * publish the room, so receivers get the new values. signUpTestAccount differs in that it goes
 * through the request routes by way of handle.
 */
#include "core/fake/FakeRavuServer.h"

#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

namespace ravu::core
{

// The end of the outage is recorded even when no socket is open. An open one is closed at once
// with code 0.
void FakeRavuServer::simulateRealtimeOutage (int seconds)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    outageUntil = scheduler.now() + static_cast<int64_t> (seconds) * 1000;
    if (socketOpen && sink != nullptr)
    {
        ++connectionGeneration;
        // The state is already closed when the sink hears of it, so code that reacts inside
        // closed() does not find the socket still marked open.
        socketOpen = false;
        goOffline();
        sink->closed (0);
    }
}

void FakeRavuServer::closeRealtime (int closeCode)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! socketOpen || sink == nullptr)
        return;

    ++connectionGeneration;
    socketOpen = false;
    // Code 4000 only clears the public room subscription and skips goOffline. Other codes take the
    // user offline.
    if (closeCode == 4000)
        subscribedPublicRooms = false;
    else
        goOffline();
    sink->closed (closeCode);
}

// A host cannot be kicked, so this does nothing when socketUser hosts the room. The id goes into
// the kicked set and the event is published before the member is removed; the room update comes
// last and shows the shorter member list.
void FakeRavuServer::simulateKick()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto* r = roomOf (socketUser);
    if (r == nullptr || r->host == socketUser)
        return;

    r->kicked.insert (socketUser);
    publish (socketUser, "room.kicked", jsonObject ({ { "room_id", r->id } }));
    removeMember (*r, socketUser);
    publishRoomUpdated (*r, true);
}

void FakeRavuServer::simulateHostClosesRoom()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (const auto* r = roomOf (socketUser); r != nullptr && r->host != socketUser)
        closeRoom (r->id, true);
}

// Takes the value as given and removes no one, even if the capacity falls below the number of
// members.
void FakeRavuServer::setCurrentRoomCapacity (int capacity)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (auto* r = roomOf (socketUser))
    {
        r->capacity = capacity;
        publishRoomUpdated (*r, true);
    }
}

// Tells socketUser alone and does not save, whereas setTermsVersion saves its change.
void FakeRavuServer::setBuildNumbers (int minBuild, int latestBuild)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    config.minBuild = minBuild;
    config.latestBuild = latestBuild;
    publish (socketUser, "config.updated", toJson (config));
}

// Can be called again for the same peer: it updates the account and does not add a second
// membership. An empty nickname or unknown part keeps the old value, and defaults fill whatever is
// still unset.
void FakeRavuServer::addRoomPeer (const juce::String& userId, const juce::String& nickname, const juce::String& part,
                                  bool takeOverPlaceholderHost)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto* r = roomOf (socketUser);
    if (r == nullptr || userId == socketUser)
        return;

    // operator[] creates a missing account, which shows by its empty id. The username skips the
    // first two characters of the user id and takes the next eight: "u_AbCdEfGhIj" becomes
    // "peer_abcdefgh".
    auto& a = accounts[userId];
    if (a.id.isEmpty())
    {
        a.id = userId;
        a.username = "peer_" + text::toLowerAscii (userId.substring (2, 10));
        a.createdAt = scheduler.now();
        a.aooPassword = juce::Uuid().toString();
    }
    a.online = true;

    static const juce::StringArray parts { "vocal", "guitar", "bass", "drums", "keys", "other" };
    if (nickname.isNotEmpty())
        a.nickname = nickname;
    if (parts.contains (part))
        a.part = part;
    if (! a.nickname.has_value())
        a.nickname = text::utf8 ("멤버");
    if (! a.part.has_value())
        a.part = juce::String ("other");

    if (! isMember (*r, userId))
        r->members.push_back ({ userId, scheduler.now() });
    // The host changes only while it is a placeholder, known by its id prefix, so a real host is
    // never displaced.
    if (takeOverPlaceholderHost && r->host.startsWith ("u_remote_"))
        r->host = userId;

    publishRoomUpdated (*r, true);
}

// Looks up the peer's own room, which need not be the one socketUser is in. The room outlives
// removeMember even when empty, so it has to be closed here.
void FakeRavuServer::removeRoomPeer (const juce::String& userId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto* r = roomOf (userId);
    if (r == nullptr)
        return;

    removeMember (*r, userId);
    if (auto* a = account (userId))
        a->online = false;

    if (r->members.empty())
        closeRoom (r->id, false);
    else
        publishRoomUpdated (*r, true);
}

bool FakeRavuServer::isSeeded (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto* a = account (userId);
    return a != nullptr && a->seeded;
}

void FakeRavuServer::setSocialLinks (const juce::String& userId, const std::vector<SocialLink>& links)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (auto* a = account (userId))
    {
        // Links of an unregistered account change in memory without a save.
        a->socialLinks = links;
        if (a->registered)
            persist();
    }
}

std::vector<SocialLink> FakeRavuServer::socialLinksOf (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto* a = account (userId);
    return a != nullptr ? a->socialLinks : std::vector<SocialLink> {};
}

// Runs signup, email verification and profile setup through handle and returns the refresh token.
// An empty result means failure, described in the out parameter as step, status and error code. A
// later step that fails leaves the account from signup in place.
juce::String FakeRavuServer::signUpTestAccount (const juce::String& username, juce::String& failure,
                                               const juce::String& givenPassword)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Letters, digits and a symbol from the system's generator: never the seeded one, whose
    // draws a logged seed would repeat.
    auto& random = juce::Random::getSystemRandom();
    // The fixed start supplies an upper-case letter, a lower-case letter, a digit and a symbol,
    // because the hex digits that follow cannot promise them all.
    const auto password = givenPassword.isNotEmpty()
                              ? givenPassword
                              : "Aa1!" + juce::String::toHexString (random.nextInt64()) + juce::String::toHexString (random.nextInt64());

    // Fills in the failure and returns an empty string, so a failing step can report and leave in
    // one statement.
    const auto refused = [&failure] (const char* step, const HttpResponse& r)
    {
        failure = juce::String (step) + " " + juce::String (r.status) + " "
                  + r.body.getProperty ("error", {}).getProperty ("code", {}).toString();
        return juce::String();
    };

    const auto signedUp = handle ({ "POST", "/auth/signup",
                                    jsonObject ({ { "email", username + "@example.com" }, { "username", username },
                                                  { "password", password }, { "agreed_terms", true },
                                                  { "is_14_or_older", true } }),
                                    {}, 0 });
    if (signedUp.status != 201)
        return refused ("signup", signedUp);

    // Signup already yields the access token that the next two steps need, and lastVerifyCode is
    // read after it so that it gives this signup's code.
    const auto access = signedUp.body["access_token"].toString();
    const auto verified = handle ({ "POST", "/auth/verify-email", jsonObject ({ { "code", lastVerifyCode() } }), access, 0 });
    if (verified.status != 200)
        return refused ("verify-email", verified);

    const auto profiled = handle ({ "PATCH", "/me", jsonObject ({ { "nickname", username.substring (0, 12) }, { "part", "guitar" } }),
                                   access, 0 });
    if (profiled.status != 200)
        return refused ("me", profiled);

    failure = {};
    return signedUp.body["refresh_token"].toString();
}

} // namespace ravu::core
