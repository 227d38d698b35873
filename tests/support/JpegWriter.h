#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace ravu::test
{

/** The pixels, rows of 8-bit components one after the other (1 a pixel: grey, 3: RGB), as a
    JPEG written by libjpeg at the quality given, progressive when asked. For the tests and seed
    writers that link libjpeg themselves. */
inline std::vector<uint8_t> encodeJpeg (const std::vector<uint8_t>& pixels, int width, int height, int components,
                                        bool progressive, int quality = 75)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error (&errors);
    jpeg_create_compress (&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest (&info, &buffer, &size);
    info.image_width = (JDIMENSION) width;
    info.image_height = (JDIMENSION) height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults (&info);
    jpeg_set_quality (&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression (&info);
    jpeg_start_compress (&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        auto* row = const_cast<JSAMPLE*> (pixels.data()) + (size_t) info.next_scanline * (size_t) (width * components);
        jpeg_write_scanlines (&info, &row, 1);
    }
    jpeg_finish_compress (&info);
    jpeg_destroy_compress (&info);
    std::vector<uint8_t> out (buffer, buffer + size);
    std::free (buffer);
    return out;
}

/** The JPEG whose first frame header, baseline or progressive, claims another size; empty when
    it has none. */
inline std::vector<uint8_t> claimingSize (std::vector<uint8_t> jpeg, int width, int height)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2))
        {
            jpeg[i + 5] = uint8_t (height >> 8), jpeg[i + 6] = uint8_t (height);
            jpeg[i + 7] = uint8_t (width >> 8), jpeg[i + 8] = uint8_t (width);
            return jpeg;
        }
    return {};
}

} // namespace ravu::test
