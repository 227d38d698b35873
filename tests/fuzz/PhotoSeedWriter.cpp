// Writes the seed corpus of the photo decoders' target: ui_fuzz_seeds <folder> fills
// <folder>/photo with small valid pictures of each kind the decoders meet: PNGs in grey, grey with
// alpha, RGB, RGBA, 16-bit and a palette (libpng); JPEGs baseline in colour and progressive in
// grey (libjpeg), the baseline one under a frame header claiming 7746 x 7746, more than its
// bytes can carry, and both with an EXIF orientation; WebP lossy and lossless (libwebp).
#include "fuzz/SeedFiles.h"
#include "support/JpegWriter.h"

#include <cstdio>
#include <png.h>
#include <webp/encode.h>

namespace
{

constexpr int width = 24, height = 16;

/** A picture with a gradient and a transparent corner, as 8-bit components per pixel. */
std::vector<uint8_t> gradient (int channels)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels.push_back ((uint8_t) (c == 3 || (channels == 2 && c == 1) ? (x < 6 && y < 4 ? 0 : 255) : (x * 10 + y * 7 + c * 50)));
    return pixels;
}

/** A palette picture takes its first 16 gradient pixels as its colours and indices into them. */
std::vector<uint8_t> png (png_uint_32 format, int channels)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    const auto colours = gradient (channels);
    auto pixels = colours;
    if ((format & PNG_FORMAT_FLAG_COLORMAP) != 0)
    {
        image.colormap_entries = 16;
        pixels.resize ((size_t) (width * height));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (uint8_t) (i % 16);
    }
    std::vector<uint16_t> wide (pixels.begin(), pixels.end());
    for (auto& w : wide)
        w = (uint16_t) (w * 257);
    const void* buffer = (format & PNG_FORMAT_FLAG_LINEAR) != 0 ? (const void*) wide.data() : (const void*) pixels.data();
    png_alloc_size_t size = 0;
    if (! png_image_write_to_memory (&image, nullptr, &size, 0, buffer, 0, colours.data()))
        return {};
    std::vector<uint8_t> out (size);
    if (! png_image_write_to_memory (&image, out.data(), &size, 0, buffer, 0, colours.data()))
        return {};
    out.resize (size);
    return out;
}

std::vector<uint8_t> jpeg (bool grey)
{
    const int components = grey ? 1 : 3;
    return ravu::test::encodeJpeg (gradient (components), width, height, components, grey, 85);
}

std::vector<uint8_t> webp (bool lossless)
{
    const auto pixels = gradient (4);
    uint8_t* encoded = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessRGBA (pixels.data(), width, height, width * 4, &encoded)
                                 : WebPEncodeRGBA (pixels.data(), width, height, width * 4, 80.0f, &encoded);
    std::vector<uint8_t> out (encoded, encoded + size);
    WebPFree (encoded);
    return out;
}

/** The JPEG with an EXIF block saying how it is turned, right after its start marker. */
std::vector<uint8_t> turned (std::vector<uint8_t> jpeg, uint8_t orientation)
{
    const std::vector<uint8_t> exif { 0xFF, 0xE1, 0, 30, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                                      0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0 };
    jpeg.insert (jpeg.begin() + 2, exif.begin(), exif.end());
    return jpeg;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: ui_fuzz_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder (argv[1]);
    const std::pair<const char*, std::vector<uint8_t>> seeds[] = {
        { "grey.png", png (PNG_FORMAT_GRAY, 1) },
        { "grey-alpha.png", png (PNG_FORMAT_GA, 2) },
        { "rgb.png", png (PNG_FORMAT_RGB, 3) },
        { "rgba.png", png (PNG_FORMAT_RGBA, 4) },
        { "rgba-16.png", png (PNG_FORMAT_LINEAR_RGB_ALPHA, 4) },
        { "palette.png", png (PNG_FORMAT_RGBA_COLORMAP, 4) },
        { "baseline.jpg", jpeg (false) },
        { "progressive-grey.jpg", jpeg (true) },
        { "huge-claim.jpg", ravu::test::claimingSize (jpeg (false), 7746, 7746) },
        { "turned-6.jpg", turned (jpeg (false), 6) },
        { "mirrored-2.jpg", turned (jpeg (true), 2) },
        { "lossy.webp", webp (false) },
        { "lossless.webp", webp (true) },
    };
    for (const auto& [name, bytes] : seeds)
    {
        if (bytes.empty())
        {
            std::fprintf (stderr, "fuzz seeds: cannot encode %s\n", name);
            return 1;
        }
        ravu::fuzz::writeSeed (folder, "photo", name, bytes);
    }
    return 0;
}
