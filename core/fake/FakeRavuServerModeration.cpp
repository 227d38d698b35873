/*
 * Keeps the sanctions, notices and reports of the fake server and decides what they mean at the
 * current time. Sanctions are stored as plain records, and whether a suspension is scheduled,
 * running or over is worked out from the scheduler's clock on reading. A new sanction is appended,
 * announced through sendSanctionNotice and, for a suspension, passed to suspensionChanged, which
 * removes the user from rooms and publishes the result. Reports lead to warnings through
 * actionReportsAgainst. The last two functions turn sanctions, notices and terms settings into
 * JSON and back.
 */
#include "core/fake/FakeRavuServer.h"
#include "core/base/ThreadCheck.h"
#include "core/fake/FakeRequestCall.h"

#include "core/base/ApiError.h"
#include "core/base/IsoTime.h"
#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/model/Rules.h"

namespace ravu::core
{

namespace
{
// 365 days in milliseconds, the time during which a warning counts towards an automatic
// suspension.
constexpr int64_t yearMs = 31536000000LL;

// The match is case-sensitive. A report with an unknown reason is refused, while the functions
// that issue sanctions replace it with a default.
bool isKnownReportReason (const juce::String& reason)
{
    static const juce::StringArray reasons { "abuse", "noise", "sexual", "spam", "photo", "other" };
    return reasons.contains (reason);
}

bool isVersionText (const juce::String& t)
{
    return t.isNotEmpty() && t.length() <= 64 && t.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}
} // namespace

// Served forms --------------------------------------------------------------------------------

juce::String FakeRavuServer::sanctionStatus (const SanctionRecord& s) const
{
    // "scheduled" and "ended" are derived here and not written back to the record. The end is
    // exclusive: at exactly endsAt the suspension is over. Warnings and lifted or voided records
    // keep their stored status.
    if (s.kind != "suspension" || s.status != "active")
        return s.status;

    const auto now = scheduler.now();
    if (now < s.startsAt)
        return "scheduled";
    return s.permanent || now < s.endsAt ? "active" : "ended";
}

// The voided flag overrides the status, so a notice shows what it announced. A permanent
// suspension carries a start but no end.
SanctionItem FakeRavuServer::sanctionItemOf (const SanctionRecord& s, bool voided) const
{
    SanctionItem item;
    item.id = s.id;
    item.kind = s.kind;
    item.reason = s.reason;
    item.createdAt = formatIsoTime (s.createdAt);
    item.status = voided ? juce::String ("voided") : sanctionStatus (s);
    if (s.kind == "suspension")
    {
        item.startsAt = formatIsoTime (s.startsAt);
        if (! s.permanent)
            item.endsAt = formatIsoTime (s.endsAt);
        item.permanent = s.permanent;
    }
    return item;
}

// Returns nothing unless a suspension is running now, even if one is scheduled. Among the running
// ones a permanent one wins, otherwise the one that ends last. Its reason is reported even when a
// later suspension extends the end.
std::optional<Suspension> FakeRavuServer::activeSuspensionOf (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto now = scheduler.now();
    const SanctionRecord* pick = nullptr;
    const SanctionRecord* lastPermanent = nullptr;

    for (const auto& s : sanctions)
        if (s.user == userId && s.kind == "suspension" && s.status == "active" && s.startsAt <= now && (s.permanent || now < s.endsAt))
        {
            if (s.permanent)
                lastPermanent = &s;
            else if (pick == nullptr || s.endsAt > pick->endsAt)
                pick = &s;
        }

    if (lastPermanent != nullptr)
        pick = lastPermanent;
    if (pick == nullptr)
        return std::nullopt;

    Suspension result { std::nullopt, pick->permanent, pick->reason };
    if (! pick->permanent)
    {
        auto end = pick->endsAt;
        // Joins on suspensions that begin no later than the current end. If one ends on day 7 and
        // another runs from day 7 to 14, the result is day 14; a permanent follow-on makes it all
        // permanent. The pass repeats after each extension because a record skipped earlier may
        // now connect, and it stops because the end only grows.
        for (bool moved = true; moved && ! result.permanent;)
        {
            moved = false;
            for (const auto& s : sanctions)
                if (s.user == userId && s.kind == "suspension" && s.status == "active" && s.startsAt > now && s.startsAt <= end)
                {
                    if (s.permanent)
                        result.permanent = true;
                    else if (s.endsAt > end)
                    {
                        end = s.endsAt;
                        moved = true;
                    }
                }
        }
        if (! result.permanent)
            result.until = formatIsoTime (end);
    }
    return result;
}

HttpResponse FakeRavuServer::suspendedResponse (const juce::String& userId) const
{
    ApiError error (ErrorCode::suspended, text::utf8 ("이용이 정지된 계정이에요"));
    // The details are attached only if a suspension is still running at this moment. The answer is
    // 403 either way.
    if (const auto suspension = activeSuspensionOf (userId))
        error.suspension = toJson (*suspension);
    return answer (403, toJson (error));
}

bool FakeRavuServer::termsRequired (const Account& a) const
{
    // Any difference in version counts, so agreeing to a newer version than the configured one is
    // not enough either.
    return ! a.termsVersion.has_value() || *a.termsVersion != config.termsVersion || (ageCheckRequired && ! a.ageConfirmed);
}

// Lists the oldest notice first, the reverse of the sanctions route. A notice whose sanction is no
// longer on record is left out.
std::vector<SanctionItem> FakeRavuServer::unseenNoticesOf (const juce::String& userId) const
{
    std::vector<const NoticeRecord*> unseen;
    for (const auto& n : notices)
        if (n.user == userId && ! n.seen)
            unseen.push_back (&n);
    std::stable_sort (unseen.begin(), unseen.end(), [] (auto* a, auto* b) { return a->at < b->at; });

    std::vector<SanctionItem> items;
    for (const auto* n : unseen)
        for (const auto& s : sanctions)
            if (s.id == n->sanction)
            {
                items.push_back (sanctionItemOf (s, n->voided));
                break;
            }
    return items;
}

// Sanctions -----------------------------------------------------------------------------------

void FakeRavuServer::sendSanctionNotice (const SanctionRecord& s, bool voided)
{
    const auto now = scheduler.now();
    if (! voided)
        notices.push_back ({ s.user, s.id, false, now, false });
    else
    {
        bool turned = false;
        // An unseen notice is turned into a voided one and given the current time, so the user
        // sees one notice instead of an issue and its withdrawal. If the first was already seen, a
        // second notice is needed to tell of the change.
        for (auto& n : notices)
            if (n.sanction == s.id && ! n.seen && ! n.voided)
            {
                n.voided = true;
                n.at = now;
                turned = true;
            }
        if (! turned)
            notices.push_back ({ s.user, s.id, true, now, false });
    }

    publish (s.user, "sanction.notice", toJson (sanctionItemOf (s, voided)));
}

// A duration of zero or less means permanent. Does not save, so callers call persist afterwards.
void FakeRavuServer::addSuspension (const juce::String& userId, int64_t durationMs, const juce::String& reason, bool automatic)
{
    const auto now = scheduler.now();
    SanctionRecord s { newId ("s_"), userId, "suspension", reason, "active", now, now, 0, durationMs <= 0, automatic, false };
    if (! s.permanent)
    {
        // A timed suspension queues behind the current one instead of overlapping it: with 3 days
        // left, a new one of 2 days starts in 3 days and ends in 5. A permanent current one has no
        // end to queue behind, so the new one starts now.
        if (const auto current = activeSuspensionOf (userId); current.has_value() && current->until.has_value())
            s.startsAt = parseIsoTime (*current->until);
        s.endsAt = s.startsAt + durationMs;
    }

    sanctions.push_back (s);
    sendSanctionNotice (s, false);
    // A queued suspension must not throw the user out yet, so enforcement is asked for only if it
    // starts now.
    suspensionChanged (userId, now >= s.startsAt);
}

// Publishes suspension.updated in every case, with an empty value when no suspension is running.
// Leaving the room, join requests and invites are handled only when enforcing.
void FakeRavuServer::suspensionChanged (const juce::String& userId, bool enforceNow)
{
    if (enforceNow && isSuspended (userId))
    {
        if (auto* r = roomOf (userId))
        {
            // Noted before the member is removed. If others remain, the first in the member list
            // takes over as host; an empty room is closed instead.
            const auto wasHost = r->host == userId;
            removeMember (*r, userId);
            publish (userId, "room.left", jsonObject ({ { "room_id", r->id }, { "reason", "suspended" } }));
            if (r->members.empty())
                closeRoom (r->id, false);
            else
            {
                if (wasHost)
                    r->host = r->members.front().user;
                publishRoomUpdated (*r, true);
            }
            publishFriendUpdated (userId);
        }

        dropJoinRequestsBy (userId);
        expireInvitesTo (userId, true);
    }

    const auto suspension = activeSuspensionOf (userId);
    publish (userId, "suspension.updated", jsonObject ({ { "suspension", suspension.has_value() ? toJson (*suspension) : juce::var() } }));
}

// Warns the signed-in user, and every third fresh warning brings an automatic suspension. Fresh
// means active, unused and less than 365 days old. An unknown reason becomes "abuse".
void FakeRavuServer::issueWarning (const juce::String& reason)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    if (me.isEmpty())
        return;

