#include "ui/toolkit/Logo.h"
#include "ui/toolkit/PartSelector.h"
#include "ui/toolkit/Parts.h"

#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

namespace theme = ravu::ui::theme;
namespace parts = ravu::parts;
using ravu::test::inkOf;
using ravu::test::paintImage;

TEST (ShapesTest, ViewBoxReading)
{
    const juce::Rectangle<float> box (0, 0, 24, 12);
    EXPECT_EQ (theme::parseViewBox ("0 0 24 12"), box);
    EXPECT_EQ (theme::parseViewBox ("0,0,24,12"), box);
    EXPECT_EQ (theme::parseViewBox ("0   0  24 12"), box);
    EXPECT_TRUE (theme::parseViewBox ("0 0 24").isEmpty());
}

TEST (ShapesTest, LogoWidthFollowsTheBlend)
{
    theme::setLogoBlend (0.0f);
    EXPECT_NEAR (theme::logoWidth (24.0f, 0), 63.1f, 0.05f);
    theme::setLogoBlend (0.5f);
    EXPECT_NEAR (theme::logoWidth (24.0f, 0), 83.7f, 0.05f);
    EXPECT_FLOAT_EQ (theme::logoWidth (24.0f, 1), 24.0f);

    theme::setLogoBlend (1.7f);
    EXPECT_FLOAT_EQ (theme::logoBlend(), 1.0f);
    theme::setLogoBlend (-0.2f);
    EXPECT_FLOAT_EQ (theme::logoBlend(), 0.0f);
}

TEST (ShapesTest, LogosAndPartIconsHaveTheirForms)
{
    for (const char* file : { "ravu_logo.svg", "ravu_logo_vst.svg", "ravu_mark.svg" })
    {
        const auto& shape = theme::svgShape (file);
        EXPECT_FALSE (shape.fill.isEmpty()) << file;
        EXPECT_TRUE (shape.stroke.isEmpty()) << file;
    }
    for (int i = 0; i < parts::count; ++i)
        for (const char* suffix : { "", "-thin" })
        {
            const auto file = "part-" + parts::idAt (i) + suffix + ".svg";
            const auto& shape = theme::svgShape (file);
            EXPECT_FALSE (shape.stroke.isEmpty()) << file;
            EXPECT_FLOAT_EQ (shape.strokeWidth, *suffix == 0 ? 1.5f : 1.0f) << file;
            EXPECT_EQ (shape.viewBox, juce::Rectangle<float> (0, 0, 24, 24)) << file;
        }
    EXPECT_TRUE (theme::svgShape ("nothing.svg").fill.isEmpty());
}

TEST (ShapesTest, MarkIgnoresTheBlend)
{
    theme::setLogoBlend (1.0f);
    const auto mark = paintImage (60, 60, [] (juce::Graphics& g)
    {
        theme::drawLogo (g, { 0, 0, 60, 60 }, 40.0f, juce::Colours::black, juce::Justification::centred, 1);
    });
    theme::setLogoBlend (0.0f);
    const auto same = paintImage (60, 60, [] (juce::Graphics& g)
    {
        theme::drawLogo (g, { 0, 0, 60, 60 }, 40.0f, juce::Colours::black, juce::Justification::centred, 1);
    });
    EXPECT_EQ (inkOf (mark).bounds, juce::Rectangle<int> (10, 10, 40, 40));
    EXPECT_EQ (inkOf (mark).pixels, inkOf (same).pixels);
}

TEST (PartsTest, TableLookups)
{
    EXPECT_EQ (parts::indexOf ("drums"), 3);
    for (const char* id : { "Drums", " drums", "", "piano" })
        EXPECT_EQ (parts::indexOf (id), -1) << id;
    EXPECT_EQ (parts::indexOfCode ('k'), 4);
    EXPECT_EQ (parts::indexOfCode ('K'), -1);
    EXPECT_EQ (parts::codeAt (-1), 0);
    EXPECT_EQ (parts::idAt (6), juce::String());
    EXPECT_EQ (parts::labelAt (5), juce::String::fromUTF8 ("그 외"));
    juce::String codes;
    for (int i = 0; i < parts::count; ++i)
        codes << parts::codeAt (i);
    EXPECT_EQ (codes, "vgbdko");

    EXPECT_EQ (inkOf (paintImage (30, 30, [] (juce::Graphics& g)
    {
        parts::drawIcon (g, { 0, 0, 30, 30 }, 24.0f, 6, juce::Colours::black, false);
    })).pixels, 0);
}

juce::Image partIcon (int index, float size, bool thin)
{
    const int side = (int) size;
    return paintImage (side, side, [&] (juce::Graphics& g)
    {
        parts::drawIcon (g, { 0.0f, 0.0f, size, size }, size, index, juce::Colours::black, thin);
    });
}

