/*
 * Stores profile photos and answers questions about who shared a room with whom, both against the
 * scheduler's clock. A photo upload or removal passes through handlePhotoRoutes, which validates
 * it, applies the hourly limit, archives the old photo and then tells the user's room. Meeting
 * queries look first at the live room from roomOf and then at the stamps recordTogether left in
 * metTogether. The seeding and developer functions further down change the same accounts, reports
 * and maps directly, so they bypass the route's checks and limit.
 */
#include "core/fake/FakeRavuServer.h"
#include "core/base/ThreadCheck.h"
#include "core/fake/FakeRequestCall.h"

#include "core/base/ImageReader.h"
#include "core/base/IsoTime.h"
#include "core/base/Json.h"
#include "core/base/Text.h"

#include <juce_graphics/juce_graphics.h>

namespace ravu::core
{

namespace
{
// The same day length bounds both how long a meeting stays recent and how long an archived photo
// can be fetched.
constexpr int64_t dayMs = 86400000;
// This is 512 KiB and inclusive: an upload of 524288 bytes passes, one of 524289 is refused.
constexpr size_t maxPhotoBytes = 524288;

juce::MemoryBlock writeJpeg (const juce::Image& image, float quality)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat format;
    format.setQuality (quality);
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace

// Meetings ------------------------------------------------------------------------------------

void FakeRavuServer::recordTogether (const RoomRecord& r, const juce::String& userId)
{
    // The title is kept apart from the room record so that recentMembersOf can still name the room
    // when roomById finds nothing.
    roomTitles[r.id] = r.title;
    // A repeat meeting in the same room overwrites the old stamp, so each pair and room holds just
    // its latest time.
    for (const auto& m : r.members)
        if (m.user != userId)
            metTogether[pairKey (userId, m.user)][r.id] = scheduler.now();
}

int64_t FakeRavuServer::lastTogetherIn (const juce::String& a, const juce::String& b, const juce::String& roomId) const
{
    // While both are still in the room the answer is the present moment, because a stored stamp
    // could date from an earlier visit.
    if (const auto* r = roomOf (a); r != nullptr && r->id == roomId && isMember (*r, b))
        return scheduler.now();

    if (auto pair = metTogether.find (pairKey (a, b)); pair != metTogether.end())
        if (auto at = pair->second.find (roomId); at != pair->second.end())
            return at->second;
    // Zero means no recorded meeting in that room. No age limit applies here, unlike
    // latestTogether, so a stamp from last week is returned as it is.
    return 0;
}

std::optional<FakeRavuServer::Meeting> FakeRavuServer::latestTogether (const juce::String& a, const juce::String& b) const
{
    const auto now = scheduler.now();
    // A shared live room wins over any stored meeting and is marked by the final true.
    if (const auto* r = roomOf (a); r != nullptr && isMember (*r, b))
        return Meeting { r->id, now, true };

    // Stamps up to and including exactly 24 hours old qualify. The strict comparison keeps the
    // first room in map order when two stamps are equal.
    std::optional<Meeting> latest;
    if (auto pair = metTogether.find (pairKey (a, b)); pair != metTogether.end())
        for (const auto& [roomId, at] : pair->second)
            if (at >= now - dayMs && (! latest.has_value() || at > latest->at))
                latest = Meeting { roomId, at, false };
    return latest;
}

std::vector<RecentMember> FakeRavuServer::recentMembersOf (const juce::String& me) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    struct Entry
    {
        RecentMember member;
        int64_t at = 0;
        bool togetherNow = false;
    };
    // Keying by the other user's id gives each person one entry, however many rooms were shared.
    std::map<juce::String, Entry> entries;
    const auto now = scheduler.now();

    // People in the current room go in first with togetherNow set, which stops the loop over past
    // meetings from replacing them. Their meeting time is left empty in the result.
    if (const auto* r = roomOf (me))
        for (const auto& m : r->members)
            if (m.user != me && account (m.user) != nullptr)
                entries[m.user] = { { userPublic (m.user), { r->id, r->title }, std::nullopt, std::nullopt }, now, true };

