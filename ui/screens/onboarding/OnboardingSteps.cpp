/*
 * Turns the screen's step number into a newly built view, which the caller owns.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

namespace ravu::ui
{

std::unique_ptr<OnboardingScreen::StepView> makeOnboardingStep (OnboardingScreen& screen, int step)
{
    using namespace onboarding;
    using Step = core::AuthController::Step;
    // The number is cast without a range check; one that matches no case ends in the loading view.
    // A step added to the enum therefore shows as loading until it gets a case here.
    switch ((Step) step)
    {
        case Step::login: return makeLoginView (screen);
        case Step::signup: return makeSignupView (screen);
        case Step::verifyEmail: return makeVerifyView (screen);
        case Step::nickname: return makeNicknameView (screen);
        case Step::part: return makePartView (screen);
        case Step::discord: return makeDiscordView (screen);
        case Step::done: return makeDoneView (screen);
        case Step::forcedUpdate: return makeUpdateView (screen);
        case Step::replaced: return makeReplacedView (screen);
        case Step::terms: return makeTermsView (screen);
        case Step::suspended: return makeSuspendedView (screen);
        default: return makeLoadingView (screen);
    }
}

} // namespace ravu::ui
