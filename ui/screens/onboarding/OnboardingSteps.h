/*
 * Declares one factory per onboarding view, so that the dispatcher can build them without seeing
 * their classes.
 */
#pragma once

#include "ui/screens/OnboardingScreen.h"

#include <memory>

/** The onboarding steps, one view each, as makeOnboardingStep hands them to the screen. */
namespace ravu::ui::onboarding
{

// The caller owns the returned view. LoginView goes on using the screen from its handlers and
// answers, so the screen has to outlive it.
std::unique_ptr<OnboardingScreen::StepView> makeLoginView (OnboardingScreen& screen);
std::unique_ptr<OnboardingScreen::StepView> makeSignupView (OnboardingScreen& screen);
std::unique_ptr<OnboardingScreen::StepView> makeVerifyView (OnboardingScreen& screen);
std::unique_ptr<OnboardingScreen::StepView> makeNicknameView (OnboardingScreen& screen);
std::unique_ptr<OnboardingScreen::StepView> makePartView (OnboardingScreen& screen);
std::unique_ptr<OnboardingScreen::StepView> makeDiscordView (OnboardingScreen& screen);
std::unique_ptr<OnboardingScreen::StepView> makeDoneView (OnboardingScreen& screen);
std::unique_ptr<OnboardingScreen::StepView> makeUpdateView (OnboardingScreen& screen);
std::unique_ptr<OnboardingScreen::StepView> makeReplacedView (OnboardingScreen& screen);
// Also the fallback: makeOnboardingStep() uses it for step numbers that have no case of their own.
std::unique_ptr<OnboardingScreen::StepView> makeLoadingView (OnboardingScreen& screen);
std::unique_ptr<OnboardingScreen::StepView> makeTermsView (OnboardingScreen& screen);
std::unique_ptr<OnboardingScreen::StepView> makeSuspendedView (OnboardingScreen& screen);

} // namespace ravu::ui::onboarding