    for (const auto& [key, meetings] : metTogether)
    {
        // The key is split at the first "|", so this relies on ids that do not contain that
        // character. Either half may be the asking user, hence the test of both.
        const auto a = key.upToFirstOccurrenceOf ("|", false, false);
        const auto b = key.fromFirstOccurrenceOf ("|", false, false);
        if (a != me && b != me)
            continue;

        const auto other = a == me ? b : a;
        if (other == me || account (other) == nullptr)
            continue;

        for (const auto& [roomId, at] : meetings)
        {
            if (at < now - dayMs)
                continue;

            // Only a later meeting replaces an existing entry. With stamps at 10:00 in one room
            // and 12:00 in another, the 12:00 room is the one shown.
            auto existing = entries.find (other);
            if (existing != entries.end() && (existing->second.togetherNow || existing->second.at >= at))
                continue;

            // A room that still exists supplies its present title, then the remembered title is
            // tried, and failing both the title stays empty.
            juce::String title;
            if (const auto* r = roomById (roomId))
                title = r->title;
            else if (auto t = roomTitles.find (roomId); t != roomTitles.end())
                title = t->second;

            entries[other] = { { userPublic (other), { roomId, title }, formatIsoTime (at), std::nullopt }, at, false };
        }
    }

    std::vector<Entry> sorted;
    for (auto& [id, e] : entries)
        sorted.push_back (std::move (e));
    // People together now come first, then the most recent meetings. Ties keep the map's order by
    // user id because the sort is stable.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const Entry& x, const Entry& y)
                      { return x.togetherNow != y.togetherNow ? x.togetherNow : x.at > y.at; });

    std::vector<RecentMember> result;
    for (auto& e : sorted)
    {
        // The cut at 100 comes before the review lookup, so reviewStateFor runs only for entries
        // that are returned.
        if (result.size() == 100)
            break;
        if (reviewsEnabled)
            e.member.myReview = reviewStateFor (me, e.member.user.id);
        result.push_back (std::move (e.member));
    }
    return result;
}

ReportState FakeRavuServer::reportStateFor (const juce::String& viewerId, const juce::String& targetId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    ReportState state;
    // With no live or recent shared room, roomId stays empty and reportedInRoom below can
    // therefore not become true.
    if (const auto meeting = latestTogether (viewerId, targetId))
        state.roomId = meeting->roomId;

    const auto* target = account (targetId);
    for (const auto& r : reports)
        if (r.reporter == viewerId && r.target == targetId)
        {
            // The flag concerns the latest shared room alone; a report made about a different room
            // leaves it false.
            if (state.roomId.has_value() && *state.roomId == r.roomId)
                state.reportedInRoom = true;
            // A photo report counts only against the version it was filed for, so the flag clears
            // once the target changes or loses the photo.
            if (target != nullptr && target->photo.getSize() > 0 && r.reason == "photo" && target->photoVersion == r.photoVersion)
                state.photoReported = true;
        }
    return state;
}

// Photos --------------------------------------------------------------------------------------

juce::String FakeRavuServer::newPhotoVersion()
{
    // Padding gives every version 16 hex digits, even when the random number has leading zeros.
    return juce::String::toHexString (static_cast<juce::int64> (rng.nextInt64())).paddedLeft ('0', 16);
}

// Derives the version from the id alone, so the same user gets the same one on every run. For "ab"
// the hash is 97 * 31 + 98 = 3105, or c21 in hex, giving "w00000c21v1" padded and "wc21v1"
// unpadded. The unsigned arithmetic wraps for long ids.
juce::String FakeRavuServer::stablePhotoVersion (const juce::String& userId, bool padded)
{
    uint32_t h = 0;
    for (auto c : userId)
        h = h * 31 + static_cast<uint32_t> (c);

    const auto hex = juce::String::toHexString (static_cast<juce::int64> (h));
    return "w" + (padded ? hex.paddedLeft ('0', 8) : hex) + "v1";
}

