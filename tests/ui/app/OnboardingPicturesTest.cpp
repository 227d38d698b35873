#include "UiHost.h"

#include "ui/screens/OnboardingScreen.h"
#include "ui/toolkit/PictureCheck.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

/** Each sign-in step as the developer preview shows it, pictured in a window of its own. */
TEST (OnboardingOnHost, EveryStepAsPreviewed)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    const struct
    {
        const char* name;
        int step;
    } steps[] = { { "login", 1 },    { "signup", 2 },   { "verify", 3 },    { "nickname", 4 }, { "part", 5 },       { "discord", 6 },
                  { "done", 7 },     { "outdated", 9 }, { "replaced", 10 }, { "terms", 11 },   { "suspended", 12 } };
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
        test::expectMatchesPicture (host.picture(), juce::String ("ui/app/references/onboarding-") + s.name);
    }
}

} // namespace
} // namespace ravu::ui