    const auto now = scheduler.now();
    const SanctionRecord warning { newId ("s_"), me, "warning", isKnownReportReason (reason) ? reason : juce::String ("abuse"), "active", now };
    sanctions.push_back (warning);
    sendSanctionNotice (warning, false);
    // Saves the warning here because the function returns early when there are fewer than three.
    persist();

    // Points into sanctions, so it is filled after the warning is appended and must not be used
    // after addSuspension, which appends again and may move the records.
    std::vector<SanctionRecord*> fresh;
    for (auto& s : sanctions)
        if (s.user == me && s.kind == "warning" && s.status == "active" && ! s.used && s.createdAt > now - yearMs)
            fresh.push_back (&s);
    if (fresh.size() < 3)
        return;

    // Used warnings do not count again, so the next automatic suspension takes three new ones.
    for (auto* s : fresh)
        s->used = true;

    // The first automatic suspension lasts 7 days and later ones 30. Lifted and expired ones still
    // count as earlier; voided ones and those issued by hand do not.
    const auto earlier = std::count_if (sanctions.begin(), sanctions.end(), [&] (const SanctionRecord& s)
                                        { return s.user == me && s.kind == "suspension" && s.automatic && s.status != "voided"; });
    addSuspension (me, earlier >= 1 ? 2592000000LL : 604800000LL, warning.reason, true);
    persist();
}