// Must run before a new photo is assigned, since it saves the current bytes and then clears photo
// and version together. Without a photo it adds no archive entry, so calling it twice is harmless.
void FakeRavuServer::archivePhoto (Account& a)
{
    if (a.photo.getSize() > 0)
        a.archivedPhotos.push_back ({ a.photoVersion.value_or (juce::String()), a.photo, scheduler.now() });
    a.photo.reset();
    a.photoVersion.reset();
}

const juce::MemoryBlock* FakeRavuServer::photoBytesFor (Account& a, const juce::String& version)
{
    const auto now = scheduler.now();
    // Expired entries are dropped on lookup, here at exactly 24 hours after removal.
    std::erase_if (a.archivedPhotos, [&] (const ArchivedPhoto& p) { return p.removedAt <= now - dayMs; });

    // The returned pointer refers to storage inside the account, so it must not be kept across a
    // photo change or another call, either of which can move or erase the bytes.
    if (a.photo.getSize() > 0 && a.photoVersion == version)
        return &a.photo;
    for (const auto& p : a.archivedPhotos)
        if (p.version == version)
            return &p.bytes;
    return nullptr;
}

std::optional<HttpResponse> FakeRavuServer::photoChangeLimit (const juce::String& userId)
{
    const auto now = scheduler.now();
    auto& times = photoChangeTimes[userId];
    // This is a sliding window: a change made exactly an hour ago no longer counts, and ten
    // remaining ones block the next.
    std::erase_if (times, [&] (int64_t t) { return t <= now - 3600000; });
    if (times.size() < 10)
        return std::nullopt;

    auto refused = errorResponse (ErrorCode::rateLimited);
    // Times are appended in order, so the front is the oldest and the first to expire. The extra
    // 999 rounds up to whole seconds: with 500 ms left, 1499 / 1000 gives 1, never 0.
    refused.retryAfterSeconds = static_cast<int> ((times.front() + 3600999 - now) / 1000);
    return refused;
}

std::optional<HttpResponse> FakeRavuServer::handlePhotoRoutes (Call& call)
{
    const auto& seg = call.segments;
    if (call.method == "GET" && seg.size() == 4 && seg[0] == "users" && seg[2] == "photo")
    {
        // The path must name the current version, so a path holding an older one gets notFound
        // after a change.
        const auto* a = account (seg[1]);
        if (a == nullptr || a->photo.getSize() == 0 || a->photoVersion != seg[3])
            return errorResponse (ErrorCode::notFound);
        return answer (200, juce::var (a->photo));
    }

    if (call.method == "GET" && call.path == "me/recent-members")
    {
        juce::Array<juce::var> list;
        for (const auto& m : recentMembersOf (call.user))
            list.add (toJson (m));
        return answer (200, jsonObject ({ { "members", list } }));
    }

    // An empty result says that the request is not one of the routes handled here.
    if (call.path != "me/photo" || (call.method != "PUT" && call.method != "DELETE"))
        return std::nullopt;

    // Forced failures come before any check or change, so the account stays untouched. Status 0 is
    // answered bare, 429 carries a ten-minute wait, and any other value replaces the status of an
    // internal error.
    if (photoFailNext > 0)
    {
        --photoFailNext;
        if (photoFailStatus == 0)
            return answer (0);
        if (photoFailStatus == 429)
        {
            auto refused = errorResponse (ErrorCode::rateLimited);
            refused.retryAfterSeconds = 600;
            return refused;
        }
        auto failed = errorResponse (ErrorCode::internal);
        failed.status = photoFailStatus;
        return failed;
    }

    auto& me = accounts[call.user];
    const auto announce = [this, &me]
    {
        // Changes are counted here, after success, so refused uploads use up none of the hourly
        // allowance.
        photoChangeTimes[me.id].push_back (scheduler.now());
        if (const auto* r = roomOf (me.id))
            publishRoomUpdated (*r, true);
        persist();
    };

    if (call.method == "DELETE")
    {
        // Removing a photo that does not exist succeeds without touching the limit, the archive or
        // the room.
        if (me.photo.getSize() == 0)
            return answer (204);
        if (auto refused = photoChangeLimit (me.id))
            return refused;
        archivePhoto (me);
        announce();
        return answer (204);
    }

    // The header's size is checked before anything is decoded.
    const auto* upload = call.body.getBinaryData();
    const auto header = upload != nullptr ? readImageHeader (upload->getData(), upload->getSize()) : ImageHeader();
    // The null test has to come first, as the size test dereferences upload. Only JPEGs of exactly
    // 256 by 256 go on to decoding.
    if (upload == nullptr || upload->getSize() > maxPhotoBytes || header.type != ImageHeader::jpeg
        || header.width != 256 || header.height != 256)
        return errorResponse (ErrorCode::invalidRequest, {}, "photo");

    juce::Image image (juce::Image::ARGB, 256, 256, false, juce::SoftwareImageType());
    {
        // The inner scope ends the pixel access before writeJpeg reads the image.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        // A valid header can precede damaged data; failing here leaves the old photo in place.
        if (! readImagePixels (upload->getData(), upload->getSize(), header, decodeSizeFor (header, 0), pixels.data,
                               (size_t) pixels.lineStride))
            return errorResponse (ErrorCode::invalidRequest, {}, "photo");
    }

    // The limit is tested after validation, so a bad upload is reported as invalid even when the
    // allowance is spent.
    if (auto refused = photoChangeLimit (me.id))
        return refused;

    archivePhoto (me);
    // The stored file is encoded afresh from the pixels, so nothing else from the uploaded file is
    // carried over.
    me.photo = writeJpeg (image, 0.9f);
    me.photoVersion = newPhotoVersion();
    announce();
    return answer (200, toJson (meOf (me)));
}

