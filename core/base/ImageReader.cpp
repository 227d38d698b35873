#include "core/base/ImageReader.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace ravu::core
{
namespace
{

constexpr size_t messageSize = JMSG_LENGTH_MAX > 64 ? JMSG_LENGTH_MAX : 64;
constexpr const char* otherSize = "size differs from the header";

/** With the framework's own rounding, so a picture draws as its loaders would have made it. */
void premultiply (uint8_t* pixels, size_t lineStride, int64_t width, int64_t height)
{
    for (int64_t y = 0; y < height; ++y)
    {
        auto* p = pixels + (size_t) y * lineStride;
        for (int64_t x = 0; x < width; ++x, p += 4)
            if (const unsigned a = p[3]; a != 255)
                for (int c = 0; c < 3; ++c)
                    p[c] = a == 0 ? 0 : (uint8_t) ((p[c] * a + 0x7f) >> 8);
    }
}

/** libpng's simplified interface keeps its errors to itself: each call answers 0 with a message. */
bool readPng (const void* data, size_t size, const ImageHeader& header, uint8_t* pixels, size_t lineStride, char* message)
{
    png_image image;
    std::memset (&image, 0, sizeof (image));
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
    if (! ok && message[0] == 0)
        std::snprintf (message, messageSize, "%s", image.message);
    png_image_free (&image);
    if (ok)
        premultiply (pixels, lineStride, header.width, header.height);
    return ok;
}

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char* message;
};

[[noreturn]] void jumpOut (j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*> (info->err);
    info->err->format_message (info, errors->message);
    std::longjmp (errors->jump, 1);
}

void keepQuiet (j_common_ptr) {}

/** libjpeg's errors jump back here, within this frame, which holds only plain data: the jump
    skips no destructor. Warnings (a cut-off scan, for one) leave what libjpeg made of the rest. */
bool readJpeg (const void* data, size_t size, const ImageHeader& header, uint8_t* pixels, size_t lineStride, char* message)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jumpOut;
    errors.manager.output_message = keepQuiet;
    errors.message = message;
    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }
    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);
    jpeg_read_header (&info, TRUE);
    bool ok = info.image_width == header.width && info.image_height == header.height;
    if (! ok)
        std::snprintf (message, messageSize, "%s", otherSize);
    else
    {
        info.out_color_space = JCS_EXT_BGRA;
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

bool readImagePixels (const void* data, size_t size, const ImageHeader& header, uint8_t* pixels, size_t lineStride)
{
    char message[messageSize] = {};
    const char* const kinds[] = { "?", "JPEG", "PNG", "WebP" };
    bool ok = false;
    if (header.acceptable() && header.type == ImageHeader::png)
        ok = readPng (data, size, header, pixels, lineStride, message);
    else if (header.acceptable() && header.type == ImageHeader::jpeg)
        ok = readJpeg (data, size, header, pixels, lineStride, message);
    else
        std::snprintf (message, messageSize, "not a PNG or JPEG of an acceptable size");
    if (! ok)
        AppLog::write ("image", text::utf8 ("그림을 풀 수 없음 (") + kinds[header.type]
                                    + "): " + juce::String (message));
    return ok;
}

} // namespace ravu::core
