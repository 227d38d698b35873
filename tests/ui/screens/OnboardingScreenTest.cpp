#include "ui/screens/OnboardingScreen.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

TEST (OnboardingScreen, CardAndViewFollowTheWindowWidth)
{
    const struct
    {
        int width, viewportHeight, step, viewHeight;
        juce::Rectangle<int> card, view;
        int canvasHeight;
    } cases[] = {
        // 396 px wide: the card reaches its 360 px, 324 px of content.
        { 396, 800, 1, 300, { 18, 258, 360, 336 }, { 36, 276, 324, 300 }, 800 },
        // Narrower: the card is W - 36, the content 36 less.
        { 300, 800, 1, 300, { 18, 258, 264, 336 }, { 36, 276, 228, 300 }, 800 },
        // Wider: still 360, centred.
        { 1280, 800, 1, 300, { 460, 258, 360, 336 }, { 478, 276, 324, 300 }, 800 },
        // Too short: the canvas grows to the card plus 88 and scrolls.
        { 1280, 300, 1, 300, { 460, 70, 360, 336 }, { 478, 88, 324, 300 }, 424 },
        // A sign-up step pushes the view 33 px down under the progress bar.
        { 1280, 800, 3, 300, { 460, 241, 360, 369 }, { 478, 292, 324, 300 }, 800 },
    };
    for (const auto& c : cases)
    {
        const auto g = OnboardingScreen::geometryFor (c.width, c.viewportHeight, c.step, c.viewHeight);
        EXPECT_EQ (g.card, c.card) << c.width << " x " << c.viewportHeight << " step " << c.step;
        EXPECT_EQ (g.view, c.view) << c.width << " x " << c.viewportHeight << " step " << c.step;
        EXPECT_EQ (g.canvasHeight, c.canvasHeight);
        EXPECT_EQ (g.logo, juce::Rectangle<int> (c.card.getX(), c.card.getY() - 52, c.card.getWidth(), 34));
    }
}

TEST (OnboardingScreen, ProgressOnTheFourSignUpStepsOnly)
{
    const struct
    {
        int step, number;
        const char* text;
    } cases[] = { { 0, 0, "" }, { 1, 0, "" }, { 2, 1, "1 / 4" }, { 3, 2, "2 / 4" }, { 4, 3, "3 / 4" }, { 5, 4, "4 / 4" },
                  { 6, 0, "" }, { 7, 0, "" }, { 8, 0, "" }, { 9, 0, "" }, { 12, 0, "" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (OnboardingScreen::progressNumber (c.step), c.number) << c.step;
        const auto g = OnboardingScreen::geometryFor (800, 800, c.step, 100);
        EXPECT_EQ (g.progressNumber, c.number);
        if (c.number > 0)
        {
            EXPECT_EQ (OnboardingScreen::progressText (c.number), juce::String (c.text));
            EXPECT_EQ (g.progress, juce::Rectangle<int> (g.card.getX() + 18, g.card.getY() + 18, g.card.getWidth() - 36, 15));
        }
    }
}

} // namespace
} // namespace ravu::ui
