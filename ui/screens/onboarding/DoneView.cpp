/*
 * Shows the last onboarding step, which greets the user and leads to the home screen. The texts
 * and avatar are chosen once, in the constructor, from the store's user and from whether the user
 * came by logging in; later changes to either don't reach an open view. layoutInWidth then only
 * stacks the parts.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "ui/screens/onboarding/CardColumn.h"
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
        // The store may hold no user yet, so the id and the nickname below fall back to an empty
        // string.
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
        // The hint about audio settings is for the standalone app. In the plugin it gets no
        // parent, and layoutInWidth takes that as the sign to leave out its space.
        if (! core.configuration().isPlugin)
            addAndMakeVisible (hint);
        home.onPress = [this] { auth (screen.getCore()).showHome(); };
    }

    // With a description 20 high the button ends at 178, which is the card's height in the plugin;
    // the hint adds a gap of 12 and its 18, which makes 208.
    int layoutInWidth (int w) override
    {
        CardColumn col (w);
        col.addCentred (avatar, 48, 48, CardColumn::fieldGap);
        col.add (title, 22, CardColumn::fieldGap);
        col.add (description, description.heightForWidth (w), CardColumn::noteGap);
        col.add (home, 40, CardColumn::groupGap);
        if (hint.getParentComponent() != nullptr)
            col.add (hint, 18, CardColumn::fieldGap);
        return col.bottom();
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
