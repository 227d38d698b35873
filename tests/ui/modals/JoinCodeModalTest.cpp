/*
 * Types codes into the join dialog and follows each answer to where it lands: the current room in
 * the store, the line under the field, the failure card or a toast. Some tests own the modal and
 * watch its state and onJoinError; those with a LobbyRoot open it from the home screen and so
 * cover the handling around it too. Sending is asynchronous: submit() makes the modal busy, and
 * the outcome may be checked only after host.settle() has waited for it. Whatever root.open finds
 * has to be looked up again once a dialog has closed and reopened.
 */
#include "LobbyTesting.h"

#include "core/fake/FakeRavuServer.h"
#include "support/Utf8.h"
#include "ui/modals/JoinCodeModal.h"
#include "ui/modals/JoinFailDialog.h"
#include "ui/modals/LeaveConfirmModal.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

// Sends each character as a key press with key code 0 and only the text character set, so the
// input has to go by the character. That lets jamo take the same path as Latin letters.
void type (OtpInput& input, const juce::String& text)
{
    for (auto c : text)
        input.keyPressed (juce::KeyPress (0, {}, c));
}

TEST (JoinCodeModal, CodeEntry)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    struct Case
    {
        const char* typed;
        const char* code;
        bool sends;
    };
    // Room-code characters only, upper-cased, two-set jamo read as their keys; fewer than six keep
    // the button inert and Enter idle.
    const Case cases[] = {
        { "", "", false },
        { "abc23", "ABC23", false },
        { "AB-O1C2", "ABC2", false },
        { "\xe3\x84\xb9\xe3\x85\x95\xe3\x85\xa3\xe3\x85\xa3" "23", "FULL23", true },
        { "FULL23", "FULL23", true },
    };
    for (const auto& c : cases)
    {
        JoinCodeModal modal (host.core());
        ASSERT_TRUE (host.show (modal, 400, 400));
        type (modal.codeInput, u (c.typed));
        EXPECT_EQ (modal.codeInput.getCode(), c.code) << c.code;
        // Enter and the button are tried one after the other in each row, so with a full code the
        // click meets a modal that is already busy.
        modal.codeInput.onSubmit();
        modal.joinButton.clicked();
        EXPECT_EQ (modal.isBusy(), c.sends) << c.code;
        // Lets a sent code be answered before the modal goes and the next row starts; for a short
        // code the condition holds at once.
        EXPECT_TRUE (host.settle ([&] { return ! modal.isBusy(); }));
    }
}

/** Ctrl+V, or Ctrl with ㅍ (the V key under the Korean layout), fills the cells from the system
    clipboard's first six acceptable characters; a clipboard without one changes nothing. */
TEST (JoinCodeModal, CtrlVFillsTheCellsFromTheClipboard)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // The first row skips the dash, the 1 and the space and stops after six characters, with the
    // caret on the last cell, 5, not past it. "zz" replaces the typed "qw" instead of following
    // it. "-01-" holds nothing acceptable, so the typed code and its caret stay.
    const struct { juce::KeyPress key; const char* clipboard; const char* code; int caret; } cases[] = {
        { juce::KeyPress ('v', ctrl, 'v'), "ab-12 cd9xyz", "AB2CD9", 5 },
        { juce::KeyPress (0x314D, ctrl, 0x314D), "zz", "ZZ", 2 },
        { juce::KeyPress ('v', ctrl, 'v'), "-01-", "QW", 2 },
    };
    for (const auto& c : cases)
    {
        JoinCodeModal modal (host.core());
        ASSERT_TRUE (host.show (modal, 400, 400));
        type (modal.codeInput, "qw");
        juce::SystemClipboard::copyTextToClipboard (c.clipboard);
        // The key counts as handled even when nothing could be pasted.
        EXPECT_TRUE (modal.codeInput.keyPressed (c.key)) << c.clipboard;
        EXPECT_EQ (modal.codeInput.getCode(), juce::String (c.code)) << c.clipboard;
        EXPECT_EQ (modal.codeInput.getCaret(), c.caret) << c.clipboard;
    }
}

TEST (JoinCodeModal, AJoinLeavesTheDialogOpenWithItsButtonBack)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    JoinCodeModal modal (host.core());
    int errors = 0;
    modal.onJoinError = [&] (const core::ApiError&) { ++errors; };
    ASSERT_TRUE (host.show (modal, 400, 400));
    type (modal.codeInput, "ZZZZ99"); // the fake answers a well-formed unknown code with a private room
    modal.submit();
    // The label changes within submit() itself, before any answer can have been handled.
    EXPECT_EQ (modal.joinButton.getButtonText(), u ("확인 중…"));
    ASSERT_TRUE (host.settle ([&] { return ! modal.isBusy(); }));
    EXPECT_EQ (modal.joinButton.getButtonText(), u ("입장"));
    EXPECT_FALSE (modal.hasCodeError());
    EXPECT_EQ (errors, 0);
    // Success shows in the store: the current room carries the very code that was typed.
    ASSERT_TRUE (host.core().appStore().state().currentRoom.has_value());
    EXPECT_EQ (host.core().appStore().state().currentRoom->inviteCode, juce::String ("ZZZZ99"));
}

