/*
 * Turns one emoji cluster into pixels: fontconfig names the font file, HarfBuzz picks and places
 * the glyphs, and FreeType decodes their bitmaps, which are painted onto the canvas at the asked
 * size. One face object, built on the first render() call, serves all later ones. If its setup
 * stops early it stays unready and later calls answer a null image without trying again. The
 * glyphs pass one after another through the face's single glyph slot, so calls must not overlap.
 */
#include "ui/toolkit/EmojiRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <memory>
#include <string>

namespace ravu::emoji
{
namespace
{

/** The file of the system's colour emoji font, found through fontconfig; empty when the best
    match for the family has no colour glyphs (fontconfig always answers with some font). */
std::string colourEmojiFontFile()
{
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return file;
    if (FcPattern* pattern = FcNameParse (reinterpret_cast<const FcChar8*> ("Noto Color Emoji")))
    {
        // Both substitutions must come before the match: the first applies the configuration's
        // rules to the pattern, the second fills in what is still unset.
        FcConfigSubstitute (config, pattern, FcMatchPattern);
        FcDefaultSubstitute (pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch (config, pattern, &result))
        {
            FcBool colour = FcFalse;
            FcChar8* path = nullptr;
            // The path belongs to the match, so it is copied into the string before the match is
            // destroyed.
            if (FcPatternGetBool (match, FC_COLOR, 0, &colour) == FcResultMatch && colour
                && FcPatternGetString (match, FC_FILE, 0, &path) == FcResultMatch)
                file = reinterpret_cast<const char*> (path);
            FcPatternDestroy (match);
        }
        FcPatternDestroy (pattern);
    }
    FcConfigDestroy (config);
    return file;
}

/** The emoji face at its largest bitmap strike (or 128 px for a scalable colour font), shaped
    with HarfBuzz so that skin tones, flags, keycaps and joined sequences become one glyph. */
class EmojiFace
{
public:
    // Each early return leaves font null, which isReady() reports; the destructor frees whatever
    // was made up to then.
    EmojiFace()
    {
        const auto file = colourEmojiFontFile();
        if (file.empty() || FT_Init_FreeType (&library) != 0 || FT_New_Face (library, file.c_str(), 0, &face) != 0)
            return;

        if (face->num_fixed_sizes > 0)
        {
            // Only the order of the strikes matters here, so the 26.6 units of y_ppem need no
            // conversion; of equal sizes the first stays.
            int best = 0;
            for (int i = 1; i < face->num_fixed_sizes; ++i)
                if (face->available_sizes[i].y_ppem > face->available_sizes[best].y_ppem)
                    best = i;
            if (FT_Select_Size (face, best) != 0)
                return;
        }
        else if (FT_Set_Pixel_Sizes (face, 0, 128) != 0)
            return;

        strike = (float) face->size->metrics.y_ppem;
        // Made only after the size is chosen, as HarfBuzz takes its scale from the face's current
        // size. It holds its own reference to the face.
        font = hb_ft_font_create_referenced (face);
    }

    // Releases in the reverse order of creation, since the font refers to the face and the face
    // belongs to the library.
    ~EmojiFace()
    {
        if (font != nullptr)
            hb_font_destroy (font);
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    bool isReady() const { return font != nullptr && strike > 0.0f; }

    juce::Image render (const juce::String& cluster, int s)
    {
        std::unique_ptr<hb_buffer_t, decltype (&hb_buffer_destroy)> buffer (hb_buffer_create(), hb_buffer_destroy);
        hb_buffer_add_utf8 (buffer.get(), cluster.toRawUTF8(), -1, 0, -1);
        // Sets script, direction and language from the characters; shaping needs them.
        hb_buffer_guess_segment_properties (buffer.get());
        hb_shape (font, buffer.get(), nullptr, 0);

        unsigned int count = 0;
        const auto* infos = hb_buffer_get_glyph_infos (buffer.get(), &count);
        const auto* positions = hb_buffer_get_glyph_positions (buffer.get(), &count);
        if (count == 0)
            return {};

        juce::Image canvas (juce::Image::ARGB, 4 * s, 2 * s, true, juce::SoftwareImageType());
        juce::Graphics g (canvas);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Glyph measures are in strike pixels, and the face's metrics in 64ths of one. For s = 32,
        // a strike of 128 and an ascender of 6080 (95 px), scale is 0.25 and the baseline lies at
        // 8 + 95 x 0.25 = 31.75.
        const float scale = (float) s / strike;
        const float baseline = 0.25f * (float) s + (float) face->size->metrics.ascender / 64.0f * scale;
        float pen = 0.0f;

        for (unsigned int i = 0; i < count; ++i)
        {
            // After shaping, codepoint holds a glyph index, and 0 means the font lacks the part.
            // One such part gives up the whole cluster, so a half-drawn canvas is not returned.
            if (infos[i].codepoint == 0 || FT_Load_Glyph (face, infos[i].codepoint, FT_LOAD_COLOR) != 0)
                return {};
            const auto& bitmap = face->glyph->bitmap;
            if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA)
                return {};

            // FreeType's BGRA is premultiplied, byte for byte the layout of a JUCE ARGB image.
            juce::Image glyph (juce::Image::ARGB, (int) bitmap.width, (int) bitmap.rows, false, juce::SoftwareImageType());
            {
                const juce::Image::BitmapData pixels (glyph, juce::Image::BitmapData::writeOnly);
                // Copied row by row because the two bitmaps may pad their lines differently.
                for (unsigned int row = 0; row < bitmap.rows; ++row)
                    std::memcpy (pixels.getLinePointer ((int) row), bitmap.buffer + (ptrdiff_t) row * bitmap.pitch,
                                 (size_t) bitmap.width * 4);
            }

            const float x = pen + (float) positions[i].x_offset / 64.0f + (float) face->glyph->bitmap_left;
            // Font heights grow upwards and canvas heights downwards, hence the signs. A
            // bitmap_top of 100 gives y = -100, which at scale 0.25 and baseline 31.75 lands at
            // 6.75.
            const float y = -(float) positions[i].y_offset / 64.0f - (float) face->glyph->bitmap_top;
            g.drawImageTransformed (glyph, juce::AffineTransform::translation (x, y)
                                               .scaled (scale)
                                               .translated (0.25f * (float) s, baseline));
            pen += (float) positions[i].x_advance / 64.0f;
        }
        return canvas;
    }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    float strike = 0.0f;
};

} // namespace

juce::Image EmojiRenderer::render (const juce::String& cluster, int pixelSize)
{
    static EmojiFace face;
    if (! face.isReady() || pixelSize <= 0 || cluster.isEmpty())
        return {};
    return face.render (cluster, pixelSize);
}

} // namespace ravu::emoji