void FakeRavuServer::issueSuspension (int minutes, const juce::String& reason)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    if (me.isEmpty())
        return;

    // Zero or negative minutes give a permanent suspension, following the rule in addSuspension.
    addSuspension (me, static_cast<int64_t> (minutes) * 60000, isKnownReportReason (reason) ? reason : juce::String ("abuse"), false);
    persist();
}

// Goes backwards in order of issue and voids one sanction per call. After a third warning, the
// first call voids the automatic suspension and the next call the warning itself, whose used mark
// stays as it is.
void FakeRavuServer::voidLatestSanction()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    for (auto it = sanctions.rbegin(); it != sanctions.rend(); ++it)
        if (it->user == me && it->status != "voided")
        {
            it->status = "voided";
            const auto voided = *it;
            sendSanctionNotice (voided, true);
            if (voided.kind == "suspension")
                suspensionChanged (me, false);
            persist();
            return;
        }
}

// Lifts scheduled suspensions along with the running one, since a queued one left active would
// begin later by itself. Sends no sanction notice, only the suspension update.
void FakeRavuServer::liftSuspension()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    const auto now = scheduler.now();
    bool lifted = false;

    for (auto& s : sanctions)
        if (me.isNotEmpty() && s.user == me && s.kind == "suspension" && s.status == "active" && (s.permanent || now < s.endsAt))
        {
            s.status = "lifted";
            // Only a timed suspension that has started gets its end moved to now. A scheduled one
            // keeps its planned dates.
            if (! s.permanent && now >= s.startsAt)
                s.endsAt = now;
            lifted = true;
        }

    if (lifted)
        suspensionChanged (me, false);
    persist();
}

