// The sprout's own drawing.
#include "ui/selftest/reviews/ReviewTests.h"

namespace ravu::ui::reviews
{

// Renders the sprout off screen and judges it by its pixels, in one step that needs no room or
// window. It compares a 48-pixel render with the gap cut out against a whole one, measures a large
// render against the box the layout code uses, then paints the mark on three light backgrounds to
// prove that the gap shows what lies behind it.
void ReviewTests::addSproutDrawingSteps()
{
    step ([this] {
        const auto cut = renderSproutImage (48, true), whole = renderSproutImage (48, false);
        int gap = 0, white = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
            {
                const auto a = cut.getPixelAt (x, y), b = whole.getPixelAt (x, y);
                // Counts pixels that are nearly opaque in the whole mark but nearly clear in the
                // cut one. Half-covered edge pixels meet neither limit.
                gap += b.getAlpha() > 230 && a.getAlpha() < 25 ? 1 : 0;
                white += a.getAlpha() > 128 && a.getRed() > 200 && a.getBlue() > 200 ? 1 : 0;
            }
        check (gap > 3, utf8 ("두 잎 사이는 투명 (") + juce::String (gap) + ")");

        const auto big = renderSproutImage (480, true);
        // The extremes start inverted, so a blank render gives a left edge of 480 * 0.05 = 24 and
        // fails the comparison with the box.
        int minX = 480, minY = 480, maxX = -1, maxY = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 480; ++x)
                if (big.getPixelAt (x, y).getAlpha() >= 128)
                {
                    minX = juce::jmin (minX, x), maxX = juce::jmax (maxX, x);
                    minY = juce::jmin (minY, y), maxY = juce::jmax (maxY, y);
                }
        // 480 pixels span 24 grid units, so one pixel is 0.05 units. The + 1 counts the last pixel
        // too: columns 50 to 429 give x 2.5 and width 19.
        const juce::Rectangle<float> drawn (minX * 0.05f, minY * 0.05f, (maxX - minX + 1) * 0.05f, (maxY - minY + 1) * 0.05f);
        const auto box = sproutMarkBox();
        check (std::abs (drawn.getX() - box.getX()) < 0.15f && std::abs (drawn.getRight() - box.getRight()) < 0.15f
                   && std::abs (drawn.getY() - box.getY()) < 0.15f && std::abs (drawn.getBottom() - box.getBottom()) < 0.15f,
               utf8 ("보이는 모양 (24 그리드) 경로 ") + boxText (box) + utf8 (" / 그림 ") + boxText (drawn));
        check (box.getX() > 2.0f && box.getX() < 3.0f, utf8 ("왼쪽 빈 여백 (왼쪽 잎 끝 − 선 반폭) ") + fixed (box.getX(), 3));
        check (white == 0, utf8 ("흰색을 칠하지 않음 (") + juce::String (white) + ")");

        for (auto argb : { 0xFFFCFCFCu, 0xFFF5F5F5u, 0xFFFDEEF3u })
        {
            const juce::Colour bg (argb);
            juce::Image image (juce::Image::RGB, 56, 56, true);
            {
                // The inner scope ends the Graphics before any pixel is read back.
                juce::Graphics g (image);
                g.fillAll (bg);
                drawSproutMark (g, { 4.0f, 4.0f, 48.0f, 48.0f });
            }
            int lighter = 0, between = 0;
            for (int y = 0; y < 56; ++y)
                for (int x = 0; x < 56; ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    // One channel more than 2 above the background is enough. White on 0xFFFDEEF3
                    // differs by only 2 in red but by 17 in green, so it is still caught.
                    lighter += p.getRed() - bg.getRed() > 2 || p.getGreen() - bg.getGreen() > 2 || p.getBlue() - bg.getBlue() > 2 ? 1 : 0;
                    // Subtracting 4 undoes the drawing margin, so each pixel lines up with the
                    // same one in the whole render.
                    if (x >= 4 && x < 52 && y >= 4 && y < 52 && whole.getPixelAt (x - 4, y - 4).getAlpha() > 200 && coloursNear (p, bg, 8))
                        ++between;
                }
            check (lighter == 0 && between > 0, utf8 ("바탕 ") + hex (bg) + utf8 (": 바탕보다 밝은 점 ") + juce::String (lighter)
                                                     + utf8 (", 잎 사이에 바탕 ") + juce::String (between));
        }
    }, 0);
}

} // namespace ravu::ui::reviews
