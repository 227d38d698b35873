/*
 * Answers HTTP requests from accounts, sessions, rooms and friendships held in memory. send takes
 * a request through an optional hold to processRequest, which lets the hooks see or override it,
 * otherwise calls respond, and delivers the result later through the scheduler. The lookups find
 * records, issueTokens and revokeSession keep the token tables in step with the accounts, and the
 * view methods turn records into what one viewer gets to see. The maps are shared without a lock,
 * so calls belong to the message thread. Token changes call persist, which hands the saved state
 * to onStateChanged.
 */
#include "core/fake/FakeRavuServer.h"

#include "core/base/IsoTime.h"
#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

#include <juce_cryptography/juce_cryptography.h>

namespace ravu::core
{

namespace
{
juce::String hexUuid() { return juce::Uuid().toString(); } // 32 lower-case hexadecimal digits

juce::String sha256Hex (const juce::String& text)
{
    return juce::SHA256 (text.toUTF8()).toHexString();
}
} // namespace

FakeRavuServer::FakeRavuServer (Scheduler& s, Options o)
    : scheduler (s), options (std::move (o))
{
    // A seed other than 0 makes room codes and verify codes repeat from run to run; 0 takes the
    // clock. Ids do not draw on this generator, so they differ even with a fixed seed.
    rng.setSeed (options.seed != 0 ? static_cast<juce::int64> (options.seed) : juce::Time::currentTimeMillis());
}

FakeRavuServer::~FakeRavuServer()
{
    // Tasks from later may still wait in the scheduler, which is only referenced here and can run
    // on. Ending the token turns them into no-ops, so none of them touches the destroyed server.
    alive.end();
    scheduler.cancel (scriptTaskId);
}

int FakeRavuServer::later (int delayMs, std::function<void()> task)
{
    // The token is tested before the task runs, which is what lets tasks capture this. A task
    // dropped that way is not reported to anyone.
    return scheduler.schedule (delayMs, [token = alive.token(), task = std::move (task)]
    {
        if (token.alive())
            task();
    });
}

void FakeRavuServer::send (const HttpRequest& request, std::function<void (HttpResponse)> onDone)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // A hold delays the processing itself, so the request meets the state as it is when the hold
    // ends. Latency, added in processRequest, delays just the delivery of an answer already made.
    const int hold = holdRequest ? holdRequest (request) : 0;
    if (hold > 0)
    {
        // The request is copied into the task, because the caller's reference need not last until
        // it runs.
        later (hold, [this, request, onDone = std::move (onDone)]() mutable { processRequest (request, std::move (onDone)); });
        return;
    }

    processRequest (request, std::move (onDone));
}

void FakeRavuServer::processRequest (const HttpRequest& request, std::function<void (HttpResponse)> onDone)
{
    // Runs when the request is processed, after any hold, and also for requests that
    // respondOverride then answers.
    if (onRequest)
        onRequest (request);

    std::optional<HttpResponse> overridden;
    if (respondOverride)
        overridden = respondOverride (request);

    // An overridden request does not reach respond, so it changes no server state through it.
    // Otherwise the state changes now, before the caller hears of it.
    auto response = overridden.has_value() ? *overridden : respond (request);
    const int extra = extraDelay ? std::max (0, extraDelay (request)) : 0;

    // Even with a delay of 0 the answer goes through the scheduler. With a latency of 50 and an
    // extra delay of 200 it is scheduled 250 ms ahead; a negative extra delay counts as 0. If the
    // server is destroyed first, onDone is not called.
    later (options.latencyMs + extra, [response = std::move (response), onDone = std::move (onDone)]
    {
        if (onDone)
            onDone (response);
    });
}

// Goes straight to respond: the hold, the hooks, the override and the latency do not apply, and
// the int argument is ignored.
HttpResponse FakeRavuServer::sendBlocking (const HttpRequest& request, int)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return respond (request);
}

juce::String FakeRavuServer::newId (const juce::String& prefix)
{
    // Keeps 20 of the 32 digits, so an id with the prefix "s_" has 22 characters.
    return prefix + hexUuid().substring (0, 20);
}

