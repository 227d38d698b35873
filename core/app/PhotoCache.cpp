/*
 * Serves profile photos from memory, then from a folder of JPEG files, then from the service. The
 * store and chat messages report which photo version each user has, and a changed version drops
 * the image and files of the old one. Asking for an image that is not ready starts a file decode
 * or a queued download and returns an empty image; a change message follows once it is ready. An
 * entry's version, state and decode ticket decide whether a late answer still counts. diskIndex
 * mirrors the file names, and file modification times decide what is cleared away.
 */
#include "core/app/PhotoCache.h"
#include "core/base/Liveness.h"

#include "core/app/MessageThreadPost.h"
#include "core/app/PhotoDecoder.h"
#include "core/base/AppLog.h"
#include "core/base/PrivateFolder.h"
#include "core/base/ThreadCheck.h"

#include <algorithm>

namespace ravu::core
{

namespace
{

// Compares safe forms because the index holds those, not the raw versions. Neither a missing nor
// an empty version matches anything, so with such a keep every listed file goes.
bool hasSafeForm (const std::optional<juce::String>& keep, const juce::String& listed)
{
    return keep.has_value() && PhotoCache::safeForm (*keep).isNotEmpty() && PhotoCache::safeForm (*keep) == listed;
}

} // namespace

//==============================================================================
PhotoCache::PhotoCache (ApiClient& a, AppStore& s, Scheduler& sch, const juce::File& f, PostFunction post)
    : api (a), store (s), scheduler (sch), folder (f), decoder (post ? std::move (post) : messageThreadPost(), keptSide)
{
    store.addListener (this);
    trimToNewest();
    // trimToNewest rebuilds the index only when it had too many files, so it is built here in any
    // case. It must stand before the sync, which deletes and touches only indexed files.
    rebuildDiskIndex();
    syncFromStore();
}

PhotoCache::~PhotoCache()
{
    // Comes first, so that decodes, downloads and timers that answer later find the token dead and
    // do not touch this object.
    alive.end();
    store.removeListener (this);
}

// Makes a text fit for a file name. Letters, digits and underscores pass unchanged; anything else
// becomes "=" and the hex of its UTF-8 bytes, so "a-b" gives "=612d62". Neither form contains a
// dash, which leaves the dash free to part id and version, and the "=" keeps hex forms apart from
// plain ones.
juce::String PhotoCache::safeForm (const juce::String& text)
{
    if (text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"))
        return text;

    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the closing zero byte, which must not enter the name.
    return "=" + juce::String::toHexString (utf8.getAddress(), static_cast<int> (utf8.sizeInBytes() - 1), 0);
}

juce::File PhotoCache::fileNameFor (const juce::String& userId, const juce::String& version) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return folder.getChildFile (safeForm (userId) + "-" + safeForm (version) + ".jpg");
}

const PhotoCache::Entry* PhotoCache::entryFor (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto it = entries.find (userId);
    return it != entries.end() ? &it->second : nullptr;
}

// Empty both for a user not heard of and for one reported without a photo.
std::optional<juce::String> PhotoCache::knownVersion (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto* entry = entryFor (userId);
    return entry != nullptr ? entry->version : std::nullopt;
}

//==============================================================================
juce::Image PhotoCache::getImage (const juce::String& userId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto it = entries.find (userId);
    if (it == entries.end() || ! it->second.version.has_value())
        return {};

    const auto& entry = it->second;
    if (entry.state == ready)
        return entry.image;
    // Work under way is not started twice, and absent holds until the version changes or putPhoto
    // brings bytes. A failed entry is tried again by the first call at or after retryAt; no timer
    // does it.
    if (entry.state == queued || entry.state == absent || (entry.state == failed && scheduler.now() < entry.retryAt))
        return {};

    loadOrQueue (userId);
    return {};
}

void PhotoCache::noteUser (const UserPublic& user)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (setKnownVersion (user.id, user.photoVersion))
        changes.sendChangeMessage();

    // Works only after setKnownVersion, because touchFile skips a version that is not the entry's
    // own.
    touchFile (user.id, user.photoVersion);
    schedulePrune();
}

