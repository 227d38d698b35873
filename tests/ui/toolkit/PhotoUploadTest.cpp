/*
 * Checks the way from picked picture bytes to an upload: the type is recognised, the picture is
 * decoded and turned upright, its centred square is scaled to 256 x 256 on white, and the result
 * is encoded as JPEG. The helpers build the inputs in memory, including spliced EXIF segments and
 * headers with false sizes. The tests then compare the error code, pixels, encoded bytes and log
 * lines. Files on disk appear just where the size limit and the removal of old local photos are
 * tested.
 */
#include "support/CraftedJpegs.h"
#include "support/DamagedPictures.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "core/base/AppLog.h"

#include "ui/toolkit/PhotoUpload.h"

#include <gtest/gtest.h>

#include <webp/encode.h>

#include <vector>

namespace ravu::ui
{
namespace
{

using Bytes = std::vector<uint8_t>;

/** A picture whose top-left quadrant is red and the rest green, so every turn shows. */
juce::Image cornerPicture (int width, int height, bool transparent = false)
{
    // The image starts cleared, so the transparent variant is returned with zero alpha throughout.
    juce::Image image (juce::Image::ARGB, width, height, true);
    if (transparent)
        return image;
    juce::Graphics g (image);
    g.fillAll (juce::Colours::lime);
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, width / 2, height / 2);
    return image;
}

// The rvalue reference lets callers pass a temporary format, which writeImageToStream needs as a
// non-const object.
Bytes encode (juce::ImageFileFormat&& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    const auto* p = static_cast<const uint8_t*> (out.getData());
    return Bytes (p, p + out.getDataSize());
}

Bytes jpeg (const juce::Image& image) { return encode (juce::JPEGImageFormat(), image); }
Bytes png (const juce::Image& image) { return encode (juce::PNGImageFormat(), image); }

// High byte first, the order used by both JPEG segment lengths and big-endian TIFF: 30000 becomes
// 0x75, 0x30.
void put16 (Bytes& b, int v) { b.push_back ((uint8_t) (v >> 8)); b.push_back ((uint8_t) v); }

/** An APP1 EXIF segment in big-endian TIFF holding one orientation entry. */
Bytes exifSegment (int orientation)
{
    Bytes tiff = { 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1 };
    put16 (tiff, orientation);
    // Two zeros pad the value to the entry's four bytes, and the other four say that no further
    // directory follows.
    tiff.insert (tiff.end(), { 0, 0, 0, 0, 0, 0 });
    Bytes segment = { 0xFF, 0xE1 };
    // The length counts its own two bytes and the six of the Exif header, but not the marker: 26
    // bytes of TIFF give 34, in a segment of 36.
    put16 (segment, (int) tiff.size() + 8);
    segment.insert (segment.end(), { 'E', 'x', 'i', 'f', 0, 0 });
    segment.insert (segment.end(), tiff.begin(), tiff.end());
    return segment;
}

/** The JPEG with the segment put right after its start-of-image marker. */
Bytes withSegment (Bytes file, const Bytes& segment)
{
    // The file is taken by value, so one stored JPEG can serve each orientation without gathering
    // segments.
    file.insert (file.begin() + 2, segment.begin(), segment.end());
    return file;
}

PreparedPhoto prepare (const Bytes& b) { return preparePhotoBytes (b.data(), b.size()); }

// Leaves room for JPEG loss and scaling. The green limit also keeps white from passing as red.
bool isRed (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80; }

TEST (PhotoUploadTest, ReadsEveryExifOrientationAndTurnsThePictureUpright)
{
    struct Case
    {
        int orientation, width, height;
        // Each coordinate is 0 or 1: left or right, top or bottom.
        juce::Point<int> redCorner; // where the stored top-left quadrant ends up
    };
    // Orientations 5 to 8 swap the sides, so 40 x 20 becomes 20 x 40. With 6, a clockwise quarter
    // turn, the top-left quadrant ends at the top right, { 1, 0 }.
    const Case cases[] = {
        { 1, 40, 20, { 0, 0 } }, { 2, 40, 20, { 1, 0 } }, { 3, 40, 20, { 1, 1 } }, { 4, 40, 20, { 0, 1 } },
        { 5, 20, 40, { 0, 0 } }, { 6, 20, 40, { 1, 0 } }, { 7, 20, 40, { 1, 1 } }, { 8, 20, 40, { 0, 1 } },
    };
    const auto picture = cornerPicture (40, 20);
    const auto stored = jpeg (picture);
    for (const auto& c : cases)
    {
        const auto file = withSegment (stored, exifSegment (c.orientation));
        EXPECT_EQ (readExifOrientation (file.data(), file.size()), c.orientation);
        // Turns the picture as drawn, not the decoded JPEG, so compression cannot blur the colours
        // compared below.
        const auto upright = applyOrientation (picture, c.orientation);
        ASSERT_EQ (upright.getWidth(), c.width) << c.orientation;
        ASSERT_EQ (upright.getHeight(), c.height) << c.orientation;
        for (int cx = 0; cx < 2; ++cx)
            for (int cy = 0; cy < 2; ++cy)
            {
                // Samples just inside each corner: for a width of 40, x is 1 or 38. Exactly one of
                // the four must be red, which tells the eight orientations apart together with the
                // size.
                const auto pixel = upright.getPixelAt (cx * (c.width - 3) + 1, cy * (c.height - 3) + 1);
                EXPECT_EQ (isRed (pixel), cx == c.redCorner.x && cy == c.redCorner.y) << c.orientation;
            }
    }
}

TEST (PhotoUploadTest, PortraitTakenSidewaysComesOutUpright)
{
    // Stored 60 x 30 with its left third red; orientation 6 turns the red third to the top.
    juce::Image stored (juce::Image::RGB, 60, 30, true);
    {
        juce::Graphics g (stored);
        g.fillAll (juce::Colours::lime);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 20, 30);
    }
    // Upright, the picture is 30 x 60 with rows 0 to 19 red. The centred square takes rows 15 to
    // 44, so five red rows remain, about 42 of the 256 output rows, and y = 10 is red. Without the
    // turn the red would lie along the left edge instead, and the second check would fail.
    const auto photo = prepare (withSegment (jpeg (stored), exifSegment (6)));
    ASSERT_EQ (photo.error, PreparedPhoto::ready);
    EXPECT_TRUE (isRed (photo.image.getPixelAt (128, 10)));
    EXPECT_FALSE (isRed (photo.image.getPixelAt (10, 128)));
}

