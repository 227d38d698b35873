/*
 * Drives the settings dialog's account page (0) and profile page (1) against a fake server,
 * pressing buttons by their texts and reading the outcome from the strings the dialog describes
 * itself with. A test waits for host.ready(), may swap the signed-in account through signInKnown,
 * and then opens a page. Answers come back while the host runs, so checks that depend on one wait
 * in host.settle with a condition. Failures are staged through the fake's respondOverride, its
 * switches or host.refuse, and are lifted before the try that must succeed.
 */
#include "ui/app/UiHost.h"

#include "core/fake/FakeRavuServer.h"
#include "support/SteppedWallClock.h"
#include "support/Utf8.h"
#include "ui/modals/account/AccountPage.h"
#include "ui/modals/ReviewWidgets.h"
#include "ui/modals/SettingsModal.h"
#include "ui/modals/SocialLinksEditor.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/TextInput.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

using Step = core::AuthController::Step;

/** The settings dialog on the UI test host, with the account and profile pages' controls found
    by their texts, as a user finds them. The core's clock starts on 2026-03-14 at 09:00 UTC. */
struct AccountHost : ::testing::Test
{
    // The dialog points at the look without owning it, so the link is cut before either goes. The
    // null check serves tests that never opened a dialog or have reset it.
    ~AccountHost() override
    {
        if (dialog != nullptr)
            dialog->setLookAndFeel (nullptr);
    }

    // Page 0 counts as open once its list of recent members has its answer; page 1 does not wait
    // for one. Opening again replaces the dialog, so pointers to the earlier one's controls must
    // not be used afterwards.
    bool open (int page)
    {
        dialog = std::make_unique<SettingsModal> (host.core(), SettingsModal::UpdateHooks {}, page);
        dialog->setLookAndFeel (&look);
        return host.show (*dialog, 1000, 680) && host.settle ([&] { return page != 0 || loaded(); });
    }

    // A list that failed counts as loaded too, since its description is then "failed"; a test of
    // the failure can therefore still use open (0).
    bool loaded() { return ! dialog->describeRecentMembers().contains ("loading"); }

    /** Signs in an account of the fake whose password the test knows, in place of the host's. */
    bool signInKnown (const juce::String& name)
    {
        juce::String failure;
        if (host.fake().signUpTestAccount (name, failure, password).isEmpty())
        {
            ADD_FAILURE() << failure;
            return false;
        }
        return logout() && login (name + "@example.com", password);
    }

    // Returns true once the account is signed in and on the home step. A refused password gives
    // false without failing the test, so a test can expect it; a wait that runs out does fail the
    // test and names the step it stuck at.
    bool login (const juce::String& email, const juce::String& pw)
    {
        auto& auth = *host.core().authController();
        std::optional<bool> ok;
        auth.login (email, pw, [&] (core::Result<core::Done> r) { ok = r.ok(); });
        // A sign-in by hand passes the welcome step on its way home.
        const bool settled = host.settle ([&] {
            if (auth.getStep() == Step::done)
                auth.showHome();
            // A refusal ends the wait at once, while an accepted login must also reach home.
            // Without the first half a wrong password would be waited on until the time ran out.
            return ok.has_value() && (! *ok || auth.getStep() == Step::home);
        });
        EXPECT_TRUE (settled) << core::AuthController::stepName (auth.getStep());
        return settled && *ok;
    }

    bool logout()
    {
        auto& auth = *host.core().authController();
        auth.logout();
        const bool settled = host.settle ([&] { return auth.getStep() == Step::login; });
        EXPECT_TRUE (settled) << core::AuthController::stepName (auth.getStep());
        return settled;
    }

    /** A known account signed in asks on the account page to move to the address; true once
        the code was sent and its cells are shown. */
    bool codeAsked (const juce::String& name, const juce::String& address, OtpInput*& code)
    {
        // The order matters: the account is swapped before the dialog is built, and the panel with
        // the inputs is opened before they are filled in. The first step that fails ends the
        // chain.
        if (! host.ready() || ! signInKnown (name) || ! open (0) || ! press ("변경"))
            return false;
        inputs ("이메일")[0]->setText (address, false);
        inputs ("이메일")[1]->setText (password, false);
        if (! press ("인증 코드 받기") || ! host.settle ([&] { return state()[0] == "2"; }))
            return false;
        // The pointer is set on success alone and belongs to the dialog's panel, so it is good no
        // longer than the dialog is.
        code = all<OtpInput> (*row ("이메일").sub).front();
        return true;
    }

    // Gives a reference, so a missing title has to throw; the test framework reports the exception
    // as a failure of the test.
    SettingsModal::Row& row (const char* title)
    {
        for (auto* r : dialog->getPage()->rows)
            if (r->title == u (title))
                return *r;
        throw std::runtime_error ("no row");
    }

    // Walks the tree depth first, a parent before its children and siblings in their child order,
    // and leaves out the root itself. Tests that take front() or an index rely on this order.
    template <typename T>
    std::vector<T*> all (juce::Component& root)
    {
        std::vector<T*> out;
        for (auto* child : root.getChildren())
        {
            if (auto* t = dynamic_cast<T*> (child))
                out.push_back (t);
            for (auto* deeper : all<T> (*child))
                out.push_back (deeper);
        }
        return out;
    }

