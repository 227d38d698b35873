/*
 * Decodes PNG and JPEG bytes into premultiplied pixels in memory the caller owns, and logs why a
 * picture was turned down. A caller takes the decode size from decodeSizeFor, asks mayDecode
 * before allocating, then calls readImagePixels, which asks again and picks the reader by kind.
 * Each reader compares the size its library finds with the expected one before it writes a pixel,
 * since the buffer was sized from the header. The readers' reasons come back in a message buffer
 * on readImagePixels' stack.
 */
#include "core/base/ImageReader.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace ravu::core
{
namespace
{

// libjpeg's format_message needs JMSG_LENGTH_MAX characters; the floor of 64 matches the message
// field of png_image.
constexpr size_t messageSize = JMSG_LENGTH_MAX > 64 ? JMSG_LENGTH_MAX : 64;
constexpr const char* otherSize = "size differs from the header";

/** With the framework's own rounding, so a picture draws as its loaders would have made it. */
void premultiply (uint8_t* pixels, size_t lineStride, int64_t width, int64_t height)
{
    for (int64_t y = 0; y < height; ++y)
    {
        // Opaque pixels must be skipped, since the formula would turn 255 at alpha 255 into 254.
        // With alpha 128, a value of 200 becomes (25600 + 127) >> 8 = 100.
        auto* p = pixels + (size_t) y * lineStride;
        for (int64_t x = 0; x < width; ++x, p += 4)
            if (const unsigned a = p[3]; a != 255)
                for (int c = 0; c < 3; ++c)
                    p[c] = a == 0 ? 0 : (uint8_t) ((p[c] * a + 0x7f) >> 8);
    }
}

/** libpng's simplified interface keeps its errors to itself: each call answers 0 with a message. */
bool readPng (const void* data, size_t size, const ImageHeader& header, const DecodeSize&, uint8_t* pixels, size_t lineStride,
              char* message)
{
    png_image image;
    std::memset (&image, 0, sizeof (image));
    // libpng wants the structure zeroed and its version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_memory (&image, data, size) != 0;
    if (ok && (image.width != header.width || image.height != header.height))
    {
        std::snprintf (message, messageSize, "%s", otherSize);
        ok = false;
    }
    else if (ok)
    {
        image.format = PNG_FORMAT_BGRA;
        ok = png_image_finish_read (&image, nullptr, pixels, (png_int_32) lineStride, nullptr) != 0;
    }
    // A message already written, as for a size mismatch, is kept; this relies on the caller
    // passing an empty buffer.
    if (! ok && message[0] == 0)
        std::snprintf (message, messageSize, "%s", image.message);
    // Needed where the size differs: reading has begun but never finishes, so libpng still holds
    // its state.
    png_image_free (&image);
    if (ok)
        premultiply (pixels, lineStride, header.width, header.height);
    return ok;
}

// The floor is 64 MiB and each byte of the file allows 64 bytes, so the floor rules up to a file
// of 1 MiB; one of 3 MiB gets 192 MiB.
constexpr size_t jpegWorkingFloor = 64 << 20, jpegWorkingPerByte = 64;

// libjpeg hands back only a pointer to the manager, which jumpOut casts to the whole struct, so
// manager must stay the first member.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char* message;
};

[[noreturn]] void jumpOut (j_common_ptr info)
{
    // The text is formatted before the jump, while the error's details are at hand, into a buffer
    // that belongs to the caller of readJpeg and so outlives it.
    auto* errors = reinterpret_cast<JpegErrors*> (info->err);
    info->err->format_message (info, errors->message);
    std::longjmp (errors->jump, 1);
}

// Replaces libjpeg's default, which prints messages to stderr.
void keepQuiet (j_common_ptr) {}

/** libjpeg's errors jump back here, within this frame, which holds only plain data: the jump
    skips no destructor. Warnings (a cut-off scan, for one) leave what libjpeg made of the rest. */
bool readJpeg (const void* data, size_t size, const ImageHeader& header, const DecodeSize& at, uint8_t* pixels,
               size_t lineStride, char* message)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jumpOut;
    errors.manager.output_message = keepQuiet;
    errors.message = message;
    // Must be set before any libjpeg call that can fail, creation included, because jumpOut has
    // nowhere else to go.
    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }
    jpeg_create_decompress (&info);
    // A progressive JPEG keeps every coefficient of the whole picture, whatever the scale: a cut
    // file that claims a huge size would take hundreds of megabytes before it ends. An honest
    // photo needs a few bytes a pixel for them, well within this; past it libjpeg stops.
    info.mem->max_memory_to_use = (long) std::max<size_t> (jpegWorkingFloor, jpegWorkingPerByte * size);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);
    jpeg_read_header (&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    // jpeg_read_header resets the colour space and scale to defaults, so both are set after it,
    // and before the output dimensions are worked out from them.
    info.scale_num = (unsigned int) at.eighths;
    info.scale_denom = 8;
    jpeg_calc_output_dimensions (&info);
    // The output size is checked too, because the rows below are written into a buffer laid out
    // for at.width x at.height.
    bool ok = info.image_width == header.width && info.image_height == header.height && info.output_width == at.width
              && info.output_height == at.height;
    if (! ok)
        std::snprintf (message, messageSize, "%s", otherSize);
    else
    {
        jpeg_start_decompress (&info);
        while (ok && info.output_scanline < info.output_height)
        {
            JSAMPROW row = pixels + (size_t) info.output_scanline * lineStride;
            ok = jpeg_read_scanlines (&info, &row, 1) == 1;
        }
        if (ok)
            jpeg_finish_decompress (&info);
        else
            std::snprintf (message, messageSize, "cut short");
    }
    jpeg_destroy_decompress (&info);
    return ok;
}

} // namespace

