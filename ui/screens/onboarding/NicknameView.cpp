/*
 * Lets the user choose a nickname and saves it through the auth controller. revalidate() is the
 * one place that derives the counter, note, error mark and button from the text and the busy flag,
 * so it runs after a change to either. submit() checks the same rule again, since Return reaches
 * it without the button.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "core/model/Rules.h"
#include "ui/screens/onboarding/CardColumn.h"
#include "ui/screens/onboarding/OnboardingParts.h"
#include "ui/toolkit/FormTexts.h"

namespace ravu::ui::onboarding
{
namespace
{

class NicknameView : public OnboardingScreen::StepView
{
public:
    explicit NicknameView (OnboardingScreen& s) : StepView (s)
    {
        addAndMakeVisible (title);
        addAndMakeVisible (field);
        addChildComponent (note);
        addAndMakeVisible (next);
        field.input.setMaxLength (12);
        // The stored nickname is filled in before onChange is set; the revalidate() call that ends
        // the constructor brings the counter and button in line with it.
        if (const auto& me = s.getCore().appStore().state().me; me.has_value() && me->nickname.has_value())
            field.input.setText (*me->nickname, false);
        field.input.onChange = [this] { revalidate(); };
        field.input.onReturn = next.onPress = [this] { submit(); };
        revalidate();
    }

    void focusFirstInput() override { field.input.grabFocus(); }

    int layoutInWidth (int w) override
    {
        CardColumn col (w);
        col.add (title, title.heightFor (w), 0);
        col.add (field, 53, CardColumn::groupGap);
        col.addNote (note, CardColumn::noteGap);
        col.add (next, 40, CardColumn::groupGap);
        return col.bottom();
    }

private:
    void revalidate()
    {
        const auto text = field.input.getText();
        field.aside.setText (juce::String (core::rules::composedLength (text)) + " / 12");
        const auto verdict = core::rules::checkNickname (text);
        // Remembered before showNote() changes it, so that typing causes a new layout only when
        // the note appears or disappears.
        const bool was = note.isVisible();
        // Blank text gets no complaint, while the button below still follows the verdict.
        showNote (note, text.trim().isEmpty() ? juce::String() : nicknameRuleText (verdict));
        field.input.setError (note.isVisible());
        next.setInert (verdict != Verdict::ok || busy);
        if (was != note.isVisible())
            screen.relayout();
    }

    void submit()
    {
        if (core::rules::checkNickname (field.input.getText()) != Verdict::ok || busy)
            return;
        busy = true;
        revalidate();
        auth (screen.getCore()).saveNickname (core::rules::composedTrimmed (field.input.getText()), answer<NicknameView, core::Done> (this, [] (NicknameView& v, auto& r) {
            v.busy = false;
            // revalidate() rewrites the note from the local verdict, so an error from the answer
            // has to be written after it. That showNote() does no layout, hence the relayout()
            // below.
            v.revalidate();
            if (! r.ok())
                showNote (v.note, errorText (r.error));
            v.screen.relayout();
        }));
    }

    TitleBlock title { utf8 ("닉네임을 정해주세요"), utf8 ("합주실과 친구 목록에서 이 이름으로 보여요. 나중에 설정에서 바꿀 수 있어요") };
    Field field { utf8 ("닉네임"), utf8 ("예: 준호") };
    Note note;
    Button next { ButtonVariant::primaryLarge, utf8 ("다음") };
    bool busy = false;
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeNicknameView (OnboardingScreen& screen)
{
    return std::make_unique<NicknameView> (screen);
}

} // namespace ravu::ui::onboarding