juce::String FakeRavuServer::newRoomCode()
{
    // Leaves out I, O, 0 and 1, which are easily mixed up. The 32 characters must match the bound
    // given to nextInt below.
    static constexpr const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;)
    {
        juce::String code;
        for (int i = 0; i < 6; ++i)
            code += juce::String::charToString (static_cast<juce::juce_wchar> (alphabet[rng.nextInt (32)]));

        // Draws again while the code belongs to a private room or is a key of closedAt or codes.
        // An entry in closedAt blocks its code however old it is, unlike in recentlyClosed.
        if (privateRoomByCode (code) == nullptr && closedAt.count (code) == 0 && codes.count (code) == 0)
            return code;
    }
}

juce::String FakeRavuServer::newVerifyCode()
{
    // 100000 plus 0 to 899999 gives six digits with no leading zero. lastCode holds just the
    // newest code.
    lastCode = juce::String (100000 + rng.nextInt (900000));
    return lastCode;
}

juce::String FakeRavuServer::hashPassword (const juce::String& salt, const juce::String& password)
{
    return sha256Hex (salt + ":" + password);
}

juce::String FakeRavuServer::groupPasswordFor (const juce::String& groupName) const
{
    // Derived from the name, so the password needs no storing: the same group name gives the same
    // 32 digits in each join result.
    return sha256Hex (RAVU_FAKE_GROUP_SECRET + groupName).substring (0, 32);
}

void FakeRavuServer::persist()
{
    // The state is built only when someone listens.
    if (onStateChanged)
        onStateChanged (saveState());
}

