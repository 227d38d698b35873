/*
 * Hosts one sign-in step at a time as a card on a scrolling canvas. A step reaches the screen from
 * the controller through authStepChanged, or from previewStep, and both end in showStep, which
 * builds the view and calls relayout. There the view first reports its height for the card's inner
 * width, geometryFor turns that height into rectangles, and paintCanvas later draws the logo and
 * card from the stored geometry. A 500 ms timer passes ticks to the current view.
 */
#include "ui/screens/OnboardingScreen.h"

#include "engine/app/RavuCore.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Logo.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui
{

class OnboardingScreen::Canvas : public juce::Component
{
public:
    std::function<void (juce::Graphics&)> onPaint;
    void paint (juce::Graphics& g) override
    {
        if (onPaint)
            onPaint (g);
    }
};

class OnboardingScreen::Progress : public juce::Component
{
public:
    int number = 1;

    void paint (juce::Graphics& g) override
    {
        const auto f = theme::font (500, 12.0f);
        const float d = theme::stringWidth (f, "4 / 4") + 1.0f;
        const float w = (float) getWidth(), h = (float) getHeight();
        // The four bars share what the label, a 9 px gap and three 4 px gaps leave over. With w =
        // 324 and d = 33 a bar is (324 - 33 - 21) * 0.25 = 67.5 px.
        const float e = (w - d - 9.0f - 12.0f) * 0.25f;
        for (int k = 0; k < 4; ++k)
        {
            g.setColour (number > k ? palette::accent : palette::track);
            g.fillRoundedRectangle ((float) k * (e + 4.0f), h * 0.5f - 1.5f, e, 3.0f, 1.5f);
        }
        g.setColour (palette::inkTertiary);
        g.setFont (f);
        g.drawText (progressText (number), juce::Rectangle<float> (w - d, 0.0f, d, h), juce::Justification::centredRight, false);
    }
};

OnboardingScreen::OnboardingScreen (core::RavuCore& c, SettingsUpdateHooks&& h)
    : core (c), hooks (std::move (h)), viewport (std::make_unique<juce::Viewport>()), canvas (std::make_unique<Canvas>()),
      progress (std::make_unique<Progress>())
{
    setOpaque (true);
    viewport->setViewedComponent (canvas.get(), false);
    viewport->setScrollBarsShown (true, false);
    addAndMakeVisible (*viewport);
    canvas->addChildComponent (*progress);
    canvas->onPaint = [this] (juce::Graphics& g) { paintCanvas (g); };
    if (auto* auth = core.authController())
    {
        auth->addListener (this);
        showStep ((int) auth->getStep());
    }
    else
        showStep (0);
    startTimer (500);
}

OnboardingScreen::~OnboardingScreen()
{
    if (auto* auth = core.authController())
        auth->removeListener (this);
    // The callback captures this, so it goes first. The viewport only borrows the canvas
    // (setViewedComponent was given false), so it is destroyed before the canvas it points to.
    canvas->onPaint = nullptr;
    progress.reset();
    viewport.reset();
    canvas.reset();
    view.reset();
}

int OnboardingScreen::progressNumber (int s)
{
    return s >= 2 && s <= 5 ? s - 1 : 0;
}

juce::String OnboardingScreen::progressText (int number)
{
    return juce::String (number) + " / 4";
}

OnboardingScreen::Geometry OnboardingScreen::geometryFor (int width, int viewportHeight, int s, int viewHeight)
{
    // Width 400, viewport 700, step 3, view 300: cw = 360, t = 33, ch = 369, canvasHeight = max
    // (700, 457) = 700, y0 = 139, x0 = 20. The card covers y 191 to 560 and the view 242 to 542,
    // which leaves 18 px of padding below it.
    Geometry g;
    const int cw = juce::jmin (width - 36, 360);
    const int w = cw - 36;
    juce::ignoreUnused (w);
    g.progressNumber = progressNumber (s);
    const int t = g.progressNumber > 0 ? 33 : 0;
    const int ch = viewHeight + 36 + t;
    g.canvasHeight = juce::jmax (viewportHeight, ch + 88);
    const int y0 = (g.canvasHeight - (ch + 52)) / 2;
    const int x0 = (width - cw) / 2;
    g.logo = { x0, y0, cw, 34 };
    g.card = { x0, y0 + 52, cw, ch };
    g.view = { x0 + 18, y0 + 70 + t, cw - 36, viewHeight };
    g.progress = { x0 + 18, y0 + 70, cw - 36, 15 };
    return g;
}

void OnboardingScreen::showStep (int s)
{
    step = s;
    auto next = makeOnboardingStep (*this, s);
    // The new view is already in place when the old one is destroyed, so the member does not point
    // at a dying component.
    std::swap (view, next);
    next.reset();
    canvas->addAndMakeVisible (*view);
    relayout();
    // Focus waits for the next message loop turn. By then the screen may be gone or hidden, or
    // another step may be showing, so the view is looked up again.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OnboardingScreen> (this)] {
        if (safe != nullptr && safe->view != nullptr && safe->isShowing())
            safe->view->focusFirstInput();
    });
}

