/*
 * Turns a picked file into a 256 x 256 JPEG in three stages: a cheap look at the first bytes and
 * the size, a decode to an upright image, then a centre crop with JPEG encoding. preparePhoto
 * reads the file and hands its bytes to preparePhotoBytes, which runs the other stages in order. A
 * failure at any stage comes back as an error code in an otherwise empty PreparedPhoto. No state
 * is shared between calls.
 */
#include "ui/toolkit/PhotoUpload.h"

#include "core/base/AppLog.h"
#include "core/base/ImageReader.h"
#include "core/base/Text.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

constexpr int previewSize = 256;
constexpr float jpegQuality = 0.88f;

struct ErrorText
{
    int code;
    const char* text;
};

// Codes without a row, ready among them, get an empty text from photoErrorText.
constexpr ErrorText errorTexts[] = {
    { PreparedPhoto::wrongType, "JPG, PNG, WEBP 이미지만 올릴 수 있어요" },
    { PreparedPhoto::tooLarge, "5MB 이하 이미지만 올릴 수 있어요" },
    { PreparedPhoto::unreadable, "이미지를 읽을 수 없어요" },
};

PreparedPhoto failed (int code)
{
    PreparedPhoto photo;
    photo.error = code;
    return photo;
}

/** The stream's first bytes and size: ready when the file may be read whole. */
int lookAt (juce::FileInputStream& in)
{
    if (! in.openedOk())
        return PreparedPhoto::unreadable;
    char head[16] = {};
    const auto got = in.read (head, (int) sizeof (head));
    // read may return a negative count on failure; clamped to 0 it becomes an empty header, and so
    // wrongType.
    if (sniffImageType (head, (size_t) juce::jmax (0, got)).isEmpty())
        return PreparedPhoto::wrongType;
    // Exactly 5 MiB (5242880 bytes) still passes.
    if (in.getTotalLength() > maxPhotoFileBytes)
        return PreparedPhoto::tooLarge;
    return PreparedPhoto::ready;
}

juce::Image halved (const juce::Image& image)
{
    // Integer halves, so odd sizes round down (275 gives 137); the floor of 1 keeps a one-pixel
    // side from vanishing.
    return image.rescaled (juce::jmax (1, image.getWidth() / 2), juce::jmax (1, image.getHeight() / 2),
                           juce::Graphics::highResamplingQuality);
}

} // namespace

juce::String photoErrorText (int code)
{
    for (const auto& entry : errorTexts)
        if (entry.code == code)
            return core::text::utf8 (entry.text);
    return {};
}

juce::String sniffImageType (const void* data, size_t size)
{
    const char* const names[] = { "", "jpeg", "png", "webp" };
    // The header's type is the index here, so the order of names must follow the ImageHeader type
    // values, with unknown first.
    return names[core::readImageHeader (data, size).type];
}

int checkPhotoFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    return lookAt (in);
}

PreparedPhoto preparePhoto (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (const int refused = lookAt (in); refused != PreparedPhoto::ready)
        return failed (refused);

    juce::MemoryBlock bytes;
    // lookAt has moved the position, hence the rewind. A read that ends short of the full length
    // is refused here rather than passed on as a truncated picture.
    if (! in.setPosition (0) || in.readIntoMemoryBlock (bytes) != (size_t) in.getTotalLength())
        return failed (PreparedPhoto::unreadable);
    return preparePhotoBytes (bytes.getData(), bytes.getSize());
}

juce::Image decodePickedPhoto (const void* data, size_t size)
{
    const auto header = core::readImageHeader (data, size);
    if (! core::mayDecode (header, size))
        return {};
    // WebP leaves here: its pixels come at the size decodeWebp gives, and no EXIF orientation is
    // applied to them.
    if (header.type == core::ImageHeader::webp)
        return decodeWebp (data, size);

    const auto at = core::decodeSizeFor (header, previewSize);
    // The memory is not cleared, since the decoder is to fill it and a failed decode drops the
    // image. The software type keeps the pixels in plain memory that readImagePixels can write
    // through a pointer.
    juce::Image image (juce::Image::ARGB, (int) at.width, (int) at.height, false, juce::SoftwareImageType());
    {
        // The inner scope ends the pixel access before the image is read again by
        // applyOrientation.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        if (! core::readImagePixels (data, size, header, at, pixels.data, (size_t) pixels.lineStride))
            return {};
    }
    // Only JPEG is turned. The orientation is read from the original bytes, because the decoded
    // pixels no longer carry it.
    return header.type == core::ImageHeader::jpeg ? applyOrientation (image, readExifOrientation (data, size)) : image;
}

