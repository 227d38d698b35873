#include "UiHost.h"

#include "ui/screens/OnboardingScreen.h"
#include "ui/screens/onboarding/OnboardingParts.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/PictureCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravu::ui
{
namespace
{

/** Each step the preview can show, and whether it has note lines under its fields. */
const struct
{
    const char* name;
    int step;
    bool notes;
} steps[] = { { "login", 1, true },       { "signup", 2, true },   { "verify", 3, true },   { "nickname", 4, true },
              { "part", 5, true },        { "discord", 6, false }, { "done", 7, false },    { "outdated", 9, false },
              { "replaced", 10, false },  { "terms", 11, true },   { "suspended", 12, false } };

/** Each sign-in step as the developer preview shows it, pictured in a window of its own. */
TEST (OnboardingOnHost, EveryStepAsPreviewed)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    for (const auto& s : steps)
    {
        SettingsUpdateHooks hooks;
        hooks.state = [] { return SettingsUpdateHooks::available; };
        hooks.proceed = [] {};
        OnboardingScreen screen (host.core(), std::move (hooks));
        screen.previewStep (s.step);
        ASSERT_TRUE (host.show (screen, 560, 900)) << s.name;
        ASSERT_TRUE (host.settle());
        EXPECT_EQ (screen.currentStep(), s.step);
        const auto reference = juce::String ("ui/app/references/onboarding-") + s.name;
        test::expectMatchesPicture (host.pictureLike (reference), reference);
    }
}

/** The e-mail step's code takes the largest cells, 44 × 52 and 8 px apart, whole inside the card. */
TEST (OnboardingOnHost, TheVerificationCodeHasTheLargestCells)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    OnboardingScreen screen (host.core(), {});
    screen.previewStep (3);
    ASSERT_TRUE (host.show (screen, 560, 900));
    ASSERT_TRUE (host.settle());
    OtpInput* code = nullptr;
    for (auto* child : screen.currentView()->getChildren())
        if (auto* c = dynamic_cast<OtpInput*> (child))
            code = c;
    ASSERT_NE (code, nullptr);
    EXPECT_EQ (code->preferredWidth(), 6 * 44 + 5 * 8);
    EXPECT_EQ (code->preferredHeight(), 52);
    EXPECT_EQ (code->getHeight(), 52);
    EXPECT_GE (code->getWidth(), code->preferredWidth()) << "the cells fit the card's content width";
}

/** Where each part of the step's view other than its notes lies on the screen. */
std::vector<juce::Rectangle<int>> placesOfTheControls (OnboardingScreen& screen)
{
    std::vector<juce::Rectangle<int>> places;
    for (auto* child : screen.currentView()->getChildren())
        if (dynamic_cast<onboarding::Note*> (child) == nullptr)
            places.push_back (screen.getLocalArea (child, child->getLocalBounds()));
    return places;
}

/** A note line that comes under a field (the sign-up's "쓸 수 있는 아이디예요" after its check) or
    goes again moves nothing of the step, the card included: a click aimed at the next control lands. */
TEST (OnboardingOnHost, NotesComingAndGoingMoveNoControl)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    for (const auto& s : steps)
    {
        if (! s.notes)
            continue;
        OnboardingScreen screen (host.core(), {});
        screen.previewStep (s.step);
        ASSERT_TRUE (host.show (screen, 560, 900)) << s.name;
        ASSERT_TRUE (host.settle());
        std::vector<onboarding::Note*> notes;
        for (auto* child : screen.currentView()->getChildren())
            if (auto* note = dynamic_cast<onboarding::Note*> (child))
                notes.push_back (note);
        ASSERT_FALSE (notes.empty()) << s.name;

        const auto before = placesOfTheControls (screen);
        for (size_t i = 0; i < notes.size(); ++i)
        {
            onboarding::showNote (*notes[i], juce::String::fromUTF8 ("쓸 수 있는 아이디예요"), palette::success);
            screen.relayout();
            EXPECT_EQ (placesOfTheControls (screen), before) << s.name << ": note " << i << " shown";
            onboarding::showNote (*notes[i], {});
            screen.relayout();
            EXPECT_EQ (placesOfTheControls (screen), before) << s.name << ": note " << i << " gone";
        }
    }
}

} // namespace
} // namespace ravu::ui
