/*
 * Builds the content of the onboarding card, one StepView for each kind of step, chosen by
 * makeOnboardingStep. The views are put together from shared pieces such as TitleBlock, Field,
 * Note and CheckRow. They do not replace themselves: a button calls the controller through auth(),
 * and the screen builds another view when the step changes. Replies to requests come back through
 * answer(), which drops them once the view is gone. layoutInWidth places the children by hand and
 * returns the total height, so a handler that shows or hides a row has to call screen.relayout()
 * afterwards.
 */
#include "core/base/IsoTime.h"
#include "core/base/Text.h"
#include "core/model/Rules.h"
#include "engine/app/RavuCore.h"
#include "ui/screens/OnboardingScreen.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Checkbox.h"
#include "ui/toolkit/DiscordButton.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/KoreanDate.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/SanctionTexts.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/TextInput.h"

#include <cmath>

namespace ravu::ui
{
namespace
{

using core::ErrorCode;
using core::rules::Verdict;
using core::text::utf8;
using Step = core::AuthController::Step;

const char* const termsPage = "https://ravu.kr/terms";
const char* const privacyPage = "https://ravu.kr/privacy";
const char* const downloadPage = "https://ravu.kr/download";
const char* const downloadHost = "ravu.kr";
const char* const communityInvite = "https://discord.gg/ravu";
// Serves as the placeholder of the email inputs, and as the address VerifyView prints when the
// store holds no user.
const char* const exampleEmail = "name@example.com";

void open (const juce::String& address)
{
    openUrl (juce::URL::createWithoutParsing (address));
}

void openCommunity (core::RavuCore& core)
{
    // The invite in the app state wins; the built-in one is used while that string is empty.
    const auto& url = core.appStore().state().discordUrl;
    open (url.isNotEmpty() ? url : juce::String (communityInvite));
}

core::AuthController& auth (core::RavuCore& core)
{
    // Precondition: the core has a controller, because the pointer is dereferenced untested.
    // LoadingView::refresh tests it for itself, since the screen shows step 0 when there is none.
    return *core.authController();
}

/** Runs the answer only while the view still exists. */
template <typename View, typename T, typename F>
std::function<void (core::Result<T>)> answer (View* view, F&& f)
{
    // The lambda holds the view through a SafePointer, which turns null when the component is
    // deleted. If the step changes while a request is running, the late reply finds null and f is
    // not called. Callbacks therefore take the view as a parameter and do not capture this.
    return [safe = juce::Component::SafePointer<View> (view), f = std::forward<F> (f)] (core::Result<T> r) mutable {
        if (safe != nullptr)
            f (*safe, r);
    };
}

class TitleBlock : public juce::Component
{
public:
    TitleBlock (const juce::String& t, const juce::String& sub)
        : title (t, 600, 18.0f, palette::ink), subtitle (sub, 400, 13.0f, palette::inkSecondary)
    {
        // Clicks pass through to whatever lies behind, as the block has nothing to press.
        setInterceptsMouseClicks (false, false);
        addAndMakeVisible (title);
        subtitle.lineHeight = 19.5f;
        subtitle.justification = juce::Justification::topLeft;
        subtitle.ellipsis = false;
        setSubtitle (sub);
    }

    void setSubtitle (const juce::String& sub)
    {
        // An empty subtitle is taken out of the component tree, not just hidden. heightFor reads
        // that parent link to decide whether the subtitle takes up room, so the text has to be set
        // through here and not on the member directly.
        subtitle.setText (sub);
        if (sub.isNotEmpty())
            addAndMakeVisible (subtitle);
        else
            removeChildComponent (&subtitle);
    }

    // The title takes 22 px and a 6 px gap follows, so the subtitle starts at 28. A subtitle 39 px
    // tall gives 67; with no subtitle the answer is 22.
    int heightFor (int w) const { return subtitle.getParentComponent() == nullptr ? 22 : subtitle.heightForWidth (w) + 28; }

    void resized() override
    {
        title.setBounds (0, 0, getWidth(), 22);
        subtitle.setBounds (0, 28, getWidth(), getHeight() - 28);
    }

    Text title, subtitle;
};

// A labelled input with a fixed height of 53: label 15, gap 6, input 32. The steps write that 53
// into their own layout numbers, so a change here has to be carried over to them. The aside shares
// the label's row and is right-aligned, as for NicknameView's counter.
class Field : public juce::Component
{
public:
    Field (const juce::String& l, const juce::String& placeholder)
        : label (l, 500, 12.0f, palette::inkSecondary), aside ({}, 400, 12.0f, palette::inkTertiary), input (placeholder, false)
    {
        aside.justification = juce::Justification::centredRight;
        addAndMakeVisible (label);
        addAndMakeVisible (aside);
        addAndMakeVisible (input);
    }

    void resized() override
    {
        label.setBounds (0, 0, getWidth(), 15);
        aside.setBounds (0, 0, getWidth(), 15);
        input.setBounds (0, 21, getWidth(), 32);
    }

    Text label, aside;
    TextInput input;
};

// A one-line message under an input. Its visible flag doubles as layout state: the steps reserve a
// row for it only while isVisible() is true. It starts hidden, but addAndMakeVisible switches it
// on.
class Note : public Text
{
public:
    Note() : Text ({}, 400, 12.0f, palette::danger) { setVisible (false); }
};

// Visibility follows the text, so passing an empty string is how a note is cleared. The style is
// set on each call because one note can change colour, as the username note does between success
// and danger. The function does not lay anything out; the caller does that when the row appears or
// goes.
void showNote (Note& note, const juce::String& text, juce::Colour colour = palette::danger)
{
    note.setText (text);
    note.setStyle (400, 12.0f, colour);
    note.repaint();
    note.setVisible (text.isNotEmpty());
}

class Footer : public juce::Component
{
public:
    Footer (const juce::String& t, const juce::String& link) : text (t, 400, 12.0f, palette::inkSecondary), button (ButtonVariant::linkUnderline, link)
    {
        addAndMakeVisible (text);
        addAndMakeVisible (button);
    }

    void resized() override
    {
        // Text, a 6 px gap and the link are centred as one group. With a width of 324, text 100
        // and link 50, x = (324 - 50 - 100 - 6) / 2 = 84 and the link starts at 190. The 12 px
        // above and the 17 px row make the 29 px the steps give a footer.
        const int a = text.preferredWidth(), b = button.preferredWidth();
        const int x = (getWidth() - b - a - 6) / 2;
        text.setBounds (x, 12, a, 17);
        button.setBounds (x + a + 6, 12, b, 17);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (palette::line);
        drawHLine (g, *this, -18.0f, 0.0f, (float) getWidth() + 36.0f);
    }

    Text text;
    Button button;
};

class RichDesc : public juce::Component
{
public:
    juce::AttributedString text;

    // Height and painting both come from a TextLayout of the same text at a given width. They
    // agree as long as the component is then made exactly as wide as the w passed here.
    float heightFor (int w) const
    {
        juce::TextLayout layout;
        layout.createLayout (text, (float) w);
        return layout.getHeight();
    }

    void paint (juce::Graphics& g) override
    {
        juce::TextLayout layout;
        layout.createLayout (text, (float) getWidth());
        layout.draw (g, getLocalBounds().toFloat());
    }
};

/** A check box followed by coloured runs of text; a click anywhere on the row ticks it. */
class CheckRow : public juce::Component
{
public:
    struct Run
    {
        juce::String text;
        juce::Colour colour;
        bool underline = false;
    };

    explicit CheckRow (std::vector<Run> r) : runs (std::move (r))
    {
        addAndMakeVisible (box);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    /** The run under x, or -1. */
    int runAt (float x) const
    {
        // The text starts at 25, after the 16 px box and a 9 px gap. Each run owns a half-open
        // range, so neighbours do not overlap: with widths 50 and 15, run 0 covers 25 up to 75 and
        // run 1 covers 75 up to 90, so x = 80 gives 1. The box area and the space after the last
        // run give -1. The font must be the one paint uses.
        const auto f = theme::font (400, 12.0f);
        float left = 25.0f;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            const float w = theme::stringWidth (f, runs[i].text);
            if (x >= left && x < left + w)
                return (int) i;
            left += w;
        }
        return -1;
    }

    void resized() override { box.setBounds (0, 1, 16, 16); }