juce::MemoryBlock FakeRavuServer::makeSamplePhoto (int seed, bool grey)
{
    static constexpr juce::uint32 palette[] = { 0xFF9CC9B4, 0xFF2F3A4A, 0xFFF4C7AE, 0xFF9EC8E8, 0xFFC9B6E4, 0xFFE8D28C, 0xFFB8C4A0, 0xFFE3A6B8 };
    // Masking with 7 keeps the index inside the eight colours; seed 11 gives the same colour as
    // seed 3.
    const auto background = grey ? juce::Colour (0xFFFFFFFF) : juce::Colour (palette[seed & 7]);

    auto figure = juce::Colour (0xFFB0B0B0);
    if (! grey)
    {
        const auto r = background.getFloatRed(), g = background.getFloatGreen(), bl = background.getFloatBlue();
        // Green weighs most in this brightness. Light backgrounds get a black overlay and dark
        // ones a white one, at 89/255 or about 35 percent, so the figure stands out either way.
        const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * bl * bl);
        const auto overlay = (brightness >= 0.5f ? juce::Colours::black : juce::Colours::white).withAlpha (static_cast<juce::uint8> (89));
        figure = background.overlaidWith (overlay);
        figure = figure.withSaturation (std::min (1.0f, figure.getSaturation() * 0.6f));
    }

    juce::Image image (juce::Image::RGB, 256, 256, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (background);
        g.setColour (figure);
        g.fillEllipse (88.0f, 52.0f, 80.0f, 80.0f);
        // This ellipse reaches y = 298, so the image edge at 256 cuts it off into a pair of
        // shoulders below the head.
        g.fillEllipse (40.0f, 148.0f, 176.0f, 150.0f);
    }
    return writeJpeg (image, 0.85f);
}

void FakeRavuServer::seedSamplePhotos()
{
    const auto* users = seed.getProperty ("users", {}).getArray();
    if (users == nullptr)
        return;

    for (int i = 0; i < users->size(); ++i)
    {
        const auto id = (*users)[i].getProperty ("id", {}).toString();
        auto* a = account (id);
        if (a == nullptr || id == fixtureNoPhotoUser)
            continue;

        const bool fixture = id == fixturePhotoUser || id == fixtureGreyPhotoUser;
        // Indices 3, 7, 11 and so on stay without a photo, so the seeded users show both cases;
        // the photo fixtures are exempt.
        if (i % 4 == 3 && ! fixture)
            continue;

        // The fixed seed 3 keeps this fixture's picture independent of its place in the list.
        a->photo = makeSamplePhoto (id == fixturePhotoUser ? 3 : i, id == fixtureGreyPhotoUser);
        a->photoVersion = stablePhotoVersion (id, true);
    }
}