void OnboardingScreen::previewStep (int s)
{
    previewMode = true;
    showStep (s);
}

void OnboardingScreen::authStepChanged (core::AuthController::Step newStep)
{
    // A preview stays on its step, built again to show the account a sign-in brought.
    if (previewMode)
    {
        showStep (step);
        return;
    }
    const int s = (int) newStep;
    if (s == step && s == 0 && view != nullptr)
    {
        // The loading view reads the offline flag again on every layout.
        relayout();
        return;
    }
    if (s == step && s == 12)
    {
        relayout();
        return;
    }
    showStep (s);
}

void OnboardingScreen::relayout()
{
    // A step's constructor can call this before showStep has stored the new view. For the first
    // step nothing is there to lay out yet; the relayout at the end of showStep does the real
    // work.
    if (view == nullptr)
        return;
    const int width = getWidth();
    const int cw = juce::jmin (width - 36, 360);
    const int h = view->layoutInWidth (cw - 36);
    geometry = geometryFor (width, viewport->getHeight(), step, h);
    canvas->setSize (width, geometry.canvasHeight);
    view->setBounds (geometry.view);
    progress->setVisible (geometry.progressNumber > 0);
    progress->number = geometry.progressNumber;
    progress->setBounds (geometry.progress);
    progress->repaint();
    canvas->repaint();
    repaint();
}

void OnboardingScreen::paintCanvas (juce::Graphics& g)
{
    g.fillAll (palette::canvas);
    theme::drawLogo (g, geometry.logo.toFloat(), 31.0f, palette::ink, juce::Justification::centred, 0);
    g.setColour (palette::surface);
    g.fillRoundedRectangle (geometry.card.toFloat(), 6.0f);
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, *canvas, geometry.card.toFloat(), 6.0f);
}

void OnboardingScreen::setCaptionHeight (int height)
{
    if (height == captionHeight)
        return;
    captionHeight = height;
    resized();
}

bool OnboardingScreen::isCaptionPoint (const juce::Component* component, juce::Point<int> point) const
{
    return component == this && point.y < captionHeight;
}

void OnboardingScreen::paint (juce::Graphics& g)
{
    g.fillAll (palette::canvas);
}

void OnboardingScreen::resized()
{
    // A window shorter than the caption gives the viewport zero height, not a negative one.
    viewport->setBounds (getLocalBounds().withTrimmedTop (juce::jmin (captionHeight, getHeight())));
    relayout();
}

void OnboardingScreen::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && e.y < captionHeight && onCaptionPress)
        onCaptionPress();
}

void OnboardingScreen::timerCallback()
{
    if (view != nullptr)
        view->tick();
}

} // namespace ravu::ui