/** How far apart two drawings read: the ink they do not share over the ink either has, 0 for the
    same drawing and 1 for drawings with no ink in common. */
double apart (const juce::Image& a, const juce::Image& b)
{
    double differing = 0.0, inked = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const double p = 1.0 - a.getPixelAt (x, y).getBrightness(), q = 1.0 - b.getPixelAt (x, y).getBrightness();
            differing += std::abs (p - q);
            inked += std::max (p, q);
        }
    return inked > 0.0 ? differing / inked : 0.0;
}

TEST (PartsTest, IconsReadApartAtTheirSmallestSize)
{
    // The filter chips show them at 16 px, the part picker and the member rows at 18; every pair
    // of parts must differ in nearly half of their ink or more there, regular and thin.
    for (const float size : { 16.0f, 18.0f })
        for (const bool thin : { false, true })
            for (int i = 0; i < parts::count; ++i)
                for (int j = i + 1; j < parts::count; ++j)
                    EXPECT_GT (apart (partIcon (i, size, thin), partIcon (j, size, thin)), 0.45)
                        << parts::idAt (i) << " / " << parts::idAt (j) << " at " << size << (thin ? " thin" : "");

    // The six at 18, 20 and 24 px, regular over thin, for the eye.
    const float sizes[] = { 18.0f, 20.0f, 24.0f };
    const auto sheet = paintImage (6 * 32 * 3, 64, [&] (juce::Graphics& g)
    {
        for (int s = 0; s < 3; ++s)
            for (int i = 0; i < parts::count; ++i)
                for (const bool thin : { false, true })
                    parts::drawIcon (g, juce::Rectangle<float> ((float) ((s * parts::count + i) * 32), thin ? 32.0f : 0.0f, 32.0f, 32.0f),
                                     sizes[s], i, juce::Colours::black, thin);
    });
    ravu::test::expectMatchesPicture (sheet, "ui/toolkit/references/part-icons");
}

TEST (PartsTest, GuitarAndBassTakeOneSizeAndReadApartInTheChips)
{
    const int guitar = parts::indexOf ("guitar"), bass = parts::indexOf ("bass");
    for (const bool thin : { false, true })
    {
        // One must not look smaller than the other at any size they are drawn at: 16 px in the
        // chips, 20 in the gallery, 24 in the selector, 28 in the onboarding cells, 48 for a
        // cell on a screen scaled 1.75.
        for (const float size : { 16.0f, 20.0f, 24.0f, 28.0f, 48.0f })
        {
            const auto a = inkOf (partIcon (guitar, size, thin)).bounds, b = inkOf (partIcon (bass, size, thin)).bounds;
            EXPECT_LE (std::abs (a.getWidth() - b.getWidth()), 1) << size << (thin ? " thin" : "");
            EXPECT_LE (std::abs (a.getHeight() - b.getHeight()), 1) << size << (thin ? " thin" : "");
        }

        // The two instruments are the pair most alike by nature; in the chips they must still
        // read further apart than any two other parts.
        double closestOthers = 1.0;
        for (int i = 0; i < parts::count; ++i)
            for (int j = i + 1; j < parts::count; ++j)
                if (i != guitar || j != bass)
                    closestOthers = std::min (closestOthers, apart (partIcon (i, 16.0f, thin), partIcon (j, 16.0f, thin)));
        EXPECT_GT (apart (partIcon (guitar, 16.0f, thin), partIcon (bass, 16.0f, thin)), closestOthers) << (thin ? "thin" : "");
    }
}

TEST (PartsTest, SelectorCellsAndChoice)
{
    ravu::PartSelector selector ({ 8, 24.0f, 6.0f, 13.0f, 500 });
    selector.setBounds (0, 0, 310, 64);
    std::vector<int> lefts;
    for (auto* child : selector.getChildren())
    {
        lefts.push_back (child->getX());
        EXPECT_EQ (child->getWidth(), 45);
    }
    EXPECT_EQ (lefts, (std::vector<int> { 0, 53, 106, 159, 212, 265 }));

    std::vector<int> chosen;
    selector.onSelect = [&] (int index) { chosen.push_back (index); };
    selector.setSelected (2);
    EXPECT_TRUE (chosen.empty());
    for (int index : { 4, 4 })
        dynamic_cast<juce::Button*> (selector.getChildComponent (index))->onClick(); // what a click runs
    EXPECT_EQ (chosen, (std::vector<int> { 4, 4 }));
    EXPECT_EQ (selector.getSelected(), 4);
}

} // namespace