void PhotoCache::putPhoto (const juce::String& userId, const juce::String& version, const juce::MemoryBlock& bytes)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    setKnownVersion (userId, version);
    // setKnownVersion leaves the entry alone when the version is unchanged, so it is reset here
    // too. Clearing decoding makes an older decode's answer void.
    auto& entry = entries[userId];
    entry.image = {};
    entry.state = none;
    entry.decoding = 0;
    storeFile (userId, version, bytes);
    // Bytes the decoder does not accept leave the state at none, so the next getImage starts again
    // from the file or a download.
    if (! PhotoDecoder::accepts (bytes))
    {
        changes.sendChangeMessage();
        return;
    }

    entry.state = queued;
    decodeFor (userId, {}, &bytes, [this] (Entry& e, const juce::Image& image)
    {
        e.image = image;
        // A failed decode goes back to none, not failed, so the next getImage may try at once
        // without the retry delay.
        e.state = image.isValid() ? ready : none;
        changes.sendChangeMessage();
    });
}

void PhotoCache::forgetUser (const juce::String& userId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (userId.isEmpty())
        return;

    auto& entry = entries[userId];
    // Taken before the fields are cleared; listeners hear of it only if there was something to
    // lose.
    const bool had = entry.version.has_value() || entry.image.isValid();
    entry.reported = true;
    entry.version.reset();
    entry.image = {};
    entry.state = none;
    entry.retryAt = 0;
    entry.lastTouched = 0;
    // Voids a running decode. A running download is dropped as well, since its version no longer
    // matches the entry.
    entry.decoding = 0;
    removeCachedFiles (userId, std::nullopt);

    if (had)
        changes.sendChangeMessage();
}

//==============================================================================
bool PhotoCache::setKnownVersion (const juce::String& userId, const std::optional<juce::String>& version)
{
    if (userId.isEmpty())
        return false;

    auto& entry = entries[userId];
    // The first report matters even when nothing seems to change: a new entry has no version,
    // which equals a report of "no photo", yet the folder may still hold a file from an earlier
    // run.
    const bool wasReported = std::exchange (entry.reported, true);
    if (entry.version == version)
    {
        if (! wasReported)
            removeCachedFiles (userId, version);
        return false;
    }

    entry.version = version;
    entry.image = {};
    entry.state = none;
    // The wait after a failure belonged to the old version; the new one may be loaded at once.
    entry.retryAt = 0;
    entry.lastTouched = 0;
    entry.decoding = 0;
    removeCachedFiles (userId, version);
    return true;
}

void PhotoCache::syncFromStore()
{
    const auto& state = store.state();
    const auto me = state.me.has_value() ? state.me->id : juce::String();
    if (me != myId)
    {
        myId = me;
        // Another account starts with no entries. activeDownloads is left as it is, because
        // requests still running will answer and count themselves down.
        entries.clear();
        queue.clear();
        lastSeen.clear();
        // Pruning stays off until the friend list of the new account has arrived; see
        // storeChanged.
        pruneArmed = pruneHourly = false;
        scheduler.cancel (std::exchange (pruneTimer, 0));
    }

    std::map<juce::String, std::optional<juce::String>> seen;
    bool changed = false;
    int list = 0;
    const auto visit = [&] (const UserPublic& user)
    {
        if (user.id.isEmpty())
            return;

        // Versions are compared per list, since lists can disagree. If the friend list still says
        // v1 for u1 while a chat message brought v2, the next sync finds "1:u1" unchanged and v2
        // stays.
        const auto key = juce::String (list) + ":" + user.id;
        const auto it = lastSeen.find (key);
        // setKnownVersion stands left of the "or" on purpose: the other way round it would be
        // skipped once changed is true.
        if (it == lastSeen.end() || it->second != user.photoVersion)
            changed = setKnownVersion (user.id, user.photoVersion) || changed;

        seen[key] = user.photoVersion;
        touchFile (user.id, user.photoVersion);
    };

    if (state.me.has_value())
        visit ({ state.me->id, state.me->username, state.me->nickname, state.me->part, state.me->photoVersion });
    // Counted up even when a list is empty, so that each list keeps its number from one sync to
    // the next.
    ++list;
    for (const auto& f : state.friends)
        visit (f.user);
    ++list;
    for (const auto& r : state.friendRequests)
        visit (r.from);
    ++list;
    for (const auto& i : state.invites)
        visit (i.from);
    ++list;
    for (const auto& j : state.joinRequests)
        visit (j.user);
    ++list;
    if (state.currentRoom.has_value())
        for (const auto& m : state.currentRoom->members)
            visit (m.user);
    ++list;
    for (const auto& room : state.publicRooms)
        for (const auto& m : room.members)
            visit (m.user);

    lastSeen = std::move (seen);
    if (changed)
        changes.sendChangeMessage();

    schedulePrune();
}