HttpResponse FakeRavuServer::answer (int status, const juce::var& body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

HttpResponse FakeRavuServer::errorResponse (ErrorCode code, const juce::String& message, const juce::String& field)
{
    // The juce::var made below takes over this reference-counted object, so nothing deletes it
    // here. The body has the shape error: { code, message }, with field added when one is given.
    auto* inner = new juce::DynamicObject();
    inner->setProperty ("code", errorCodeName (code));
    inner->setProperty ("message", message);
    if (field.isNotEmpty())
        inner->setProperty ("field", field);

    return answer (errorCodeStatus (code), jsonObject ({ { "error", juce::var (inner) } }));
}

// Sessions and tokens ------------------------------------------------------------------------

juce::String FakeRavuServer::newSession (const juce::String& userId)
{
    const auto id = newId ("s_");
    sessions[id] = { userId, 0 };
    return id;
}

// Gives a session a new access and refresh token pair. A non-empty replaced is the refresh token
// traded in, which makes this a rotation; an empty one means a first issue.
HttpResponse FakeRavuServer::issueTokens (Account& acc, int status, bool withMe, const juce::String& session,
                                          const juce::String& replaced)
{
    const auto now = scheduler.now();
    // Creates the record if the session has none yet.
    auto& record = sessions[session];
    record.user = acc.id;
    // Access tokens store the generation they were issued under, so after a rotation the earlier
    // ones carry a lower number than the session.
    if (replaced.isNotEmpty())
        ++record.generation;

    const auto access = newId ("at_");
    // Valid for 900000 ms, which is 15 minutes.
    accessTokens[access] = { acc.id, session, record.generation, now + 900000 };

    const auto refreshToken = newId ("rt_");
    refreshTokens[refreshToken] = { acc.id, session };
    // The account's list mirrors refreshTokens; revokeSession removes a token from both.
    acc.refreshTokens.add (refreshToken);

    if (replaced.isNotEmpty())
    {
        auto& rotated = rotatedRefresh[replaced];
        // Must be read before user is set below, since an empty user is the mark of a new entry.
        // When the same token is traded in again, issued moves to the newest token but at keeps
        // the first time, so repeats do not prolong the entry.
        const bool known = rotated.user.isNotEmpty();
        rotated.user = acc.id;
        rotated.session = session;
        rotated.issued = refreshToken;
        if (! known)
            rotated.at = now;
    }

    // Drops rotations older than 86400000 ms, one day; an entry of exactly that age stays.
    for (auto it = rotatedRefresh.begin(); it != rotatedRefresh.end();)
        it = now - it->second.at > 86400000 ? rotatedRefresh.erase (it) : std::next (it);

    persist();

    auto body = jsonObject ({ { "access_token", access }, { "refresh_token", refreshToken } });
    if (withMe)
        body.getDynamicObject()->setProperty ("me", toJson (meOf (acc)));

    return answer (status, body);
}

// Takes the id by value: a reference to a string inside one of the records erased here would
// dangle before the later loops use it.
void FakeRavuServer::revokeSession (juce::String session)
{
    sessions.erase (session);

    for (auto it = refreshTokens.begin(); it != refreshTokens.end();)
    {
        if (it->second.session == session)
        {
            if (auto owner = accounts.find (it->second.user); owner != accounts.end())
                owner->second.refreshTokens.removeString (it->first);
            it = refreshTokens.erase (it);
        }
        else
            ++it;
    }

    for (auto it = rotatedRefresh.begin(); it != rotatedRefresh.end();)
        it = it->second.session == session ? rotatedRefresh.erase (it) : std::next (it);
    for (auto it = discardedRefresh.begin(); it != discardedRefresh.end();)
        it = it->second.session == session ? discardedRefresh.erase (it) : std::next (it);

    persist();

    // The socket closes only if it was opened under this session, so the user's other sessions
    // keep theirs.
    if (session.isNotEmpty() && session == socketSession && socketOpen)
        closeSocketLater (4001);
}

void FakeRavuServer::revokeSessionsOf (const juce::String& userId, const juce::String& keep)
{
    // The ids are gathered first because revokeSession erases from sessions, which would
    // invalidate the iterator of a loop over it. An empty keep matches no id from newSession, so
    // nothing is spared.
    juce::StringArray ids;
    for (const auto& [id, record] : sessions)
        if (record.user == userId && id != keep)
            ids.add (id);

    for (const auto& id : ids)
        revokeSession (id);
}

void FakeRavuServer::dropFriendRequestsBetween (const juce::String& a, const juce::String& b)
{
    std::erase_if (friendRequests, [&] (const FriendRequestRecord& r)
                   { return (r.from == a && r.to == b) || (r.from == b && r.to == a); });
}

// Lookups -------------------------------------------------------------------------------------

FakeRavuServer::Account* FakeRavuServer::account (const juce::String& id)
{
    // A deleted account is reported as missing although its record stays in the map, so callers
    // need just the null test.
    auto it = accounts.find (id);
    return it == accounts.end() || it->second.deleted ? nullptr : &it->second;
}

const FakeRavuServer::Account* FakeRavuServer::account (const juce::String& id) const
{
    // The cast shares one lookup between both forms; the non-const one changes nothing.
    return const_cast<FakeRavuServer*> (this)->account (id);
}

FakeRavuServer::Account* FakeRavuServer::accountByEmail (const juce::String& email)
{
    for (auto& [id, acc] : accounts)
        if (text::toLowerAscii (acc.email) == text::toLowerAscii (email))
            return &acc;
    return nullptr;
}

FakeRavuServer::Account* FakeRavuServer::accountByUsername (const juce::String& username)
{
    for (auto& [id, acc] : accounts)
        if (text::toLowerAscii (acc.username) == text::toLowerAscii (username))
            return &acc;
    return nullptr;
}

FakeRavuServer::RoomRecord* FakeRavuServer::room (const juce::String& id)
{
    auto it = rooms.find (id);
    return it == rooms.end() ? nullptr : &it->second;
}

const FakeRavuServer::RoomRecord* FakeRavuServer::roomById (const juce::String& id) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return const_cast<FakeRavuServer*> (this)->room (id);
}

FakeRavuServer::RoomRecord* FakeRavuServer::roomOf (const juce::String& userId)
{
    // Returns the first match in map order, which relies on a user being in one room at a time.
    for (auto& [id, r] : rooms)
        if (isMember (r, userId))
            return &r;
    return nullptr;
}

const FakeRavuServer::RoomRecord* FakeRavuServer::roomOf (const juce::String& userId) const
{
    return const_cast<FakeRavuServer*> (this)->roomOf (userId);
}

FakeRavuServer::RoomRecord* FakeRavuServer::privateRoomByCode (const juce::String& code)
{
    for (auto& [id, r] : rooms)
        if (r.type == "private" && text::toUpperAscii (r.inviteCode) == text::toUpperAscii (code))
            return &r;
    return nullptr;
}