DecodeSize decodeSizeFor (const ImageHeader& header, int64_t side)
{
    // Adding 7 rounds the division up: 1001 pixels at 3/8 is 3010 / 8 = 376.
    const auto at = [&header] (int n) { return DecodeSize { n, (header.width * n + 7) / 8, (header.height * n + 7) / 8 }; };
    if (header.type != ImageHeader::jpeg || side <= 0)
        return at (8);
    int n = 1;
    // For 4000 x 3000 and a side of 1000, n = 2 gives 1000 x 750, which is too low, and n = 3
    // gives 1500 x 1125. A picture of 4000 x 600 must keep all 600 rows, so it ends at 8.
    while (n < 8 && (at (n).width < std::min (side, header.width) || at (n).height < std::min (side, header.height)))
        ++n;
    return at (n);
}

void logUndecodable (ImageHeader::Type type, const char* why)
{
    // Indexed by ImageHeader::Type, so the order must match it.
    const char* const kinds[] = { "?", "JPEG", "PNG", "WebP" };
    AppLog::write ("image", text::utf8 ("그림을 풀 수 없음 (") + kinds[type] + "): " + juce::String (why));
}

bool mayDecode (const ImageHeader& header, size_t size)
{
    char message[messageSize] = {};
    if (! header.acceptable())
        std::snprintf (message, messageSize, "not a picture of an acceptable size");
    else if (! header.carriedBy (size))
        std::snprintf (message, messageSize, "%lld x %lld pixels claimed in %zu bytes", (long long) header.width,
                       (long long) header.height, size);
    else
        return true;
    logUndecodable (header.type, message);
    return false;
}

bool readImagePixels (const void* data, size_t size, const ImageHeader& header, const DecodeSize& at, uint8_t* pixels,
                      size_t lineStride)
{
    if (! mayDecode (header, size))
        return false;
    using Reader = bool (*) (const void*, size_t, const ImageHeader&, const DecodeSize&, uint8_t*, size_t, char*);
    // Also in the order of ImageHeader::Type. WebP has no reader here and ends in the message
    // below; unknown has already been refused by mayDecode.
    constexpr Reader readers[] = { nullptr, readJpeg, readPng, nullptr };
    char message[messageSize] = {};
    const bool whole = at.width == header.width && at.height == header.height;
    bool ok = false;
    // readPng ignores the decode size and writes the whole picture, so a PNG with a smaller one
    // would overrun the caller's rows.
    if (readers[header.type] == nullptr || (header.type == ImageHeader::png && ! whole))
        std::snprintf (message, messageSize, "not a PNG or JPEG at a size it decodes at");
    else
        ok = readers[header.type](data, size, header, at, pixels, lineStride, message);
    if (! ok)
        logUndecodable (header.type, message);
    return ok;
}

} // namespace ravu::core