/** A code that opens no room stays in the dialog: the field in error and the line under it
    saying so, until the next keystroke brings the hint back. */
TEST (JoinCodeModal, ACodeThatOpensNoRoomSaysSoUnderTheField)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    const auto hint = u ("방장에게 받은 6자리 코드를 입력하세요");
    for (const auto code : { core::ErrorCode::invalidCode, core::ErrorCode::roomNotFound })
    {
        // Answers only the join request; nullopt leaves other requests to the fake. The code is
        // captured by value because the function stays set in the fake after this turn of the loop
        // has ended.
        host.fake().respondOverride = [code] (const core::HttpRequest& r) -> std::optional<core::HttpResponse> {
            if (r.path.endsWith ("/join-by-code"))
                return core::HttpResponse { 404, core::toJson (core::ApiError (code)) };
            return std::nullopt;
        };
        JoinCodeModal modal (host.core());
        int errors = 0;
        modal.onJoinError = [&] (const core::ApiError&) { ++errors; };
        ASSERT_TRUE (host.show (modal, 400, 400));
        EXPECT_EQ (modal.hintText(), hint);
        type (modal.codeInput, "QWER78");
        modal.submit();
        ASSERT_TRUE (host.settle ([&] { return ! modal.isBusy(); }));
        EXPECT_TRUE (modal.hasCodeError());
        EXPECT_EQ (modal.hintText(), u ("이 코드로 열린 방이 없어요"));
        EXPECT_EQ (modal.joinButton.getButtonText(), u ("입장"));
        // These two failures are told inside the dialog alone; passing them to onJoinError as well
        // would have the owner report them a second time.
        EXPECT_EQ (errors, 0);
        modal.codeInput.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
        EXPECT_FALSE (modal.hasCodeError());
        EXPECT_EQ (modal.hintText(), hint);
    }
    host.fake().respondOverride = nullptr;
}

TEST (JoinCodeModal, AnswerAfterCloseChangesNothing)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    int errors = 0;
    {
        // Held by pointer so that the closing brace destroys the modal while its request is still
        // under way.
        auto modal = std::make_unique<JoinCodeModal> (host.core());
        modal->onJoinError = [&] (const core::ApiError&) { ++errors; };
        type (modal->codeInput, "FULL23");
        modal->submit();
        ASSERT_TRUE (modal->isBusy());
    }
    // The condition never holds, so settle runs to its limit and gives the late answer time to
    // arrive. FULL23 is a code that fails, so an answer that still reached the modal would be
    // counted in errors.
    host.settle ([] { return false; }, 1500);
    EXPECT_EQ (errors, 0);
}

/** The lobby on the host: the sidebar's join by code opens the dialog; the seed's two codes fail. */
TEST (JoinCodeModal, SeedCodesGiveTheirFailures)
{
    test::UiHost host;
    test::LobbyRoot root (host);
    ASSERT_TRUE (root.shown);

    root.view.homeScreen().openJoinCodeModal();
    auto* modal = root.open<JoinCodeModal>();
    ASSERT_NE (modal, nullptr);
    // Lower case on purpose: the entry turns it into the seed's FULL23.
    type (modal->codeInput, "full23");
    modal->codeInput.onSubmit();
    ASSERT_TRUE (host.settle ([&] { return root.view.joinFailDialog() != nullptr; }));
    auto* fail = dynamic_cast<JoinFailDialog*> (root.view.joinFailDialog());
    ASSERT_NE (fail, nullptr);
    EXPECT_EQ (fail->getTitle(), u ("방이 가득 찼어요"));
    EXPECT_FALSE (fail->updateAppButton.isVisible());
    EXPECT_EQ (root.open<JoinCodeModal>(), nullptr); // the dialog closed for the failure card
    fail->closeButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return root.view.joinFailDialog() == nullptr; }));

    root.view.homeScreen().openJoinCodeModal();
    // Looked up anew, since the earlier pointer belongs to the dialog that closed for the failure
    // card.
    modal = root.open<JoinCodeModal>();
    ASSERT_NE (modal, nullptr);
    type (modal->codeInput, "CLSD45");
    modal->submit();
    // A closed room is told in a toast and a full one on a card, so the check below makes sure
    // that only the toast came.
    ASSERT_TRUE (host.settle ([&] { return ! root.view.toasts().empty(); }));
    EXPECT_EQ (root.view.toasts().back()->title, u ("이미 닫힌 방이에요"));
    EXPECT_EQ (root.view.joinFailDialog(), nullptr);
}

