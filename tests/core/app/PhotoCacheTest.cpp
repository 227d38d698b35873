/*
 * Checks a cache of user photos and the decoder behind it. The store's lists tell which photo
 * version a user has; getImage then starts a read from the folder or a download, the bytes are
 * decoded on the cache's own thread, and the image returns through a post queue that the test
 * empties by hand. A test therefore answers the request, lets the decode arrive and only then
 * looks at the image. The change broadcasts are delivered by hand as well, so that they can be
 * counted.
 */
#include "core/app/PhotoCache.h"
#include "core/app/PhotoDecoder.h"

#include "ServiceRig.h"
#include "support/CraftedJpegs.h"
#include "support/DamagedPictures.h"
#include "support/LogCapture.h"
#include "support/PostQueue.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace ravu::core;
using namespace ravu::test;

namespace
{

juce::MemoryBlock jpegFixture (int w = 16, int h = 12)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Only the left half is painted and the rest stays transparent. At 20 pixels wide, x = 2 is orange
// and x = 15 has alpha 0, which the decoder test reads back.
juce::MemoryBlock pngFixture (int w = 20, int h = 10)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear ({ 0, 0, w / 2, h }, juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

Friend friendWithPhoto (const char* id, std::optional<juce::String> version)
{
    Friend f;
    f.user.id = id;
    f.user.username = id;
    f.user.photoVersion = version;
    return f;
}

struct PhotoCacheTest : ::testing::Test, juce::ChangeListener
{
    PhotoCacheTest()
    {
        rig.signIn();
        folder.createDirectory();
        makeCache();
    }

    void makeCache()
    {
        // The cache posts its finished work into decodes, where it waits until runQueued. Nothing
        // decoded reaches the cache behind the test's back.
        cache = std::make_unique<PhotoCache> (rig.api, rig.store, rig.clock, folder, decodes.function());
        // Needed for each new cache, since the broadcaster belongs to the cache and goes with it.
        cache->changes.addChangeListener (this);
    }

    /** Waits for the decoding thread's next image and hands it over. */
    bool decodeArrives() { return decodes.waitForQueued (1) && (decodes.runQueued(), true); }

    ~PhotoCacheTest() override
    {
        if (cache != nullptr)
            cache->changes.removeChangeListener (this);
        // The cache has to go before the folder it works in is deleted.
        cache.reset();
        folder.deleteRecursively();
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++broadcasts; }
    // A ChangeBroadcaster delivers later and merges what is pending, so several changes since the
    // last call count as one. The count is set back to 0, and the next call sees only what is new.
    int takeBroadcasts() { cache->changes.dispatchPendingMessages(); return std::exchange (broadcasts, 0); }

    juce::String photoPath (const char* id, const char* version) { return juce::String ("/users/") + id + "/photo/" + version; }
    bool answerPhoto (const char* id, const char* version, const juce::MemoryBlock& bytes)
    {
        return rig.answer ("GET", photoPath (id, version), ServiceRig::ok (juce::var (bytes)));
    }

    // Declared first, so that JUCE is up before the other members are built and shuts down after
    // they are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder = uniqueTempFolder ("ravu-photos");
    ServiceRig rig;
    PostQueue decodes;
    std::unique_ptr<PhotoCache> cache;
    int broadcasts = 0;
};

} // namespace

TEST_F (PhotoCacheTest, SafeNamesKeptAndOthersNeverShareAFile)
{
    EXPECT_EQ (cache->fileNameFor ("u_abc", "3b").getFileName(), "u_abc-3b.jpg");

    // Pairs that would meet in one file if unsafe characters were simply dropped: "u_ab.c" would
    // become "u_abc", and "3-b" would become "3b". The pair "v" and "V" would meet on a file
    // system that ignores case.
    const struct { const char* id; const char* version; const char* otherId; const char* otherVersion; } pairs[] = {
        { "u_ab.c", "1", "u_abc", "1" },
        { "u", "3-b", "u", "3b" },
        { "a-b", "1", "ab", "1" },
        { "x", "", "x", "=" },
        { "u1", "v", "u1", "V" },
        { "=75", "1", "u", "1" },
    };
    for (const auto& p : pairs)
    {
        const auto a = cache->fileNameFor (p.id, p.version), b = cache->fileNameFor (p.otherId, p.otherVersion);
        EXPECT_NE (a, b) << p.id << " " << p.version;
        // The first hyphen has to stand right after the safe form of the id. A hyphen inside an id
        // such as "a-b" must therefore not appear as itself, or the id could not be told from the
        // version.
        EXPECT_EQ (a.getFileNameWithoutExtension().indexOfChar ('-'), PhotoCache::safeForm (p.id).length()) << p.id;
    }
}

TEST_F (PhotoCacheTest, RemovingOneUsersPhotosKeepsAnotherUsersFileOfASimilarId)
{
    cache->putPhoto ("u_abc", "1", jpegFixture());
    cache->putPhoto ("u_ab.c", "1", jpegFixture());
    // The files exist before any decode has been handed over, so putPhoto does not wait for the
    // image to write them.
    ASSERT_TRUE (cache->fileNameFor ("u_abc", "1").existsAsFile());
    ASSERT_TRUE (cache->fileNameFor ("u_ab.c", "1").existsAsFile());

    cache->forgetUser ("u_ab.c");
    EXPECT_FALSE (cache->fileNameFor ("u_ab.c", "1").existsAsFile());
    EXPECT_TRUE (cache->fileNameFor ("u_abc", "1").existsAsFile());
}

TEST_F (PhotoCacheTest, DownloadIsCachedAndAVersionChangeDeletesTheOldFile)
{
    rig.store.setFriends ({ friendWithPhoto ("u1", "a") });
    // Clears the broadcast that the new friend list may have caused, so that the next count covers
    // the download alone.
    takeBroadcasts();
    // The first call has nothing to show yet. It returns a null image and starts the download
    // answered below.
    EXPECT_FALSE (cache->getImage ("u1").isValid());
    ASSERT_TRUE (answerPhoto ("u1", "a", jpegFixture()));
    ASSERT_TRUE (decodeArrives());

    EXPECT_EQ (cache->getImage ("u1").getWidth(), 16);
    EXPECT_TRUE (cache->fileNameFor ("u1", "a").existsAsFile());
    EXPECT_EQ (takeBroadcasts(), 1);

    rig.store.setFriends ({ friendWithPhoto ("u1", "b") });
    EXPECT_EQ (takeBroadcasts(), 1);
    EXPECT_FALSE (cache->fileNameFor ("u1", "a").existsAsFile());
    // The version change alone removes the old file and image but asks for nothing. The request
    // for version b is sent by the getImage that follows.
    EXPECT_EQ (cache->entryFor ("u1")->state, PhotoCache::none);
    EXPECT_FALSE (cache->getImage ("u1").isValid());
    EXPECT_EQ (rig.count ("GET", photoPath ("u1", "b")), 1u);
}

TEST_F (PhotoCacheTest, CachedFileIsReadBackWithoutADownload)
{
    cache->putPhoto ("u1", "a", jpegFixture());
    ASSERT_TRUE (decodeArrives());
    // Drops the image held in memory, so that only the file is left for the next cache to find.
    cache.reset();
    makeCache();
    rig.store.setFriends ({ friendWithPhoto ("u1", "a") });
    takeBroadcasts();

    // The file is read and decoded on the cache's own thread; the image comes back through the post.
    EXPECT_FALSE (cache->getImage ("u1").isValid());
    EXPECT_EQ (cache->entryFor ("u1")->state, PhotoCache::queued);
    ASSERT_TRUE (decodeArrives());
    EXPECT_EQ (takeBroadcasts(), 1);
    EXPECT_TRUE (cache->getImage ("u1").isValid());
    // No request was sent during the whole test, so the second cache took the photo from its file.
    EXPECT_TRUE (rig.rest.sent.empty());
}

TEST_F (PhotoCacheTest, APhotoCutShortOnAFullDiskIsNeverCachedAndIsFetchedAgain)
{
    const auto photo = jpegOf (photoLike (256, 256));

    rlimit saved {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
    // A write beyond the size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // the signal leaves the write to fail with an error, which is what the cache has to handle.
    auto* const previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    rlimit tiny = saved;
    tiny.rlim_cur = photo.getSize() / 2; // every file write stops halfway, like a full disk
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &tiny), 0);
    cache->putPhoto ("u1", "a", photo);
    ::setrlimit (RLIMIT_FSIZE, &saved);
    // The limit holds for the whole process, so it and the signal handler are put back before the
    // checks, which may write files of their own.
    std::signal (SIGXFSZ, previousHandler);
    ASSERT_TRUE (decodeArrives());
    EXPECT_TRUE (cache->getImage ("u1").isValid()) << "the photo in memory is whole";

