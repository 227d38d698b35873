#pragma once

#include "core/app/AuthController.h"
#include "ui/toolkit/UpdateHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ravu::core
{
class RavuCore;
}

namespace ravu::ui
{

/** The whole window while nobody is signed in: one step view of the sign-in state on a centred
    white card under the logo, with a four-part progress bar on the sign-up steps. Follows the
    core's sign-in controller (unless previewing) and rebuilds the view on each step change.
    Message thread only; every deferred call and every answer holds its target weakly. */
class OnboardingScreen : public juce::Component,
                         public core::AuthController::Listener,
                         private juce::Timer
{
public:
    /** A step's content: lays itself out for a width and says how tall it is. */
    class StepView : public juce::Component
    {
    public:
        explicit StepView (OnboardingScreen& s) : screen (s) {}
        virtual int layoutInWidth (int width) = 0;
        virtual void tick() {}
        virtual void focusFirstInput() {}

    protected:
        OnboardingScreen& screen;
    };

    /** Where the card, the logo, the view and the progress bar go. */
    struct Geometry
    {
        juce::Rectangle<int> logo, card, view, progress;
        int canvasHeight = 0;
        int progressNumber = 0;
    };

    OnboardingScreen (core::RavuCore& core, SettingsUpdateHooks&& hooks);
    ~OnboardingScreen() override;

    std::function<void()> onCaptionPress;
    std::function<void*()> nativeWindow;

    void showStep (int step);
    void previewStep (int step);
    void setCaptionHeight (int height);
    bool isCaptionPoint (const juce::Component* component, juce::Point<int> point) const;
    void relayout();

    int currentStep() const { return step; }
    StepView* currentView() const { return view.get(); }
    core::RavuCore& getCore() const { return core; }
    const SettingsUpdateHooks& updateHooks() const { return hooks; }
    /** The hooks a developer preview may replace before it shows a step. */
    SettingsUpdateHooks& previewUpdateHooks() { return hooks; }

    /** The layout for a screen width, viewport height, step and view height. Pure. */
    static Geometry geometryFor (int width, int viewportHeight, int step, int viewHeight);
    /** 1 to 4 on the four sign-up steps, else 0. */
    static int progressNumber (int step);
    /** "2 / 4". */
    static juce::String progressText (int number);

    void authStepChanged (core::AuthController::Step) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    class Canvas;
    class Progress;

    void timerCallback() override;
    void paintCanvas (juce::Graphics&);

    core::RavuCore& core;
    SettingsUpdateHooks hooks;
    std::unique_ptr<StepView> view;
    int step = 0;
    bool previewMode = false;
    int captionHeight = 0;
    Geometry geometry;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<Progress> progress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnboardingScreen)
};

/** The view for a step; the loading view for 0, 8 and anything unknown. */
std::unique_ptr<OnboardingScreen::StepView> makeOnboardingStep (OnboardingScreen& screen, int step);

} // namespace ravu::ui