/** A header that claims a picture of 30000 x 30000 pixels in a file of a few dozen bytes. */
Bytes hugeJpegHeader()
{
    Bytes b = { 0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8 };
    put16 (b, 30000);
    put16 (b, 30000);
    b.insert (b.end(), { 1, 1, 0x11, 0, 0xFF, 0xD9 });
    return b;
}

Bytes hugePngHeader()
{
    auto b = png (cornerPicture (4, 4));
    const uint8_t side[] = { 0, 0, 0x75, 0x30 }; // 30000
    // In a PNG the width starts at byte 16 and the height at byte 20, after the 8-byte signature
    // and the length and type of the first chunk.
    std::copy (side, side + 4, b.begin() + 16);
    std::copy (side, side + 4, b.begin() + 20);
    return b;
}

Bytes webp (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image.convertedToFormat (juce::Image::ARGB), juce::Image::BitmapData::readOnly);
    uint8_t* out = nullptr;
    // On little-endian machines JUCE keeps ARGB pixels as B, G, R, A bytes, the order this call
    // reads. The library allocates the output, so it is copied before WebPFree releases it.
    const auto size = WebPEncodeBGRA (pixels.data, image.getWidth(), image.getHeight(), pixels.lineStride, 90.0f, &out);
    Bytes b (out, out + size);
    WebPFree (out);
    return b;
}

TEST (PhotoUploadTest, PreparesOrRefusesEachKindOfInput)
{
    const auto photoJpeg = jpeg (cornerPicture (64, 48));
    auto truncated = photoJpeg;
    // Enough remains for the file to be recognised as a JPEG, so the expected error is unreadable,
    // not wrongType.
    truncated.resize (100);
    const Bytes gif = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0 };
    const Bytes text = { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!' };
    struct Case
    {
        const char* what;
        Bytes bytes;
        int error;
    };
    // wrongType is for bytes of no accepted format, and unreadable for an accepted format that
    // cannot be decoded. The PNG rows fix the longest side at 16384: 16385 x 2 is refused although
    // it has just 32770 pixels, so the side decides there and not the area.
    const Case cases[] = {
        { "jpeg", photoJpeg, PreparedPhoto::ready },
        { "png", png (cornerPicture (30, 50)), PreparedPhoto::ready },
        { "webp", webp (cornerPicture (50, 30)), PreparedPhoto::ready },
        { "gif", gif, PreparedPhoto::wrongType },
        { "text", text, PreparedPhoto::wrongType },
        { "truncated jpeg", truncated, PreparedPhoto::unreadable },
        { "jpeg claiming 30000 x 30000", hugeJpegHeader(), PreparedPhoto::unreadable },
        { "png claiming 30000 x 30000", hugePngHeader(), PreparedPhoto::unreadable },
        { "jpeg 8200 x 4", jpeg (cornerPicture (8200, 4)), PreparedPhoto::ready },
        { "png 16384 x 2", png (cornerPicture (16384, 2)), PreparedPhoto::ready },
        { "png 16385 x 2", png (cornerPicture (16385, 2)), PreparedPhoto::unreadable },
        { "webp that is not one", { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' ' }, PreparedPhoto::unreadable },
    };
    for (const auto& c : cases)
    {
        const auto photo = prepare (c.bytes);
        EXPECT_EQ (photo.error, c.error) << c.what;
        if (c.error != PreparedPhoto::ready)
        {
            EXPECT_FALSE (photo.image.isValid()) << c.what;
            continue;
        }
        // Small pictures are enlarged as well: 30 x 50 also comes out as 256 x 256.
        EXPECT_EQ (photo.image.getBounds(), juce::Rectangle<int> (256, 256)) << c.what;
        const auto sent = juce::ImageFileFormat::loadFrom (photo.bytes.getData(), photo.bytes.getSize());
        // The upload is a JPEG whichever format was picked.
        EXPECT_EQ (sniffImageType (photo.bytes.getData(), photo.bytes.getSize()), "jpeg") << c.what;
        EXPECT_EQ (sent.getBounds(), juce::Rectangle<int> (256, 256)) << c.what;
    }
    EXPECT_EQ (photoErrorText (2), juce::String::fromUTF8 ("5MB 이하 이미지만 올릴 수 있어요"));
    EXPECT_EQ (photoErrorText (0), juce::String());
}