// Developer controls --------------------------------------------------------------------------

void FakeRavuServer::setUserPhoto (const juce::String& userId, const juce::MemoryBlock& jpeg)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto* a = account (userId);
    if (a == nullptr)
        return;

    // An empty block means removal: the old photo is archived and nothing replaces it. Other bytes
    // are stored unchanged, so the caller has to supply a finished JPEG.
    archivePhoto (*a);
    if (jpeg.getSize() > 0)
    {
        a->photo = jpeg;
        a->photoVersion = newPhotoVersion();
    }
    if (const auto* r = roomOf (userId))
        publishRoomUpdated (*r, true);
    persist();
}

void FakeRavuServer::removePhotoByModeration()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    auto* a = account (me);
    if (a == nullptr)
        return;

    // The photo goes before the notice and room update are sent, so both follow the removal. The
    // user's hourly change count is not affected.
    archivePhoto (*a);
    const SanctionRecord removal { newId ("s_"), me, "photo_removal", "photo", "active", scheduler.now() };
    sanctions.push_back (removal);
    sendSanctionNotice (removal, false);
    if (const auto* r = roomOf (me))
        publishRoomUpdated (*r, true);
    persist();
}

void FakeRavuServer::ageArchivedPhotos (const juce::String& userId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The shift is one day plus one second, just enough for photoBytesFor to drop the entry at its
    // next call. Taking the minimum never makes an already older entry younger.
    if (auto* a = account (userId))
        for (auto& p : a->archivedPhotos)
            p.removedAt = std::min (p.removedAt, scheduler.now() - 86401000);
}

void FakeRavuServer::addReport (const juce::String& targetId, const juce::String& roomId, const juce::String& reason)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto* target = account (targetId);
    if (target == nullptr)
        return;

    // The report copies the photo and its version, so lastReport can still return them after the
    // target has changed the picture.
    reports.push_back ({ newId ("rp_"), signedInUserId(), targetId, roomId, reason, {}, scheduler.now(),
                         target->photoVersion.value_or (juce::String()), target->photo, false });
}

std::optional<FakeRavuServer::ReportSnapshot> FakeRavuServer::lastReport() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (reports.empty())
        return std::nullopt;

    const auto& r = reports.back();
    return ReportSnapshot { r.reason, r.roomId, r.photoVersion, r.photo };
}

void FakeRavuServer::seedRecentMembersFixture()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto me = signedInUserId();
    if (me.isEmpty())
        return;

    roomTitles["r_f_lastnight"] = text::utf8 ("어젯밤 어쿠스틱 잼");
    auto* myRoom = roomOf (me);
    bool changed = false;

    for (const auto* id : { fixturePhotoUser, fixtureNoPhotoUser })
    {
        auto* a = account (id);
        if (a == nullptr)
            continue;

        if (juce::String (id) == fixturePhotoUser)
        {
            if (a->photo.getSize() == 0)
            {
                a->photo = makeSamplePhoto (3, false);
                a->photoVersion = stablePhotoVersion (id, false);
            }
        }
        else
            archivePhoto (*a);

        a->encounterAged = true;
        // The fixture must leave the current room, or it would count as together now instead of as
        // a past meeting; a host stays. The erase stands before "|| changed" because the other
        // order would skip it once changed is true.
        if (myRoom != nullptr && myRoom->host != id)
            changed = std::erase_if (myRoom->members, [&] (const MemberEntry& m) { return m.user == id; }) > 0 || changed;

        // 84600000 ms is 23.5 hours, half an hour inside the one-day window. The assignment
        // replaces all earlier meetings of this pair.
        metTogether[pairKey (me, id)] = { { "r_f_lastnight", scheduler.now() - 84600000 } };
    }

    // changed can only be true when myRoom was not null, which makes the dereference valid.
    if (changed)
        publishRoomUpdated (*myRoom, true);
    persist();
}

} // namespace ravu::core