juce::String FakeRavuServer::pairKey (const juce::String& a, const juce::String& b)
{
    // The smaller id comes first, so a friendship has one key whichever side asks: both orders of
    // a and b give "a|b". friendIdsOf splits at the first bar, so ids must not contain one.
    return a.compare (b) <= 0 ? a + "|" + b : b + "|" + a;
}

juce::StringArray FakeRavuServer::friendIdsOf (const juce::String& userId) const
{
    juce::StringArray ids;
    for (const auto& key : friendPairs)
    {
        const auto a = key.upToFirstOccurrenceOf ("|", false, false);
        const auto b = key.fromFirstOccurrenceOf ("|", false, false);
        if (a == userId || b == userId)
            ids.add (a == userId ? b : a);
    }
    return ids;
}

bool FakeRavuServer::areFriends (const juce::String& a, const juce::String& b) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return friendPairs.count (pairKey (a, b)) > 0;
}

bool FakeRavuServer::hasBlocked (const juce::String& blocker, const juce::String& blocked) const
{
    auto it = blocks.find (blocker);
    return it != blocks.end() && it->second.count (blocked) > 0;
}

bool FakeRavuServer::eitherBlocked (const juce::String& a, const juce::String& b) const
{
    return hasBlocked (a, b) || hasBlocked (b, a);
}

bool FakeRavuServer::isMember (const RoomRecord& r, const juce::String& userId)
{
    return std::any_of (r.members.begin(), r.members.end(), [&] (const MemberEntry& m) { return m.user == userId; });
}

bool FakeRavuServer::hostPresent (const RoomRecord& r)
{
    return isMember (r, r.host);
}

bool FakeRavuServer::hasSeatFor (const RoomRecord& r, const juce::String& userId)
{
    if (userId == r.host)
        return true;

    // While the host is away one seat is kept for them. With a capacity of 4 and three members
    // without the host, 3 < 3 fails and others are refused, but the host still gets in.
    const auto seats = hostPresent (r) ? r.capacity : r.capacity - 1;
    return static_cast<int> (r.members.size()) < seats;
}

bool FakeRavuServer::isOnline (const juce::String& userId) const
{
    const auto* acc = account (userId);
    return acc != nullptr && acc->online;
}

bool FakeRavuServer::recentlyClosed (const juce::String& key) const
{
    auto it = closedAt.find (key);
    // Closed less than 86400000 ms ago, one day.
    return it != closedAt.end() && scheduler.now() - it->second < 86400000;
}

juce::String FakeRavuServer::signedInUserId() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (socketUser.isNotEmpty())
        return socketUser;

    const Account* newest = nullptr;
    // Without a socket user the newest registered account that is not deleted stands in. On equal
    // creation times the later one in map order wins.
    for (const auto& [id, acc] : accounts)
        if (acc.registered && ! acc.deleted && (newest == nullptr || acc.createdAt >= newest->createdAt))
            newest = &acc;

    return newest != nullptr ? newest->id : juce::String();
}

// Views ---------------------------------------------------------------------------------------

Me FakeRavuServer::meOf (const Account& acc) const
{
    Me me;
    me.id = acc.id;
    me.username = acc.username;
    me.nickname = acc.nickname;
    me.part = acc.part;
    me.email = acc.email;
    me.emailVerified = acc.emailVerified;
    me.pendingEmail = acc.pendingEmail;
    me.settings = acc.settings;
    me.createdAt = formatIsoTime (acc.createdAt);
    me.suspension = activeSuspensionOf (acc.id);
    me.termsVersion = acc.termsVersion;
    me.termsRequired = termsRequired (acc);
    me.photoVersion = acc.photoVersion;
    if (socialLinksEnabled)
        me.socialLinks = acc.socialLinks;
    return me;
}

UserPublic FakeRavuServer::userPublicOf (const Account& acc) const
{
    return { acc.id, acc.username, acc.nickname, acc.part, acc.photoVersion };
}

UserPublic FakeRavuServer::userPublic (const juce::String& id) const
{
    if (const auto* acc = account (id))
        return userPublicOf (*acc);

    // A missing or deleted account still gets an entry under its own id, so member lists, requests
    // and invites that name it can be shown.
    return { id, "unknown", text::utf8 ("알 수 없음"), juce::String ("other"), std::nullopt };
}