void PhotoCache::storeChanged (AppStore::Change what)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    switch (what)
    {
        case AppStore::me: case AppStore::publicRooms: case AppStore::friends: case AppStore::friendRequests:
        case AppStore::invites: case AppStore::currentRoom: case AppStore::joinRequests:
            syncFromStore();
            // By now the sync has touched the friends' cached files, so pruning does not take them
            // for unreported ones. The sync's own schedulePrune did nothing while pruning was
            // unarmed, hence the second call.
            if (what == AppStore::friends && myId.isNotEmpty() && ! pruneArmed)
            {
                pruneArmed = true;
                schedulePrune();
            }
            break;

        case AppStore::sanctionNotices:
        {
            const auto& notices = store.state().sanctionNotices;
            const bool photoRemoved = std::any_of (notices.begin(), notices.end(), [] (const SanctionItem& s)
                                                   { return s.kind == "photo_removal" && s.status != "voided"; });
            // Leaves only the file of the version now known; with no known version all of the
            // user's files go.
            if (photoRemoved && myId.isNotEmpty())
                removeCachedFiles (myId, knownVersion (myId));
            break;
        }

        default:
            break;
    }
}

void PhotoCache::chatMessageReceived (const ChatMessage& message)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    noteUser (message.sender);
}

//==============================================================================
void PhotoCache::loadOrQueue (const juce::String& userId)
{
    auto& entry = entries[userId];
    if (! entry.version.has_value())
        return;

    // Set before either path, because fetch skips entries that are not queued.
    entry.state = queued;
    const auto file = folder != juce::File() ? fileNameFor (userId, *entry.version) : juce::File();
    if (! file.existsAsFile())
    {
        queueDownload (userId);
        return;
    }

    decodeFor (userId, file, nullptr, [this, userId, file] (Entry& e, const juce::Image& image)
    {
        if (! image.isValid())
        {
            // A file that does not decode is removed and replaced by a download; the entry is
            // still queued at this point, as fetch requires.
            file.deleteFile();
            queueDownload (userId);
            return;
        }
        e.image = image;
        e.state = ready;
        changes.sendChangeMessage();
    });
}

void PhotoCache::queueDownload (const juce::String& userId)
{
    queue.push_back (userId);
    fetch();
}

void PhotoCache::decodeFor (const juce::String& userId, const juce::File& file, const juce::MemoryBlock* bytes, Decoded then)
{
    // Only the latest decode of an entry may deliver. If ticket 7 is running when putPhoto asks
    // for ticket 8, the answer to 7 finds 8 in the entry and is dropped; a reset to 0 drops it
    // too.
    const auto ticket = ++decodesAsked;
    entries[userId].decoding = ticket;
    auto done = [this, token = alive.token(), userId, ticket, then = std::move (then)] (juce::Image image)
    {
        if (! token.alive())
            return;
        const auto it = entries.find (userId);
        if (it != entries.end() && it->second.decoding == ticket)
        {
            // Cleared before the body runs, since the body may queue a download and fetch passes
            // over entries with a decode pending.
            it->second.decoding = 0;
            then (it->second, image);
        }
    };
    if (bytes != nullptr)
        decoder.decode (*bytes, std::move (done));
    else
        decoder.decodeFile (file, std::move (done));
}

