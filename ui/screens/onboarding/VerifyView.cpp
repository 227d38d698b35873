/*
 * Takes the six-digit code sent by e-mail, and lets the user ask for another or move the sign-up
 * to a different address. Three requests go out from here, and each answer comes back to a handler
 * that updates notes, fields and layout through the view. The tick method shows either the resend
 * link or the countdown, and layoutInWidth puts whichever is visible in the same slot. A changed
 * address reaches the description by way of the app store, not the input field.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "core/model/Rules.h"
#include "ui/screens/onboarding/CardColumn.h"
#include "ui/screens/onboarding/OnboardingParts.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/OtpInput.h"

#include <cmath>

namespace ravu::ui::onboarding
{
namespace
{

class VerifyView : public OnboardingScreen::StepView
{
public:
    explicit VerifyView (OnboardingScreen& s) : StepView (s)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &title, &description, &code, &verify, &resend, &countdown, &separator, &change })
            addAndMakeVisible (c);
        addChildComponent (codeNote);
        addChildComponent (newAddress);
        addChildComponent (send);
        addChildComponent (changeNote);
        code.onChange = [this] {
            showNote (codeNote, {});
            updateButton();
            screen.relayout();
        };
        code.onSubmit = verify.onPress = [this] { submit(); };
        resend.onPress = [this] {
            auth (screen.getCore()).resendVerification (answer<VerifyView, core::Done> (this, [] (VerifyView& v, auto& r) {
                if (! r.ok())
                    showNote (v.codeNote, errorText (r.error));
                // Runs on failure too: the old code is dropped, and tick rereads the send time so
                // that the countdown can take the link's place without delay.
                v.code.clear();
                v.tick();
                v.screen.relayout();
            }));
        };
        change.onPress = [this] {
            changeOpen = ! changeOpen;
            newAddress.setVisible (changeOpen);
            send.setVisible (changeOpen);
            if (changeOpen)
                newAddress.grabFocus();
            screen.relayout();
        };
        newAddress.onChange = [this] {
            showNote (changeNote, {});
            newAddress.setError (false);
            screen.relayout();
        };
        newAddress.onReturn = send.onPress = [this] { submitEmailChange(); };
        refreshDescription();
        tick();
        updateButton();
    }

    void focusFirstInput() override { code.focusFirst(); }

    void tick() override
    {
        auto& core = screen.getCore();
        // A new code may be requested 30 seconds after the last one was sent. Rounding up keeps
        // the last partial second on the countdown: 12,500 ms after sending, 17,500 ms are left
        // and 18 is shown. Past the limit the value is negative and is raised to 0, which brings
        // back the link.
        const auto left = auth (core).getVerificationSentAtMs() + 30000 - core.scheduler().now();
        const int remaining = juce::jmax (0, (int) std::ceil ((double) left / 1000.0));
        const bool was = resend.isVisible();
        resend.setVisible (remaining == 0);
        countdown.setVisible (remaining > 0);
        countdown.setText (juce::String (remaining) + utf8 ("초 뒤 다시 받을 수 있어요"));
        if (was != resend.isVisible())
            screen.relayout();
    }

    int layoutInWidth (int w) override
    {
        CardColumn col (w);
        col.add (title, 22, 0);
        col.add (description, (int) std::ceil (description.heightFor (w)), CardColumn::noteGap);
        col.add (code, 52, CardColumn::groupGap);
        col.addNote (codeNote, CardColumn::noteGap);
        col.add (verify, 40, CardColumn::groupGap);
        const int y = col.reserve (17, CardColumn::groupGap);
        juce::Component& shown = resend.isVisible() ? (juce::Component&) resend : countdown;
        const int e = resend.isVisible() ? resend.preferredWidth() : countdown.preferredWidth();
        const int f = change.preferredWidth();
        // Half of what remains after both controls and the 28 pixels between them (12, a separator
        // of 4, 12), which centres the row. With w = 300, e = 80 and f = 72, g is 60: the first
        // control spans 60 to 140, the separator starts at 152 and the change link at 168, ending
        // at 240.
        const int g = (w - f - e - 28) / 2;
        shown.setBounds (g, y, e, 17);
        separator.setBounds (g + e + 12, y, 4, 17);
        change.setBounds (g + e + 28, y, f, 17);
        // The controls of the change panel are hidden while it is closed, so they take no space.
        if (! changeOpen)
            return col.bottom();
        const int l = send.preferredWidth(), z = col.reserve (32, CardColumn::fieldGap);
        newAddress.setBounds (0, z, w - l - 9, 32);
        send.setBounds (w - l, z, l, 32);
        col.addNote (changeNote, CardColumn::noteGap);
        return col.bottom();
    }

private:
    void refreshDescription()
    {
        const auto& me = screen.getCore().appStore().state().me;
        // Without a user in the store, the example address stands in.
        const auto address = me.has_value() ? me->email : juce::String (exampleEmail);
        juce::AttributedString a;
        a.setWordWrap (juce::AttributedString::byWord);
        a.setJustification (juce::Justification::topLeft);
        a.setLineSpacing (19.5f - theme::font (400, 13.0f).getHeight());
        a.append (address, theme::font (600, 13.0f), palette::ink);
        a.append (utf8 ("(으)로 보낸 6자리 코드를 입력하세요"), theme::font (400, 13.0f), palette::inkSecondary);
        description.text = a;
        description.repaint();
    }

    void updateButton()
    {
        verify.setInert (! code.isComplete() || busy);
        verify.setButtonText (utf8 (busy ? "확인 중…" : "인증하기"));
    }

    void submit()
    {
        // The code field's own submit also lands here without passing through the button, so the
        // button's inert state is not enough to stop an incomplete or repeated request.
        if (! code.isComplete() || busy)
            return;
        busy = true;
        updateButton();
        auth (screen.getCore()).verifyEmail (code.getCode(), answer<VerifyView, core::Done> (this, [] (VerifyView& v, auto& r) {
            // Cleared before updateButton, which reads it for the label. A success changes nothing
            // else here, while an error marks the code and explains itself in the note.
            v.busy = false;
            v.updateButton();
            if (r.ok())
                return;
            v.code.setError (true);
            showNote (v.codeNote, r.error.code == ErrorCode::codeInvalid   ? utf8 ("코드가 맞지 않아요. 다시 확인해 주세요")
                                  : r.error.code == ErrorCode::codeExpired ? utf8 ("코드가 만료됐어요. 코드를 다시 받아 주세요")
                                                                           : errorText (r.error));
            v.screen.relayout();
        }));
    }

    void submitEmailChange()
    {
        const auto address = newAddress.getText().trim();
        const auto verdict = core::rules::checkEmail (address);
        if (verdict != Verdict::ok)
        {
            // An address that fails the local rule is reported without sending a request.
            showNote (changeNote, emailRuleText (verdict));
            newAddress.setError (true);
            screen.relayout();
            return;
        }
        auth (screen.getCore()).changeSignupEmail (address, answer<VerifyView, core::Done> (this, [] (VerifyView& v, auto& r) {
            if (r.ok())
            {
                v.changeOpen = false;
                v.newAddress.setVisible (false);
                v.send.setVisible (false);
                showNote (v.changeNote, {});
                // Rereads the address from the store rather than from the input. The typed code
                // belonged to the old address, so it is cleared as well.
                v.refreshDescription();
                v.code.clear();
                v.tick();
            }
            else
            {
                showNote (v.changeNote, r.error.code == ErrorCode::emailTaken ? utf8 ("이미 가입한 이메일이에요") : errorText (r.error));
                // The panel stays open with the typed address, ready to be corrected.
                v.newAddress.setError (true);
            }
            v.screen.relayout();
        }));
    }

    Text title { utf8 ("이메일 인증"), 600, 18.0f, palette::ink };
    RichDesc description;
    OtpInput code { 1, 0 };
    Note codeNote;
    Button verify { ButtonVariant::primaryLarge, utf8 ("인증하기") };
    Button resend { ButtonVariant::linkUnderline, utf8 ("코드 다시 받기") };
    Text countdown { {}, 400, 12.0f, palette::inkSecondary };
    Text separator { "|", 400, 12.0f, palette::lineStrong };
    Button change { ButtonVariant::link, utf8 ("이메일 바꾸기") };
    TextInput newAddress { exampleEmail, false };
    Button send { ButtonVariant::secondary, utf8 ("보내기") };
    Note changeNote;
    bool busy = false, changeOpen = false;
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeVerifyView (OnboardingScreen& screen)
{
    return std::make_unique<VerifyView> (screen);
}

} // namespace ravu::ui::onboarding