TEST (PhotoUploadTest, ADamagedPictureIsUnreadableWithALogLine)
{
    const test::LogCapture log;
    const auto block = [] (const Bytes& b) { return juce::MemoryBlock (b.data(), b.size()); };
    auto cases = test::damagedPngs (block (png (cornerPicture (30, 50))));
    cases.push_back (test::withOversizedHuffmanTable (block (jpeg (cornerPicture (64, 48)))));
    const auto lossy = block (webp (cornerPicture (50, 30)));
    cases.push_back ({ "webp cut short", test::damage::cut (lossy, lossy.getSize() - 16) });
    cases.push_back ({ "webp with flipped frame bytes", test::damage::flipped (lossy, 32, 16) });
    for (const auto& c : cases)
    {
        // The captured log keeps growing through the loop, so each row compares with the count
        // just before it. One failure must log exactly one line.
        const int logged = log.count ("image", "그림을 풀 수 없음");
        EXPECT_EQ (preparePhotoBytes (c.bytes.getData(), c.bytes.getSize()).error, PreparedPhoto::unreadable) << c.what;
        EXPECT_EQ (log.count ("image", "그림을 풀 수 없음"), logged + 1) << c.what;
    }
}

TEST (PhotoUploadTest, DecodesAPickedJpegAtTheSizeThePreviewNeedsAndRefusesWhatItsBytesCannotCarry)
{
    const test::LogCapture log;
    for (const auto& c : test::craftedJpegs())
    {
        // A row of width 0 is a picture that must be refused. It is decoded twice below, by
        // decodePickedPhoto and by preparePhotoBytes, hence two more log lines; an accepted row
        // adds none.
        const int logged = log.count ("image", "그림을 풀 수 없음 (JPEG)");
        // The decoded image is the memory the picture takes, beyond a few rows of libjpeg's.
        const auto image = decodePickedPhoto (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (image.getWidth(), c.width) << c.what;
        EXPECT_EQ (image.getHeight(), c.height) << c.what;
        const auto photo = preparePhotoBytes (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (photo.error, c.width == 0 ? PreparedPhoto::unreadable : PreparedPhoto::ready) << c.what;
        EXPECT_EQ (log.count ("image", "그림을 풀 수 없음 (JPEG)"), logged + (c.width == 0 ? 2 : 0)) << c.what;
    }
}

TEST (PhotoUploadTest, UploadBytesAreExactlyTheEncodedPreview)
{
    // Covers enlarging, an exact 256 x 256, and reducing from both tall and wide pictures.
    const juce::Point<int> sizes[] = { { 1, 1 }, { 40, 20 }, { 256, 256 }, { 300, 700 }, { 1500, 1000 } };
    for (const auto size : sizes)
    {
        const auto photo = prepare (jpeg (cornerPicture (size.x, size.y)));
        ASSERT_EQ (photo.error, PreparedPhoto::ready) << size.toString();
        juce::JPEGImageFormat encoder;
        // Must equal the quality used for the upload, or the byte comparison at the end fails.
        encoder.setQuality (0.88f);
        juce::MemoryOutputStream expected;
        ASSERT_TRUE (encoder.writeImageToStream (photo.image, expected));
        const auto* b = static_cast<const uint8_t*> (photo.bytes.getData());
        // Asserted first because the next checks index back from the end, where the JPEG end
        // marker must be the last two bytes.
        ASSERT_GE (photo.bytes.getSize(), 4u) << size.toString();
        EXPECT_EQ (b[photo.bytes.getSize() - 2], 0xFF) << size.toString();
        EXPECT_EQ (b[photo.bytes.getSize() - 1], 0xD9) << size.toString();
        EXPECT_TRUE (photo.bytes.matches (expected.getData(), expected.getDataSize())) << size.toString();
    }
}

TEST (PhotoUploadTest, TakesTheCentredSquareOnWhite)
{
    // 4000 x 3000 with red only outside the centred 3000 x 3000 square.
    juce::Image large (juce::Image::RGB, 4000, 3000, true);
    {
        juce::Graphics g (large);
        g.fillAll (juce::Colours::lime);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 490, 3000);
        g.fillRect (3510, 0, 490, 3000);
    }
    // The square covers columns 500 to 3499, and the red stops 10 pixels short of it on both
    // sides, so resampling at the edge cannot pull red in. A square taken from the left, or the
    // full width squeezed to 256, would show red at x = 1.
    const auto square = squarePhoto (large);
    EXPECT_EQ (square.getBounds(), juce::Rectangle<int> (256, 256));
    EXPECT_FALSE (isRed (square.getPixelAt (1, 128)));
    EXPECT_FALSE (isRed (square.getPixelAt (254, 128)));

    const auto clear = prepare (png (cornerPicture (20, 20, true)));
    ASSERT_EQ (clear.error, PreparedPhoto::ready);
    // JPEG has no alpha, so transparent areas need a background colour; white must already show in
    // the preview.
    EXPECT_EQ (clear.image.getPixelAt (128, 128), juce::Colours::white);
}

TEST (PhotoUploadTest, FileSizeLimitIsFiveMebibytes)
{
    const auto folder = test::uniqueTempFolder ("ravu-photo");
    ASSERT_TRUE (folder.createDirectory());
    auto bytes = jpeg (cornerPicture (32, 32));
    // Pads the file to exactly the limit, which must still be accepted.
    bytes.resize ((size_t) maxPhotoFileBytes, 0); // decoders stop at the end-of-image marker
    const auto atLimit = folder.getChildFile ("limit.jpg");
    ASSERT_TRUE (atLimit.replaceWithData (bytes.data(), bytes.size()));
    EXPECT_EQ (preparePhoto (atLimit).error, PreparedPhoto::ready);

    // One byte more is refused although the picture itself still decodes, so the size alone
    // decides.
    bytes.push_back (0);
    const auto over = folder.getChildFile ("over.jpg");
    ASSERT_TRUE (over.replaceWithData (bytes.data(), bytes.size()));
    const auto refused = preparePhoto (over);
    EXPECT_EQ (refused.error, PreparedPhoto::tooLarge);
    EXPECT_EQ (photoErrorText (refused.error), juce::String::fromUTF8 ("5MB 이하 이미지만 올릴 수 있어요"));

    // A file that does not exist reports the same error as a damaged one.
    EXPECT_EQ (preparePhoto (folder.getChildFile ("missing.png")).error, PreparedPhoto::unreadable);
    folder.deleteRecursively();
}

TEST (PhotoUploadTest, DeletesTheOldLocalPhotoOfTheSanitisedId)
{
    const test::LogCapture log;
    const auto folder = core::userFolder();
    ASSERT_TRUE (folder.createDirectory());
    // The id "../u_1/-a" loses its dots and slashes and becomes u_1-a, which gives this name.
    const auto old = folder.getChildFile ("profile-photo-u_1-a.jpg");
    // Lies one folder above the user folder and must survive both calls whose id contains "../".
    const auto outside = folder.getParentDirectory().getChildFile ("profile-photo-.jpg");
    ASSERT_TRUE (old.replaceWithText ("x"));
    ASSERT_TRUE (outside.replaceWithText ("x"));

    deleteLegacyLocalPhoto ("../u_1/-a");
    EXPECT_FALSE (old.exists());
    EXPECT_EQ (log.count ("profile", "예전 이 컴퓨터에만 저장한 프로필 사진 파일을 지움: profile-photo-u_1-a.jpg"), 1);

    deleteLegacyLocalPhoto ("../");
    deleteLegacyLocalPhoto ("u_1-a"); // already gone: nothing logged
    EXPECT_TRUE (outside.exists());
    // The count matches part of a message, so this finds the one deletion above and shows that the
    // last two calls logged none.
    EXPECT_EQ (log.count ("profile", "예전"), 1);
    outside.deleteFile();
}

} // namespace
} // namespace ravu::ui
