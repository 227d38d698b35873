// The red error text and the three-links hint of the links editor, as drawn.
#include "ui/selftest/sns/SnsTests.h"
#include "ui/selftest/StepColours.h"

#include "ui/toolkit/Fonts.h"

namespace ravu::ui::sns
{

/** The red text as drawn starts at the handle field's left edge (its first glyph's bearing aside). */
void SnsTests::checkErrorInkLeft (SocialLinksEditor& e, juce::Rectangle<float> errorLine, int fieldX)
{
    const juce::Rectangle<int> strip (fieldX - 8, (int) errorLine.getY() - 2, 40, (int) errorLine.getHeight() + 4);
    const auto image = snapshot (e, strip, 2.0f);
    int left = -1;
    for (int x = 0; x < image.getWidth() && left < 0; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 100 && coloursNear (c, stepcolour::red, 60))
            {
                left = x;
                break;
            }
    const float inkLeft = (float) strip.getX() + (float) left / 2.0f;
    check (left >= 0 && inkLeft >= (float) fieldX && inkLeft < (float) fieldX + 1.0f,
           utf8 ("빨간 글자 왼쪽 = 입력 칸 왼쪽 (") + juce::String (inkLeft, 1) + " / " + juce::String (fieldX) + ")");
}

/** The three-links hint as drawn: its ink ends where the whole text would end, in the hint colour. */
void SnsTests::checkHintInk (SocialLinksEditor& e)
{
    const auto hint = e.hintBounds();
    const auto image = snapshot (e, hint, 2.0f);
    int right = -1;
    juce::Colour darkest (juce::Colours::white);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // The editor draws no background: ink is what is not transparent.
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() < 40)
                continue;
            right = juce::jmax (right, x);
            if (c.getAlpha() > 200 && c.getPerceivedBrightness() < darkest.getPerceivedBrightness())
                darkest = c.withAlpha ((juce::uint8) 255);
        }
    const float textWidth = theme::stringWidth (theme::font (400, 12.0f), utf8 ("최대 3개까지 추가할 수 있어요"));
    const float inkRight = (float) (right + 1) / 2.0f;
    check (std::abs (inkRight - textWidth) <= 2.0f, utf8 ("안내 글자 끝 = 글 전체 폭 (") + juce::String (inkRight, 1) + " / " + juce::String (textWidth, 1) + ")");
    check (coloursNear (darkest, stepcolour::lightGrey, 12), utf8 ("안내 글자 색 #AAAAAA (") + hex (darkest) + ")");
}

} // namespace ravu::ui::sns