TEST (JoinCodeModal, AnOutdatedBuildGetsTheCardWithTheUpdateAction)
{
    test::UiHost host;
    int updates = 0;
    HomeScreen::UpdateHooks hooks;
    // Captures updates by reference, which is why the counter is declared before the root that
    // ends up holding the hook.
    hooks.proceed = [&] { ++updates; };
    test::LobbyRoot root (host, std::move (hooks));
    ASSERT_TRUE (root.shown);
    // Hands the error straight to the view, so no request and no join dialog are involved.
    root.view.showJoinError (core::ApiError (core::ErrorCode::clientOutdated));
    auto* fail = dynamic_cast<JoinFailDialog*> (root.view.joinFailDialog());
    ASSERT_NE (fail, nullptr);
    EXPECT_EQ (fail->getTitle(), u ("앱 버전이 달라요"));
    ASSERT_TRUE (fail->updateAppButton.isVisible());
    EXPECT_EQ (fail->getHeight(), fail->bodyHeight() + 104);
    fail->updateAppButton.clicked();
    EXPECT_EQ (updates, 1);
    // The update action also takes the card away, without a click on its close button.
    ASSERT_TRUE (host.settle ([&] { return root.view.joinFailDialog() == nullptr; }));
}

TEST (JoinCodeModal, JoiningAnotherRoomAsksToLeaveFirst)
{
    test::UiHost host;
    test::LobbyRoot root (host);
    ASSERT_TRUE (root.shown);
    ASSERT_TRUE (host.enterOwnRoom (u ("첫 방")));
    const auto first = host.core().appStore().state().currentRoom->id;
    // A room without a code gives an empty text here and fails the length check below, instead of
    // throwing on an empty optional.
    const auto ownCode = host.core().appStore().state().currentRoom->inviteCode.value_or ("");
    ASSERT_EQ (ownCode.length(), 6);

    // Minimising the room screen brings the home screen back while the user stays in the room,
    // which is the state this test needs.
    root.view.setJamMinimised (true);
    ASSERT_TRUE (host.settle ([&] { return root.view.homeScreen().isVisible(); }));

    // The own room's code neither leaves nor joins: it only brings the room screen back.
    root.view.homeScreen().openJoinCodeModal();
    auto* modal = root.open<JoinCodeModal>();
    ASSERT_NE (modal, nullptr);
    // Typed in lower case, so the comparison with the room's own code has to use the upper-cased
    // entry.
    type (modal->codeInput, ownCode.toLowerCase());
    modal->submit();
    // Checked before any settle: nothing was sent for the own room's code.
    EXPECT_FALSE (modal->isBusy());
    ASSERT_TRUE (host.settle ([&] { return ! root.view.isJamMinimised(); }));
    EXPECT_EQ (host.core().appStore().state().currentRoom->id, first);
    EXPECT_EQ (root.open<LeaveConfirmModal>(), nullptr);

    // Another code asks first; confirming leaves and then joins (here: the seed's full room).
    root.view.setJamMinimised (true);
    ASSERT_TRUE (host.settle ([&] { return root.view.homeScreen().isVisible(); }));
    root.view.homeScreen().openJoinCodeModal();
    modal = root.open<JoinCodeModal>();
    ASSERT_NE (modal, nullptr);
    type (modal->codeInput, "FULL23");
    modal->submit();
    // The question is up as soon as submit() returns, and the modal is not busy, so the join waits
    // for the confirmation.
    auto* leave = root.open<LeaveConfirmModal>();
    ASSERT_NE (leave, nullptr);
    EXPECT_FALSE (modal->isBusy());
    EXPECT_EQ (leave->confirmButton.getButtonText(), u ("나가고 들어가기"));

    // Escape closes the question first, then the dialog, then passes the key on.
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    auto& home = root.view.homeScreen();
    EXPECT_TRUE (home.keyPressed (escape));
    EXPECT_EQ (root.open<LeaveConfirmModal>(), nullptr);
    EXPECT_NE (root.open<JoinCodeModal>(), nullptr);
    EXPECT_TRUE (home.keyPressed (escape));
    EXPECT_EQ (root.open<JoinCodeModal>(), nullptr);
    EXPECT_FALSE (home.keyPressed (escape));

    home.openJoinCodeModal();
    modal = root.open<JoinCodeModal>();
    ASSERT_NE (modal, nullptr);
    type (modal->codeInput, "FULL23");
    modal->submit();
    leave = root.open<LeaveConfirmModal>();
    ASSERT_NE (leave, nullptr);
    leave->confirmButton.triggerClick();
    // triggerClick only posts the click, so both are queued before the first is handled and the
    // second must find the leave already begun.
    leave->confirmButton.triggerClick(); // one leave only
    ASSERT_TRUE (host.settle ([&] { return root.view.joinFailDialog() != nullptr; }));
    // Leaving is not undone when the join after it fails: the user ends up in no room, with the
    // failure card open.
    EXPECT_FALSE (host.core().appStore().state().currentRoom.has_value());
    EXPECT_EQ (root.open<LeaveConfirmModal>(), nullptr);
}

} // namespace
} // namespace ravu::ui