void PhotoCache::fetch()
{
    // Runs after each queued request and each answer, so a freed slot is filled at once. Skipped
    // entries use no slot.
    while (activeDownloads < maxDownloads && ! queue.empty())
    {
        const auto userId = queue.front();
        queue.pop_front();
        const auto it = entries.find (userId);
        // A decode on its way (an upload, a cached file) also marks the entry queued; its own
        // failure queues the download again.
        if (it == entries.end() || it->second.state != queued || it->second.decoding != 0 || ! it->second.version.has_value())
            continue;

        ++activeDownloads;
        ++startedDownloads;
        // Kept with the request, so that the answer can be checked against the version known by
        // then.
        const auto version = *it->second.version;
        api.getUserPhoto (userId, version, [this, token = alive.token(), userId, version] (Result<juce::MemoryBlock> r)
        {
            if (token.alive())
                onPhotoFetched (userId, version, std::move (r));
        });
    }
}

void PhotoCache::onPhotoFetched (const juce::String& userId, const juce::String& version, Result<juce::MemoryBlock> result)
{
    // The slot is freed whatever the answer was, also for one that is dropped below.
    --activeDownloads;
    const auto it = entries.find (userId);
    // The version may have changed, or an upload may have filled the entry, while the request ran;
    // such an answer is thrown away.
    if (it != entries.end() && it->second.version == version && it->second.state == queued)
    {
        auto& entry = it->second;
        const auto markFailed = [this] (Entry& e)
        {
            // No answer, an error, or a body that is no photo of sane size: never cached.
            e.state = failed;
            e.retryAt = scheduler.now() + retryDelayMs;
        };
        if (result.ok() && PhotoDecoder::accepts (*result.value))
        {
            const auto bytes = *result.value;
            decodeFor (userId, {}, &bytes, [this, userId, version, bytes, markFailed] (Entry& e, const juce::Image& image)
            {
                if (! image.isValid())
                    return markFailed (e);
                e.image = image;
                e.state = ready;
                // Stored only after a good decode, so a download that is no readable image does
                // not reach the folder.
                storeFile (userId, version, bytes);
                // Between these trims the folder may hold more than maxFiles.
                if (startedDownloads % 50 == 0)
                    trimToNewest();
                changes.sendChangeMessage();
            });
        }
        else if (! result.ok() && result.error.code == ErrorCode::notFound)
        {
            // The service has no such photo, so this is not retried like an error, and cached
            // files of the user go too.
            entry.state = absent;
            removeCachedFiles (userId, std::nullopt);
        }
        else
        {
            markFailed (entry);
        }
    }
    fetch();
}

//==============================================================================
void PhotoCache::storeFile (const juce::String& userId, const juce::String& version, const juce::MemoryBlock& bytes)
{
    if (folder == juce::File() || makePrivateFolder (folder) != 0)
        return;

    // Written beside the target and moved over it, so a reader never sees half a photo. Unbuffered,
    // so a short write (a full disk) is seen here: a cut photo would decode with a grey part and
    // stay cached in place of the whole one.
    juce::TemporaryFile temp (fileNameFor (userId, version));
    bool written = false;
    {
        // The inner block closes the stream before the size is checked and the file is moved.
        juce::FileOutputStream out (temp.getFile(), 0);
        written = bytes.getSize() > 0 && out.openedOk() && out.write (bytes.getData(), bytes.getSize());
    }
    // The index gains the version only once the whole file is in place.
    if (written && temp.getFile().getSize() == (juce::int64) bytes.getSize() && temp.overwriteTargetFileWithTemporary())
        diskIndex[safeForm (userId)].addIfNotAlreadyThere (safeForm (version));

    // Runs after a failed write as well, so files of other versions do not stay behind.
    removeCachedFiles (userId, version);
}

void PhotoCache::removeCachedFiles (const juce::String& userId, const std::optional<juce::String>& keep)
{
    if (folder == juce::File())
        return;

    const auto id = safeForm (userId);
    const auto it = diskIndex.find (id);
    if (it == diskIndex.end())
        return;

    auto& versions = it->second;
    // Goes backwards, so that removing an item does not shift those still to be visited.
    for (int i = versions.size(); --i >= 0;)
        if (! hasSafeForm (keep, versions[i]))
        {
            folder.getChildFile (id + "-" + versions[i] + ".jpg").deleteFile();
            versions.remove (i);
        }

    if (versions.isEmpty())
        diskIndex.erase (it);
}