Room FakeRavuServer::roomViewFor (const RoomRecord& r, const juce::String& viewerId) const
{
    Room view;
    view.id = r.id;
    view.type = r.type;
    view.entryMode = r.entryMode;
    view.title = r.title;
    view.description = r.description;
    view.capacity = r.capacity;
    view.hostId = r.host;
    view.memberCount = static_cast<int> (r.members.size());
    view.hostPresent = hostPresent (r);
    if (const auto* host = account (r.host))
        view.hostRttMs = host->rttMs;

    // The friend flag depends on the viewer, so a view built for one user must not be handed to
    // another.
    for (const auto& m : r.members)
        view.members.push_back ({ userPublic (m.user), m.user == r.host, areFriends (viewerId, m.user), formatIsoTime (m.joinedAt), std::nullopt });

    // An expired request is left out by its time, whether or not its entry has been removed.
    if (auto byUser = pendingJoinUntil.find (viewerId); byUser != pendingJoinUntil.end())
        if (auto until = byUser->second.find (r.id); until != byUser->second.end() && until->second > scheduler.now())
            view.myJoinRequestUntil = formatIsoTime (until->second);

    view.createdAt = formatIsoTime (r.createdAt);
    return view;
}

RoomDetail FakeRavuServer::roomDetailFor (const RoomRecord& r, const juce::String& viewerId) const
{
    RoomDetail detail;
    // Fills just the Room part of the detail; the fields added by RoomDetail follow.
    static_cast<Room&> (detail) = roomViewFor (r, viewerId);
    if (reviewsEnabled)
        for (auto& m : detail.members)
            m.newcomer = isNewcomer (m.user.id);
    if (r.type == "private")
        detail.inviteCode = r.inviteCode;
    // This carries the group password, which roomViewFor leaves out. homeSnapshotFor asks for a
    // detail only of the room the user is in.
    detail.connection = buildJoinResult (r, viewerId);
    return detail;
}

RoomConnection FakeRavuServer::buildJoinResult (const RoomRecord& r, const juce::String& userId) const
{
    RoomConnection c;
    c.aooHost = options.aooHost;
    c.aooPort = options.aooPort;
    c.groupName = r.groupName;
    c.groupPassword = groupPasswordFor (r.groupName);
    c.aooUsername = userId;
    if (const auto* acc = account (userId))
        c.aooUserPassword = acc->aooPassword;
    for (const auto& m : r.members)
        c.members.add (m.user);
    return c;
}

Friend FakeRavuServer::friendEntry (const juce::String& friendId, const juce::String& viewerId) const
{
    Friend entry;
    entry.user = userPublic (friendId);
    const auto* acc = account (friendId);

    if (acc != nullptr && acc->online)
    {
        if (const auto* r = roomOf (friendId))
        {
            entry.status = "in_room";
            // A private room shows as "in_room" without its id or title. The last value tells
            // whether the viewer could join: a seat is free for them and neither they nor the host
            // blocked the other.
            if (r->type == "public")
                entry.room = RoomRef { r->id, r->title, hasSeatFor (*r, viewerId) && ! eitherBlocked (viewerId, r->host) };
        }
        else
        {
            entry.status = "online";
            // Needs a friend who is online outside any room and takes invites from friends, and a
            // viewer who is in a room to invite them to.
            entry.canInvite = acc->settings.roomInvites == "friends" && roomOf (viewerId) != nullptr;
        }
    }
    else if (acc != nullptr && acc->lastSeenAt > 0)
        entry.lastSeenAt = formatIsoTime (acc->lastSeenAt);

    return entry;
}