    EXPECT_FALSE (cache->fileNameFor ("u1", "a").exists()) << "no cut file in place of the photo";
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << "nor a temporary file";

    cache->changes.removeChangeListener (this);
    cache.reset();
    makeCache();
    rig.store.setFriends ({ friendWithPhoto ("u1", "a") });
    // A cut file left in the folder would be read here. The request counted below shows that there
    // was none.
    EXPECT_FALSE (cache->getImage ("u1").isValid());
    EXPECT_EQ (rig.count ("GET", photoPath ("u1", "a")), 1u) << "the next start fetches the photo again";
}

TEST_F (PhotoCacheTest, AnUploadedPhotoIsNotDownloadedForAnEarlierPlaceInTheQueue)
{
    rig.store.setFriends ({ friendWithPhoto ("u1", "a"), friendWithPhoto ("u2", "a"), friendWithPhoto ("u3", "a"),
                            friendWithPhoto ("u4", "a"), friendWithPhoto ("u5", "a") });
    for (const char* id : { "u1", "u2", "u3", "u4", "u5" })
        cache->getImage (id);
    ASSERT_EQ (cache->downloadsRunning(), 4); // u5 waits for a place

    // The upload's image is being decoded when a place frees up.
    cache->putPhoto ("u5", "b", jpegFixture());
    // Frees one of the four places, which brings u5's turn. Its photo is already at hand, so no
    // request may go out.
    ASSERT_TRUE (answerPhoto ("u1", "a", jpegFixture()));
    EXPECT_EQ (rig.count ("GET", photoPath ("u5", "b")), 0u);

    // The images of u1 and u5 may arrive together or one after the other. The loop ends when u5
    // has its image or when no further decode arrives in time.
    while (decodeArrives() && ! cache->getImage ("u5").isValid())
        ;
    EXPECT_TRUE (cache->getImage ("u5").isValid());
    EXPECT_EQ (rig.count ("GET", photoPath ("u5", "b")), 0u);
}