// Makes the terms route ask for the age answer again, and makes termsRequired true while the age
// check is switched on.
void FakeRavuServer::clearAgeConfirmation()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (auto* a = account (signedInUserId()))
        a->ageConfirmed = false;
    persist();
}

void FakeRavuServer::setTermsVersion (int version)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Kept at 1 or above because the terms route refuses lower versions, which nobody could then
    // agree to. Accounts keep the version they agreed to, so a change makes them need to agree
    // again.
    config.termsVersion = std::max (1, version);
    publish (socketUser, "config.updated", toJson (config));
    persist();
}

// Reports -------------------------------------------------------------------------------------

int FakeRavuServer::actionReportsAgainst (const juce::String& targetId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (account (targetId) == nullptr)
        return 0;

    juce::String reason;
    juce::StringArray reporters;
    bool any = false;
    for (auto& r : reports)
        if (r.target == targetId && ! r.actioned)
        {
            r.actioned = true;
            if (! any)
                reason = r.reason;
            any = true;
            reporters.addIfNotAlreadyThere (r.reporter);
        }
    if (! any)
        return 0;

    const SanctionRecord warning { newId ("s_"), targetId, "warning", isKnownReportReason (reason) ? reason : juce::String ("other"),
                                   "active", scheduler.now() };
    sanctions.push_back (warning);
    sendSanctionNotice (warning, false);
    for (const auto& reporter : reporters)
        if (reporter != targetId)
            sendReportActioned (reporter, targetId);
    persist();
    return reporters.size();
}

// Acts on the user's newest open report if there is one, otherwise makes one up and acts on that.
// Returns the target's id, or an empty string when nobody is signed in or no seeded account can be
// used.
juce::String FakeRavuServer::addMyReport()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    if (me.isEmpty())
        return {};

    for (auto it = reports.rbegin(); it != reports.rend(); ++it)
        if (it->reporter == me && ! it->actioned)
        {
            const auto target = it->target;
            actionReportsAgainst (target);
            return target;
        }

    // Prefers a seeded account this user has not reported yet, and falls back to the first seeded
    // one when all have been.
    juce::String target, firstSeeded;
    for (const auto& [id, a] : accounts)
        if (a.seeded && ! a.deleted && id != me)
        {
            if (firstSeeded.isEmpty())
                firstSeeded = id;
            const bool reported = std::any_of (reports.begin(), reports.end(), [&] (const ReportRecord& r) { return r.reporter == me && r.target == id; });
            if (! reported)
            {
                target = id;
                break;
            }
        }
    if (target.isEmpty())
        target = firstSeeded;
    if (target.isEmpty())
        return {};

    // Dated one hour back and added directly, so it skips the checks in report and does not use up
    // the hourly allowance.
    reports.push_back ({ newId ("rp_"), me, target, "r_dev_reported", "abuse", {}, scheduler.now() - 3600000, {}, {}, false });
    actionReportsAgainst (target);
    return target;
}

