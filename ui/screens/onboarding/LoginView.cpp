/*
 * Builds the sign-in card and runs one login request at a time. Each edit clears the last error
 * and re-evaluates the button; the button or Return in the password field leads to submit(), which
 * sets busy and hands the inputs to the auth controller. The answer comes back through answer(),
 * resets busy and writes a failure into the note. On success nothing here switches screens. What
 * changes the card's height is followed by screen.relayout(), which must come after the visibility
 * change it reflects.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "core/model/Rules.h"
#include "ui/screens/onboarding/CardColumn.h"
#include "ui/screens/onboarding/OnboardingParts.h"
#include "ui/toolkit/DiscordButton.h"
#include "ui/toolkit/FormTexts.h"

namespace ravu::ui::onboarding
{
namespace
{

class LoginView : public OnboardingScreen::StepView
{
public:
    explicit LoginView (OnboardingScreen& s) : StepView (s)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &title, &email, &password, &note, &login, &forgot, &footer })
            addAndMakeVisible (c);
        // Added without being made visible, so the help box stays closed until the forgot link
        // toggles it.
        addChildComponent (box);
        password.input.setPassword (true);
        email.input.onChange = password.input.onChange = [this] {
            showNote (note, {});
            updateButton();
            screen.relayout();
        };
        email.input.onReturn = [this] { password.input.grabFocus(); };
        password.input.onReturn = [this] { submit(); };
        login.onPress = [this] { submit(); };
        forgot.onPress = [this] {
            box.setVisible (! box.isVisible());
            screen.relayout();
        };
        box.button.onClick = [this] { openCommunity (screen.getCore()); };
        footer.button.onPress = [this] { auth (screen.getCore()).showSignup(); };
        updateButton();
    }

    void focusFirstInput() override { email.input.grabFocus(); }

    int layoutInWidth (int w) override
    {
        CardColumn col (w);
        col.add (title, title.heightFor (w), 0);
        col.add (email, 53, CardColumn::groupGap);
        col.add (password, 53, CardColumn::fieldGap);
        col.addNote (note, CardColumn::fieldGap);
        col.add (login, 40, CardColumn::groupGap);
        col.addLink (forgot, forgot.preferredWidth(), CardColumn::fieldGap);
        // A closed box takes no room in the column. The 87 is what ForgotBox::resized() puts
        // around the description: 43 above the button, 32 for the button and 12 below it. With a
        // 36 px description the box is 123 high and its button spans 79 to 111.
        if (box.isVisible())
            col.add (box, box.descriptionHeight (w - 24) + 87, CardColumn::groupGap);
        col.add (footer, 29, CardColumn::groupGap);
        return col.bottom();
    }

private:
    struct ForgotBox : public juce::Component
    {
        ForgotBox()
        {
            description.lineHeight = 18.0f;
            description.justification = juce::Justification::topLeft;
            description.ellipsis = false;
            addAndMakeVisible (heading);
            addAndMakeVisible (description);
            addAndMakeVisible (button);
        }

        int descriptionHeight (int iw) const { return description.heightForWidth (iw); }

        void resized() override
        {
            // The 24 is a 12 px margin on both sides. layoutInWidth() measures the description at
            // w - 24, so the two must change together or the wrapped text and the reserved height
            // drift apart.
            const int iw = getWidth() - 24, dh = descriptionHeight (iw);
            heading.setBounds (12, 12, iw, 16);
            description.setBounds (12, 31, iw, dh);
            button.setBounds (12, dh + 43, iw, 32);
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (palette::canvas);
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);
        }

        Text heading { utf8 ("비밀번호 찾기는 디스코드에서 도와드려요"), 600, 13.0f, palette::ink };
        Text description { utf8 ("#문의하기 채널에 가입한 이메일을 남겨주세요. 본인 확인 후 비밀번호를 다시 설정할 수 있게 도와드려요"), 400, 12.0f,
                           palette::inkSecondary };
        DiscordButton button { utf8 ("디스코드 #문의하기 열기"), 32 };
    };

    bool canSubmit() const
    {
        // The password only has to be non-empty; whether it is right is learned from the answer,
        // as invalidCredentials.
        return core::rules::checkEmail (email.input.getText().trim()) == Verdict::ok && password.input.getText().isNotEmpty();
    }

    void updateButton()
    {
        login.setInert (! canSubmit() || busy);
        login.setButtonText (utf8 (busy ? "로그인 중…" : "로그인"));
    }

    void submit()
    {
        // Return in the password field gets here without passing the button, so its inert state
        // alone does not stop an incomplete or second request.
        if (! canSubmit() || busy)
            return;
        // Set before the call, so that an answer delivered from within login() is not overwritten
        // by it.
        busy = true;
        updateButton();
        // The lambda gets the view as a parameter instead of capturing this, because answer()
        // drops the result once the view is gone.
        auth (screen.getCore()).login (email.input.getText(), password.input.getText(), answer<LoginView, core::Done> (this, [] (LoginView& v, auto& r) {
            v.busy = false;
            v.updateButton();
            if (! r.ok())
                showNote (v.note, r.error.code == ErrorCode::invalidCredentials ? utf8 ("이메일 또는 비밀번호가 맞지 않아요") : errorText (r.error));
            v.screen.relayout();
        }));
    }

    TitleBlock title { utf8 ("로그인"), {} };
    Field email { utf8 ("이메일"), exampleEmail };
    Field password { utf8 ("비밀번호"), {} };
    Note note;
    Button login { ButtonVariant::primaryLarge, utf8 ("로그인") };
    Button forgot { ButtonVariant::link, utf8 ("비밀번호를 잊었나요?") };
    Footer footer { utf8 ("계정이 없나요?"), utf8 ("회원가입") };
    ForgotBox box;
    bool busy = false;
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeLoginView (OnboardingScreen& screen)
{
    return std::make_unique<LoginView> (screen);
}

} // namespace ravu::ui::onboarding