    // Hidden buttons are passed over because panels share texts: "취소" stands in both the email and
    // the deletion panel. Of several shown matches the first in tree order is returned, and null
    // if there is none.
    Button* button (const char* text)
    {
        for (auto* b : all<Button> (*dialog))
            if (b->isShowing() && b->getButtonText() == u (text))
                return b;
        return nullptr;
    }

    // triggerClick posts the click instead of running it, so the host must settle before its
    // effect can be read. True means that the button was found and the host settled, not that the
    // click achieved anything; the caller checks that.
    bool press (const char* text)
    {
        auto* b = button (text);
        if (b == nullptr)
            return false;
        b->triggerClick();
        return host.settle();
    }

    /** The visible text inputs of the row's panel, in their order. */
    std::vector<TextInput*> inputs (const char* title)
    {
        std::vector<TextInput*> out;
        // isVisible looks at the input's own flag and not at its parents, so this does not tell
        // whether the panel is open. An input hidden by itself is left out and shifts the indices
        // of those after it.
        for (auto* t : all<TextInput> (*row (title).sub))
            if (t->isVisible())
                out.push_back (t);
        return out;
    }

    /** Where each shown button and field of the page lies in the dialog: an error line coming
        or going moves none, so a second click lands where the first did. */
    std::vector<juce::Rectangle<int>> places()
    {
        std::vector<juce::Rectangle<int>> out;
        // The places are in the dialog's coordinates, so a panel that grew or a page that scrolled
        // changes the list, as does a button that came or went.
        for (auto* c : all<juce::Component> (*dialog))
            if (c->isShowing() && (dynamic_cast<Button*> (c) != nullptr || dynamic_cast<TextInput*> (c) != nullptr
                                   || dynamic_cast<OtpInput*> (c) != nullptr))
                out.push_back (dialog->getLocalArea (c, c->getLocalBounds()));
        return out;
    }

    // As the tests read the fields: 0 is the step of the email change ("0" closed, "2" waiting for
    // the code), 1 its error, 2 the code's error, 3 the password change's error, 4 the step of the
    // deletion and 5 its error. An index past the end gives an empty string, which reads like no
    // error.
    juce::StringArray state() { return juce::StringArray::fromTokens (account::describeAccountState (*dialog->getPage()), "|", {}); }

    // The height is the last field of the row's description. The bar added to the title makes the
    // whole title match and not just its beginning. A missing row gives -1.
    int rowHeight (const char* title)
    {
        for (auto& r : dialog->describeRows())
            if (r.startsWith (u (title) + "|"))
                return r.fromLastOccurrenceOf ("|", false, false).getIntValue();
        return -1;
    }

    // Settles first, so that work still pending does not get into the picture. A failed assertion
    // in here leaves this helper only; the test that called it goes on.
    void picture (const char* name)
    {
        ASSERT_TRUE (host.settle());
        const auto reference = juce::String ("ui/modals/references/") + name;
        test::expectMatchesPicture (host.pictureLike (reference), reference);
    }

    const juce::String password = "Known-pass1";
    // The order of these members counts. The host takes the clock's reader while it is built, so
    // the clock comes first; the dialog comes last and is therefore destroyed first, while the
    // look and the host's core it uses still exist.
    test::SteppedWallClock clock { 1773478800000 };
    test::UiHost host { { .wallClock = clock.reader() } };
    LookAndFeel look;
    std::unique_ptr<SettingsModal> dialog;
};

TEST_F (AccountHost, TheAccountPageShowsItsRowsAndCopiesTheIdToTheClipboard)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open (0));
    juce::StringArray titles;
    for (auto& r : dialog->describeRows())
        titles.add (r.upToFirstOccurrenceOf ("|", false, false));
    EXPECT_EQ (titles, (juce::StringArray { u ("아이디"), u ("이메일"), u ("비밀번호"), u ("최근 함께한 멤버"), u ("제재 기록"),
                                            u ("로그아웃"), u ("회원 탈퇴") }));
    EXPECT_EQ (dialog->describeRow (u ("이메일")), "uitest@example.com|grey");
    EXPECT_EQ (dialog->describeRecentMembers(), juce::StringArray { "empty" });
    picture ("settings-account");

    ASSERT_TRUE (press ("복사"));
    EXPECT_NE (button ("복사됨"), nullptr);
    juce::ChildProcess xclip;
    ASSERT_TRUE (xclip.start ("xclip -o -selection clipboard"));
    // Under X11 the program that owns the clipboard hands over its content when asked, so this
    // process must keep handling messages while xclip runs. Blocking on its output here would
    // leave the two waiting for each other.
    ASSERT_TRUE (host.settle ([&] { return ! xclip.isRunning(); }));
    EXPECT_EQ (xclip.readAllProcessOutput(), "@uitest");
    ASSERT_TRUE (host.settle ([&] { return button ("복사") != nullptr; }, 10000)) << "the label comes back after 2 s";
}