TEST_F (PhotoCacheTest, AnImageDecodedForAnOlderStateIsDropped)
{
    // The cache goes while its decode is on the way.
    cache->putPhoto ("u1", "a", jpegFixture());
    ASSERT_TRUE (decodes.waitForQueued (1));
    cache->changes.removeChangeListener (this);
    cache.reset();
    // The posted function runs after its cache is gone and has to do nothing then.
    decodes.runQueued();

    // The version moves on while the old one's file is decoded.
    makeCache();
    rig.store.setFriends ({ friendWithPhoto ("u1", "a") });
    // Starts reading the file that putPhoto saved for version a. The list below moves to b before
    // that image is handed over.
    cache->getImage ("u1");
    rig.store.setFriends ({ friendWithPhoto ("u1", "b") });
    // Takes away the broadcast of the version change, so that the 0 below speaks only of the
    // dropped image.
    takeBroadcasts();
    ASSERT_TRUE (decodeArrives());
    EXPECT_EQ (cache->entryFor ("u1")->state, PhotoCache::none);
    EXPECT_FALSE (cache->entryFor ("u1")->image.isValid());
    EXPECT_EQ (takeBroadcasts(), 0);
}

TEST_F (PhotoCacheTest, FailureIsRetriedAfterSixtySeconds)
{
    rig.store.setFriends ({ friendWithPhoto ("u1", "a") });
    cache->getImage ("u1");
    ASSERT_TRUE (rig.answer ("GET", photoPath ("u1", "a"), FakeRestTransport::noAnswer()));
    EXPECT_EQ (cache->entryFor ("u1")->state, PhotoCache::failed);

    // One millisecond short of the wait: asking again sends nothing. The next millisecond makes it
    // 60000, and the second request goes out.
    rig.clock.advance (59999);
    EXPECT_FALSE (cache->getImage ("u1").isValid());
    EXPECT_EQ (rig.count ("GET", photoPath ("u1", "a")), 1u);
    rig.clock.advance (1);
    cache->getImage ("u1");
    EXPECT_EQ (rig.count ("GET", photoPath ("u1", "a")), 2u);
}