// Checks the fields first, then the hourly limit, the target, the shared room, the photo and
// duplicates. Only an accepted report counts towards the limit.
HttpResponse FakeRavuServer::report (Call& call)
{
    const auto& body = call.body;
    const auto reason = body.getProperty ("reason", {}).toString();
    if (! isKnownReportReason (reason))
        return errorResponse (ErrorCode::invalidRequest, {}, "reason");

    // Only a photo report may leave out the room, and it must name a photo version instead.
    const auto roomValue = body.getProperty ("room_id", {});
    const auto roomId = roomValue.isString() ? roomValue.toString() : juce::String();
    if (roomId.isEmpty() && reason != "photo")
        return errorResponse (ErrorCode::invalidRequest, {}, "room_id");

    const auto versionValue = body.getProperty ("photo_version", {});
    const bool hasVersion = ! versionValue.isVoid();
    if (hasVersion && ! (versionValue.isString() && isVersionText (versionValue.toString())))
        return errorResponse (ErrorCode::invalidRequest, {}, "photo_version");
    if (! hasVersion && reason == "photo")
        return errorResponse (ErrorCode::invalidRequest, {}, "photo_version");

    const auto description = rules::composedTrimmed (body.getProperty ("description", {}).toString());
    // Newlines are allowed but tabs are not, unlike in chat text.
    const bool badChar = text::containsAny (description, [] (juce::juce_wchar c) { return (c < 0x20 && c != '\n') || (c >= 0x7f && c <= 0x9f); });
    if (rules::composedLength (description) > 200 || badChar)
        return errorResponse (ErrorCode::invalidRequest, {}, "description");

    const auto target = body.getProperty ("target_id", {}).toString();
    if (target == call.user)
        return errorResponse (ErrorCode::invalidRequest, {}, "target_id");

    const auto now = scheduler.now();
    auto& times = reportTimes[call.user];
    std::erase_if (times, [&] (int64_t t) { return t <= now - 3600000; });
    if (times.size() >= 10)
    {
        auto refused = errorResponse (ErrorCode::rateLimited);
        // Rounds up to whole seconds: if the oldest of ten reports is 600000 ms old, 3000999 /
        // 1000 gives 3000. Older entries were erased above, so the result is at least 1.
        refused.retryAfterSeconds = static_cast<int> ((times.front() - now + 3600999) / 1000);
        return refused;
    }

    if (account (target) == nullptr)
        return errorResponse (ErrorCode::notFound);

    if (roomId.isNotEmpty())
    {
        // For an account marked encounterAged, the recorded meeting is moved to one second beyond
        // the 24 hours tested next.
        auto& met = metTogether[pairKey (call.user, target)];
        if (auto at = met.find (roomId); at != met.end() && account (target)->encounterAged)
            at->second = now - 86401000;
        if (lastTogetherIn (call.user, target, roomId) < now - 86400000)
            return errorResponse (ErrorCode::notFound);
    }

    auto* targetAccount = account (target);
    // For reasons other than "photo", a version that cannot be found does not stop the report. It
    // is then stored without version or picture.
    const auto* evidence = hasVersion ? photoBytesFor (*targetAccount, versionValue.toString()) : nullptr;
    const bool photoFound = evidence != nullptr;
    if (reason == "photo" && ! photoFound)
        return errorResponse (ErrorCode::photoUnavailable);

    const auto version = hasVersion ? versionValue.toString() : juce::String();
    // With a room, one report per reporter, target and room is allowed, whatever the reason.
    // Without one, the photo version takes the place of the room.
    const bool duplicate = std::any_of (reports.begin(), reports.end(), [&] (const ReportRecord& r)
    {
        return r.reporter == call.user && r.target == target
               && (roomId.isNotEmpty() ? r.roomId == roomId : r.roomId.isEmpty() && r.photoVersion == version);
    });
    if (duplicate)
        return errorResponse (ErrorCode::alreadyReported);

    ReportRecord record { newId ("rp_"), call.user, target, roomId, reason, description, now, {}, {}, false };
    if (photoFound)
    {
        record.photoVersion = version;
        record.photo = *evidence;
    }
    reports.push_back (record);
    times.push_back (now);
    return answer (201, jsonObject ({ { "id", record.id }, { "created_at", formatIsoTime (now) } }));
}