TEST_F (AccountHost, TheEmailChangeTakesTheCodeAndShowsAFailedResend)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (signInKnown ("mailer"));
    ASSERT_TRUE (open (0));
    ASSERT_TRUE (press ("변경"));
    ASSERT_EQ (inputs ("이메일").size(), 2u);
    auto* address = inputs ("이메일")[0];
    auto* current = inputs ("이메일")[1];

    // Spaces alone count as no address, 243 letters and the 12 characters of "@example.com" make
    // 255, which is too long, and the last has no @. The password field is still empty through all
    // three, so this also shows that the address is checked before the password.
    const struct { juce::String text; const char* error; } refused[] = {
        { "   ", "이메일을 입력해 주세요" },
        { juce::String::repeatedString ("a", 243) + "@example.com", "이메일이 너무 길어요" },
        { "mailer.example.com", "이메일 형식이 맞지 않아요" },
    };
    // Taken before any error is shown, as the layout that every refusal below must leave as it is.
    const auto unrefused = places();
    for (const auto& c : refused)
    {
        address->setText (c.text, false);
        ASSERT_TRUE (press ("인증 코드 받기"));
        EXPECT_EQ (state()[1], u (c.error)) << c.text;
        EXPECT_EQ (rowHeight ("이메일") - rowHeight ("아이디"), 97 + 12) << "the box keeps a line for its error";
        EXPECT_EQ (places(), unrefused) << c.text;
    }
    address->setText ("moved@example.com", false);
    ASSERT_TRUE (press ("인증 코드 받기"));
    EXPECT_EQ (state()[1], u ("지금 비밀번호를 입력해 주세요"));
    current->setText ("wrong-pass1", false);
    ASSERT_TRUE (press ("인증 코드 받기"));
    // This refusal is waited for by its text, unlike those above, which are there as soon as the
    // press has settled.
    ASSERT_TRUE (host.settle ([&] { return state()[1] == u ("비밀번호가 맞지 않아요"); }));

    current->setText (password, false);
    ASSERT_TRUE (press ("인증 코드 받기"));
    ASSERT_TRUE (host.settle ([&] { return state()[0] == "2"; }));
    EXPECT_EQ (current->getText(), juce::String()) << "the password is not kept in the field";
    auto* code = all<OtpInput> (*row ("이메일").sub).front();
    ASSERT_TRUE (host.settle ([&] { return code->hasKeyboardFocus (false); })) << "the code takes the keyboard";
    EXPECT_EQ (button ("코드 다시 받기"), nullptr) << "the resend waits 30 s";

    // Picks a code that is sure to be wrong: "000000", or "111111" in the case that the fake
    // happened to send "000000".
    const auto right = host.fake().lastVerifyCode();
    code->pasteText (right == "000000" ? "111111" : "000000");
    const auto unrefusedCode = places();
    ASSERT_TRUE (press ("확인"));
    ASSERT_TRUE (host.settle ([&] { return state()[2] == u ("코드가 맞지 않아요. 다시 확인해 주세요"); }));
    EXPECT_EQ (places(), unrefusedCode);
    picture ("settings-account-code");

    // Someone else takes the address meanwhile: the resend is refused and says so.
    juce::String failure;
    ASSERT_TRUE (host.fake().signUpTestAccount ("moved", failure).isNotEmpty()) << failure;
    // The resend's 30 s run on the stepped clock, so 30000 ms are moved on at once and not waited
    // for.
    clock.step (30000);
    ASSERT_TRUE (host.settle ([&] { return button ("코드 다시 받기") != nullptr; }));
    ASSERT_TRUE (press ("코드 다시 받기"));
    // The text about the wrong code still stands in this field when the resend is pressed. Waiting
    // for just any text would end on that old one before the answer came.
    ASSERT_TRUE (host.settle ([&] { return state()[2].isNotEmpty() && state()[2] != u ("코드가 맞지 않아요. 다시 확인해 주세요"); }))
        << state().joinIntoString ("|");
    EXPECT_EQ (state()[2], errorText (core::ApiError (core::ErrorCode::emailTaken)));
    EXPECT_NE (button ("코드 다시 받기"), nullptr) << "a refused resend may be tried again at once";

    ASSERT_TRUE (press ("취소"));
    EXPECT_EQ (state()[0], "0");
    ASSERT_TRUE (press ("변경"));
    inputs ("이메일")[0]->setText ("moved@example.com", false);
    inputs ("이메일")[1]->setText (password, false);
    ASSERT_TRUE (press ("인증 코드 받기"));
    ASSERT_TRUE (host.settle ([&] { return state()[1] == u ("이미 가입된 이메일이에요"); })) << state().joinIntoString ("|");
    inputs ("이메일")[0]->setText ("fresh@example.com", false);
    inputs ("이메일")[1]->setText (password, false);
    ASSERT_TRUE (press ("인증 코드 받기"));
    ASSERT_TRUE (host.settle ([&] { return state()[0] == "2"; })) << state().joinIntoString ("|");
    // This is the input found before the change was cancelled and asked for anew, so the panel has
    // to keep its code input across both; if it were rebuilt, this pointer would dangle.
    code->pasteText (host.fake().lastVerifyCode());
    ASSERT_TRUE (press ("확인"));
    ASSERT_TRUE (host.settle ([&] { return state()[0] == "0"; }));
    // The panel closing and the row's new address are waited for one after the other, so the test
    // does not depend on which comes first.
    ASSERT_TRUE (host.settle ([&] { return dialog->describeRow (u ("이메일")) == "fresh@example.com|grey"; }));
    EXPECT_TRUE (logout());
    // Signing in with the new address shows that the change reached the fake's account and not
    // just the dialog's text.
    EXPECT_TRUE (login ("fresh@example.com", password));
}

