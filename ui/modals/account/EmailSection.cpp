/*
 * Drives the change of the e-mail address: a form for the new address and password, then a box for
 * the code sent there. The stage decides which controls show, how high the box is and what is
 * painted, and sync applies it, so handlers that change the stage call sync afterwards. Service
 * calls answer later, into changeDone, verifyDone or the resend handler, and the busy flag holds
 * back a second send or check meanwhile. The resend wait is worked out from the time of the last
 * send, with no timer here; refresh brings it up to date.
 */
#include "ui/modals/account/EmailSection.h"

#include "ui/modals/account/AccountPage.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/FormTexts.h"

namespace ravu::ui::account
{
using namespace theme;
using core::text::utf8;
using core::ErrorCode;

EmailSection::EmailSection (SettingsModal::Page& page, core::RavuCore& c) : owner (page.owner), core (c)
{
    addButtonRow (page, row, change);
    password.setPassword (true);
    for (auto* child : std::initializer_list<juce::Component*> { &newEmail, &password, &cancel, &sendCode, &code, &codeCancel, &confirm,
                                                                 &resend })
        box.addChildComponent (child);
    box.onResized = [this] { layoutBox(); };
    box.onPaint = [this] (juce::Graphics& g) { paintBox (g); };
    // Each stage keeps a line for its error, so it comes and goes without moving a control.
    row.setSub (box, [this] (int) { return stage == 1 ? 97 : stage == 2 ? 166 : 0; });
    change.onPress = [this] {
        stage = 1;
        newEmail.setText ({}, false);
        password.setText ({}, false);
        error = {};
        // The fields are hidden until sync has applied the stage, so focus is taken after it.
        sync();
        newEmail.grabFocus();
    };
    newEmail.onReturn = [this] { password.grabFocus(); };
    password.onReturn = [this] { sendEmailCode(); };
    sendCode.onPress = [this] { sendEmailCode(); };
    for (auto* input : { &newEmail, &password })
        input->onChange = [this] {
            error = {};
            box.repaint();
        };
    // Both cancel buttons end the flow from either stage: the typed password is cleared and the
    // service is told to drop the change.
    for (auto* button : { &cancel, &codeCancel })
        button->onPress = [this] {
            stage = 0;
            error = {};
            password.setText ({}, false);
            if (auto* service = account())
                service->forgetEmailChange();
            sync();
        };
    code.onChange = [this] {
        wrongCode = false;
        resendError = {};
        code.setError (false);
        confirm.setInert (! code.isComplete());
        box.repaint();
    };
    // Return and the button both end in verifyCode, which itself turns away an incomplete code or
    // a second check.
    code.onSubmit = [this] { verifyCode(); };
    confirm.onPress = [this] { verifyCode(); };
    resend.onPress = [this] { resendCode(); };
}

void EmailSection::refresh()
{
    // Moves the countdown on: layoutBox brings up the resend button when the wait is over, and the
    // repaint redraws the seconds.
    if (stage == 2)
    {
        layoutBox();
        box.repaint();
    }
    // During a change the row is left alone; the sync that returns to stage 0 reads the address
    // anew.
    if (const auto* me = signedIn (core); me != nullptr && stage == 0 && me->email != row.value)
    {
        row.value = me->email;
        row.repaint();
    }
}

juce::String EmailSection::codeLine() const
{
    // Despite its name this also holds a failed check that was not about the code itself, as
    // verifyDone sets it.
    if (resendError.isNotEmpty())
        return resendError;
    return wrongCode ? utf8 ("코드가 맞지 않아요. 다시 확인해 주세요") : juce::String();
}

juce::String EmailSection::addressError() const
{
    const auto verdict = core::rules::checkEmail (newEmail.getText().trim());
    if (verdict == core::rules::Verdict::ok)
        return {};
    const auto text = emailRuleText (verdict);
    // An empty result means the address passed, so a failed verdict without a text of its own
    // still needs this one.
    return text.isNotEmpty() ? text : utf8 ("이메일을 입력해 주세요");
}

void EmailSection::sync()
{
    const auto* me = signedIn (core);
    row.value = me != nullptr ? me->email : juce::String();
    change.setVisible (stage == 0);
    box.setVisible (stage != 0);
    box.framed = stage == 2;
    for (auto* c : std::initializer_list<juce::Component*> { &newEmail, &password, &cancel, &sendCode })
        c->setVisible (stage == 1);
    for (auto* c : std::initializer_list<juce::Component*> { &code, &codeCancel, &confirm })
        c->setVisible (stage == 2);
    // The resend button is missing from these lists because its visibility also depends on the
    // wait, which layoutBox checks.
    confirm.setInert (! code.isComplete());
    // Labels are set before the layout, which reads the buttons' preferred widths.
    sendCode.setButtonText (busy ? utf8 ("보내는 중…") : utf8 ("인증 코드 받기"));
    confirm.setButtonText (busy ? utf8 ("확인 중…") : utf8 ("확인"));
    owner.layoutPage();
    layoutBox();
    box.repaint();
}

void EmailSection::layoutBox()
{
    const int w = box.getWidth();
    if (stage == 1)
    {
        newEmail.setBounds (0, 0, w, 32);
        // The 18 is two gaps of 9. With a width of 400 and buttons of 90 and 50, the field ends at
        // 242, cancel spans 251 to 301 and the send button starts at 310.
        password.setBounds (0, 41, w - sendCode.preferredWidth() - cancel.preferredWidth() - 18, 32);
        layoutButtonRow ({ &cancel, &sendCode }, { 0, 41, w, 32 }, 9);
    }
    else if (stage == 2)
    {
        code.setBounds (12, 57, code.preferredWidth(), code.preferredHeight());
        // The exact opposite of the test in paintBox, so the button and the countdown, which share
        // this place, never show together.
        resend.setVisible (remainingWait() <= 0);
        resend.setBounds (12, 136, resend.preferredWidth(), 17);
        layoutButtonRow ({ &codeCancel, &confirm }, { 12, 135, w - 24, 19 }, 9);
    }
    else
        resend.setVisible (false);
}

void EmailSection::paintBox (juce::Graphics& g)
{
    const int w = box.getWidth();
    if (stage == 1 && error.isNotEmpty())
        drawLine (g, error, palette::danger, { 0, 79, w, 18 });
    if (stage != 2)
        return;
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (6.0f);
    s.append (pendingAddress, font (600, 12.0f), palette::ink);
    s.append (utf8 ("(으)로 보낸 6자리 코드를 입력하세요. 확인하면 이메일이 바뀌어요"), font (400, 12.0f), palette::inkSecondary);
    juce::TextLayout layout;
    layout.createLayout (s, (float) (w - 24));
    layout.draw (g, juce::Rectangle<int> (12, 12, w - 24, 36).toFloat());
    if (const auto text = codeLine(); text.isNotEmpty())
        drawLine (g, text, palette::danger, { 12, 110, w - 24, 16 });
    // Whole seconds passed are taken from 30: 12,500 ms after sending, 18 is shown, and at 30,000
    // ms the countdown ends.
    if (const int r = remainingWait(); r > 0)
    {
        g.setColour (palette::inkSecondary);
        g.setFont (font (400, 12.0f));
        g.drawText (juce::String (r) + utf8 ("초 뒤 다시 받을 수 있어요"), 12, 135, w / 2, 19, juce::Justification::centredLeft,
                    false);
    }
}

void EmailSection::sendEmailCode()
{
    // The checks run in the order of the fields and stop at the first fault, so one error shows at
    // a time and nothing is sent.
    const auto address = newEmail.getText().trim();
    if (const auto text = addressError(); text.isNotEmpty())
    {
        error = text;
        return sync();
    }
    if (password.getText().isEmpty())
    {
        error = utf8 ("지금 비밀번호를 입력해 주세요");
        sync();
        password.grabFocus();
        return;
    }
    if (busy || account() == nullptr)
        return;
    busy = true;
    sync();
    // The address is captured by value, since the field can be edited before the answer comes; the
    // code box must name the address the request was for.
    account()->changeEmail (address, password.getText(), core::whileAlive<core::Done> (alive, [this, address] (core::Result<core::Done> r) {
                                pendingAddress = address;
                                changeDone (std::move (r));
                            }));
}

void EmailSection::changeDone (core::Result<core::Done> r)
{
    busy = false;
    if (r.ok())
    {
        stage = 2;
        error = {};
        // Starts the resend wait. It must be set before sync, whose layout decides from it whether
        // the resend button shows.
        codeSentAt = nowMs (core);
        code.clear();
        wrongCode = false;
        resendError = {};
        code.setError (false);
        // The password is dropped once it has served; after a refusal it stays, so the user can
        // correct the address alone.
        password.setText ({}, false);
        sync();
        code.focusFirst();
        return;
    }
    if (r.error.code == ErrorCode::emailTaken)
        error = utf8 ("이미 가입된 이메일이에요");
    else if (r.error.code == ErrorCode::invalidCredentials)
        error = utf8 ("비밀번호가 맞지 않아요");
    else
        error = errorText (r.error);
    sync();
}

void EmailSection::verifyCode()
{
    if (! code.isComplete() || busy || account() == nullptr)
        return;
    busy = true;
    sync();
    account()->verifyNewEmail (code.getCode(), core::whileAlive<core::Me> (alive, [this] (core::Result<core::Me> r) {
                                   verifyDone (std::move (r));
                               }));
}

void EmailSection::verifyDone (core::Result<core::Me> r)
{
    busy = false;
    // The user record in the answer is not used here: sync reads the address from the store, and
    // refresh picks it up if the store changes later.
    if (r.ok())
        stage = 0;
    else if (r.error.code == ErrorCode::codeInvalid || r.error.code == ErrorCode::codeExpired)
    {
        wrongCode = true;
        // Cleared because codeLine prefers it and would hide the wrong-code text.
        resendError = {};
        code.setError (true);
    }
    else
    {
        // The code typed may be right: a lost or refused answer says why, for another try as it is.
        wrongCode = false;
        resendError = errorText (r.error);
    }
    sync();
}

void EmailSection::resendCode()
{
    if (remainingWait() > 0 || account() == nullptr)
        return;
    // The wait starts at the press and not at the answer, so the test above already stops a second
    // press while the request is under way.
    codeSentAt = nowMs (core);
    resendError = {};
    // A refused resend says so in the box and may be tried again at once: otherwise the user
    // would wait for a code that never comes.
    account()->resendEmailChange (core::whileAlive<core::Done> (alive, [this] (core::Result<core::Done> r) {
        // If the user has left the code box meanwhile, a late refusal must not touch the form.
        if (r.ok() || stage != 2)
            return;
        resendError = errorText (r.error);
        // Times count from 1970, so a send time of 0 puts the wait far below zero and sync shows
        // the button again.
        codeSentAt = 0;
        sync();
    }));
    owner.layoutPage();
    // Hides the resend button at once, as the wait has just begun again.
    layoutBox();
    box.repaint();
}

} // namespace ravu::ui::account
