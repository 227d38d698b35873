/*
 * Holds a small world of accounts, rooms, friendships, chat and sanctions in memory and lets an
 * API client work against it without a network. A REST request enters through one of the two
 * transport entry points, reaches the route dispatcher and from there the group of routes that
 * reads or changes the maps at the end of the class. Changes that users must hear of go out as
 * events over one realtime connection, which belongs to one user at a time. Records name each
 * other by text id instead of by pointer, so a lookup is needed at each step and a record can
 * disappear without leaving dangling links. Simulation hooks and a background script act on the
 * same maps as the routes do.
 */
#pragma once

#include "core/base/ErrorCode.h"
#include "core/model/Friend.h"
#include "core/model/HomeSnapshot.h"
#include "core/model/ChatMessage.h"
#include "core/model/Me.h"
#include "core/model/RoomDetail.h"
#include "core/model/Review.h"
#include "core/model/SanctionItem.h"
#include "core/model/ServerNotification.h"
#include "core/model/SocialLink.h"
#include "core/model/UserProfile.h"
#include "core/service/RealtimeTransport.h"
#include "core/service/RestTransport.h"
#include "core/service/Scheduler.h"
#include "core/base/Liveness.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ravu::ui
{
// A friend declaration with a qualified name needs the type to be declared in its own namespace
// first. Without these two forward declarations the friend lines in the class would not compile.
struct SidebarTests;    // releases the friends held online
struct ModerationTests; // reads the rooms and the reports
}