// State file ----------------------------------------------------------------------------------

juce::var FakeRavuServer::moderationToJson() const
{
    // Records of accounts that are missing or not registered are left out of the saved state.
    const auto kept = [this] (const juce::String& user)
    {
        const auto* a = account (user);
        return a != nullptr && a->registered;
    };

    juce::Array<juce::var> sanctionList, noticeList;
    // The casts matter where int64_t is not the same type as juce::int64, since juce::var has no
    // constructor for a plain long.
    for (const auto& s : sanctions)
        if (kept (s.user))
            sanctionList.add (jsonObject ({ { "id", s.id }, { "user", s.user }, { "kind", s.kind }, { "reason", s.reason }, { "status", s.status },
                                            { "created_at", static_cast<juce::int64> (s.createdAt) },
                                            { "starts_at", static_cast<juce::int64> (s.startsAt) },
                                            { "ends_at", static_cast<juce::int64> (s.endsAt) }, { "permanent", s.permanent },
                                            { "automatic", s.automatic }, { "used", s.used } }));
    for (const auto& n : notices)
        if (kept (n.user))
            noticeList.add (jsonObject ({ { "user", n.user }, { "sanction", n.sanction }, { "voided", n.voided },
                                          { "at", static_cast<juce::int64> (n.at) }, { "seen", n.seen } }));

    return jsonObject ({ { "sanctions", sanctionList }, { "notices", noticeList }, { "terms_version", config.termsVersion },
                         { "age_check_required", ageCheckRequired } });
}

// Appends to the present lists without clearing them, so loading into a filled server would add
// the records twice. Input that is not an object changes nothing.
void FakeRavuServer::moderationFromJson (const juce::var& m)
{
    if (! m.isObject())
        return;

    const auto text = [] (const juce::var& o, const char* k, const char* fallback = "")
    {
        const auto v = o.getProperty (k, {});
        return v.isString() ? v.toString() : juce::String (fallback);
    };
    // A missing value or one of the wrong type reads as 0, and the flag reader likewise gives
    // false.
    const auto number = [] (const juce::var& o, const char* k)
    {
        const auto v = o.getProperty (k, {});
        return v.isInt() || v.isInt64() || v.isDouble() ? static_cast<int64_t> (static_cast<juce::int64> (v)) : int64_t { 0 };
    };
    const auto flag = [] (const juce::var& o, const char* k)
    {
        const auto v = o.getProperty (k, {});
        return v.isBool() && static_cast<bool> (v);
    };

    if (const auto* list = m.getProperty ("sanctions", {}).getArray())
        for (const auto& s : *list)
        {
            SanctionRecord r { text (s, "id"), text (s, "user"), text (s, "kind"), text (s, "reason"), text (s, "status", "active"),
                               number (s, "created_at"), number (s, "starts_at"), number (s, "ends_at"),
                               flag (s, "permanent"), flag (s, "automatic"), flag (s, "used") };
            // Skips records without an id, which notices need to find their sanction, and records
            // of an unknown kind.
            if (r.id.isNotEmpty() && (r.kind == "warning" || r.kind == "suspension" || r.kind == "photo_removal"))
                sanctions.push_back (r);
        }

    if (const auto* list = m.getProperty ("notices", {}).getArray())
        for (const auto& n : *list)
            notices.push_back ({ text (n, "user"), text (n, "sanction"), flag (n, "voided"), number (n, "at"), flag (n, "seen") });

    // A missing version reads as 0 and is raised to 1, the same lower bound that setTermsVersion
    // keeps.
    config.termsVersion = std::max<int> (1, static_cast<int> (number (m, "terms_version")));
    ageCheckRequired = flag (m, "age_check_required");
}

} // namespace ravu::core