TEST_F (PhotoCacheTest, BodiesThatAreNoSanePhotoAreRefusedAndNeverCached)
{
    const LogCapture log;
    const juce::String junkText ("<html>not a photo</html>");
    // The claimed sizes are set on a picture that is really 16 by 12. The third row claims about
    // 60 million pixels, far more than its few bytes can carry.
    const struct { const char* version; juce::MemoryBlock body; } cases[] = {
        { "text", juce::MemoryBlock (junkText.toRawUTF8(), junkText.getNumBytesAsUTF8()) },
        { "huge", withClaimedSize (jpegFixture(), 30000, 30000) },
        { "more_than_its_bytes_carry", withClaimedSize (jpegFixture(), 7746, 7746) },
        { "tiny", juce::MemoryBlock ("\xff\xd8\xff\xd9", 4) },
    };
    for (const auto& c : cases)
    {
        // The log runs through all rows, so each one compares with the count before it and expects
        // one more line.
        const int logged = log.count ("image", "그림을 풀 수 없음");
        rig.store.setFriends ({ friendWithPhoto ("u1", c.version) });
        cache->getImage ("u1");
        ASSERT_TRUE (answerPhoto ("u1", c.version, c.body)) << c.version;
        // Failed as soon as the answer arrives, with no decode awaited: these bodies are refused
        // before they reach the decoding thread.
        EXPECT_EQ (cache->entryFor ("u1")->state, PhotoCache::failed) << c.version;
        EXPECT_FALSE (cache->fileNameFor ("u1", c.version).exists()) << c.version;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << c.version;
        EXPECT_EQ (takeBroadcasts(), 1) << c.version; // the version change only
        EXPECT_FALSE (cache->getImage ("u1").isValid()) << c.version; // the avatar draws the default picture
        EXPECT_EQ (log.count ("image", "그림을 풀 수 없음"), logged + 1) << c.version;
    }
}

TEST_F (PhotoCacheTest, KeepsEachPhotoAtMostAtTheKeptSide)
{
    // Each side is limited on its own: the picture of 1200 by 100 keeps its height of 100 while
    // its width comes down to keptSide. A large photo ends as a square, and a small one is not
    // enlarged.
    const struct { const char* version; juce::MemoryBlock body; int width, height; } cases[] = {
        { "large", jpegOf (photoLike (3000, 2000)), PhotoCache::keptSide, PhotoCache::keptSide },
        { "wide", pngFixture (1200, 100), PhotoCache::keptSide, 100 },
        { "small", jpegFixture(), 16, 12 },
    };
    for (const auto& c : cases)
    {
        rig.store.setFriends ({ friendWithPhoto ("u1", c.version) });
        cache->getImage ("u1");
        ASSERT_TRUE (answerPhoto ("u1", c.version, c.body)) << c.version;
        ASSERT_TRUE (decodeArrives()) << c.version;
        const auto image = cache->getImage ("u1");
        EXPECT_EQ (image.getWidth(), c.width) << c.version;
        EXPECT_EQ (image.getHeight(), c.height) << c.version;
    }
}