namespace ravu::core
{

/** An in-process imitation of the whole service: it answers every REST call of the API client
    and plays the server side of the realtime channel against a small world that a seed fills
    and a state file carries across runs. Development builds use it in place of the network.

    Message thread only, no locks. Everything it does later (answers, realtime messages, the
    people it plays, its script) is a scheduler task that holds a weak reference to the
    liveness flag, and realtime deliveries also the connection generation of their time; each
    does nothing once either has changed. */
class FakeRavuServer : public RestTransport,
                       public RealtimeTransport
{
public:
    // Taken by value and kept as a member, so later changes to the caller's copy have no effect;
    // setJamServer changes the kept one.
    struct Options
    {
        int latencyMs = 120;                  // delay of every answer and realtime message
        juce::String aooHost = "localhost";   // jam server written into join answers
        int aooPort = 10999;
        bool script = true;                   // background activity
        // With 2.0 an interval of 10 s shrinks to 5 s, with 0.5 it grows to 20 s. Since it is a
        // divisor, 0 is not a usable setting. The delay of answers is set separately by latencyMs.
        double speed = 1.0;                   // divides the background intervals
        bool autoAccept = true;               // fixture hosts admit the user's join requests
        // A fixed non-zero value gives the same random sequence on each run, as long as the draws
        // happen in the same order. Adding a draw early on therefore shifts the outcomes after it.
        uint32_t seed = 0;                    // 0 seeds the generator from the clock
    };

    // Keeps the version text next to the bytes so that an earlier photo can still be found by
    // version once the account has moved on to another.
    struct ArchivedPhoto
    {
        juce::String version;
        juce::MemoryBlock bytes;
        int64_t removedAt = 0;
    };

    struct Account
    {
        juce::String id;
        juce::String username;
        juce::String email;
        // Part of the hashed text (see hashPassword), so it cannot be replaced on its own: with a
        // new salt and the old passwordHash, the right password no longer matches.
        juce::String salt;
        juce::String passwordHash;
        // No value is distinct from an empty text, so an account that has not chosen a nickname
        // yet can be told from one holding a blank.
        std::optional<juce::String> nickname;
        std::optional<juce::String> part;
        // Held beside email and not written over it, so the current address stays in place while
        // another one is waiting.
        std::optional<juce::String> pendingEmail;
        bool emailVerified = false;
        PrivacySettings settings;
        int64_t createdAt = 0;
        bool registered = false;
        bool seeded = false;
        bool online = false;
        int64_t lastSeenAt = 0;
        // A flag on the record, which lets ids held in rooms, reports or friend pairs still lead
        // to an account. Code that walks the accounts has to take it into account.
        bool deleted = false;
        // No value means there is no measurement, which 0 ms could not express.
        std::optional<int> rttMs;
        juce::String aooPassword;
        juce::String verifyCode;
        juce::String emailChangeCode;
        int64_t verifyCodeAt = 0;
        int64_t emailChangeCodeAt = 0;
        int64_t verifySentAt = 0;
        int64_t emailChangeSentAt = 0;
        int verifyAttempts = 0;
        int emailChangeAttempts = 0;
        // The account's own list of its tokens. The class has a map of the same name whose records
        // lead back to a user and session, so adding or dropping a token concerns both places.
        juce::StringArray refreshTokens;
        // Kept per account, so that applySeedSocial can be a one-time step for it.
        bool seedSocialApplied = false;
        std::optional<int> termsVersion;
        bool ageConfirmed = false;
        std::optional<juce::String> photoVersion;
        // A MemoryBlock copies its bytes, so copying an Account duplicates this photo and the
        // archived ones too. Pass accounts by reference, as the methods below do.
        juce::MemoryBlock photo;
        std::vector<ArchivedPhoto> archivedPhotos;
        bool encounterAged = false;
        std::vector<SocialLink> socialLinks;
    };

    // The join time belongs to one stay in one room. It lets shared time be measured from the
    // later of two joins: with joins at 100 and 250 and a departure at 400, the two shared 150.
    struct MemberEntry
    {
        juce::String user;
        int64_t joinedAt = 0;
    };

    // Host and members are user ids. The host is named apart from the member list, so the two can
    // disagree, which is what hostPresent is there to tell.
    struct RoomRecord
    {
        juce::String id;
        juce::String type = "public";
        std::optional<juce::String> entryMode;
        juce::String title;
        juce::String description;
        int capacity = 6;
        juce::String host;
        std::vector<MemberEntry> members;
        juce::String inviteCode;
        // No password is stored beside the name; groupPasswordFor supplies one for it.
        juce::String groupName;
        // Belongs to this room, so the list goes when the record goes. Being a set, it holds an id
        // once however often it is inserted.
        std::set<juce::String> kicked;
        int64_t createdAt = 0;
        bool scripted = false;
    };

    struct JoinRequestRecord
    {
        juce::String id, roomId, user;
        bool viaInvite = false;
        int64_t createdAt = 0, expiresAt = 0;
    };

    // Creation and delivery are separate moments: an invite can already exist while deliverAt lies
    // ahead and delivered is still false.
    struct InviteRecord
    {
        juce::String id, from, to, roomId;
        int64_t createdAt = 0, deliverAt = 0;
        bool delivered = false;
        juce::String status; // empty while open
    };

    // Has a direction, from one user to another, unlike a friendship, which is stored as one key
    // for the pair.
    struct FriendRequestRecord
    {
        juce::String id, from, to;
        int64_t createdAt = 0;
        bool hidden = false, read = false;
    };

    // Carries a generation number like the one in SessionRecord. A token of generation 2 can thus
    // be told as outdated once its session stands at 3, without a search through the other tokens.
    struct AccessTokenRecord
    {
        juce::String user, session;
        int generation = 0;
        int64_t expiresAt = 0;
    };

    struct SessionRecord
    {
        juce::String user;
        int generation = 0;
    };

    struct RefreshTokenRecord
    {
        juce::String user, session;
    };

    struct RotatedRefreshRecord
    {
        juce::String user, session, issued;
        int64_t at = 0;
    };

    // An unlimited sanction is marked by permanent, so endsAt need not carry a special value for
    // it. Test permanent before reading endsAt as an end.
    struct SanctionRecord
    {
        juce::String id, user, kind, reason, status = "active";
        int64_t createdAt = 0, startsAt = 0, endsAt = 0;
        bool permanent = false, automatic = false, used = false;
    };

    // Refers to the sanction by id and has its own voided flag, so one sanction can have two
    // notices, one for its start and one for its withdrawal, each with its own seen state.
    struct NoticeRecord
    {
        juce::String user, sanction;
        bool voided = false;
        int64_t at = 0;
        bool seen = false;
    };

    // Holds its own copy of the photo bytes, so the report still shows what was reported after the
    // target changes or removes the photo.
    struct ReportRecord
    {
        juce::String id, reporter, target, roomId, reason, description;
        int64_t createdAt = 0;
        juce::String photoVersion;
        juce::MemoryBlock photo;
        bool actioned = false;
    };

    // Has space for one text with its count, so it describes a run of the same message and not a
    // history.
    struct ChatRepeat
    {
        juce::String text;
        int count = 0;
        int64_t at = 0;
    };

    struct Meeting
    {
        juce::String roomId;
        int64_t at = 0;
        bool togetherNow = false;
    };

    // A copy of the report's main fields, which stays valid when the list of reports grows and
    // moves its elements.
    struct ReportSnapshot
    {
        juce::String reason, roomId, photoVersion;
        juce::MemoryBlock photo;
    };

    // Reviewer and target are missing here because the map key, ReviewKey, carries them.
    struct ReviewRecord
    {
        juce::String rating;
        juce::StringArray items;
        int64_t at = 0;
    };

    // Has no read flag: whether it is unread is worked out separately and passed to
    // toServerNotification.
    struct NotificationRecord
    {
        juce::String id, userId, type;
        int count = 0;
        int64_t createdAt = 0;
        juce::String subjectUserId;
    };

    struct PublishResult
    {
        int published = 0, skipped = 0;
    };

    struct JoinableRoom
    {
        juce::String roomId;
        UserPublic member;
    };

    // The scheduler is kept by reference, so it must outlive this object.
    FakeRavuServer (Scheduler& scheduler, Options options);
    ~FakeRavuServer() override;

    // RestTransport
    void send (const HttpRequest& request, std::function<void (HttpResponse)> onDone) override;
    // Hands the answer back as its return value, where send passes it to a callback. Both reach
    // the same routes, so a route behaves alike for either.
    HttpResponse sendBlocking (const HttpRequest& request, int timeoutMs) override;

    // RealtimeTransport
    void connect (Sink* sink) override;
    // Carries messages from the client to the fake server. The other direction goes through the
    // Sink given to connect.
    void sendMessage (const juce::var& message) override;
    void disconnect() override;

    /** The synchronous route dispatcher behind both REST entry points. */
    HttpResponse handle (const HttpRequest& request);

    // Seed and state file.
    void loadSeed (const juce::var& seed);
    void loadState (const juce::var& state);
    // Builds the state as a juce::var and changes nothing in the world, so it can be called at any
    // moment between two changes.
    juce::var saveState() const;

    // Hooks: test code and the host assign them; an empty hook is skipped.
    std::function<void (const juce::var&)> onStateChanged;
    std::function<void (const juce::String& userId, const juce::String& type, const juce::var& data)> onEvent;
    std::function<void (const HttpRequest&)> onRequest;
    // Sees the type and the data but not the recipient, so a test cannot pick events by user here
    // unless the data names one.
    std::function<bool (const juce::String& type, const juce::var& data)> dropEvent;
    // The optional lets one hook speak for some requests and pass on the rest: nullopt differs
    // from any real response, including an error.
    std::function<std::optional<HttpResponse> (const HttpRequest&)> respondOverride;
    std::function<int (const HttpRequest&)> holdRequest;
    std::function<int (const HttpRequest&)> extraDelay;

    // Simulations and the background script.
    void setScriptEnabled (bool on);
    void simulateFriendRequest();
    void simulateFriendInvite();
    juce::String bringFriendOnline (const juce::StringArray& exclude);
    // Answers nullopt when no room fits. The result copies the room id and the member, so it stays
    // readable after the room has gone, though the id must then be looked up again.
    std::optional<JoinableRoom> findJoinableRoom (bool needOtherMember, const juce::StringArray& exclude, int protectMs);
    void simulateJoinRequest();
    /** The jam server written into join answers from now on. */
    std::pair<juce::String, int> jamServer() const { return { options.aooHost, options.aooPort }; }
    void setJamServer (const juce::String& host, int port) { options.aooHost = host; options.aooPort = port; }

    // Chat.
    ChatMessage postChatMessage (const juce::String& roomId, const juce::String& senderId, const juce::String& text, const juce::String& clientId);
    // The return value tells whether the text is acceptable, and the text to go on with comes back
    // in normalized. Use that one from then on, not the raw input.
    static bool normalizeChatText (const juce::String& text, juce::String& normalized);
    static bool isValidClientId (const juce::String& text);
    void addSeedChat (const juce::String& roomId, int count);
    std::vector<ChatMessage> chatHistoryOf (const juce::String& roomId) const;
    void simulateIncomingChat (int count);
    void simulateChatFrom (const juce::String& senderId, const juce::String& text, const juce::String& clientId);
    // Counts down over sends: set to 2, the next two get no response and the third is treated
    // normally.
    int chatFailNext = 0;       // coming chat sends to answer with no response
    bool chatRateLimit = true;  // the chat rate limits refuse sends

    // Moderation.
    std::optional<Suspension> activeSuspensionOf (const juce::String& userId) const;
    // Asks activeSuspensionOf and drops the details, so the yes-or-no answer and the full one
    // follow the same rule and cannot disagree.
    bool isSuspended (const juce::String& userId) const { return activeSuspensionOf (userId).has_value(); }
    void issueWarning (const juce::String& reason);
    void issueSuspension (int minutes, const juce::String& reason);
    void voidLatestSanction();
    void liftSuspension();
    juce::String addMyReport();
    void clearAgeConfirmation();
    void setTermsVersion (int version);
    int actionReportsAgainst (const juce::String& targetId);

    // Photos and recent members.
    std::vector<RecentMember> recentMembersOf (const juce::String& userId) const;
    // Viewer and target have the same type, so a swapped call compiles and asks about the opposite
    // direction. The same goes for the review queries below.
    ReportState reportStateFor (const juce::String& viewerId, const juce::String& targetId) const;
    void setUserPhoto (const juce::String& userId, const juce::MemoryBlock& jpeg);
    void removePhotoByModeration();
    void ageArchivedPhotos (const juce::String& userId);
    void addReport (const juce::String& targetId, const juce::String& roomId, const juce::String& reason);
    std::optional<ReportSnapshot> lastReport() const;
    void seedRecentMembersFixture();
    static juce::MemoryBlock makeSamplePhoto (int seed, bool grey);
    int photoFailNext = 0;   // coming photo changes that fail as photoFailStatus says
    // Works together with photoFailNext: a count of 2 with 503 here makes the next two changes
    // fail with status 503, while with 0 here those two get no answer at all.
    int photoFailStatus = 0; // 0 no answer, 429 rate limited, else that status with an internal error

    // Reviews and notifications.
    ReviewState reviewStateFor (const juce::String& viewerId, const juce::String& targetId) const;
    ReviewSummary reviewSummaryFor (const juce::String& viewerId, const juce::String& targetId) const;
    std::vector<ServerNotification> notificationsOf (const juce::String& userId) const;
    bool hasUnreadServerNotifications (const juce::String& userId) const;
    bool isNewcomer (const juce::String& userId) const;
    void seedReviewFixtureFriends();
    void seedReviewFixtureRoom();
    // Takes a shortfall in seconds, not a number of minutes.
    void setTogetherMinutes (int secondsShort);
    void simulatePraiseMilestone();
    PublishResult publishPendingReviews();
    void trimReviewsOfMe();
    void graduateNewcomer (const juce::String& userId);
    void clearMyReviews();
    void addReview (const juce::String& reviewerId, const juce::String& targetId, const juce::String& rating, const juce::StringArray& items);
    static int nextPraiseMilestone (int n);
    bool reviewsEnabled = true;     // whether profiles, rooms and recent members carry review data
    bool socialLinksEnabled = true; // whether accounts and profiles carry social links

    // The seed users with fixed roles in the photo, report and review fixtures.
    static constexpr const char* fixturePhotoUser = "u_seed_12";
    // These ids are plain C strings. Compare them through juce::String, since == between two char
    // pointers compares addresses and not text.
    static constexpr const char* fixtureNoPhotoUser = "u_seed_10";
    static constexpr const char* fixtureGreyPhotoUser = "u_seed_16";
    static constexpr const char* fixtureManyReviewsUser = "u_seed_13";
    static constexpr const char* fixtureFewReviewsUser = "u_seed_14";
    static constexpr const char* fixtureWeekendUnreviewed = "u_seed_17";
    static constexpr const char* fixtureWeekendReviewed = "u_seed_18";
    static constexpr const char* fixtureWeekendShort = "u_seed_19";

    // Developer controls.
    void simulateRealtimeOutage (int seconds);
    void closeRealtime (int closeCode);
    void simulateKick();
    void simulateHostClosesRoom();
    void setCurrentRoomCapacity (int capacity);
    // Two ints in a fixed order, the minimum first; the compiler will not notice a swap.
    void setBuildNumbers (int minBuild, int latestBuild);
    void addRoomPeer (const juce::String& userId, const juce::String& nickname, const juce::String& part, bool takeOverPlaceholderHost);
    void removeRoomPeer (const juce::String& userId);
    bool isSeeded (const juce::String& userId) const;
    void setSocialLinks (const juce::String& userId, const std::vector<SocialLink>& links);
    std::vector<SocialLink> socialLinksOf (const juce::String& userId) const;
    /** Signs up a complete account through the fake's own routes, at once: sign-up with the age
        and terms confirmed and the given password (a fresh random one when empty), the e-mail
        code, then a nickname (the user name, cut to 12 characters) and a part. The account is
        registered, not seeded. Answers its refresh token, or an empty text with the refused step
        in failure. */
    juce::String signUpTestAccount (const juce::String& username, juce::String& failure,
                                    const juce::String& password = {});

    // Read-only views for the developer screens and tests.
    const juce::String& lastVerifyCode() const { return lastCode; }
    // Points into the accounts map. A std::map leaves its elements in place when others are added,
    // so the pointer survives that, but not the removal of this account.
    const Account* accountOf (const juce::String& id) const { return account (id); }
    const RoomRecord* roomById (const juce::String& id) const;
    const RoomRecord* roomOfUser (const juce::String& userId) const { return roomOf (userId); }
    // A reference to the live list, not a copy. Answering or expiring a request while looping over
    // it can invalidate the loop's iterators, so copy the ids first.
    const std::vector<JoinRequestRecord>& pendingJoinRequests() const { return joinRequests; }
    const Config& servedConfig() const { return config; }
    juce::String signedInUserId() const;
    juce::String socketUserId() const { return socketUser; }
    bool areFriends (const juce::String& a, const juce::String& b) const;

    /** The salted hash kept in place of a password: SHA-256 of salt, ":" and the password. */
    static juce::String hashPassword (const juce::String& salt, const juce::String& password);
    static bool isValidEmail (const juce::String& text);

private:
    friend struct ravu::ui::SidebarTests;
    friend struct ravu::ui::ModerationTests;
    // Declared by name alone, which is enough because the methods here take it by reference. Its
    // layout can then change without affecting users of this header.
    struct Call;

    // Core: the send path, ids, tokens and error answers.
    void processRequest (const HttpRequest& request, std::function<void (HttpResponse)> onDone);
    HttpResponse respond (const HttpRequest& request) { return handle (request); }
    // A task should capture ids and look the records up when it runs, since a room or request can
    // be gone by then.
    int later (int delayMs, std::function<void()> task);
    juce::String newId (const juce::String& prefix);
    juce::String newRoomCode();
    juce::String newVerifyCode();
    // Being const, it cannot draw from rng or store a fresh password: the result rests on the name
    // and on state already held.
    juce::String groupPasswordFor (const juce::String& groupName) const;
    void persist();
    static HttpResponse errorResponse (ErrorCode code, const juce::String& message = {}, const juce::String& field = {});
    static HttpResponse answer (int status, const juce::var& body = {});
    juce::String newSession (const juce::String& userId);
    HttpResponse issueTokens (Account& account, int status, bool withMe, const juce::String& session, const juce::String& replaced);
    void revokeSession (juce::String session); // by value: callers pass ids out of the maps it prunes
    // Takes its ids by reference, unlike revokeSession, so they must not live in a record that is
    // erased along the way.
    void revokeSessionsOf (const juce::String& userId, const juce::String& keep);
    void goOffline();
    void dropFriendRequestsBetween (const juce::String& a, const juce::String& b);

    // Lookups.
    Account* account (const juce::String& id);
    const Account* account (const juce::String& id) const;
    Account* accountByEmail (const juce::String& email);
    Account* accountByUsername (const juce::String& username);
    RoomRecord* room (const juce::String& id);
    RoomRecord* roomOf (const juce::String& userId);
    const RoomRecord* roomOf (const juce::String& userId) const;
    RoomRecord* privateRoomByCode (const juce::String& code);
    bool hasBlocked (const juce::String& blocker, const juce::String& blocked) const;
    // Symmetrical, whereas hasBlocked asks about one direction: hasBlocked (a, b) can be true
    // while hasBlocked (b, a) is false.
    bool eitherBlocked (const juce::String& a, const juce::String& b) const;
    // Static and given just the record, so it can compare the host with the member list but cannot
    // see whether the host's account is online.
    static bool hostPresent (const RoomRecord& room);
    static bool isMember (const RoomRecord& room, const juce::String& userId);
    static juce::StringArray otherMembers (const RoomRecord& room, const juce::String& userId);
    // Takes the user as well as the room, so pass the one who wants to enter; a bare comparison of
    // member count and capacity is not a substitute.
    static bool hasSeatFor (const RoomRecord& room, const juce::String& userId);
    bool isOnline (const juce::String& userId) const;
    // The key stands for a pair without sides, so the order of the arguments must not matter: u1
    // with u2 and u2 with u1 need the same text, or a friendship would be found from one side and
    // missed from the other.
    static juce::String pairKey (const juce::String& a, const juce::String& b);
    /** The other sides of the user's friend pairs, in pair-key order. */
    juce::StringArray friendIdsOf (const juce::String& userId) const;
    bool recentlyClosed (const juce::String& key) const;

    // Views.
    Me meOf (const Account& account) const;
    UserPublic userPublicOf (const Account& account) const;
    UserPublic userPublic (const juce::String& id) const;
    // Built for one viewer. Do not reuse the result for another recipient, since what is shown can
    // depend on who is looking.
    Room roomViewFor (const RoomRecord& room, const juce::String& viewerId) const;
    RoomDetail roomDetailFor (const RoomRecord& room, const juce::String& viewerId) const;
    RoomConnection buildJoinResult (const RoomRecord& room, const juce::String& userId) const;
    Friend friendEntry (const juce::String& friendId, const juce::String& viewerId) const;
    std::vector<Friend> friendsOf (const juce::String& userId) const;
    JoinRequest joinRequestView (const JoinRequestRecord& record) const;
    Invite inviteView (const InviteRecord& record) const;
    FriendRequest friendRequestView (const FriendRequestRecord& record) const;
    HomeSnapshot homeSnapshotFor (const juce::String& userId) const;
    bool hasUnreadNotifications (const juce::String& userId) const;

    // Realtime channel.
    void publish (const juce::String& userId, const juce::String& type, const juce::var& data);
    void sendHello();
    void sendError (const juce::String& code);
    void sendRaw (const juce::var& message);
    void deliver (const juce::var& message);
    void closeSocketLater (int code);
    void authenticate (const juce::var& message);
    void publishRoomListEntry (const juce::String& type, const RoomRecord& room);
    // Needs ids and no record, so it can still be called once the room has been erased, unlike
    // publishRoomListEntry.
    void publishRoomRemoved (const juce::String& roomId, const juce::String& hostId);
    void publishRoomUpdated (const RoomRecord& room, bool alsoList);
    void publishFriendUpdated (const juce::String& userId);
    void publishUserChanged (const juce::String& userId);

    // Presence and room life.
    void enterRoom (HttpResponse& response, const juce::String& userId, RoomRecord& room, bool viaInvite, const juce::String& inviterId);
    void addMember (RoomRecord& room, const juce::String& userId);
    void removeMember (RoomRecord& room, const juce::String& userId);
    void recordTogether (const RoomRecord& room, const juce::String& userId);
    int64_t lastTogetherIn (const juce::String& a, const juce::String& b, const juce::String& roomId) const;
    std::optional<Meeting> latestTogether (const juce::String& a, const juce::String& b) const;
    void archivePhoto (Account& account);
    // Points at bytes owned by the account. Changing or archiving a photo can move or overwrite
    // them, so copy them before doing either.
    const juce::MemoryBlock* photoBytesFor (Account& account, const juce::String& version);
    // The optional carries a refusal ready to be returned to the client; nullopt means that no
    // limit stands in the way.
    std::optional<HttpResponse> photoChangeLimit (const juce::String& userId);
    std::optional<HttpResponse> handlePhotoRoutes (Call& call);
    juce::String newPhotoVersion();
    static juce::String stablePhotoVersion (const juce::String& userId, bool padded);
    void seedSamplePhotos();
    std::optional<HttpResponse> handleReviewRoutes (Call& call);
    void recordTogetherTime (const RoomRecord& room, const juce::String& leavingUserId);
    void sendReportActioned (const juce::String& reporterId, const juce::String& reportedId);
    void sendPraiseMilestone (const juce::String& userId, int count);
    void addNotification (const NotificationRecord& record);
    ServerNotification toServerNotification (const NotificationRecord& record, bool unread) const;
    int pendingReviewChanges (const juce::String& targetId) const;
    void publishReviews (const juce::String& targetId, bool quiet);
    std::map<juce::String, std::vector<bool>> newcomerMarks() const;
    // Needs the marks from newcomerMarks taken before the change. Call that first, make the
    // change, then pass the old marks here; marks taken afterwards would show no difference.
    void announceNewcomerChanges (const std::map<juce::String, std::vector<bool>>& before);
    juce::StringArray fixtureReviewers() const;
    // If the departure closes the room, its record goes too, so do not use the reference after the
    // call.
    void leaveRoom (RoomRecord& room, const juce::String& userId);
    void closeRoom (juce::String roomId, bool notifyMembers); // by value: the room holding the id goes
    // Receives the stamp of the moment it was arranged, which lets a late check notice that it has
    // been overtaken: one with stamp 4 is outdated when a newer check carries 5.
    void offlineCheck (const juce::String& userId, int stamp);
    void dropJoinRequestsBy (const juce::String& userId);
    void dropJoinRequestsFor (const juce::String& roomId);
    // Takes an id, as the other delayed steps here do, because the requests and invites live in
    // vectors: adding or removing one moves its neighbours, and a stored reference would point at
    // the wrong record or at none.
    void expireJoinRequest (const juce::String& requestId);
    void acceptJoinRequest (const juce::String& requestId);
    void deliverInvite (const juce::String& inviteId);
    void expireInvitesTo (const juce::String& userId, bool notify);
    bool hasOpenInvite (const juce::String& roomId, const juce::String& userId);
    void answerInviteAsFixture (const juce::String& inviteId);
    void completeFriendRequest (const juce::String& requestId);
    void makeFriends (const juce::String& a, const juce::String& b);

    // Routes.
    HttpResponse handleAuthorized (Call& call);
    // Reports through handled whether the route was one of its own, so check that before using the
    // response. The groups that return an optional say the same with nullopt.
    HttpResponse handleAccountRoutes (Call& call, bool& handled);
    HttpResponse handleRoomRoutes (Call& call);
    HttpResponse handleFriendRoutes (Call& call);
    HttpResponse handleInviteRoutes (Call& call);
    HttpResponse handleBlockRoutes (Call& call);
    HttpResponse handleClientReports (Call& call, bool& handled);
    std::optional<HttpResponse> handleChatAndModerationRoutes (Call& call);
    HttpResponse postMessage (Call& call, const juce::String& roomId);
    HttpResponse report (Call& call);
    HttpResponse signup (const juce::var& body);
    HttpResponse login (const juce::var& body);
    HttpResponse refresh (const juce::var& body);
    // A map holds one value per name, so a query that repeats a parameter does not arrive here
    // with both values.
    HttpResponse usernameAvailable (const std::map<juce::String, juce::String>& query);
    HttpResponse patchMe (Account& me, const juce::var& body);
    HttpResponse deleteMe (Account& me);
    HttpResponse changeEmail (Account& me, const juce::var& body);
    HttpResponse createRoom (const juce::String& userId, const juce::var& body);
    HttpResponse patchRoom (const juce::String& userId, RoomRecord& room, const juce::var& body);
    HttpResponse joinByCode (const juce::String& userId, const juce::var& body);
    HttpResponse answerJoinRequest (const juce::String& userId, RoomRecord& room, const juce::String& requestId, const juce::String& verb);
    HttpResponse profileOf (const juce::String& userId, const juce::String& targetId);
    HttpResponse sendFriendRequest (const juce::String& userId, const juce::var& body);
    HttpResponse invite (const juce::String& userId, const juce::var& body);

    // Moderation.
    HttpResponse suspendedResponse (const juce::String& userId) const;
    bool termsRequired (const Account& account) const;
    std::vector<SanctionItem> unseenNoticesOf (const juce::String& userId) const;
    SanctionItem sanctionItemOf (const SanctionRecord& sanction, bool voided) const;
    juce::String sanctionStatus (const SanctionRecord& sanction) const;
    void sendSanctionNotice (const SanctionRecord& sanction, bool voided);
    // The length is in milliseconds and 64 bits wide. Thirty days are 43,200 minutes or
    // 2,592,000,000 ms, beyond a 32-bit int, so a caller with minutes must widen them before
    // multiplying.
    void addSuspension (const juce::String& userId, int64_t durationMs, const juce::String& reason, bool automatic);
    void suspensionChanged (const juce::String& userId, bool enforceNow);
    juce::var moderationToJson() const;
    // The counterpart of moderationToJson. A field added to one has to be added to the other, or
    // it is lost between runs.
    void moderationFromJson (const juce::var& moderation);

    // Seed.
    RoomRecord buildSeedRoom (const juce::var& entry, const juce::String& id, int64_t createdAt) const;
    void applySeedSocial (Account& account);

    // Script.
    void scheduleScriptTick();
    void runScriptTick();
    bool canJoin (const RoomRecord& room, const juce::String& userId, const juce::String& companionId) const;
    void sendSimulatedInvite (const juce::String& inviterId, const RoomRecord& room);

    Scheduler& scheduler;
    Options options;
    // Declared after options because members are initialised in this order, which lets its seed
    // come from options.seed.
    juce::Random rng;
    Liveness alive;
    Config config;
    // Walked in key order, so a fixed seed keeps picks from it repeatable; an unordered map would
    // not promise that.
    std::map<juce::String, Account> accounts;
    std::map<juce::String, RoomRecord> rooms;
    std::map<juce::String, int64_t> closedAt;
    std::vector<FriendRequestRecord> friendRequests;
    // One entry per pair, so befriending twice leaves a single key. Finding a user's friends means
    // going through the pairs, as friendIdsOf does.
    std::set<juce::String> friendPairs;
    std::map<juce::String, std::map<juce::String, int64_t>> blocks;
    std::vector<JoinRequestRecord> joinRequests;
    std::map<juce::String, std::map<juce::String, int64_t>> pendingJoinUntil;
    std::vector<InviteRecord> invites;
    // An access token's record names a session and generation, and the session's record in the
    // next map holds its own generation. Ending a session therefore concerns these token maps
    // together.
    std::map<juce::String, AccessTokenRecord> accessTokens;
    std::map<juce::String, SessionRecord> sessions;
    std::map<juce::String, RefreshTokenRecord> refreshTokens;
    std::map<juce::String, RotatedRefreshRecord> rotatedRefresh;
    // Has the same record type as refreshTokens, so it is the map a token is found in, not a
    // field, that tells its state.
    std::map<juce::String, RefreshTokenRecord> discardedRefresh;
    std::map<juce::String, juce::String> codes;
    juce::String lastCode;
    // Borrowed from the caller of connect, who has to keep it alive for as long as the connection
    // lasts.
    Sink* sink = nullptr;
    bool socketOpen = false;
    bool subscribedPublicRooms = false;
    juce::String socketUser;
    juce::String socketSession;
    // Separate from socketOpen, since a connection is open before the client has said who it is.
    bool socketAuthed = false;
    int eventSeq = 0;
    int64_t outageUntil = 0;
    // A message scheduled under number 3 lapses once the number is 4, so leftovers of an old
    // connection cannot reach the next one.
    int connectionGeneration = 0;
    std::vector<juce::var> receivedEvents;
    std::map<juce::String, int64_t> notificationsReadAt;
    bool ageCheckRequired = false;
    std::vector<SanctionRecord> sanctions;
    std::vector<NoticeRecord> notices;
    std::vector<ReportRecord> reports;
    std::map<juce::String, std::vector<int64_t>> reportTimes;
    std::map<juce::String, std::map<juce::String, int64_t>> metTogether; // pair key to room to the time they parted
    std::map<juce::String, juce::String> roomTitles;
    // Keeps times and not a counter, so a limit can look back over a moving window: with changes
    // at 10, 50 and 70 and a window of 30, two still count at 75.
    std::map<juce::String, std::vector<int64_t>> photoChangeTimes;
    using ReviewKey = std::pair<juce::String, juce::String>; // reviewer, target
    // The key has a direction, unlike a pair key: one user's opinion of another is separate from
    // the reverse. It holds one entry per direction, so a new opinion takes the place of the old
    // one.
    std::map<ReviewKey, ReviewRecord> reviews;
    // Kept apart from reviews, so an entry can be changed there without altering what was last
    // published; the difference between the two is what is pending.
    std::map<ReviewKey, ReviewRecord> publishedReviews;
    std::map<juce::String, std::vector<int64_t>> reviewTimes;
    std::map<juce::String, std::map<juce::String, int64_t>> togetherTime;
    std::vector<NotificationRecord> notifications;
    std::map<juce::String, int> praiseMilestones;
    std::map<juce::String, std::vector<ChatMessage>> chatByRoom;
    std::map<juce::String, std::vector<int64_t>> chatSendTimes;
    std::map<juce::String, ChatRepeat> chatRepeat;
    // Copies of a juce::var share the object or array inside, so changing a copy would change the
    // seed as well. Clone it before editing.
    juce::var seed;
    std::vector<juce::var> extraRooms;
    juce::StringArray joiners, joinRequesters, inviters, seedFriendRequests, seedBlocks;
    std::vector<std::pair<juce::String, juce::var>> seedFriends;
    int scriptTaskId = 0;
    std::map<juce::String, int64_t> protectedRooms;
    std::set<juce::String> heldOnline;
    int offlineSeq = 0;

    // A copy would have its own world but share the scheduler and the sink with the first one, and
    // two servers would then talk to the same client.
    JUCE_DECLARE_NON_COPYABLE (FakeRavuServer)
};

} // namespace ravu::core