TEST_F (AccountHost, ThePasswordChangeChecksItsFieldsAndTheNewPasswordSignsIn)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (signInKnown ("keyholder"));
    ASSERT_TRUE (open (0));
    ASSERT_NE (row ("비밀번호").control, nullptr);
    // Pressed through its row, since button() would return the first shown match for a text,
    // whichever row it stood in.
    dynamic_cast<Button*> (row ("비밀번호").control)->triggerClick();
    ASSERT_TRUE (host.settle());
    ASSERT_EQ (inputs ("비밀번호").size(), 3u);
    auto fields = inputs ("비밀번호");
    const juce::String fresh = "Newer-pass2";
    const auto unrefused = places();

    // Every entry breaks one thing and leaves the rest in order: no current password, two new ones
    // that break a rule, a repeat with one more letter, and a wrong current password. The texts
    // for the rules come from the same functions as the app's rules, so they follow a change
    // there.
    const struct { juce::String current, next, repeat, error; } refused[] = {
        { {}, fresh, fresh, u ("현재 비밀번호를 입력해 주세요") },
        { password, "short1!", "short1!", passwordRuleText (core::rules::checkPassword ("short1!")) },
        { password, "onlyletters", "onlyletters", passwordRuleText (core::rules::checkPassword ("onlyletters")) },
        { password, fresh, fresh + "x", u ("새 비밀번호가 서로 달라요") },
        { "Wrong-pass1", fresh, fresh, u ("현재 비밀번호가 맞지 않아요") },
    };
    for (const auto& c : refused)
    {
        fields[0]->setText (c.current, false);
        fields[1]->setText (c.next, false);
        fields[2]->setText (c.repeat, false);
        ASSERT_TRUE (press ("저장"));
        ASSERT_TRUE (host.settle ([&] { return state()[3] == c.error; })) << state()[3] << " / " << c.error;
        // An empty expected text would match a page that shows no error at all and let the case
        // pass without having tested anything.
        EXPECT_FALSE (c.error.isEmpty());
        EXPECT_EQ (places(), unrefused) << c.error;
    }
    fields[0]->setText (password, false);
    fields[1]->setText (fresh, false);
    fields[2]->setText (fresh, false);
    ASSERT_TRUE (press ("저장"));
    ASSERT_TRUE (host.settle ([&] { return dialog->describeRow (u ("비밀번호")) == u ("비밀번호를 바꿨어요|grey"); }));
    EXPECT_FALSE (row ("비밀번호").sub->isVisible());

    dialog.reset();
    ASSERT_TRUE (logout());
    // The old password must be refused. That leaves the app on the sign-in step, from which the
    // next login can start.
    EXPECT_FALSE (login ("keyholder@example.com", password));
    EXPECT_TRUE (login ("keyholder@example.com", fresh));
}

TEST_F (AccountHost, TheDeletionAsksTwiceAndEndsOnTheSignInStep)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open (0));
    ASSERT_TRUE (press ("탈퇴"));
    EXPECT_EQ (state()[4], "1");
    // The viewport limits the position to its content, so 10000 means the very bottom, where the
    // deletion row lies.
    dialog->getViewport().setViewPosition (0, 10000);
    picture ("settings-account-delete");
    ASSERT_TRUE (press ("취소"));
    EXPECT_EQ (state()[4], "0");
    ASSERT_TRUE (press ("탈퇴"));
    ASSERT_TRUE (press ("계속"));
    auto* name = inputs ("회원 탈퇴").front();
    ASSERT_TRUE (host.settle ([&] { return name->getEditor().hasKeyboardFocus (true); })) << "the name takes the keyboard";
    // None of these is taken for uitest: capitals count, a longer name does not match, and a space
    // between the @ and the name is not dropped.
    for (const char* typed : { "UITEST", "uitest2", "@ uitest" })
    {
        name->setText (typed, true);
        ASSERT_TRUE (press ("탈퇴하기"));
        EXPECT_EQ (host.core().authController()->getStep(), Step::home) << typed << " asks nothing";
    }
    // Spaces around the name and @ signs before it are dropped, so "  @@uitest " comes down to
    // uitest and the deletion goes through.
    name->setText ("  @@uitest ", true);
    ASSERT_TRUE (press ("탈퇴하기"));
    ASSERT_TRUE (host.settle ([&] { return host.core().authController()->getStep() == Step::login; }));
}