TEST (PhotoDecoder, DecodesWhatTheHeaderLimitsAllowAndNothingElse)
{
    const auto pngOf = [] (int w, int h)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, w, h, true), out);
        return out.getMemoryBlock();
    };
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        int width; // 0: refused
    };
    // A PNG 16384 pixels wide is still decoded and one of 16385 is refused, so the limit is
    // included in what is allowed.
    const Case cases[] = {
        { "jpeg", jpegFixture(), 16 },
        { "png", pngOf (20, 10), 20 },
        { "jpeg 8200 x 4", jpegFixture (8200, 4), 8200 },
        { "png 16384 x 2", pngOf (16384, 2), 16384 },
        { "png 16385 x 2", pngOf (16385, 2), 0 },
        { "jpeg claiming 30000 x 30000", withClaimedSize (jpegFixture(), 30000, 30000), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PhotoDecoder::decode (c.bytes).getWidth(), c.width) << c.what;
}

TEST (PhotoDecoder, DecodesAJpegAtTheSizeItIsKeptAndRefusesWhatItsBytesCannotCarry)
{
    const LogCapture log;
    for (const auto& c : craftedJpegs())
    {
        const int logged = log.count ("image", "그림을 풀 수 없음 (JPEG)");
        // The decoded image is the memory the picture takes, beyond a few rows of libjpeg's.
        const auto image = PhotoDecoder::decode (c.bytes, PhotoCache::keptSide);
        EXPECT_EQ (image.getWidth(), c.width) << c.what;
        EXPECT_EQ (image.getHeight(), c.height) << c.what;
        // A width of 0 marks a refused picture, and only that one adds a log line.
        EXPECT_EQ (log.count ("image", "그림을 풀 수 없음 (JPEG)"), logged + (c.width == 0 ? 1 : 0)) << c.what;
    }
}

TEST (PhotoDecoder, DamagedPicturesGiveANullImageAndALogLine)
{
    LogCapture log;
    auto cases = damagedPngs (pngFixture());
    cases.push_back (withOversizedHuffmanTable (jpegFixture()));
    for (const auto& c : cases)
    {
        // The first look at the bytes lets these pictures through, so the failure has to be caught
        // while decoding and must end in a null image.
        ASSERT_TRUE (PhotoDecoder::accepts (c.bytes)) << c.what;
        const int before = log.count ("image", "그림을 풀 수 없음");
        EXPECT_FALSE (PhotoDecoder::decode (c.bytes).isValid()) << c.what;
        EXPECT_EQ (log.count ("image", "그림을 풀 수 없음"), before + 1) << c.what;
    }

    // Undamaged, they decode to their own pixels, premultiplied.
    const auto png = PhotoDecoder::decode (pngFixture());
    ASSERT_TRUE (png.isValid());
    EXPECT_EQ (png.getPixelAt (2, 2), juce::Colours::orange);
    EXPECT_EQ (png.getPixelAt (15, 2).getAlpha(), 0);
    const auto jpeg = PhotoDecoder::decode (jpegFixture());
    ASSERT_TRUE (jpeg.isValid());
    const auto centre = jpeg.getPixelAt (8, 6);
    // JPEG does not keep exact colours, so the orange of 255, 165, 0 is checked to within 8 on
    // each channel.
    EXPECT_NEAR (centre.getRed(), 255, 8);
    EXPECT_NEAR (centre.getGreen(), 165, 8);
    EXPECT_NEAR (centre.getBlue(), 0, 8);
}