std::vector<Friend> FakeRavuServer::friendsOf (const juce::String& userId) const
{
    // The raw time travels beside the entry, because Friend holds it only as text.
    std::vector<std::pair<Friend, int64_t>> entries;
    for (const auto& other : friendIdsOf (userId))
        if (const auto* acc = account (other))
            entries.emplace_back (friendEntry (other, userId), acc->online ? 0 : acc->lastSeenAt);

    const auto rank = [] (const Friend& f) { return f.status == "in_room" ? 0 : f.status == "online" ? 1 : 2; };
    std::stable_sort (entries.begin(), entries.end(), [&] (const auto& x, const auto& y)
    {
        const auto& a = x.first;
        const auto& b = y.first;
        if (rank (a) != rank (b))
            return rank (a) < rank (b);
        // Among friends who are not online, those with a known time come first, the latest at the
        // top. Equal times fall through to the names.
        if (rank (a) == 2 && a.lastSeenAt != b.lastSeenAt)
        {
            if (a.lastSeenAt.has_value() != b.lastSeenAt.has_value())
                return a.lastSeenAt.has_value();
            return x.second > y.second;
        }
        // A missing nickname compares as empty and so sorts first; equal nicknames are settled by
        // username.
        const auto na = text::toLowerAscii (a.user.nickname.value_or (juce::String()));
        const auto nb = text::toLowerAscii (b.user.nickname.value_or (juce::String()));
        if (na != nb)
            return na.compare (nb) < 0;
        return a.user.username.compare (b.user.username) < 0;
    });

    std::vector<Friend> result;
    for (auto& e : entries)
        result.push_back (std::move (e.first));
    return result;
}

JoinRequest FakeRavuServer::joinRequestView (const JoinRequestRecord& r) const
{
    return { r.id, r.roomId, userPublic (r.user), r.viaInvite, formatIsoTime (r.createdAt), formatIsoTime (r.expiresAt) };
}

Invite FakeRavuServer::inviteView (const InviteRecord& r) const
{
    // The room may be gone while the invite remains; the title is then empty.
    const auto* target = roomById (r.roomId);
    return { r.id, userPublic (r.from), { r.roomId, target != nullptr ? target->title : juce::String() }, formatIsoTime (r.createdAt) };
}

FriendRequest FakeRavuServer::friendRequestView (const FriendRequestRecord& r) const
{
    return { r.id, userPublic (r.from), formatIsoTime (r.createdAt) };
}

bool FakeRavuServer::hasUnreadNotifications (const juce::String& userId) const
{
    // Uses the same account test as the lookups, so a request from a deleted account does not
    // light the mark.
    return std::any_of (friendRequests.begin(), friendRequests.end(), [&] (const FriendRequestRecord& r)
                        { return r.to == userId && ! r.hidden && ! r.read && account (r.from) != nullptr; })
           || hasUnreadServerNotifications (userId);
}

HomeSnapshot FakeRavuServer::homeSnapshotFor (const juce::String& userId) const
{
    HomeSnapshot snapshot;
    if (const auto* acc = account (userId))
        snapshot.me = meOf (*acc);

    if (const auto* r = roomOf (userId))
    {
        snapshot.currentRoom = roomDetailFor (*r, userId);
        // Join requests go to the host alone; other members get an empty list.
        if (r->host == userId)
            for (const auto& request : joinRequests)
                if (request.roomId == r->id)
                    snapshot.joinRequests.push_back (joinRequestView (request));
    }

    snapshot.friends = friendsOf (userId);
    snapshot.hasUnreadNotifications = hasUnreadNotifications (userId);
    for (const auto& inv : invites)
        if (inv.to == userId && inv.delivered && inv.status.isEmpty())
            snapshot.pendingInvites.push_back (inviteView (inv));

    snapshot.config = config;
    snapshot.sanctionNotices = unseenNoticesOf (userId);
    return snapshot;
}

bool FakeRavuServer::isValidEmail (const juce::String& t)
{
    if (t.isEmpty() || t.length() > 254 || t.containsAnyOf (" \t\r\n<>\"(),;:\\[]"))
        return false;

    for (auto c : t)
        if (c > 127)
            return false;

    // Splitting at the last @ and refusing one in the local part leaves exactly one in the whole
    // address.
    const auto at = t.lastIndexOfChar ('@');
    if (at < 0)
        return false;

    const auto local = t.substring (0, at);
    const auto domain = t.substring (at + 1);
    const auto dotsOk = [] (const juce::String& s)
    { return ! s.startsWith (".") && ! s.endsWith (".") && ! s.contains (".."); };

    // The local part has 1 to 64 characters and the domain needs a dot inside it, so "localhost"
    // fails, as does a local part such as "a..b".
    return local.length() >= 1 && local.length() <= 64 && ! local.containsChar ('@') && dotsOk (local)
           && domain.isNotEmpty() && domain.containsChar ('.') && dotsOk (domain);
}

} // namespace ravu::core
