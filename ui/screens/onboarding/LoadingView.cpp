/*
 * Shows that onboarding is loading, or that the server can't be reached, with a button to start
 * again. The view reads the auth controller at construction and at each layout, so a change of
 * connection shows once refresh or a new layout runs.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "ui/screens/onboarding/CardColumn.h"
#include "ui/screens/onboarding/OnboardingParts.h"

namespace ravu::ui::onboarding
{
namespace
{

class LoadingView : public OnboardingScreen::StepView
{
public:
    explicit LoadingView (OnboardingScreen& s) : StepView (s)
    {
        message.justification = juce::Justification::centred;
        addAndMakeVisible (message);
        addChildComponent (retry);
        retry.onPress = [this] { auth (screen.getCore()).start(); };
        refresh();
    }

    void refresh()
    {
        const auto* a = screen.getCore().authController();
        // Without a controller the view counts as still loading and offers no retry.
        const bool offline = a != nullptr && a->isOffline();
        message.setText (utf8 (offline ? "서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요" : "불러오는 중…"));
        retry.setVisible (offline);
    }

    int layoutInWidth (int w) override
    {
        // Must come before the parts are placed, because the retry button's visibility decides the
        // height: 20 without it, 20 + 12 + 32 = 64 with it.
        refresh();
        CardColumn col (w);
        col.add (message, 20, 0);
        if (retry.isVisible())
            col.addCentred (retry, retry.preferredWidth(), 32, CardColumn::fieldGap);
        return col.bottom();
    }

private:
    Text message { {}, 400, 13.0f, palette::inkSecondary };
    Button retry { ButtonVariant::secondary, utf8 ("다시 시도") };
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeLoadingView (OnboardingScreen& screen)
{
    return std::make_unique<LoadingView> (screen);
}

} // namespace ravu::ui::onboarding