void PhotoCache::touchFile (const juce::String& userId, const std::optional<juce::String>& version)
{
    if (folder == juce::File() || ! version.has_value() || userId.isEmpty())
        return;

    const auto it = entries.find (userId);
    const auto wallNow = juce::Time::currentTimeMillis();
    // The wall clock is used because the value becomes a file time. A lastTouched of 0 means not
    // touched yet; otherwise a file is touched at most once per touchIntervalMs, however often the
    // user is reported.
    if (it == entries.end() || it->second.version != version
        || (it->second.lastTouched != 0 && wallNow - it->second.lastTouched < touchIntervalMs))
        return;

    const auto indexed = diskIndex.find (safeForm (userId));
    if (indexed == diskIndex.end() || ! indexed->second.contains (safeForm (*version)))
        return;

    // The modification time thus tells when the photo was last reported, which is what pruneOld
    // and trimToNewest go by.
    it->second.lastTouched = wallNow;
    fileNameFor (userId, *version).setLastModificationTime (juce::Time (wallNow));
}

void PhotoCache::schedulePrune()
{
    if (folder == juce::File() || ! pruneArmed || pruneTimer != 0)
        return;

    // The first prune comes a minute after arming, later ones an hour after being scheduled.
    pruneTimer = scheduler.schedule (pruneHourly ? 3600000 : 60000, [this, token = alive.token()]
    {
        if (token.alive())
        {
            // Lets schedulePrune set a timer again. The task does not do so itself; the next sync
            // or noteUser does.
            pruneTimer = 0;
            pruneHourly = true;
            pruneOld();
        }
    });
}

juce::Array<juce::File> PhotoCache::cacheFiles() const
{
    // Without a folder the list is empty, so pruning, trimming and indexing need no check of their
    // own.
    if (folder == juce::File() || ! folder.isDirectory())
        return {};

    return folder.findChildFiles (juce::File::findFiles, false, "*.jpg");
}

int PhotoCache::pruneOld()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto cutOff = juce::Time (juce::Time::currentTimeMillis() - pruneAgeMs);
    int deleted = 0;
    for (const auto& file : cacheFiles())
        if (file.getLastModificationTime() < cutOff && file.deleteFile())
            ++deleted;

    if (deleted > 0)
    {
        // The files were deleted by age, past the index, so it is read anew. Images already in
        // memory stay.
        rebuildDiskIndex();
        AppLog::write ("photos", juce::String::fromUTF8 ("서버가 ") + juce::String (pruneAgeMs / 86400000)
                                     + juce::String::fromUTF8 ("일 넘게 알리지 않은 프로필 사진 ") + juce::String (deleted)
                                     + juce::String::fromUTF8 ("장을 지움"));
    }
    return deleted;
}

void PhotoCache::trimToNewest()
{
    auto files = cacheFiles();
    if (files.size() <= maxFiles)
        return;

    // Newest first, so everything from position maxFiles on is the oldest part: with maxFiles + 3
    // files, the last three go.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getLastModificationTime() > b.getLastModificationTime(); });
    for (int i = maxFiles; i < files.size(); ++i)
        files.getReference (i).deleteFile();

    rebuildDiskIndex();
}

void PhotoCache::rebuildDiskIndex()
{
    diskIndex.clear();
    for (const auto& file : cacheFiles())
    {
        const auto name = file.getFileNameWithoutExtension();
        // "u1-v2.jpg" is listed as version "v2" under "u1". Names without a dash, or with nothing
        // before it, are not indexed but still count for trimming and pruning.
        const auto dash = name.indexOfChar ('-');
        if (dash <= 0)
            continue;

        diskIndex[name.substring (0, dash)].addIfNotAlreadyThere (name.substring (dash + 1));
    }
}

} // namespace ravu::core