TEST_F (AccountHost, RecentMembersOpenProfilesAndTakeReviewsAndSanctionsAreListed)
{
    ASSERT_TRUE (host.ready());
    host.fake().seedReviewFixtureRoom();
    // The service lists newest first: a minute apart, the order rests on no tie.
    host.fake().issueWarning ("noise");
    clock.step (60000);
    host.fake().issueSuspension (60, "abuse");
    host.fake().liftSuspension();
    clock.step (60000);
    host.fake().issueWarning ("spam");
    host.fake().voidLatestSanction();
    ASSERT_TRUE (open (0));
    // Three sanctions were issued and the last, for spam, was voided, so two remain. The
    // suspension is a minute newer than the noise warning and comes first; both show the same
    // date, so their order is the one sign of it.
    ASSERT_TRUE (host.settle ([&] { return dialog->describeSanctions().size() == 2; }));
    EXPECT_EQ (dialog->describeSanctions().joinIntoString (", "),
               u ("2026. 3. 14.|정지|욕설·괴롭힘 · 일찍 해제됨, 2026. 3. 14.|경고|고의 소음"))
        << "in the service's order, without the voided one";
    auto members = dialog->describeRecentMembers();
    members.sort (false);
    ASSERT_EQ (members.size(), 3) << members.joinIntoString (", ");
    juce::StringArray times;
    for (const auto& m : members)
        times.add (m.fromFirstOccurrenceOf ("|", false, false));
    // Sorted, so that the check is about the three ages and not about the order in which the
    // members are listed.
    times.sort (false);
    EXPECT_EQ (times.joinIntoString (","), u ("1시간 전,2시간 전,5시간 전"));
    // Moves the pointer off the dialog's rows, so that no hover look gets into the picture.
    juce::Desktop::setMousePosition ({ 0, 0 });
    picture ("settings-account-members");

    // Looks for a member who can still be rated and keeps the first field of the row, by which
    // clickRecentRate finds it. The loop does not stop at a match, so the last such row is used.
    const auto rows = dialog->describeRecentRows();
    juce::String rated;
    for (const auto& r : rows)
        if (r.contains (u ("|평가하기|on|")))
            rated = r.upToFirstOccurrenceOf ("|", false, false);
    ASSERT_TRUE (rated.isNotEmpty()) << rows.joinIntoString (", ");
    dialog->clickRecentRate (rated);
    ASSERT_TRUE (host.settle());
    auto* picker = dialog->recentReviewPopover();
    ASSERT_NE (picker, nullptr);
    dialog->clickRecentRate (rated);
    ASSERT_TRUE (host.settle());
    EXPECT_EQ (dialog->recentReviewPopover(), nullptr) << "a second press closes it";

    // A refusal that leaves reviewing possible keeps the picker with its text; one that ends it
    // closes the picker and asks for the list again.
    const struct { core::ErrorCode code; int status; const char* text; } refusals[] = {
        { core::ErrorCode::rateLimited, 429, "평가를 너무 많이 했어요. 잠시 뒤에 다시 해 주세요" },
        { core::ErrorCode::internal, 500, "평가를 남기지 못했어요. 다시 시도해 주세요" },
        { core::ErrorCode::reviewExpired, 400, nullptr },
    };
    for (const auto& refusal : refusals)
    {
        // Refuses nothing but the sending of a review; for other requests nullopt lets the fake
        // give its own answer. The refusal is captured by value, so the function does not lean on
        // the loop's variable.
        host.fake().respondOverride = [refusal] (const core::HttpRequest& r) -> std::optional<core::HttpResponse> {
            if (r.method == "PUT" && r.path.endsWith ("/review"))
                return core::HttpResponse { refusal.status, core::toJson (core::ApiError (refusal.code)) };
            return std::nullopt;
        };
        // After the first two refusals the picker is still open, and a click on the rate button
        // would close it. It is clicked only if there is no picker.
        if (dialog->recentReviewPopover() == nullptr)
            dialog->clickRecentRate (rated);
        ASSERT_TRUE (host.settle());
        picker = dialog->recentReviewPopover();
        ASSERT_NE (picker, nullptr);
        // The kept picker still has the tag picked in the round before; toggling it again would
        // take it away and leave nothing to send.
        if (picker->getPicks().isEmpty())
            picker->toggleTag (picker->rowBounds().front().key);
        picker->submit();
        // The picker may be read after the answer only where it is expected to stay. For
        // reviewExpired the wait asks the dialog instead, and goes on until the reloaded list is
        // there.
        if (refusal.text != nullptr)
        {
            ASSERT_TRUE (host.settle ([&] { return ! picker->isSending(); }));
            EXPECT_EQ (picker->getError(), u (refusal.text));
            EXPECT_EQ (dialog->recentReviewPopover(), picker);
        }
        else
            ASSERT_TRUE (host.settle ([&] { return dialog->recentReviewPopover() == nullptr && loaded(); }));
    }
    host.fake().respondOverride = nullptr;

    dialog->clickRecentRate (rated);
    ASSERT_TRUE (host.settle());
    picker = dialog->recentReviewPopover();
    ASSERT_NE (picker, nullptr);
    ASSERT_FALSE (picker->rowBounds().empty());
    picker->toggleTag (picker->rowBounds().front().key);
    picker->submit();
    ASSERT_TRUE (host.settle ([&] { return dialog->toastText() == u ("평가를 남겼어요"); }));
    EXPECT_EQ (dialog->recentReviewPopover(), nullptr);
    // The review now exists, so the same button must offer to edit it, and must still be enabled.
    for (const auto& r : dialog->describeRecentRows())
        if (r.startsWith (rated + "|"))
            EXPECT_TRUE (r.contains (u ("|평가 수정|on|"))) << r;

    // all() leaves out the dialog it starts from, so the one Modal counted is the profile opened
    // inside it.
    dialog->openRecentMemberProfile (core::FakeRavuServer::fixtureWeekendUnreviewed);
    ASSERT_TRUE (host.settle ([&] { return all<Modal> (*dialog).size() == 1; }));
}

