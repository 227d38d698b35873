/*
 * Tells the user that the account connected elsewhere and this connection was cut, and offers to
 * reconnect here or sign out. Both buttons pass straight to the auth controller, and the view
 * keeps no busy flag and takes no answer, so the outcome is not shown here.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "ui/screens/onboarding/CardColumn.h"
#include "ui/screens/onboarding/OnboardingParts.h"

namespace ravu::ui::onboarding
{
namespace
{

class ReplacedView : public OnboardingScreen::StepView
{
public:
    explicit ReplacedView (OnboardingScreen& s) : StepView (s)
    {
        addAndMakeVisible (title);
        addAndMakeVisible (reconnect);
        addAndMakeVisible (signOut);
        // The controller is looked up at each press instead of being stored in the view.
        reconnect.onPress = [this] { auth (screen.getCore()).reconnectHere(); };
        signOut.onPress = [this] { auth (screen.getCore()).logout(); };
    }

    int layoutInWidth (int w) override
    {
        CardColumn col (w);
        col.add (title, title.heightFor (w), 0);
        col.add (reconnect, 40, CardColumn::groupGap);
        // Signing out is laid out as a link at its own text width, below the large reconnect
        // button.
        col.addLink (signOut, signOut.preferredWidth(), CardColumn::fieldGap);
        return col.bottom();
    }

private:
    TitleBlock title { utf8 ("다른 곳에서 접속했어요"), utf8 ("같은 계정으로 다른 곳(Ravu 앱이나 플러그인)에서 접속해서 여기 연결이 끊겼어요. 여기서 계속 "
                                                              "쓰려면 다시 연결해 주세요. 그러면 다른 곳의 연결이 끊겨요") };
    Button reconnect { ButtonVariant::primaryLarge, utf8 ("여기서 다시 연결") };
    Button signOut { ButtonVariant::link, utf8 ("로그아웃") };
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeReplacedView (OnboardingScreen& screen)
{
    return std::make_unique<ReplacedView> (screen);
}

} // namespace ravu::ui::onboarding
