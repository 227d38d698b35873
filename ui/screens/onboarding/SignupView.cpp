/*
 * Collects a new account's details and sends them once every field passes. The username has its
 * own round trip: checkUsername() asks the auth controller, setUsernameState() shows the outcome,
 * and an edit to the name throws it away. The other fields are judged locally, with revalidate()
 * deriving the password notes and the next button from the current inputs. canSubmit() joins both
 * sides, and submit() routes a failure to the note of the field it concerns.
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

class SignupView : public OnboardingScreen::StepView
{
public:
    // Where the current name stands with the service. Only available lets the form be sent;
    // invalid is decided locally, without a request.
    enum UsernameState
    {
        unchecked,
        checking,
        available,
        taken,
        invalid
    };

    explicit SignupView (OnboardingScreen& s) : StepView (s)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &title, &nameLabel, &name, &check, &nameNote, &email, &emailNote, &password,
                                                                 &passwordNote, &confirm, &confirmNote, agree.get(), age.get(), &next, &footer })
            addAndMakeVisible (c);
        // The loop above made the notes visible, undoing what Note's constructor set, so they are
        // hidden again until they have text.
        nameNote.setVisible (false);
        emailNote.setVisible (false);
        passwordNote.setVisible (false);
        confirmNote.setVisible (false);
        check.setVariant (ButtonVariant::secondaryToggle);
        name.setMaxLength (16);
        name.transform = [] (const juce::String& t) { return t.toLowerCase(); };
        password.input.setPassword (true);
        confirm.input.setPassword (true);
        // A result holds only for the exact name that was checked, so one changed letter returns
        // the state to unchecked and makes the next button inert until a new check.
        name.onChange = [this] {
            state = unchecked;
            showNote (nameNote, {});
            name.setError (false);
            revalidate();
            screen.relayout();
        };
        name.onReturn = check.onPress = [this] { checkUsername(); };
        email.input.onChange = [this] {
            showNote (emailNote, {});
            email.input.setError (false);
            revalidate();
            screen.relayout();
        };
        // The address is judged when the field loses focus, so a half-typed one is not marked as
        // wrong; typing again clears the mark.
        email.input.onFocusLost = [this] { checkEmailField(); };
        password.input.onChange = confirm.input.onChange = [this] { revalidate(); };
        agree->box.onClick = age->box.onClick = [this] { revalidate(); };
        next.onPress = [this] { submit(); };
        footer.button.onPress = [this] { auth (screen.getCore()).showLogin(); };
        revalidate();
    }

    void focusFirstInput() override { name.grabFocus(); }

    int layoutInWidth (int w) override
    {
        CardColumn col (w);
        col.add (title, title.heightFor (w), 0);
        col.add (nameLabel, 15, CardColumn::groupGap);
        // The name field and check button share one row, placed by hand. The button takes its
        // preferred width and the field the rest less a 9 px gap: with w 318 and a button of 80
        // the field is 229 wide. The button's text changes during a check, which is one reason
        // setUsernameState() lays out again.
        const int c = check.preferredWidth(), y = col.reserve (32, CardColumn::noteGap);
        name.setBounds (0, y, w - c - 9, 32);
        check.setBounds (w - c, y, c, 32);
        // Each field keeps a line for its note, so the form is tall: the lines sit closer to
        // their fields, and the fields under them closer, than the card's usual gaps.
        col.addNote (nameNote, noteLineGap);
        col.add (email, 53, afterNoteGap);
        col.addNote (emailNote, noteLineGap);
        col.add (password, 53, afterNoteGap);
        col.addNote (passwordNote, noteLineGap);
        col.add (confirm, 53, afterNoteGap);
        col.addNote (confirmNote, noteLineGap);
        col.add (*agree, 18, CardColumn::fieldGap);
        col.add (*age, 18, CardColumn::pairGap);
        col.add (next, 40, CardColumn::groupGap);
        col.add (footer, 29, CardColumn::groupGap);
        return col.bottom();
    }

private:
    static constexpr int noteLineGap = 4, afterNoteGap = 8;

    void checkUsername()
    {
        // A copy of the name as sent, kept for comparison when the answer arrives.
        const auto checked = name.getText();
        if (core::rules::checkUsername (checked) != Verdict::ok)
        {
            setUsernameState (invalid);
            return;
        }
        setUsernameState (checking);
        auth (screen.getCore()).checkUsername (checked, answer<SignupView, bool> (this, [checked] (SignupView& v, auto& r) {
            // Drops an answer that is out of date. If "abcd" was sent and the field now says
            // "abcde", the edit has already reset the state and the old result must not mark the
            // new name.
            if (v.name.getText() != checked)
                return;
            if (! r.ok())
            {
                // This comes first because setUsernameState() empties the note for unchecked; the
                // error text is written after it and then laid out.
                v.setUsernameState (unchecked);
                showNote (v.nameNote, errorText (r.error));
                v.screen.relayout();
                return;
            }
            // The value is read only after ok() has been confirmed; true means the name is free.
            v.setUsernameState (*r.value ? available : taken);
        }));
    }

    void setUsernameState (UsernameState s)
    {
        state = s;
        check.setButtonText (utf8 (s == checking ? "확인 중…" : "중복 확인"));
        name.setError (s == taken || s == invalid);
        if (s == available)
            showNote (nameNote, utf8 ("쓸 수 있는 아이디예요"), palette::success);
        else if (s == taken)
            showNote (nameNote, utf8 ("이미 쓰고 있는 아이디예요"));
        else if (s == invalid)
            showNote (nameNote, utf8 ("영문 소문자, 숫자, 밑줄(_)로 4–16자를 입력해 주세요"));
        else
            showNote (nameNote, {});
        // Comes after the state is stored, since canSubmit() reads it to decide on the next
        // button.
        revalidate();
        screen.relayout();
    }

    void checkEmailField()
    {
        const auto verdict = core::rules::checkEmail (email.input.getText().trim());
        // Leaving the field empty is no error to point out, though canSubmit() still refuses it.
        if (verdict == Verdict::ok || verdict == Verdict::empty)
            return;
        showNote (emailNote, emailRuleText (verdict));
        email.input.setError (true);
        screen.relayout();
    }

    bool canSubmit() const
    {
        const auto pw = password.input.getText();
        // The name's own rule is not repeated: available is reached only through a check that
        // passed it, and edits reset the state.
        return state == available && core::rules::checkEmail (email.input.getText().trim()) == Verdict::ok
               && core::rules::checkPassword (pw) == Verdict::ok && confirm.input.getText() == pw && agree->box.getToggleState()
               && age->box.getToggleState();
    }

    void revalidate()
    {
        // Both visibilities are noted before showNote() alters them, so the card is laid out again
        // only when a note comes or goes, not on each key.
        const bool confirmShown = confirmNote.isVisible(), passwordShown = passwordNote.isVisible();
        const auto pw = password.input.getText(), again = confirm.input.getText();
        // An empty confirmation does not count as a mismatch, so no error shows before the user
        // has started on it.
        const bool mismatch = again.isNotEmpty() && again != pw;
        confirm.input.setError (mismatch);
        showNote (confirmNote, mismatch ? utf8 ("비밀번호가 서로 달라요") : juce::String());
        showNote (passwordNote, pw.isEmpty() ? juce::String() : passwordRuleText (core::rules::checkPassword (pw)));
        next.setInert (! canSubmit() || busy);
        if (confirmShown != confirmNote.isVisible() || passwordShown != passwordNote.isVisible())
            screen.relayout();
    }

    void submit()
    {
        if (! canSubmit() || busy)
            return;
        busy = true;
        revalidate();
        auth (screen.getCore()).signup (email.input.getText(), name.getText(), password.input.getText(), true,
                                        answer<SignupView, core::Done> (this, [] (SignupView& v, auto& r) {
                                            v.busy = false;
                                            // Runs before the error is shown, because it rewrites
                                            // the password note from the local rule and would wipe
                                            // out the service's message.
                                            v.revalidate();
                                            if (r.ok())
                                                return;
                                            // The error goes to the field it belongs to, and the
                                            // email note takes whatever has no field here. A taken
                                            // username goes through setUsernameState(), which also
                                            // blocks another submit until a different name has
                                            // been checked.
                                            if (r.error.code == ErrorCode::emailTaken)
                                            {
                                                showNote (v.emailNote, utf8 ("이미 가입한 이메일이에요"));
                                                v.email.input.setError (true);
                                            }
                                            else if (r.error.code == ErrorCode::usernameTaken)
                                                v.setUsernameState (taken);
                                            else if (r.error.code == ErrorCode::invalidRequest && r.error.field == "password")
                                                showNote (v.passwordNote, utf8 ("영문, 숫자, 특수문자를 하나씩 넣어 주세요"));
                                            else
                                                showNote (v.emailNote, errorText (r.error));
                                            v.screen.relayout();
                                        }));
    }

    TitleBlock title { utf8 ("계정 만들기"), utf8 ("이메일로 가입해요. 다음 단계에서 인증 코드를 보내드려요") };
    Text nameLabel { utf8 ("아이디"), 500, 12.0f, palette::inkSecondary };
    TextInput name { utf8 ("영문 소문자·숫자·밑줄 4–16자"), false };
    Button check { ButtonVariant::secondary, utf8 ("중복 확인") };
    Note nameNote;
    Field email { utf8 ("이메일"), exampleEmail };
    Note emailNote;
    Field password { utf8 ("비밀번호 · 8자 이상"), utf8 ("영문·숫자·특수문자 포함 8자 이상") };
    Note passwordNote;
    Field confirm { utf8 ("비밀번호 확인"), {} };
    Note confirmNote;
    // Built by the member initialisers, so both rows exist before the constructor body adds them
    // and sets their handlers.
    std::unique_ptr<CheckRow> agree = makeAgreeRow();
    std::unique_ptr<CheckRow> age = makeAgeRow();
    Button next { ButtonVariant::primaryLarge, utf8 ("다음") };
    Footer footer { utf8 ("이미 계정이 있나요?"), utf8 ("로그인") };
    UsernameState state = unchecked;
    bool busy = false;
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeSignupView (OnboardingScreen& screen)
{
    return std::make_unique<SignupView> (screen);
}

} // namespace ravu::ui::onboarding