    void paint (juce::Graphics& g) override
    {
        const auto f = theme::font (400, 12.0f);
        g.setFont (f);
        float x = 25.0f;
        for (const auto& run : runs)
        {
            const float w = theme::stringWidth (f, run.text);
            g.setColour (run.colour);
            // The rectangle is 1 px wider than the measured text to leave room for rounding, but x
            // moves on by w alone. That keeps the drawn runs on the same positions runAt computes.
            g.drawText (run.text, juce::Rectangle<float> (x, 0.0f, w + 1.0f, 18.0f), juce::Justification::centredLeft, false);
            if (run.underline)
                g.fillRect (x, 15.0f, w, 1.0f);
            x += w;
        }
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        // The handler gets the first say, with -1 when no run was hit. If it returns true the
        // click is used up and the box keeps its state.
        if (onRunClicked && onRunClicked (runAt ((float) e.x)))
            return;
        // A row with a handler ticks on release even after a drag, while a plain row ticks only if
        // the mouse did not drag. The notification is wanted here: the steps refresh their submit
        // button from the box's onClick.
        if (onRunClicked || ! e.mouseWasDraggedSinceMouseDown())
            box.setToggleState (! box.getToggleState(), juce::sendNotification);
    }

    /** Returns true when the run's click is handled (the box stays as it was). */
    std::function<bool (int run)> onRunClicked;
    Checkbox box;
    std::vector<Run> runs;
};

/** The sign-up agreement: the two underlined names open their pages, the rest ticks the box. */
std::unique_ptr<CheckRow> makeAgreeRow()
{
    auto row = std::make_unique<CheckRow> (std::vector<CheckRow::Run> { { utf8 ("이용약관"), palette::ink, true },
                                                                        { utf8 ("과 "), palette::inkSecondary },
                                                                        { utf8 ("개인정보 처리방침"), palette::ink, true },
                                                                        { utf8 ("에 동의해요"), palette::inkSecondary } });
    // The indexes refer to the order of the runs above: 0 and 2 are the two underlined names. Runs
    // 1 and 3, and -1 for the rest of the row, return false, so mouseUp goes on to tick the box.
    // Adding or moving a run means changing these numbers too.
    row->onRunClicked = [] (int run) {
        if (run == 0)
            open (termsPage);
        else if (run == 2)
            open (privacyPage);
        return run == 0 || run == 2;
    };
    return row;
}

std::unique_ptr<CheckRow> makeAgeRow()
{
    // There is no onRunClicked here, so a click without a drag anywhere on the row toggles the
    // box.
    return std::make_unique<CheckRow> (std::vector<CheckRow::Run> { { utf8 ("만 14세 이상이에요"), palette::inkSecondary } });
}

void centreLink (juce::Component& link, int preferredWidth, int w, int y)
{
    // The link gets its own preferred width and a 17 px row. A 100 px link in 324 px starts at x =
    // 112.
    link.setBounds ((w - preferredWidth) / 2, y, preferredWidth, 17);
}

//==============================================================================
class LoginView : public OnboardingScreen::StepView
{
public:
    explicit LoginView (OnboardingScreen& s) : StepView (s)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &title, &email, &password, &note, &login, &forgot, &footer })
            addAndMakeVisible (c);
        addChildComponent (box);
        password.input.setPassword (true);
        // An edit makes the last error out of date, so the note is cleared. The relayout then
        // closes the row it took up.
        email.input.onChange = password.input.onChange = [this] {
            showNote (note, {});
            updateButton();
            screen.relayout();
        };
        email.input.onReturn = [this] { password.input.grabFocus(); };
        password.input.onReturn = [this] { submit(); };
        login.onPress = [this] { submit(); };
        // The help box opens and closes with the same link. Its visibility is the only record of
        // that state, and layoutInWidth reads it.
        forgot.onPress = [this] {
            box.setVisible (! box.isVisible());
            screen.relayout();
        };
        box.button.onClick = [this] { openCommunity (screen.getCore()); };
        // Only the controller is told; the screen swaps the view when the step change comes back,
        // which destroys this one.
        footer.button.onPress = [this] { auth (screen.getCore()).showSignup(); };
        updateButton();
    }

    void focusFirstInput() override { email.input.grabFocus(); }

    int layoutInWidth (int w) override
    {
        // b is the bottom edge reached so far. With a 22 px title, email sits at 40 to 93 and
        // password at 105 to 158. Without a note b becomes 158, login takes 176 to 216, the link
        // 228 to 245 and the footer 263 to 292, which is the height returned. A visible note adds
        // 27 px: a 12 px gap and a 15 px row.
        int b = title.heightFor (w);
        title.setBounds (0, 0, w, b);
        email.setBounds (0, b + 18, w, 53);
        password.setBounds (0, b + 83, w, 53);
        if (note.isVisible())
        {
            note.setBounds (0, b + 148, w, 15);
            b += 163;
        }
        else
            b += 136;
        login.setBounds (0, b + 18, w, 40);
        centreLink (forgot, forgot.preferredWidth(), w, b + 70);
        if (box.isVisible())
        {
            // The text is measured at w - 24 because ForgotBox insets it by 12 px on both sides.
            // The box needs 87 px besides the text: 12 + 16 + 3 above it, 12 between text and
            // button, 32 for the button and 12 below.
            const int dh = box.descriptionHeight (w - 24);
            box.setBounds (0, b + 105, w, dh + 87);
            b += dh + 192;
        }
        else
            b += 87;
        footer.setBounds (0, b + 18, w, 29);
        return b + 47;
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
            // descriptionHeight is asked with the same inner width that LoginView used to size the
            // box, so the button lands 12 px above the bottom edge.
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
        // Spaces around the email do not count against it. The password only has to be non-empty,
        // because the sign-up rules are not applied when logging in.
        return core::rules::checkEmail (email.input.getText().trim()) == Verdict::ok && password.input.getText().isNotEmpty();
    }

    void updateButton()
    {
        login.setInert (! canSubmit() || busy);
        login.setButtonText (utf8 (busy ? "로그인 중…" : "로그인"));
    }

    void submit()
    {
        // The Return key in the password field comes straight here without passing through the
        // button, so the conditions are tested again. The busy flag stops a second request while
        // one is running.
        if (! canSubmit() || busy)
            return;
        busy = true;
        updateButton();
        auth (screen.getCore()).login (email.input.getText(), password.input.getText(), answer<LoginView, core::Done> (this, [] (LoginView& v, auto& r) {
            // Busy is cleared for success and failure alike, before the result is looked at, so
            // that the button can be pressed again after an error.
            v.busy = false;
            v.updateButton();
            // Wrong credentials get one message that does not say which of the two fields was
            // wrong. Other errors go through errorText.
            if (! r.ok)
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

//==============================================================================
class SignupView : public OnboardingScreen::StepView
{
public:
    // What is known about the name now in the input. Only available lets the form be sent, and any
    // edit puts the state back to unchecked, so an old verdict cannot vouch for a new name.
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
        // addAndMakeVisible in the loop above switched the notes on. They are hidden again here so
        // that the first layout reserves no rows for them.
        nameNote.setVisible (false);
        emailNote.setVisible (false);
        passwordNote.setVisible (false);
        confirmNote.setVisible (false);
        check.setVariant (ButtonVariant::secondaryToggle);
        name.setMaxLength (16);
        // Typed capitals are turned into lower case in the input itself, so the check, the
        // comparison with the reply and the request see the same text.
        name.transform = [] (const juce::String& t) { return t.toLowerCase(); };
        password.input.setPassword (true);
        confirm.input.setPassword (true);
        // The earlier verdict, its note and the error mark belong to the old name, so they are
        // dropped before revalidate recomputes the button.
        name.onChange = [this] {
            state = unchecked;
            showNote (nameNote, {});
            name.setError (false);
            revalidate();
            screen.relayout();
        };
        name.onReturn = check.onPress = [this] { checkUsername(); };
        // Editing takes the complaint away at once; a new one appears when the input loses focus,
        // not while the address is half typed.
        email.input.onChange = [this] {
            showNote (emailNote, {});
            email.input.setError (false);
            revalidate();
            screen.relayout();
        };
        email.input.onFocusLost = [this] { checkEmailField(); };
        password.input.onChange = confirm.input.onChange = [this] { revalidate(); };
        // Both boxes take part in canSubmit, so a tick has to refresh the button as typing does.
        agree->box.onClick = age->box.onClick = [this] { revalidate(); };
        next.onPress = [this] { submit(); };
        footer.button.onPress = [this] { auth (screen.getCore()).showLogin(); };
        // The form starts empty, so this first pass makes the next button inert.
        revalidate();
    }

    void focusFirstInput() override { name.grabFocus(); }

    int layoutInWidth (int w) override
    {
        int b = title.heightFor (w);
        title.setBounds (0, 0, w, b);
        // The check button keeps its preferred width and the name input takes the rest, less a 9
        // px gap. With w = 324 and c = 80 the input is 235 wide and the button starts at 244.
        const int c = check.preferredWidth();
        nameLabel.setBounds (0, b + 18, w, 15);
        name.setBounds (0, b + 39, w - c - 9, 32);
        check.setBounds (w - c, b + 39, c, 32);
        // The last two numbers are the heights of the block with and without its note. The name
        // row ends at b + 71: an 18 px gap, label 15, gap 6, input 32. A note at b + 77 with 15 px
        // ends at b + 92. So an open note moves everything below it down by 21 px.
        b += placeNote (nameNote, w, b + 77, 92, 71);
        email.setBounds (0, b + 12, w, 53);
        b += placeNote (emailNote, w, b + 71, 86, 65);
        password.setBounds (0, b + 12, w, 53);
        b += placeNote (passwordNote, w, b + 71, 86, 65);
        confirm.setBounds (0, b + 12, w, 53);
        // The note sits 12 px below this input, not 6, so the open height is 92 while the closed
        // one is still 65.
        b += placeNote (confirmNote, w, b + 77, 92, 65);
        agree->setBounds (0, b + 18, w, 18);
        age->setBounds (0, b + 45, w, 18);
        next.setBounds (0, b + 81, w, 40);
        footer.setBounds (0, b + 139, w, 29);
        return b + 168;
    }

private:
    static int placeNote (Note& note, int w, int y, int shown, int hidden)
    {
        // A hidden note is not moved. It keeps its old bounds until it is shown and laid out
        // again.
        if (! note.isVisible())
            return hidden;
        note.setBounds (0, y, w, 15);
        return shown;
    }

    void checkUsername()
    {
        // The name is copied because the input stays editable while the request runs.
        const auto checked = name.getText();
        // A name that breaks the local rules is marked at once and no request is made.
        if (core::rules::checkUsername (checked) != Verdict::ok)
        {
            setUsernameState (invalid);
            return;
        }
        setUsernameState (checking);
        auth (screen.getCore()).checkUsername (checked, answer<SignupView, bool> (this, [checked] (SignupView& v, auto& r) {
            // The reply counts only for the name it was asked about. If "abcd" was sent and the
            // input now says "abcde", the reply is ignored and the state that the edit set stays.
            if (v.name.getText() != checked)
                return;
            if (! r.ok)
            {
                // The order matters: setUsernameState clears the note for unchecked, so the error
                // text has to be written after it. The row is then new, hence another relayout.
                v.setUsernameState (unchecked);
                showNote (v.nameNote, errorText (r.error));
                v.screen.relayout();
                return;
            }
            // r.value is read only after r.ok has been tested. True means the name is free.
            v.setUsernameState (*r.value ? available : taken);
        }));
    }

    void setUsernameState (UsernameState s)
    {
        // The one place that turns a verdict into button text, error mark and note, so these stay
        // in step. Checking and unchecked both clear the note. The state has to be stored before
        // revalidate runs, because canSubmit reads it.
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
        revalidate();
        screen.relayout();
    }

    void checkEmailField()
    {
        const auto verdict = core::rules::checkEmail (email.input.getText().trim());
        // An empty input is not marked as wrong when the user merely passes through it. canSubmit
        // still refuses it.
        if (verdict == Verdict::ok || verdict == Verdict::empty)
            return;
        showNote (emailNote, emailRuleText (verdict));
        email.input.setError (true);
        screen.relayout();
    }

    bool canSubmit() const
    {
        // The username must have been confirmed by the server for the text as it stands; the other
        // conditions are computed afresh on each call. Nothing is cached, so any handler that
        // changes an input has only to call revalidate.
        const auto pw = password.input.getText();
        return state == available && core::rules::checkEmail (email.input.getText().trim()) == Verdict::ok
               && core::rules::checkPassword (pw) == Verdict::ok && confirm.input.getText() == pw && agree->box.getToggleState()
               && age->box.getToggleState();
    }

    void revalidate()
    {
        // Visibility is remembered before the notes are rewritten. The card is laid out again only
        // if a row appeared or went, not on every keystroke.
        const bool confirmShown = confirmNote.isVisible(), passwordShown = passwordNote.isVisible();
        const auto pw = password.input.getText(), again = confirm.input.getText();
        // An empty confirmation is not yet a mismatch, so the error does not show before the user
        // has typed there.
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
        // Busy goes up before revalidate, which then makes the button inert for the length of the
        // request.
        busy = true;
        revalidate();
        auth (screen.getCore()).signup (email.input.getText(), name.getText(), password.input.getText(), true,
                                        answer<SignupView, core::Done> (this, [] (SignupView& v, auto& r) {
                                            v.busy = false;
                                            // This rewrites the password note from the local
                                            // rules, so it has to run before a server error is put
                                            // there. The other way round the message would be
                                            // wiped.
                                            v.revalidate();
                                            if (r.ok)
                                                return;
                                            // Each known error is shown beside the input it
                                            // concerns. A taken name goes through
                                            // setUsernameState, which also takes back the
                                            // available state and so locks the form until another
                                            // name is checked. Everything not recognised lands
                                            // under the email.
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
    // The rows are created by member initialisers, so both pointers are already set when the
    // constructor body adds them and hooks up their boxes.
    std::unique_ptr<CheckRow> agree = makeAgreeRow();
    std::unique_ptr<CheckRow> age = makeAgeRow();
    Button next { ButtonVariant::primaryLarge, utf8 ("다음") };
    Footer footer { utf8 ("이미 계정이 있나요?"), utf8 ("로그인") };
    UsernameState state = unchecked;
    bool busy = false;
};

//==============================================================================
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
        // A new digit makes the last failure message out of date, so the note goes and its 21 px
        // are given back.
        code.onChange = [this] {
            showNote (codeNote, {});
            updateButton();
            screen.relayout();
        };
        code.onSubmit = verify.onPress = [this] { submit(); };
        resend.onPress = [this] {
            // Success and failure both clear the typed digits. The direct call to tick rereads the
            // time of sending, so the countdown can show at once and does not wait for the next
            // timer beat.
            auth (screen.getCore()).resendVerification (answer<VerifyView, core::Done> (this, [] (VerifyView& v, auto& r) {
                if (! r.ok)
                    showNote (v.codeNote, errorText (r.error));
                v.code.clear();
                v.tick();
                v.screen.relayout();
            }));
        };
        change.onPress = [this] {
            // The address input and its send button open and close together with changeOpen, which
            // layoutInWidth uses to decide on the extra row.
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
        // The resend link and the countdown were both made visible above. This first tick hides
        // one of them before the view is laid out.
        tick();
        updateButton();
    }

    void focusFirstInput() override { code.focusFirst(); }

    void tick() override
    {
        auto& core = screen.getCore();
        // The wait is 30 seconds from the last sending. Sent at 100000 and asked at 112500 leaves
        // 17500 ms, shown as 18. Rounding up means 0 is reached only when the time is really over,
        // and jmax keeps later ticks from going negative.
        const auto left = auth (core).getVerificationSentAtMs() + 30000 - core.getScheduler().now();
        const int remaining = juce::jmax (0, (int) std::ceil ((double) left / 1000.0));
        const bool was = resend.isVisible();
        resend.setVisible (remaining == 0);
        countdown.setVisible (remaining > 0);
        countdown.setText (juce::String (remaining) + utf8 ("초 뒤 다시 받을 수 있어요"));
        // The row is centred around whichever of the two is showing, so it needs a new layout when
        // they change places. Ticks in between only change the number.
        if (was != resend.isVisible())
            screen.relayout();
    }

    int layoutInWidth (int w) override
    {
        title.setBounds (0, 0, w, 22);
        // The description begins 6 px under the 22 px title. If it is 20 px tall, the code boxes
        // take 66 to 118, so b = 118, the button takes 136 to 176 and the link row 194 to 211,
        // which is the b + 93 returned while the address row is closed.
        const int x = (int) std::ceil (description.heightFor (w));
        description.setBounds (0, 28, w, x);
        code.setBounds (0, x + 46, w, 52);
        int b = x + 98;
        if (codeNote.isVisible())
        {
            codeNote.setBounds (0, b + 6, w, 15);
            b += 21;
        }
        verify.setBounds (0, b + 18, w, 40);
        const int y = b + 76;
        juce::Component& shown = resend.isVisible() ? (juce::Component&) resend : countdown;
        const int e = resend.isVisible() ? resend.preferredWidth() : countdown.preferredWidth();
        const int f = change.preferredWidth();
        // The 28 px are a 12 px gap, the 4 px separator and another 12 px gap. With w = 324, e =
        // 90 and f = 70, g = 68: the first item ends at 158, the separator sits at 170 and the
        // change link covers 186 to 256, leaving 68 px on the right as well.
        const int g = (w - f - e - 28) / 2;
        shown.setBounds (g, y, e, 17);
        separator.setBounds (g + e + 12, y, 4, 17);
        change.setBounds (g + e + 28, y, f, 17);
        if (! changeOpen)
            return b + 93;
        const int l = send.preferredWidth();
        newAddress.setBounds (0, b + 105, w - l - 9, 32);
        send.setBounds (w - l, b + 105, l, 32);
        // The open address row ends at b + 137. Its note adds 6 px of gap and 15 px of text.
        if (! changeNote.isVisible())
            return b + 137;
        changeNote.setBounds (0, b + 143, w, 15);
        return b + 158;
    }

private:
    void refreshDescription()
    {
        const auto& me = screen.getCore().appStore().state().me;
        const auto address = me.has_value() ? me->email : juce::String (exampleEmail);
        juce::AttributedString a;
        a.setWordWrap (juce::AttributedString::byWord);
        a.setJustification (juce::Justification::topLeft);
        // AttributedString takes extra space between lines, not a line height, so the font's own
        // height is subtracted to reach a pitch of 19.5 px.
        a.setLineSpacing (19.5f - theme::font (400, 13.0f).getHeight());
        a.append (address, theme::font (600, 13.0f), palette::ink);
        a.append (utf8 ("(으)로 보낸 6자리 코드를 입력하세요"), theme::font (400, 13.0f), palette::inkSecondary);
        description.text = a;
        // RichDesc's text is a plain member, so changing it does not trigger a repaint by itself.
        description.repaint();
    }

    void updateButton()
    {
        verify.setInert (! code.isComplete() || busy);
        verify.setButtonText (utf8 (busy ? "확인 중…" : "인증하기"));
    }

    void submit()
    {
        // onSubmit of the code input arrives here as well as the button, so an incomplete code or
        // a running request has to be turned away here.
        if (! code.isComplete() || busy)
            return;
        busy = true;
        updateButton();
        auth (screen.getCore()).verifyEmail (code.getCode(), answer<VerifyView, core::Done> (this, [] (VerifyView& v, auto& r) {
            v.busy = false;
            v.updateButton();
            if (r.ok)
                return;
            // Only failures get this far. A wrong and an expired code have their own texts,
            // because one asks the user to check the digits and the other to request a new code.
            v.code.setError (true);
            showNote (v.codeNote, r.error.code == ErrorCode::codeInvalid   ? utf8 ("코드가 맞지 않아요. 다시 확인해 주세요")
                                  : r.error.code == ErrorCode::codeExpired ? utf8 ("코드가 만료됐어요. 코드를 다시 받아 주세요")
                                                                           : errorText (r.error));
            v.screen.relayout();
        }));
    }

    void submitEmailChange()
    {
        // The trimmed address is both checked and sent, so the two cannot differ.
        const auto address = newAddress.getText().trim();
        const auto verdict = core::rules::checkEmail (address);
        if (verdict != Verdict::ok)
        {
            showNote (changeNote, emailRuleText (verdict));
            newAddress.setError (true);
            screen.relayout();
            return;
        }
        auth (screen.getCore()).changeSignupEmail (address, answer<VerifyView, core::Done> (this, [] (VerifyView& v, auto& r) {
            if (r.ok)
            {
                // On success the address row folds up, the description is rebuilt from the store
                // and the typed digits are cleared, since they belonged to the mail sent before.
                // On failure the row stays open with the address in it for correction.
                v.changeOpen = false;
                v.newAddress.setVisible (false);
                v.send.setVisible (false);
                showNote (v.changeNote, {});
                v.refreshDescription();
                v.code.clear();
                v.tick();
            }
            else
            {
                showNote (v.changeNote, r.error.code == ErrorCode::emailTaken ? utf8 ("이미 가입한 이메일이에요") : errorText (r.error));
                v.newAddress.setError (true);
            }
            v.screen.relayout();
        }));
    }

    Text title { utf8 ("이메일 인증"), 600, 18.0f, palette::ink };
    RichDesc description;
    OtpInput code { 1, 2 };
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

//==============================================================================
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
        // A nickname already in the store is put into the input, for example when PartView's back
        // button returns here. onChange is not connected yet, so revalidate at the end brings the
        // counter and button in line with it.
        if (const auto& me = s.getCore().appStore().state().me; me.has_value() && me->nickname.has_value())
            field.input.setText (*me->nickname, false);
        field.input.onChange = [this] { revalidate(); };
        field.input.onReturn = next.onPress = [this] { submit(); };
        revalidate();
    }

    void focusFirstInput() override { field.input.grabFocus(); }

    int layoutInWidth (int w) override
    {
        int b = title.heightFor (w);
        title.setBounds (0, 0, w, b);
        // With a 67 px title block the field covers 85 to 138. Without a note b becomes 138, the
        // button takes 156 to 196 and 196 is returned. A note adds 21 px, 6 of gap and 15 of text.
        field.setBounds (0, b + 18, w, 53);
        if (note.isVisible())
        {
            note.setBounds (0, b + 77, w, 15);
            b += 92;
        }
        else
            b += 71;
        next.setBounds (0, b + 18, w, 40);
        return b + 58;
    }

private:
    void revalidate()
    {
        const auto text = field.input.getText();
        // The counter uses composedLength from the rules, not the raw length of the string.
        field.aside.setText (juce::String (core::rules::composedLength (text)) + " / 12");
        const auto verdict = core::rules::checkNickname (text);
        const bool was = note.isVisible();
        // An input that is empty or holds only spaces gets no complaint, yet the verdict still
        // decides whether the button is live. The red frame follows the note, so the two appear
        // together.
        showNote (note, text.trim().isEmpty() ? juce::String() : nicknameRuleText (verdict));
        field.input.setError (note.isVisible());
        next.setInert (verdict != Verdict::ok || busy);
        if (was != note.isVisible())
            screen.relayout();
    }

    void submit()
    {
        // Return in the input bypasses the button, so the rule and the busy flag are tested here
        // too.
        if (core::rules::checkNickname (field.input.getText()) != Verdict::ok || busy)
            return;
        busy = true;
        revalidate();
        auth (screen.getCore()).saveNickname (core::rules::composedTrimmed (field.input.getText()), answer<NicknameView, core::Done> (this, [] (NicknameView& v, auto& r) {
            v.busy = false;
            // This writes the note from the local rules, which accepted the name. The server's
            // message therefore has to be set after it.
            v.revalidate();
            if (! r.ok)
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

//==============================================================================
class PartTile : public juce::Button
{
public:
    // The id is the key for the icon, the label and the value that PartView saves. It also becomes
    // the juce::Button name.
    explicit PartTile (const juce::String& id) : juce::Button (id), partId (id) { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

    void paintButton (juce::Graphics& g, bool, bool) override
    {
        // Hover and pressed flags are ignored; the look depends on the toggle state and on whether
        // the tile is enabled.
        const auto r = getLocalBounds().toFloat();
        const bool on = getToggleState();
        g.setColour (on ? palette::accentSoft : palette::surface);
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (on ? palette::accent : palette::line);
        // A 1 px stroke is centred on its path, so the path is inset by half a pixel to fill whole
        // pixels. An 84 px tile gets a path from 0.5 to 83.5. jmax keeps the size from going
        // negative before the tile has bounds.
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f), juce::jmax (r.getHeight() - 1.0f, 0.0f), 6.0f, 1.0f);
        const auto colour = isEnabled() ? palette::ink : palette::inkTertiary;
        // Icon 28, gap 9 and label 16 make 53 px, centred by starting 26.5 above the middle. In an
        // 84 px tile the icon covers 15.5 to 43.5 and the label 52.5 to 68.5.
        drawPartIcon (g, partId, { r.getCentreX() - 14.0f, r.getCentreY() - 26.5f, 28.0f, 28.0f }, 28.0f, colour, true);
        g.setColour (colour);
        g.setFont (theme::font (500, 13.0f));
        g.drawText (partLabel (partId), juce::Rectangle<float> (r.getX(), r.getCentreY() + 10.5f, r.getWidth(), 16.0f), juce::Justification::centred, false);
    }

    const juce::String partId;
};

class PartView : public OnboardingScreen::StepView
{
public:
    explicit PartView (OnboardingScreen& s) : StepView (s)
    {
        addAndMakeVisible (title);
        for (const char* id : { "guitar", "bass", "drums", "keys", "vocal", "other" })
        {
            // The array owns the tile, so the reference the click handler captures lives as long
            // as the tile that calls it.
            auto& tile = *tiles.add (new PartTile (id));
            addAndMakeVisible (tile);
            tile.onClick = [this, &tile] { select (tile.partId); };
        }
        addAndMakeVisible (back);
        addAndMakeVisible (start);
        addChildComponent (note);
        back.onPress = [this] { auth (screen.getCore()).showNickname(); };
        start.onPress = [this] { submit(); };
        // A part saved earlier is preselected. select also runs with an empty string, which leaves
        // the tiles off and makes the start button inert.
        if (const auto& me = s.getCore().appStore().state().me; me.has_value() && me->part.has_value())
            selected = *me->part;
        select (selected);
    }

    int layoutInWidth (int w) override
    {
        int b = title.heightFor (w);
        title.setBounds (0, 0, w, b);
        // Three columns with two 9 px gaps. With w = 324, c = 102: tile 4 is in column 1, row 1,
        // so x = 111 and y = b + 18 + 93 = b + 111. The second row ends at b + 195. Integer
        // division can leave up to 2 px free on the right.
        const int c = (w - 18) / 3;
        for (int i = 0; i < tiles.size(); ++i)
            tiles[i]->setBounds ((c + 9) * (i % 3), b + 18 + 93 * (i / 3), c, 84);
        if (note.isVisible())
        {
            note.setBounds (0, b + 201, w, 15);
            b += 216;
        }
        else
            b += 195;
        // The back button keeps its preferred width and start fills the rest after a 9 px gap.
        const int p = back.preferredWidth();
        back.setBounds (0, b + 18, p, 40);
        start.setBounds (p + 9, b + 18, w - p - 9, 40);
        return b + 58;
    }

private:
    void select (const juce::String& id)
    {
        selected = id;
        // Every tile is set on each call, which makes the tiles behave as a radio group.
        // dontSendNotification matters: a notification would run onClick, which calls select
        // again.
        for (auto* tile : tiles)
            tile->setToggleState (tile->partId == id, juce::dontSendNotification);
        start.setInert (selected.isEmpty() || busy);
    }

    void submit()
    {
        if (selected.isEmpty() || busy)
            return;
        busy = true;
        // Nothing new is chosen here. The call recomputes the inert state of the start button now
        // that busy is set, and the reply below does the same after clearing it.
        select (selected);
        auth (screen.getCore()).savePart (selected, answer<PartView, core::Done> (this, [] (PartView& v, auto& r) {
            v.busy = false;
            v.select (v.selected);
            if (! r.ok)
                showNote (v.note, errorText (r.error));
            v.screen.relayout();
        }));
    }

    TitleBlock title { utf8 ("주로 맡는 파트는요?"), utf8 ("이름 옆에 표시돼요. 나중에 설정에서 바꿀 수 있어요") };
    juce::OwnedArray<PartTile> tiles;
    Button back { ButtonVariant::secondaryLarge, utf8 ("이전") };
    Button start { ButtonVariant::primaryLarge, utf8 ("시작하기") };
    Note note;
    juce::String selected;
    bool busy = false;
};

//==============================================================================
class DiscordView : public OnboardingScreen::StepView
{
public:
    explicit DiscordView (OnboardingScreen& s) : StepView (s)
    {
        addAndMakeVisible (title);
        addAndMakeVisible (perks);
        addAndMakeVisible (join);
        addAndMakeVisible (skip);
        join.onClick = [this] {
            // The step moves on as soon as the page has been opened, without waiting to learn
            // whether the user joined. The skip link goes to the same place without opening
            // anything.
            openCommunity (screen.getCore());
            auth (screen.getCore()).showDone();
        };
        skip.onPress = [this] { auth (screen.getCore()).showDone(); };
    }

    int layoutInWidth (int w) override
    {
        const int b = title.heightFor (w);
        title.setBounds (0, 0, w, b);
        const int d = perks.heightFor (w);
        perks.setBounds (0, b + 18, w, d);
        // f is the bottom of the list. With a 67 px title and a 102 px list f = 187, the button
        // takes 205 to 245 and the link 257 to 274.
        const int f = b + 18 + d;
        join.setBounds (0, f + 18, w, 40);
        centreLink (skip, skip.preferredWidth(), w, f + 70);
        return f + 87;
    }

private:
    struct Perks : public juce::Component
    {
        juce::StringArray items { utf8 ("같이 합주할 사람 찾기"), utf8 ("새 기능과 업데이트 소식 먼저 받기"), utf8 ("막히는 게 있으면 #문의하기에서 바로 물어보기") };

        int heightFor (int w) const
        {
            // Padding of 12 px above and below plus 9 px between items. Text is 45 px narrower
            // than the box: 33 on the left for the tick and 12 on the right. Three items of 19.5
            // px each, rounded up to 20, give 24 + 18 + 60 = 102.
            int d = 24 + 9 * (items.size() - 1);
            for (const auto& item : items)
                d += (int) std::ceil (theme::textBlockHeight (item, theme::font (400, 13.0f), (float) (w - 45), 19.5f));
            return d;
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (palette::canvas);
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);
            const float m = (float) getWidth() - 45.0f;
            float y = 12.0f;
            for (const auto& item : items)
            {
                drawIcon (g, Icon::checkSmall, { 12.0f, y + 3.0f, 12.0f, 12.0f }, palette::ink);
                const auto f = theme::font (400, 13.0f);
                const float v = theme::textBlockHeight (item, f, m, 19.5f);
                theme::drawTextBlock (g, item, f, palette::ink, { 33.0f, y, m, v }, 19.5f, juce::Justification::topLeft);
                // The height is rounded up exactly as in heightFor. Without that the drawn rows
                // would end at a different place than the box was sized for.
                y += std::ceil (v) + 9.0f;
            }
        }
    };

    TitleBlock title { utf8 ("아 맞다! 하나만 더요"), utf8 ("디스코드에 같이 합주할 사람들이 모여 있어요. 들어오면 이런 걸 할 수 있어요") };
    Perks perks;
    DiscordButton join { utf8 ("디스코드 참여하기"), 40 };
    Button skip { ButtonVariant::link, utf8 ("이미 참여해 있어요") };
};

//==============================================================================
void styleWrapped (Text& t, float lineHeight, juce::Justification j)
{
    t.lineHeight = lineHeight;
    t.justification = j;
    t.ellipsis = false;
}

class DoneView : public OnboardingScreen::StepView
{
public:
    explicit DoneView (OnboardingScreen& s) : StepView (s)
    {
        auto& core = s.getCore();
        const auto& me = core.appStore().state().me;
        // With no user in the store the avatar gets an empty id.
        avatar.setUserId (me.has_value() ? me->id : juce::String());
        styleWrapped (title, 0.0f, juce::Justification::centredTop);
        styleWrapped (description, 19.5f, juce::Justification::centredTop);
        styleWrapped (hint, 0.0f, juce::Justification::centredTop);
        // A user who came through login is welcomed back. One who has just signed up is greeted by
        // nickname, or with an empty name if none is stored.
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
        // The plugin leaves this line out. It is not added to the tree at all, and layoutInWidth
        // uses the missing parent to skip its row.
        if (! core.configuration().isPlugin)
            addAndMakeVisible (hint);
        home.onPress = [this] { auth (screen.getCore()).showHome(); };
    }

    int layoutInWidth (int w) override
    {
        avatar.setBounds ((w - 48) / 2, 12, 48, 48);
        title.setBounds (0, 72, w, 22);
        // The description's height decides the rest. With dh = 39 the button takes 157 to 197. The
        // view ends there in the plugin; otherwise the hint covers 209 to 227.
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

//==============================================================================
class UpdateView : public OnboardingScreen::StepView
{
public:
    explicit UpdateView (OnboardingScreen& s) : StepView (s), hooks (s.updateHooks())
    {
        const bool plugin = s.getCore().configuration().isPlugin;
        // The view has three forms. A plugin shows only the text, an app with both hooks gets the
        // update button and its status line, and an app lacking either hook gets a download button
        // that opens the page. state and proceed are required for the second form; the other hooks
        // are optional and tested before use.
        inApp = ! plugin && hooks.state && hooks.proceed;
        title.setSubtitle (utf8 (plugin ? "이 버전으로는 서버에 연결할 수 없어요. Ravu 앱에서 업데이트해 주세요"
                                        : "이 버전으로는 서버에 연결할 수 없어요. 새 버전으로 업데이트하면 로그인한 그대로 이어서 쓸 수 있어요"));
        addAndMakeVisible (title);
        styleWrapped (status, 0.0f, juce::Justification::centredTop);
        status.lineHeight = 18.0f;
        if (inApp)
        {
            addAndMakeVisible (update);
            addChildComponent (status);
            addAndMakeVisible (site);
            site.onPress = [] { open (downloadPage); };
            update.onPress = [this] {
                // The state is read again at the moment of the press, as it may have changed since
                // the last tick. Anything that is neither available nor downloaded leads to
                // another check, which covers the retry texts. The tick that follows shows the
                // result without waiting for the timer.
                const auto st = hooks.state();
                if (st == SettingsUpdateHooks::available || st == SettingsUpdateHooks::downloaded)
                    hooks.proceed();
                else if (hooks.checkNow)
                    hooks.checkNow();
                tick();
            };
            // Opening the view starts a check by itself if none has been made. A check already
            // running or finished is left alone.
            if (hooks.state() == SettingsUpdateHooks::idle && hooks.checkNow)
                hooks.checkNow();
            tick();
        }
        else if (! plugin)
        {
            addAndMakeVisible (download);
            download.onPress = [] { open (downloadPage); };
        }
    }

    void tick() override
    {
        // The timer ticks whichever view is showing, and hooks.state may be empty in the other two
        // forms.
        if (! inApp)
            return;
        const int st = hooks.state();
        // These are the defaults for states that set nothing: the plain update text, no status
        // line and a live button.
        juce::String text = utf8 ("업데이트"), line;
        bool active = true;
        // An active plugin in a DAW matters only in cases 3 and 6, where it blocks the button and
        // changes the line.
        const bool daw = hooks.dawPluginActive && hooks.dawPluginActive();
        switch (st)
        {
            case 0:
            case 1: text = utf8 ("새 버전 확인 중…"); active = false; break;
            case 2: line = utf8 ("새 버전이 아직 올라오지 않았어요. 잠시 뒤 다시 확인해 주세요"); text = utf8 ("다시 확인"); break;
            case 3:
                if (daw)
                {
                    line = utf8 ("DAW 에서 Ravu 플러그인을 쓰는 동안에는 업데이트할 수 없어요. DAW 를 끄거나 플러그인을 뺀 뒤 업데이트해 주세요");
                    active = false;
                }
                break;
            case 4:
            {
                // The progress is a fraction, so 0.426 is shown as 43%. A negative value, also
                // used when the hook is absent, gives the text without a number.
                const float p = hooks.progress ? hooks.progress() : -1.0f;
                text = p >= 0.0f ? utf8 ("받는 중… ") + juce::String (juce::roundToInt (p * 100.0f)) + "%" : utf8 ("받는 중…");
                active = false;
                break;
            }
            case 5: text = utf8 ("설치하는 중…"); active = false; break;
            case 6:
                text = utf8 ("설치");
                line = utf8 (daw ? "새 버전을 받아 두었어요. DAW 에서 Ravu 플러그인을 빼면 설치할 수 있어요" : "새 버전을 받아 두었어요");
                active = ! daw;
                break;
            case 7: line = utf8 ("업데이트하지 못했어요. 인터넷 연결을 확인하고 다시 시도해 주세요"); text = utf8 ("다시 시도"); break;
            default: break;
        }
        const int problem = hooks.problem ? (int) hooks.problem() : 0;
        // Two pairs of state and problem replace the line chosen above with a more exact one, so
        // they have to come after the switch. The button text stays as it was set.
        if (st == 7 && problem == 1)
            line = utf8 ("지금 있는 곳에서는 Ravu를 바꿀 수 없어요. 응용 프로그램 폴더로 옮긴 뒤 다시 켜 주세요");
        if (st == 2 && problem == 2)
            line = utf8 ("새 버전은 이 컴퓨터의 운영체제 버전을 지원하지 않아요. 운영체제를 업데이트한 뒤 다시 확인해 주세요");
        update.setButtonText (text);
        update.setInert (! active);
        update.setEnabled (active);
        // Ticks come twice a second, so the card is laid out again only when the line changes. Its
        // height moves the link below. The button text needs no layout because the button spans
        // the full width.
        if (line != status.getText())
        {
            status.setText (line);
            status.setVisible (line.isNotEmpty());
            screen.relayout();
        }
    }

    int layoutInWidth (int w) override
    {
        // b already includes the 18 px gap under the title. With b = 100 and a 36 px status, the
        // button takes 100 to 140, the status 149 to 185 and the link 197 to 214. The last return
        // takes the gap off again, as the plugin form has nothing below the text.
        const int b = title.heightFor (w) + 18;
        title.setBounds (0, 0, w, b - 18);
        if (inApp)
        {
            update.setBounds (0, b, w, 40);
            int r = b + 40;
            if (status.getText().isNotEmpty())
            {
                const int sh = status.heightForWidth (w);
                status.setBounds (0, b + 49, w, sh);
                r = b + 49 + sh;
            }
            centreLink (site, site.preferredWidth(), w, r + 12);
            return r + 29;
        }
        if (download.getParentComponent() != nullptr)
        {
            download.setBounds (0, b, w, 40);
            return b + 40;
        }
        return b - 18;
    }

private:
    // A reference to the screen's own hooks, not a copy. The screen owns this view and so outlives
    // it.
    const SettingsUpdateHooks& hooks;
    bool inApp = false;
    TitleBlock title { utf8 ("업데이트가 필요해요"), {} };
    Text status { {}, 400, 12.0f, palette::inkSecondary };
    Button update { ButtonVariant::primaryLarge, utf8 ("업데이트") };
    Button download { ButtonVariant::secondaryLarge, utf8 ("새 버전 내려받기") };
    Button site { ButtonVariant::link, juce::String (downloadHost) + utf8 (" 에서 직접 내려받기") };
};

class ReplacedView : public OnboardingScreen::StepView
{
public:
    explicit ReplacedView (OnboardingScreen& s) : StepView (s)
    {
        addAndMakeVisible (title);
        addAndMakeVisible (reconnect);
        addAndMakeVisible (signOut);
        // Neither button touches the view: the controller does the work and the screen follows its
        // step.
        reconnect.onPress = [this] { auth (screen.getCore()).reconnectHere(); };
        signOut.onPress = [this] { auth (screen.getCore()).logout(); };
    }

    int layoutInWidth (int w) override
    {
        // With a 100 px title block the button takes 118 to 158 and the link 170 to 187.
        const int b = title.heightFor (w);
        title.setBounds (0, 0, w, b);
        reconnect.setBounds (0, b + 18, w, 40);
        centreLink (signOut, signOut.preferredWidth(), w, b + 70);
        return b + 87;
    }

private:
    TitleBlock title { utf8 ("다른 곳에서 접속했어요"), utf8 ("같은 계정으로 다른 곳(Ravu 앱이나 플러그인)에서 접속해서 여기 연결이 끊겼어요. 여기서 계속 "
                                                              "쓰려면 다시 연결해 주세요. 그러면 다른 곳의 연결이 끊겨요") };
    Button reconnect { ButtonVariant::primaryLarge, utf8 ("여기서 다시 연결") };
    Button signOut { ButtonVariant::link, utf8 ("로그아웃") };
};

class LoadingView : public OnboardingScreen::StepView
{
public:
    explicit LoadingView (OnboardingScreen& s) : StepView (s)
    {
        message.justification = juce::Justification::centred;
        addAndMakeVisible (message);
        addChildComponent (retry);
        // Retry runs the controller's start again. The button is visible only when a controller
        // exists and reports being offline, so auth() has something to return.
        retry.onPress = [this] { auth (screen.getCore()).start(); };
        refresh();
    }

    void refresh()
    {
        const auto* a = screen.getCore().authController();
        // Without a controller this counts as loading, not as offline, so no retry button is
        // offered.
        const bool offline = a != nullptr && a->isOffline();
        message.setText (utf8 (offline ? "서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요" : "불러오는 중…"));
        retry.setVisible (offline);
    }

    int layoutInWidth (int w) override
    {
        // The screen does not rebuild this view when step 0 is reported again, it only lays it
        // out. Rereading the offline flag here is what switches the text and the button in that
        // case.
        refresh();
        message.setBounds (0, 0, w, 20);
        if (! retry.isVisible())
            return 20;
        const int p = retry.preferredWidth();
        // The button starts 12 px under the 20 px message and is 32 px tall, which makes the 64
        // returned.
        retry.setBounds ((w - p) / 2, 32, p, 32);
        return 64;
    }

private:
    Text message { {}, 400, 13.0f, palette::inkSecondary };
    Button retry { ButtonVariant::secondary, utf8 ("다시 시도") };
};

//==============================================================================
class TermsView : public OnboardingScreen::StepView
{
public:
    explicit TermsView (OnboardingScreen& s) : StepView (s)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &title, &links, termsRow.get(), ageRow.get(), &agree, &signOut })
            addAndMakeVisible (c);
        addChildComponent (note);
        // A tick on either box also clears the message of a failed attempt and closes its row.
        termsRow->box.onClick = ageRow->box.onClick = [this] {
            showNote (note, {});
            updateButton();
            screen.relayout();
        };
        agree.onPress = [this] { submit(); };
        signOut.onPress = [this] { auth (screen.getCore()).logout(); };
        updateButton();
    }

    int layoutInWidth (int w) override
    {
        int b = title.heightFor (w);
        title.setBounds (0, 0, w, b);
        // The list is 73 px tall: two rows of 36 and a 1 px line. With b = 67 it covers 85 to 158,
        // the check rows start at 176 and 203, and the button takes 239 to 279. A note adds 21 px
        // before the sign-out link.
        links.setBounds (0, b + 18, w, 73);
        termsRow->setBounds (0, b + 109, w, 18);
        ageRow->setBounds (0, b + 136, w, 18);
        agree.setBounds (0, b + 172, w, 40);
        if (note.isVisible())
        {
            note.setBounds (0, b + 218, w, 15);
            b += 233;
        }
        else
            b += 212;
        centreLink (signOut, signOut.preferredWidth(), w, b + 12);
        return b + 29;
    }

private:
    struct LinkList : public juce::Component
    {
        LinkList() { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

        int rowAt (juce::Point<int> p) const
        {
            // A release is delivered to the component where the press began, even if the pointer
            // has left it, so x has to be tested too.
            if (p.x < 0 || p.x >= getWidth())
                return -1;
            // Row 0 covers y 0 to 35 and row 1 covers 37 to 72. The dividing line at 36 belongs to
            // neither.
            return p.y >= 0 && p.y <= 35 ? 0 : p.y >= 37 && p.y <= 72 ? 1 : -1;
        }

        void setHovered (int row)
        {
            // Mouse moves arrive often, so a repaint is asked for only when the row changes.
            if (row != hovered)
            {
                hovered = row;
                repaint();
            }
        }

        void mouseMove (const juce::MouseEvent& e) override { setHovered (rowAt (e.getPosition())); }
        void mouseExit (const juce::MouseEvent&) override { setHovered (-1); }
        void mouseUp (const juce::MouseEvent& e) override
        {
            const int row = rowAt (e.getPosition());
            if (row >= 0)
                open (row == 0 ? termsPage : privacyPage);
        }

        void paint (juce::Graphics& g) override
        {
            const auto bounds = getLocalBounds().toFloat();
            juce::Path clip;
            clip.addRoundedRectangle (bounds, 6.0f);
            // The hover fill is a plain rectangle and would stick out at the rounded corners, so
            // it is drawn under a clip. The clip is removed before the outline, which would
            // otherwise lose part of its edge.
            g.saveState();
            g.reduceClipRegion (clip);
            const float w = bounds.getWidth();
            const auto small = theme::font (400, 12.0f);
            const auto view = utf8 ("바뀐 내용 보기");
            for (int i = 0; i < 2; ++i)
            {
                const float y = 37.0f * (float) i;
                if (hovered == i)
                {
                    g.setColour (juce::Colour (0xFFF8F8F8u));
                    g.fillRect (0.0f, y, w, 36.0f);
                }
                g.setColour (palette::ink);
                g.setFont (theme::font (500, 13.0f));
                g.drawText (utf8 (i == 0 ? "이용약관" : "개인정보 처리방침"), juce::Rectangle<float> (12.0f, y, juce::jmax (w - 24.0f, 0.0f), 36.0f),
                            juce::Justification::centredLeft, false);
                // The icon takes the 10 px that end 12 px from the right edge. The text beside it
                // ends 4 px before the icon, at w - 26, so its start is found by subtracting its
                // measured width.
                drawIcon (g, Icon::externalLink, { w - 22.0f, y + 13.0f, 10.0f, 10.0f }, palette::inkSecondary);
                const float vw = theme::stringWidth (small, view);
                g.setColour (palette::inkSecondary);
                g.setFont (small);
                g.drawText (view, juce::Rectangle<float> (w - 26.0f - vw, y, vw + 1.0f, 36.0f), juce::Justification::centredLeft, false);
            }
            g.setColour (palette::line);
            drawHLine (g, *this, 0.0f, 36.0f, w);
            g.restoreState();
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, bounds, 6.0f);
        }

        int hovered = -1;
    };

    // Unlike in the other forms, busy is part of this test, so both updateButton and submit get it
    // from here.
    bool canAgree() const { return termsRow->box.getToggleState() && ageRow->box.getToggleState() && ! busy; }

    void updateButton()
    {
        agree.setButtonText (utf8 (busy ? "동의하는 중…" : "동의하고 계속"));
        agree.setInert (! canAgree());
        agree.setEnabled (canAgree());
    }

    void submit()
    {
        if (! canAgree())
            return;
        busy = true;
        showNote (note, {});
        updateButton();
        auth (screen.getCore()).acceptTerms (answer<TermsView, core::Done> (this, [] (TermsView& v, auto& r) {
            // On success busy stays set, so the button remains dead until the screen replaces the
            // view and a second press cannot send the consent again.
            if (r.ok)
                return;
            v.busy = false;
            if (r.error.code == ErrorCode::termsOutdated)
            {
                // The terms have changed again since they were shown, so that consent is withdrawn
                // and has to be given anew. The age box keeps its tick. No notification is sent;
                // updateButton below picks up the change.
                v.termsRow->box.setToggleState (false, juce::dontSendNotification);
                showNote (v.note, utf8 ("약관이 또 바뀌었어요. 다시 읽고 동의해 주세요"));
            }
            else
                showNote (v.note, utf8 ("동의하지 못했어요. 다시 시도해 주세요"));
            v.updateButton();
            v.screen.relayout();
        }));
    }

    TitleBlock title { utf8 ("약관이 바뀌었어요"), utf8 ("약관과 개인정보 처리방침이 바뀌었어요. Ravu를 계속 쓰려면 읽어 보고 동의해 주세요.") };
    LinkList links;
    // This row has no run handler and no underlined names, so the whole row ticks the box. The
    // pages are opened from the list above it.
    std::unique_ptr<CheckRow> termsRow = std::make_unique<CheckRow> (std::vector<CheckRow::Run> {
        { utf8 ("바뀐 "), palette::inkSecondary },
        { utf8 ("이용약관"), palette::ink },
        { utf8 ("과 "), palette::inkSecondary },
        { utf8 ("개인정보 처리방침"), palette::ink },
        { utf8 ("을 읽었고 동의해요"), palette::inkSecondary } });
    std::unique_ptr<CheckRow> ageRow = makeAgeRow();
    Button agree { ButtonVariant::primaryLarge, utf8 ("동의하고 계속") };
    Note note;
    Button signOut { ButtonVariant::link, utf8 ("로그아웃") };
    bool busy = false;
};

//==============================================================================
juce::String koreanDateTime (juce::Time t, juce::Time now)
{
    const int hour = t.getHours();
    // Turns a 24-hour value into 12-hour form, where 0 and 12 both read as 12. 00:30 becomes 오전
    // 12:30, 12:00 becomes 오후 12:00 and 15:05 becomes 오후 3:05. Minutes are padded to two digits.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return koreanDate (t, now) + " " + utf8 (hour >= 12 ? "오후 " : "오전 ") + juce::String (h12) + ":" + juce::String (t.getMinutes()).paddedLeft ('0', 2);
}

class SuspendedView : public OnboardingScreen::StepView
{
public:
    explicit SuspendedView (OnboardingScreen& s) : StepView (s)
    {
        styleWrapped (title, 25.2f, juce::Justification::centredTop);
        styleWrapped (description, 19.5f, juce::Justification::centredTop);
        for (auto* c : std::initializer_list<juce::Component*> { &badge, &title, &description, &info, &appeal, &signOut })
            addAndMakeVisible (c);
        signOut.onPress = [this] { auth (screen.getCore()).logout(); };
    }

    int layoutInWidth (int w) override
    {
        // The texts have to be in place before anything is measured. Refreshing here also means
        // that a relayout alone brings a changed suspension onto the card.
        refresh();
        badge.setBounds ((w - 48) / 2, 12, 48, 48);
        const int th = title.heightForWidth (w);
        title.setBounds (0, 72, w, th);
        const int dh = description.heightForWidth (w);
        description.setBounds (0, th + 78, w, dh);
        const int h1 = info.reason.heightForWidth (w - 24), h2 = info.account.heightForWidth (w - 24);
        info.setBounds (0, th + dh + 96, w, h1 + h2 + 72);
        // With th = 26, dh = 20 and h1 = h2 = 20 the info box covers 142 to 254 and y = 272, 18 px
        // below it. An appeal text of 36 px then puts the button at 326 to 366, and 366 is
        // returned.
        const int y = th + dh + h1 + h2 + 186;
        const int ah = (int) std::ceil (appeal.heightFor (w));
        appeal.setBounds (0, y, w, ah);
        signOut.setBounds (0, y + ah + 18, w, 40);
        return y + ah + 58;
    }

private:
    void refresh()
    {
        const auto& me = screen.getCore().appStore().state().me;
        const core::Suspension suspension = me.has_value() && me->suspension.has_value() ? *me->suspension : core::Suspension();
        // A suspension without an end date is treated as permanent. That also protects the other
        // branch, which dereferences until. With no suspension in the store a default one is used.
        badge.permanent = suspension.permanent || ! suspension.until.has_value();
        if (badge.permanent)
        {
            title.setText (utf8 ("이용이 영구 정지됐어요"));
            description.setText (utf8 ("이 계정으로는 다시 로그인할 수 없어요"));
        }
        else
        {
            const auto end = juce::Time (core::parseIsoTime (*suspension.until));
            // The end is shown in the computer's local time, as juce::Time reports its hours that
            // way. The current time is passed along for koreanDate.
            title.setText (koreanDateTime (end, juce::Time::getCurrentTime()) + utf8 ("까지 이용이 정지됐어요"));
            description.setText (utf8 ("정지가 끝나면 다시 로그인할 수 있어요"));
        }
        info.reason.setText (sanctionReasonLabel (suspension.reason));
        const auto userName = me.has_value() ? me->username : juce::String();
        // The @ is added only when there is a user; otherwise the row stays empty instead of
        // showing a bare sign.
        info.account.setText (me.has_value() ? "@" + userName : juce::String());
        appeal.link = appealMailLink (userName, utf8 ("정지"), {});
        // The badge picks its icon from a plain field, so it has to be told to draw again.
        badge.repaint();
    }

    struct Badge : public juce::Component
    {
        bool permanent = true;
        void paint (juce::Graphics& g) override
        {
            const auto square = getLocalBounds().toFloat().withSizeKeepingCentre (48.0f, 48.0f);
            g.setColour (palette::line);
            g.drawEllipse (square.getX() + 0.5f, square.getY() + 0.5f, 47.0f, 47.0f, 1.0f);
            drawIcon (g, permanent ? Icon::lockLight : Icon::clock, square.withSizeKeepingCentre (24.0f, 24.0f), palette::inkSecondary);
        }
    };

    struct InfoBox : public juce::Component
    {
        InfoBox()
        {
            styleWrapped (reason, 19.5f, juce::Justification::topLeft);
            styleWrapped (account, 19.5f, juce::Justification::topLeft);
            for (auto* c : { &reasonLabel, &reason, &accountLabel, &account })
                addAndMakeVisible (c);
        }

        void resized() override
        {
            // The inner width is w - 24, the same as in SuspendedView's layout. The fixed parts
            // add up to the 72 px given there: 12 + 15 + 3 above the reason, 12 + 15 + 3 between
            // the two texts and 12 at the bottom.
            const int iw = getWidth() - 24, h1 = reason.heightForWidth (iw), h2 = account.heightForWidth (iw);
            reasonLabel.setBounds (12, 12, iw, 15);
            reason.setBounds (12, 30, iw, h1);
            accountLabel.setBounds (12, h1 + 42, iw, 15);
            account.setBounds (12, h1 + 60, iw, h2);
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (palette::canvas);
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);
        }

        Text reasonLabel { utf8 ("사유"), 500, 12.0f, palette::inkSecondary };
        Text reason { {}, 400, 13.0f, palette::ink };
        Text accountLabel { utf8 ("계정"), 500, 12.0f, palette::inkSecondary };
        Text account { {}, 400, 13.0f, palette::ink };
    };

    /** The appeal sentence; its middle run is the mail link. */
    struct AppealLine : public juce::Component
    {
        juce::String link;
        // The clickable area, worked out while painting. It is empty until the first paint, so no
        // click can match before then.
        juce::Rectangle<float> hit;

        juce::AttributedString buildText() const
        {
            juce::AttributedString a;
            a.setJustification (juce::Justification::centredTop);
            a.setWordWrap (juce::AttributedString::byWord);
            // As in VerifyView, the font height is taken off so that the lines lie 18 px apart.
            a.setLineSpacing (18.0f - theme::font (400, 12.0f).getHeight());
            a.append (utf8 ("잘못된 조치라고 생각되면 "), theme::font (400, 12.0f), palette::inkSecondary);
            a.append (utf8 ("이의 신청 메일"), theme::font (500, 12.0f), palette::ink);
            a.append (utf8 ("을 보내 주세요. 메일 제목에 아이디가 미리 들어가요."), theme::font (400, 12.0f), palette::inkSecondary);
            return a;
        }

        float heightFor (int w) const
        {
            juce::TextLayout layout;
            layout.createLayout (buildText(), (float) w);
            return layout.getHeight();
        }

        void paint (juce::Graphics& g) override
        {
            juce::TextLayout layout;
            layout.createLayout (buildText(), (float) getWidth());
            layout.draw (g, getLocalBounds().toFloat());
            // These are the character positions of the link inside the whole sentence, here 14 and
            // 22. The two strings must stay identical to the ones in buildText, or the underline
            // and the click area will shift.
            const int first = utf8 ("잘못된 조치라고 생각되면 ").length(), last = first + utf8 ("이의 신청 메일").length();
            // The area is rebuilt on each paint, because another width can wrap the sentence
            // differently.
            hit = {};
            g.setColour (palette::ink);
            for (const auto& line : layout)
                for (const auto* run : line.runs)
                {
                    // Runs that begin at or after the link's end, or finish at or before its
                    // start, are skipped. What remains can be more than one run if the link wraps.
                    if (run->stringRange.getStart() >= last || run->stringRange.getEnd() <= first)
                        continue;
                    for (const auto& glyph : run->glyphs)
                    {
                        // Glyph positions are relative to the line's origin, which lies on the
                        // baseline. The underline is drawn 2 px below it, glyph by glyph, and the
                        // box reaches from ascent to descent.
                        const float x = line.lineOrigin.x + glyph.anchor.x, base = line.lineOrigin.y;
                        const juce::Rectangle<float> box (x, base - line.ascent, glyph.width, line.ascent + line.descent);
                        g.fillRect (x, base + 2.0f, glyph.width, 1.0f);
                        // The first box is taken as it is and later ones widen it, so hit ends as
                        // one rectangle around all the link's glyphs.
                        hit = hit.isEmpty() ? box : hit.getUnion (box);
                    }
                }
        }

        void mouseMove (const juce::MouseEvent& e) override
        {
            setMouseCursor (hit.contains (e.position) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        }

        void mouseUp (const juce::MouseEvent& e) override
        {
            if (hit.contains (e.position) && link.isNotEmpty())
                openUrl (juce::URL::createWithoutParsing (link));
        }
    };

    Badge badge;
    Text title { {}, 600, 18.0f, palette::ink };
    Text description { {}, 400, 13.0f, palette::inkSecondary };
    InfoBox info;
    AppealLine appeal;
    Button signOut { ButtonVariant::secondaryLarge, utf8 ("로그아웃") };
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeOnboardingStep (OnboardingScreen& screen, int step)
{
    // Any integer can come in, and a value without a case of its own gets the loading view, so the
    // result is never null and showStep can use it untested. The caller owns the view and still
    // has to add it to the canvas.
    switch ((Step) step)
    {
        case Step::login: return std::make_unique<LoginView> (screen);
        case Step::signup: return std::make_unique<SignupView> (screen);
        case Step::verifyEmail: return std::make_unique<VerifyView> (screen);
        case Step::nickname: return std::make_unique<NicknameView> (screen);
        case Step::part: return std::make_unique<PartView> (screen);
        case Step::discord: return std::make_unique<DiscordView> (screen);
        case Step::done: return std::make_unique<DoneView> (screen);
        case Step::forcedUpdate: return std::make_unique<UpdateView> (screen);
        case Step::replaced: return std::make_unique<ReplacedView> (screen);
        case Step::terms: return std::make_unique<TermsView> (screen);
        case Step::suspended: return std::make_unique<SuspendedView> (screen);
        default: return std::make_unique<LoadingView> (screen);
    }
}

} // namespace ravu::ui