// A review sent, its form closed and opened again and a second one sent before the first came
// back: the first answer leaves the second form to its own answer, which a refusal there shows.
TEST_F (AccountHost, AReviewSentAgainBeforeTheFirstCameBackKeepsItsOwnAnswer)
{
    ASSERT_TRUE (host.ready());
    host.fake().seedReviewFixtureRoom();
    ASSERT_TRUE (open (0));
    // The row's rate button pressed at once, not through a posted click, which would let the
    // review's answer in first.
    Button* rate = nullptr;
    for (auto* b : all<Button> (*dialog))
        if (b->isShowing() && b->getButtonText() == u ("평가하기") && b->isEnabled() && b->getTooltip().isEmpty())
            rate = b;
    ASSERT_NE (rate, nullptr);
    int reviews = 0;
    host.fake().respondOverride = [&reviews] (const core::HttpRequest& r) -> std::optional<core::HttpResponse> {
        // The count goes up for review requests alone, because the tests before it cut the
        // expression short for others. The first review gets the fake's own answer; from the
        // second on the answer is 429.
        if (r.method != "PUT" || ! r.path.endsWith ("/review") || ++reviews == 1)
            return std::nullopt;
        return core::HttpResponse { 429, core::toJson (core::ApiError (core::ErrorCode::rateLimited)) };
    };
    // The button opens the form and closes it again, so this must be called while it is closed.
    // Returns the open picker with its review sent, or null if none opened.
    const auto sendFromAFreshForm = [&] {
        rate->onPress();
        auto* picker = dialog->recentReviewPopover();
        if (picker != nullptr)
        {
            picker->toggleTag (picker->rowBounds().front().key);
            picker->submit();
        }
        return picker;
    };
    ASSERT_NE (sendFromAFreshForm(), nullptr);
    rate->onPress(); // closes the form, the review still on its way
    ASSERT_EQ (dialog->recentReviewPopover(), nullptr);
    auto* second = sendFromAFreshForm();
    ASSERT_NE (second, nullptr);
    // Ends when the second form has its answer, but also when the form is gone, which is what the
    // first answer would cause if it were taken for the second's. The assertion below then names
    // that failure instead of the wait running out. The picker is read only while one is open.
    ASSERT_TRUE (host.settle ([&] { return reviews == 2 && (dialog->recentReviewPopover() == nullptr || ! second->isSending()); }));
    ASSERT_EQ (dialog->recentReviewPopover(), second) << "the second form waits for its own answer";
    EXPECT_EQ (second->getError(), u ("평가를 너무 많이 했어요. 잠시 뒤에 다시 해 주세요"));
    // The function refers to the local count, and the fake lives on after this body, so it is
    // taken out here.
    host.fake().respondOverride = nullptr;
}

TEST_F (AccountHost, AConfirmationLeftUnansweredSaysWhyAndNotThatTheCodeIsWrong)
{
    OtpInput* code = nullptr;
    ASSERT_TRUE (codeAsked ("mover", "elsewhere@example.com", code));
    // The right code is typed from the start, so an error that called it wrong would be false in
    // each of the cases below.
    code->pasteText (host.fake().lastVerifyCode());

    const struct { const char* what; int status; core::ErrorCode code; } failures[] = {
        { "no answer", 0, core::ErrorCode::network },
        { "service error", 500, core::ErrorCode::internal },
        { "too many tries", 429, core::ErrorCode::rateLimited },
    };
    for (const auto& failure : failures)
    {
        // Status 0 with the network error stands for a request that got no answer at all.
        host.refuse ("POST", "/me/email/verify", failure.status, failure.code);
        ASSERT_TRUE (press ("확인"));
        ASSERT_TRUE (host.settle ([&] { return state()[2].isNotEmpty(); })) << failure.what;
        EXPECT_EQ (state()[2], errorText (core::ApiError (failure.code))) << failure.what << ": the code typed may be right";
        EXPECT_EQ (state()[0], "2") << failure.what;
        // Typing the code again clears the error. That has to happen before the next round, whose
        // wait for any text would otherwise end on the old one.
        code->pasteText (host.fake().lastVerifyCode());
        ASSERT_TRUE (host.settle ([&] { return state()[2].isEmpty(); })) << failure.what;
    }

    host.fake().respondOverride = nullptr;
    // Confirms with the code of the first request, which was typed again above: the three failures
    // must not have used it up or closed the step.
    ASSERT_TRUE (press ("확인"));
    ASSERT_TRUE (host.settle ([&] { return dialog->describeRow (u ("이메일")) == "elsewhere@example.com|grey"; }))
        << state().joinIntoString ("|");
}