TEST_F (PhotoCacheTest, ADamagedPngDownloadedOrOnDiskLeavesTheUserWithoutAPhoto)
{
    int n = 0;
    for (const auto& c : damagedPngs (pngFixture()))
    {
        // A new version for each picture, v1, v2 and so on. With the same version the failure of
        // the first would still stand and hold back the next download.
        const auto version = juce::String ("v") + juce::String (++n);
        rig.store.setFriends ({ friendWithPhoto ("u1", version) });
        EXPECT_FALSE (cache->getImage ("u1").isValid()) << c.what;
        ASSERT_TRUE (answerPhoto ("u1", version.toRawUTF8(), c.bytes)) << c.what;
        // Unlike a body refused on arrival, a damaged picture gets as far as the decoding thread,
        // and its failure comes back through the post.
        ASSERT_TRUE (decodeArrives()) << c.what;
        EXPECT_EQ (cache->entryFor ("u1")->state, PhotoCache::failed) << c.what;
        EXPECT_FALSE (cache->getImage ("u1").isValid()) << c.what; // the avatar draws the default picture
        EXPECT_FALSE (cache->fileNameFor ("u1", version).exists()) << c.what;
    }

    // The same bytes found in the cache folder are read on the decoding thread, refused and deleted.
    const auto damaged = damagedPngs (pngFixture()).back().bytes;
    // Put straight into the folder, past the cache, so that the new cache meets it as a file left
    // from an earlier run.
    ASSERT_TRUE (cache->fileNameFor ("u2", "d").replaceWithData (damaged.getData(), damaged.getSize()));
    cache->changes.removeChangeListener (this);
    cache.reset();
    makeCache();
    rig.store.setFriends ({ friendWithPhoto ("u2", "d") });
    EXPECT_FALSE (cache->getImage ("u2").isValid());
    ASSERT_TRUE (decodeArrives());
    // The failed read does not count as a failed download: this second call asks the service at
    // once.
    EXPECT_FALSE (cache->getImage ("u2").isValid());
    EXPECT_FALSE (cache->fileNameFor ("u2", "d").exists());
    EXPECT_EQ (rig.count ("GET", photoPath ("u2", "d")), 1u); // fetched again instead
}

TEST_F (PhotoCacheTest, OtherWorkTakesItsTurnOnTheDecodingThreadAndAnswersThroughThePost)
{
    const auto testThread = std::this_thread::get_id();
    std::vector<juce::String> answers;
    cache->putPhoto ("u1", "a", jpegFixture());
    // The outer function runs on the decoding thread and returns the one to be posted. Only the
    // posted one touches answers, on the test's thread, so the vector needs no lock.
    cache->performOnDecodeThread ([&answers, testThread]() -> std::function<void()> {
        const bool onWorker = std::this_thread::get_id() != testThread;
        return [&answers, onWorker] { answers.push_back (onWorker ? "work on the worker" : "work on the test thread"); };
    });
    // Two entries are awaited, the decoded image and the posted answer. Until the queue is run,
    // neither has any effect.
    ASSERT_TRUE (decodes.waitForQueued (2));
    EXPECT_TRUE (answers.empty());
    decodes.runQueued();
    EXPECT_EQ (cache->entryFor ("u1")->state, PhotoCache::ready);
    EXPECT_EQ (answers, std::vector<juce::String> { "work on the worker" });
}

TEST_F (PhotoCacheTest, AtMostFourDownloadsAtOnceInAskingOrder)
{
    std::vector<Friend> friends;
    for (int i = 0; i < 6; ++i)
        friends.push_back (friendWithPhoto (juce::String ("u" + juce::String (i)).toRawUTF8(), "v"));
    rig.store.setFriends (friends);
    for (int i = 0; i < 6; ++i)
        cache->getImage ("u" + juce::String (i));

    EXPECT_EQ (rig.rest.sent.size(), 4u);
    ASSERT_TRUE (answerPhoto ("u0", "v", jpegFixture()));
    // Answered requests stay in the list, so 5 means the first four and one new one. The new one
    // is for u4, asked for before u5.
    ASSERT_EQ (rig.rest.sent.size(), 5u);
    EXPECT_EQ (rig.rest.last().path, photoPath ("u4", "v"));
}

