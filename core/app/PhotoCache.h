#pragma once

#include "core/app/AppStore.h"
#include "core/app/PhotoDecodeThread.h"
#include "core/service/ApiClient.h"
#include "core/base/Liveness.h"

#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace ravu::core
{

/** Keeps users' profile photos: learns each user's photo version from the store, chat
    messages and the account service, hands out decoded images, loads them from its folder of
    cache files or downloads them (at most 4 at once), and broadcasts when a photo became
    available or changed. Files the service has not mentioned for 7 days are pruned and the
    folder is trimmed to the 400 newest. An empty folder keeps photos in memory only.
    Message thread only; photos are read and decoded on a thread of the cache's own, and their
    images come back through the post function (the message thread unless one is given). */
class PhotoCache : public AppStore::Listener
{
public:
    enum State
    {
        none = 0,
        queued = 1,
        ready = 2,
        absent = 3,
        failed = 4
    };

    struct Entry
    {
        std::optional<juce::String> version;
        bool reported = false;
        juce::Image image;
        State state = none;
        int64_t retryAt = 0;     // scheduler clock
        int64_t lastTouched = 0; // wall clock
        int64_t decoding = 0;    // the pending decode whose image this entry waits for; 0 none
    };

    static constexpr int maxDownloads = 4;
    static constexpr int retryDelayMs = 60000;
    static constexpr int maxFiles = 400;
    static constexpr int64_t pruneAgeMs = 604800000;
    static constexpr int64_t touchIntervalMs = 86400000;
    /** The largest side a photo is kept at: the side photos are uploaded at, which also covers
        the largest avatar drawn (48 points) at display scales up to 5. */
    static constexpr int keptSide = 256;

    PhotoCache (ApiClient& api, AppStore& store, Scheduler& scheduler, const juce::File& folder, PostFunction post = {});
    ~PhotoCache() override;

    /** The photo when it is ready, at most keptSide on each side; may start loading it, and
        broadcasts when that brings one. Null when there is none (yet). Never decodes. */
    juce::Image getImage (const juce::String& userId);
    std::optional<juce::String> knownVersion (const juce::String& userId) const;

    /** A user record met outside the store (a profile, a recent member, a chat sender). */
    void noteUser (const UserPublic& user);
    /** The user's own upload under its new version; no download follows. */
    void putPhoto (const juce::String& userId, const juce::String& version, const juce::MemoryBlock& bytes);
    /** The service does not know the user: no photo, files removed. */
    void forgetUser (const juce::String& userId);

    /** Runs other work on photos (a picked photo's preparation) on the decoding thread, in turn
        with the cache's decodes; what the work returns runs through the post function. */
    void performOnDecodeThread (PhotoDecodeThread::Job job) { decoder.perform (std::move (job)); }

    juce::File fileNameFor (const juce::String& userId, const juce::String& version) const;

    /** The file-name form of an id or version: the text itself when it holds only ASCII
        letters, digits and "_", else "=" and the hex of its UTF-8 bytes, so two different
        texts never share a name and no form contains the "-" that divides id and version. */
    static juce::String safeForm (const juce::String& text);

    /** Observers ask again for the photos they draw when this broadcasts. */
    juce::ChangeBroadcaster changes;

    const Entry* entryFor (const juce::String& userId) const;
    int downloadsRunning() const { return activeDownloads; }
    int pruneOld();

    // AppStore::Listener
    void storeChanged (AppStore::Change) override;
    void chatMessageReceived (const ChatMessage&) override;

private:
    bool setKnownVersion (const juce::String& userId, const std::optional<juce::String>& version);
    void syncFromStore();
    void loadOrQueue (const juce::String& userId);
    void queueDownload (const juce::String& userId);
    void fetch();
    using Decoded = std::function<void (Entry&, const juce::Image&)>;
    /** Hands the photo to the decoding thread (a file when bytes is null); `then` gets the image
        while this cache lives and the entry still waits for this decode. */
    void decodeFor (const juce::String& userId, const juce::File& file, const juce::MemoryBlock* bytes, Decoded then);
    void onPhotoFetched (const juce::String& userId, const juce::String& version, Result<juce::MemoryBlock> result);
    /** Writes the version's file (indexed when written) and removes the user's other versions. */
    void storeFile (const juce::String& userId, const juce::String& version, const juce::MemoryBlock& bytes);
    void removeCachedFiles (const juce::String& userId, const std::optional<juce::String>& keep);
    void touchFile (const juce::String& userId, const std::optional<juce::String>& version);
    void schedulePrune();
    void trimToNewest();
    void rebuildDiskIndex();
    juce::Array<juce::File> cacheFiles() const;

    ApiClient& api;
    AppStore& store;
    Scheduler& scheduler;
    const juce::File folder;
    std::map<juce::String, Entry> entries;
    std::map<juce::String, std::optional<juce::String>> lastSeen;
    std::map<juce::String, juce::StringArray> diskIndex;
    std::deque<juce::String> queue;
    int activeDownloads = 0;
    int startedDownloads = 0;
    int64_t decodesAsked = 0;
    juce::String myId;
    Liveness alive;
    int pruneTimer = 0;
    bool pruneArmed = false;
    bool pruneHourly = false;
    PhotoDecodeThread decoder;

    JUCE_DECLARE_NON_COPYABLE (PhotoCache)
};

} // namespace ravu::core