// A resend that the service never heard, could not serve or held back is tried again with the
// password the change was asked with, so the next press brings a new code.
TEST_F (AccountHost, AResendThatWasNotServedCanBeTriedAgainAndBringsTheCode)
{
    OtpInput* code = nullptr;
    ASSERT_TRUE (codeAsked ("resender", "later@example.com", code));

    const struct { const char* what; int status; core::ErrorCode code; } failures[] = {
        { "no answer", 0, core::ErrorCode::network },
        { "service error", 500, core::ErrorCode::internal },
        { "too early for the service", 429, core::ErrorCode::rateLimited },
    };
    // The clock is stepped once for all three rounds, so after each refusal the button must be
    // back without another 30 s, even after the 429.
    clock.step (30000);
    for (const auto& failure : failures)
    {
        host.refuse ("POST", "/me/email", failure.status, failure.code);
        ASSERT_TRUE (host.settle ([&] { return button ("코드 다시 받기") != nullptr; })) << failure.what;
        ASSERT_TRUE (press ("코드 다시 받기"));
        ASSERT_TRUE (host.settle ([&] { return state()[2] == errorText (core::ApiError (failure.code)); })) << failure.what;
    }

    host.fake().respondOverride = nullptr;
    // Remembered to tell the new code from the one sent when the change was first asked for; the
    // refused resends must not have made one.
    const auto first = host.fake().lastVerifyCode();
    ASSERT_TRUE (press ("코드 다시 받기"));
    // An error ends the wait as well, so that a refused resend is reported with its text and not
    // as a wait that ran out.
    ASSERT_TRUE (host.settle ([&] { return host.fake().lastVerifyCode() != first || state()[2].isNotEmpty(); }));
    ASSERT_NE (host.fake().lastVerifyCode(), first) << state().joinIntoString ("|");
    EXPECT_EQ (state()[2], juce::String());
    code->pasteText (host.fake().lastVerifyCode());
    ASSERT_TRUE (press ("확인"));
    ASSERT_TRUE (host.settle ([&] { return dialog->describeRow (u ("이메일")) == "later@example.com|grey"; }))
        << state().joinIntoString ("|");
}

TEST_F (AccountHost, FailedAnswersShowTheirTextsAndCanBeTriedAgain)
{
    ASSERT_TRUE (host.ready());
    const core::ApiError internal (core::ErrorCode::internal);
    auto& fake = host.fake();
    // Two requests fail, the list of recent members and the deletion of the account, and the rest
    // get the fake's own answers. That lets both failures be shown on one page, one of them while
    // it opens.
    fake.respondOverride = [internal] (const core::HttpRequest& r) -> std::optional<core::HttpResponse> {
        if (r.path == "/me/recent-members" || (r.method == "DELETE" && r.path == "/me"))
            return core::HttpResponse { 500, core::toJson (internal) };
        return std::nullopt;
    };
    ASSERT_TRUE (open (0));
    EXPECT_EQ (dialog->describeRecentMembers(), juce::StringArray { "failed" });
    ASSERT_NE (button ("다시 시도"), nullptr);

    ASSERT_TRUE (press ("탈퇴"));
    ASSERT_TRUE (press ("계속"));
    inputs ("회원 탈퇴").front()->setText ("@uitest", true);
    ASSERT_TRUE (host.settle());
    ASSERT_TRUE (press ("탈퇴하기"));
    ASSERT_TRUE (host.settle ([&] { return state()[5].isNotEmpty(); }));
    EXPECT_EQ (state()[5], errorText (internal));
    // The failed deletion must leave the account signed in, so the step is still home and the
    // panel can be used again.
    EXPECT_EQ (host.core().authController()->getStep(), Step::home);
    ASSERT_TRUE (press ("취소"));
    ASSERT_TRUE (press ("탈퇴"));
    ASSERT_TRUE (press ("계속"));
    EXPECT_EQ (state()[5], errorText (internal)) << "the last failure stays shown until another replaces it";

    fake.respondOverride = nullptr;
    // With the override gone the same button asks for the list again in the open dialog; the
    // account has no recent members, so "failed" turns into "empty".
    ASSERT_TRUE (press ("다시 시도"));
    ASSERT_TRUE (host.settle ([&] { return dialog->describeRecentMembers() == juce::StringArray { "empty" }; }));
    EXPECT_EQ (button ("다시 시도"), nullptr);
}

