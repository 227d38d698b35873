#include "ui/screens/onboarding/OnboardingSteps.h"

#include "ui/screens/onboarding/OnboardingParts.h"
#include "ui/toolkit/Avatar.h"

namespace ravu::ui::onboarding
{
namespace
{

class DoneView : public OnboardingScreen::StepView
{
public:
    explicit DoneView (OnboardingScreen& s) : StepView (s)
    {
        auto& core = s.getCore();
        const auto& me = core.appStore().state().me;
        avatar.setUserId (me.has_value() ? me->id : juce::String());
        styleWrapped (title, 0.0f, juce::Justification::centredTop);
        styleWrapped (description, 19.5f, juce::Justification::centredTop);
        styleWrapped (hint, 0.0f, juce::Justification::centredTop);
        if (auth (core).isViaLogin())
        {
            title.setText (utf8 ("다시 오셨네요"));
            description.setText (utf8 ("마지막으로 쓰던 설정 그대로 이어서 합주할 수 있어요"));
        }
        else
        {
            const auto nick = me.has_value() && me->nickname.has_value() ? *me->nickname : juce::String();
            title.setText (utf8 ("준비됐어요, ") + nick + utf8 ("님"));
            description.setText (utf8 ("공개 방에 들어가거나 직접 방을 만들어 합주를 시작해 보세요"));
        }
        for (auto* c : std::initializer_list<juce::Component*> { &avatar, &title, &description, &home })
            addAndMakeVisible (c);
        if (! core.configuration().isPlugin)
            addAndMakeVisible (hint);
        home.onPress = [this] { auth (screen.getCore()).showHome(); };
    }

    int layoutInWidth (int w) override
    {
        avatar.setBounds ((w - 48) / 2, 12, 48, 48);
        title.setBounds (0, 72, w, 22);
        const int dh = description.heightForWidth (w);
        description.setBounds (0, 100, w, dh);
        home.setBounds (0, dh + 118, w, 40);
        if (hint.getParentComponent() == nullptr)
            return dh + 158;
        hint.setBounds (0, dh + 170, w, 18);
        return dh + 188;
    }

private:
    Avatar avatar { 48.0f, 24.0f };
    Text title { {}, 600, 18.0f, palette::ink };
    Text description { {}, 400, 13.0f, palette::inkSecondary };
    Button home { ButtonVariant::primaryLarge, utf8 ("홈으로") };
    Text hint { utf8 ("오디오 장치는 설정 › 오디오에서 바꿀 수 있어요"), 400, 12.0f, palette::inkTertiary };
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeDoneView (OnboardingScreen& screen)
{
    return std::make_unique<DoneView> (screen);
}

} // namespace ravu::ui::onboarding