TEST_F (PhotoCacheTest, NotFoundLeavesTheEntryAbsent)
{
    rig.store.setFriends ({ friendWithPhoto ("u1", "a") });
    cache->getImage ("u1");
    ASSERT_TRUE (rig.answer ("GET", photoPath ("u1", "a"), ServiceRig::fail (ErrorCode::notFound)));
    // Twice the wait after which a failed download is tried again. A photo the service does not
    // have is not asked for a second time.
    rig.clock.advance (120000);
    EXPECT_FALSE (cache->getImage ("u1").isValid());
    EXPECT_EQ (cache->entryFor ("u1")->state, PhotoCache::absent);
    EXPECT_EQ (rig.rest.sent.size(), 1u);
}

TEST_F (PhotoCacheTest, StartTrimsFourHundredAndOneFilesToTheNewest)
{
    // The folder is filled while no cache exists, because the trimming happens when one is made.
    cache.reset();
    const auto now = juce::Time::getCurrentTime();
    for (int i = 0; i < 401; ++i)
    {
        const auto file = folder.getChildFile ("u" + juce::String (i) + "-v.jpg");
        ASSERT_TRUE (file.replaceWithData ("x", 1));
        // Each file is a minute older than the one before, so u0 is the newest. With 401 files and
        // room for 400, only u400 has to go.
        file.setLastModificationTime (now - juce::RelativeTime::minutes (i));
    }

    makeCache();
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.jpg"), 400);
    EXPECT_FALSE (folder.getChildFile ("u400-v.jpg").exists());
    EXPECT_TRUE (folder.getChildFile ("u399-v.jpg").exists());
}

TEST_F (PhotoCacheTest, PruneDeletesFilesUnmentionedForSevenDays)
{
    LogCapture log;
    const auto old = folder.getChildFile ("gone-v.jpg"), fresh = folder.getChildFile ("kept-v.jpg");
    ASSERT_TRUE (old.replaceWithData ("x", 1) && fresh.replaceWithData ("x", 1));
    // Eight days is past the limit of seven, while the other file keeps its time of now and stays.
    old.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (8));

    rig.store.setFriends ({ friendWithPhoto ("u1", "a") }); // arms the prune
    rig.clock.advance (60000);
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (fresh.exists());
    EXPECT_EQ (log.count ("photos", "서버가 7일 넘게 알리지 않은 프로필 사진 1장을 지움"), 1);
}

TEST_F (PhotoCacheTest, OnlyAChangeInWhatOneListSaysMovesTheVersion)
{
    Room room;
    room.id = "r1";
    room.memberCount = 1;
    RoomMember member;
    member.user.id = "u1";
    member.user.username = "u1";
    member.user.photoVersion = juce::String ("c");
    room.members.push_back (member);

    rig.store.setFriends ({ friendWithPhoto ("u1", "a") });
    // The friend list says a and the room's member list says c. Both are new, and the room list
    // comes later in the order, so c is the version known.
    rig.store.setPublicRooms ({ room });
    EXPECT_EQ (cache->knownVersion ("u1"), std::optional<juce::String> ("c")); // the last list in the order

    // News about a single user, apart from any list. The friend list set next still says a, as it
    // did before, so it must not undo d.
    cache->noteUser ({ "u1", "u1", {}, {}, juce::String ("d") });
    rig.store.setFriends ({ friendWithPhoto ("u1", "a") }); // the friend list says what it said before
    EXPECT_EQ (cache->knownVersion ("u1"), std::optional<juce::String> ("d"));
    // Now the friend list itself changes, from a to e, and that counts as news.
    rig.store.setFriends ({ friendWithPhoto ("u1", "e") });
    EXPECT_EQ (cache->knownVersion ("u1"), std::optional<juce::String> ("e"));
}

TEST_F (PhotoCacheTest, AnotherSignedInUserEmptiesTheMemoryButKeepsTheFiles)
{
    cache->putPhoto ("u1", "a", jpegFixture());
    // Another user id signs in. The entry in memory is gone at once, while the file stays and can
    // save a download later.
    rig.store.setMe (ServiceRig::readyUser ("someone-else"));
    EXPECT_EQ (cache->entryFor ("u1"), nullptr);
    EXPECT_TRUE (cache->fileNameFor ("u1", "a").existsAsFile());
}