/** A PNG of the size and colour in a temporary file. */
juce::File writePng (const juce::File& folder, const char* name, int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    // The image is made without clearing its pixels, so it must be filled before it is written.
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    auto file = folder.getChildFile (name);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

TEST_F (AccountHost, TheLinksRowShowsOnceTheAccountCarriesLinks)
{
    ASSERT_TRUE (host.ready());
    host.fake().socialLinksEnabled = false;
    bool refreshed = false;
    // The fake's switch reaches the app only when the account is fetched again, so the refresh
    // must be through before the page is opened without the links row.
    host.core().accountService()->refreshMe ([&] (auto) { refreshed = true; });
    ASSERT_TRUE (host.settle ([&] { return refreshed; }));
    ASSERT_TRUE (open (1));
    EXPECT_EQ (dialog->socialLinksEditor(), nullptr);
    EXPECT_FALSE (dialog->describeRows().joinIntoString (",").contains (u ("SNS 링크")));

    host.fake().socialLinksEnabled = true;
    host.fake().setSocialLinks (host.core().appStore().state().me->id, { core::SocialLink { "instagram", "jam.fan" } });
    // The flag serves both waits; if it stayed true, the second would not wait for its own
    // refresh.
    refreshed = false;
    host.core().accountService()->refreshMe ([&] (auto) { refreshed = true; });
    // The dialog stays open here, so the editor has to appear from the change in the account and
    // not from building the page anew.
    ASSERT_TRUE (host.settle ([&] { return refreshed && dialog->socialLinksEditor() != nullptr; }));
    EXPECT_EQ (dialog->socialLinksEditor()->rowCount(), 1);
    EXPECT_TRUE (dialog->describeRows().joinIntoString (",").contains (u ("SNS 링크")));
}

TEST_F (AccountHost, TheProfilePagePicksUploadsRetriesAndRemovesThePhotoAndSavesTheNickname)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open (1));
    // This gives an unused name only; the folder under it is made by hand two lines on.
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto hint = u ("합주실과 친구 목록에 보여요 · JPG, PNG 5MB 이하");
    // The fields, as the checks below use them: the text, the upload button's label, 1 when there
    // is a photo, the text's colour, the reset button's label and whether it is on, and 1 while an
    // upload runs.
    EXPECT_EQ (dialog->describePhotoControl(), hint + u ("|올리기|0|grey|기본 이미지로|on|0"));
    EXPECT_NE (dialog->socialLinksEditor(), nullptr);
    picture ("settings-profile");

    // The name ends in .png but the content is plain text, so the refusal shows that the content
    // decides.
    auto text = folder.getChildFile ("note.png");
    text.replaceWithText ("not a picture");
    dialog->pickPhotoFile (text);
    EXPECT_EQ (dialog->describePhotoControl(), u ("JPG, PNG, WEBP 이미지만 올릴 수 있어요|올리기|0|red|기본 이미지로|on|0"));

    // 6 MB of zeros with a PNG signature in front: the file passes as a picture by its first bytes
    // and is refused for its size, not its type.
    juce::MemoryBlock big (6 * 1024 * 1024, true);
    const uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    big.copyFrom (signature, 0, sizeof (signature));
    auto large = folder.getChildFile ("large.png");
    large.replaceWithData (big.getData(), big.getSize());
    dialog->pickPhotoFile (large);
    EXPECT_EQ (dialog->describePhotoControl(), u ("5MB 이하 이미지만 올릴 수 있어요|올리기|0|red|기본 이미지로|on|0"));

    // Fails one upload only, so the retry below succeeds without anything being reset.
    host.fake().photoFailNext = 1;
    dialog->pickPhotoFile (writePng (folder, "blue.png", 300, 200, juce::Colours::blue));
    // The last field turns 1 as soon as a file is picked, so waiting for a closing 0 means waiting
    // for the answer.
    ASSERT_TRUE (host.settle ([&] { return dialog->describePhotoControl().endsWith ("|0"); }));
    EXPECT_TRUE (dialog->describePhotoControl().startsWith (u ("사진을 올리지 못했어요"))) << dialog->describePhotoControl();
    EXPECT_TRUE (dialog->describePhotoControl().contains (u ("|다시 시도|0|red|")));
    // No file is picked again, so the page must have kept the one whose upload failed.
    ASSERT_TRUE (press ("다시 시도"));
    ASSERT_TRUE (host.settle ([&] { return dialog->describePhotoControl() == hint + u ("|변경|1|grey|기본 이미지로|on|0"); }))
        << dialog->describePhotoControl();
    ASSERT_TRUE (host.settle ([&] { return host.core().appStore().state().me->photoVersion.has_value(); }));

    ASSERT_TRUE (press ("기본 이미지로"));
    ASSERT_TRUE (host.settle ([&] { return dialog->describePhotoControl() == hint + u ("|올리기|0|grey|기본 이미지로|on|0"); }))
        << dialog->describePhotoControl();

    // A slow answer shows the busy look only after 300 ms, and nothing can be started meanwhile.
    host.fake().extraDelay = [] (const core::HttpRequest& r) { return r.path.contains ("photo") ? 1500 : 0; };
    dialog->pickPhotoFile (writePng (folder, "red.png", 200, 300, juce::Colours::red));
    // Read straight after the pick: the last field is already 1, while the label and the reset
    // button still look idle.
    EXPECT_EQ (dialog->describePhotoControl(), hint + u ("|올리기|0|grey|기본 이미지로|on|1"));
    ASSERT_TRUE (host.settle ([&] { return dialog->describePhotoControl() == hint + u ("|올리는 중…|0|grey|기본 이미지로|off|1"); }))
        << dialog->describePhotoControl();
    picture ("settings-profile-uploading");
    ASSERT_TRUE (host.settle ([&] { return dialog->describePhotoControl() == hint + u ("|변경|1|grey|기본 이미지로|on|0"); }))
        << dialog->describePhotoControl();
    host.fake().extraDelay = nullptr;

    auto* nickname = dynamic_cast<TextInput*> (dialog->rowControl (u ("닉네임")));
    ASSERT_NE (nickname, nullptr);
    // The good name comes last, after one that breaks a rule and one of spaces alone, so the saved
    // text also shows that a refusal does not block the next try.
    const struct { const char* typed; juce::String shown; } names[] = {
        { "a", nicknameRuleText (core::rules::checkNickname ("a")) + "|red" },
        { "   ", u ("닉네임을 입력해 주세요|red") },
        { "새이름", u ("저장했어요 · 합주실과 친구 목록에 보이는 이름이에요|grey") },
    };
    for (const auto& c : names)
    {
        nickname->setText (u (c.typed), true);
        ASSERT_TRUE (host.settle());
        // Called directly in place of the Return key, which is what saves the name.
        nickname->onReturn();
        ASSERT_TRUE (host.settle ([&] { return dialog->describeRow (u ("닉네임")) == c.shown; })) << dialog->describeRow (u ("닉네임"));
    }
    // The row's text alone could come from the page; the store shows that the new name has reached
    // the account.
    EXPECT_EQ (host.core().appStore().state().me->nickname, u ("새이름"));
}

} // namespace
} // namespace ravu::ui