PreparedPhoto preparePhotoBytes (const void* data, size_t size)
{
    // Separates the two refusals: bytes of no known type are wrongType, while a known type that is
    // refused or fails to decode is unreadable.
    if (core::readImageHeader (data, size).type == core::ImageHeader::unknown)
        return failed (PreparedPhoto::wrongType);

    const auto image = decodePickedPhoto (data, size);
    if (! image.isValid() || image.getWidth() < 1 || image.getHeight() < 1)
        return failed (PreparedPhoto::unreadable);

    PreparedPhoto photo;
    photo.image = squarePhoto (image);
    {
        // The stream trims the block to what was written only when it goes.
        juce::MemoryOutputStream out (photo.bytes, false);
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (jpegQuality);
        // On failure a fresh result is returned, so a partly written block never reaches the
        // caller.
        if (! jpeg.writeImageToStream (photo.image, out))
            return failed (PreparedPhoto::unreadable);
    }
    return photo;
}

juce::Image applyOrientation (const juce::Image& image, int o)
{
    if (o < 2 || o > 8 || ! image.isValid())
        return image;
    const float w = (float) image.getWidth(), h = (float) image.getHeight();
    // Orientations 5 to 8 include a quarter turn, so width and height change places in the output.
    const bool swaps = o >= 5;
    using T = juce::AffineTransform;
    // Each transform turns or mirrors about the origin and then shifts the result back into
    // positive coordinates. For 6, a 4 x 3 image maps (x, y) to (3 - y, x): its top left corner
    // lands at the top right of a 3 x 4 output.
    const T transforms[] = {
        T::scale (-1.0f, 1.0f).translated (w, 0.0f),                 // 2: mirrored horizontally
        T::rotation (juce::MathConstants<float>::pi).translated (w, h), // 3: upside down
        T::scale (1.0f, -1.0f).translated (0.0f, h),                 // 4: mirrored vertically
        T (0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f),                      // 5: transposed
        T::rotation (juce::MathConstants<float>::halfPi).translated (h, 0.0f), // 6
        T (0.0f, -1.0f, h, -1.0f, 0.0f, w),                          // 7: transverse
        T::rotation (-juce::MathConstants<float>::halfPi).translated (0.0f, w), // 8
    };
    juce::Image out (juce::Image::ARGB, swaps ? image.getHeight() : image.getWidth(),
                     swaps ? image.getWidth() : image.getHeight(), true);
    juce::Graphics g (out);
    // Pixels map one to one onto pixels, so no interpolation is wanted; smoothing could only blur.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The table starts at orientation 2, hence the offset.
    g.drawImageTransformed (image, transforms[o - 2]);
    return out;
}

juce::Image squarePhoto (const juce::Image& image)
{
    const int a = juce::jmin (image.getWidth(), image.getHeight());
    // A 400 x 300 image gives a = 300 and the crop starts at (50, 0). The clipped image only
    // refers to the source's pixels; the copy is a separate square.
    auto square = image.getClippedImage ({ (image.getWidth() - a) / 2, (image.getHeight() - a) / 2, a, a })
                      .createCopy();
    // Halving in steps keeps detail that one large reduction would skip over. 1100 goes to 550 and
    // then 275, and the final draw shrinks by less than two; smaller squares are enlarged there
    // instead.
    while (square.getWidth() > 511)
        square = halved (square);

    juce::Image out (juce::Image::RGB, previewSize, previewSize, false);
    juce::Graphics g (out);
    // The RGB image starts uncleared and JPEG has no alpha, so this fill is what shows through
    // transparent pixels.
    g.fillAll (palette::surface);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (square, out.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    return out;
}

void deleteLegacyLocalPhoto (const juce::String& userId)
{
    // Dropping everything else, separators and dots included, keeps the name a single file inside
    // the folder: "a/b.c" becomes "abc".
    const auto id = userId.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-");
    if (id.isEmpty())
        return;
    const auto file = core::userFolder().getChildFile ("profile-photo-" + id + ".jpg");
    // deleteFile also succeeds for a file that is not there, so the existence test keeps the log
    // to real removals.
    if (file.existsAsFile() && file.deleteFile())
        core::AppLog::write ("profile", core::text::utf8 ("예전 이 컴퓨터에만 저장한 프로필 사진 파일을 지움: ") + file.getFileName());
}

} // namespace ravu::ui
