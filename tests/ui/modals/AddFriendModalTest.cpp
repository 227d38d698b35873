/*
 * Drives the add friend dialog in a test host: what an id becomes on its way from typing to
 * sending, the error texts, and the answers to sent and received requests. Most tests type through
 * the real editor, press a button or Enter, then let the host settle until the status line or the
 * request rows show the answer. Two tests compare positions before and after the card changes
 * height, since a control that moved would take the next press wrongly. The last one opens the
 * dialog through the home screen's preview entry.
 */
#include "ui/app/UiHost.h"

#include "engine/MessagePump.h"

#include "ui/modals/DialogTexts.h"
#include "ui/modals/AddFriendModal.h"
#include "ui/screens/HomeScreen.h"

#include "support/Utf8.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

// Inserts at the caret and replaces nothing, so a second call adds to the text already there. The
// predicate never holds, which makes the pump run its whole time and deliver the posted change
// before the caller reads anything.
void type (TextInput& input, const juce::String& text)
{
    input.grabFocus();
    input.getEditor().insertTextAtCaret (text);
    test::pumpMessagesUntil ([] { return false; }, 30); // the editor posts its change
}

TEST (AddFriendModal, IdNormalisation)
{
    // Declared before the dialogs, so it is destroyed after them; they are built on its core.
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    struct Case
    {
        const char* typed;
        const char* shown;
        const char* sent; // empty: nothing may be sent
    };
    // The field only lowers the case and limits the length; at signs and blanks stay visible and
    // are dropped by normaliseId. "@Band2 " therefore shows as "@band2 " and is sent as "band2".
    const Case cases[] = {
        { "@Band2 ", "@band2 ", "band2" },
        { "  MinJun01", "  minjun01", "minjun01" },
        { "@@x", "@@x", "x" },
        { "   ", "   ", "" },
        { "@", "@", "" },
        { "abcdefghijklmnopq", "abcdefghijklmnop", "abcdefghijklmnop" }, // the 17th character is refused
    };
    for (const auto& c : cases)
    {
        AddFriendModal modal (host.core());
        ASSERT_TRUE (host.show (modal, 500, 500));
        type (modal.idInput, c.typed);
        EXPECT_EQ (modal.idInput.getText(), u (c.shown)) << c.typed;
        EXPECT_EQ (AddFriendModal::normaliseId (modal.idInput.getText()), u (c.sent)) << c.typed;
        if (juce::String (c.sent).isEmpty())
        {
            // Height without the status line; the line must add to it, and typing one letter must
            // bring back exactly this value.
            const int before = modal.contentHeight();
            modal.requestButton.clicked(); // still takes the click while inert
            EXPECT_EQ (modal.status.getText(), u ("아이디를 입력해 주세요"));
            EXPECT_TRUE (modal.status.isVisible());
            EXPECT_GT (modal.contentHeight(), before);
            type (modal.idInput, "a");
            EXPECT_FALSE (modal.status.isVisible());
            EXPECT_EQ (modal.contentHeight(), before);
        }
    }
}

TEST (AddFriendModal, ErrorTexts)
{
    struct Case
    {
        core::ErrorCode code;
        const char* text;
    };
    const Case cases[] = {
        { core::ErrorCode::blockedByMe, "차단한 사람이에요. 설정 › 친구 · 개인정보에서 차단을 풀 수 있어요" },
        { core::ErrorCode::timeout, "서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요" },
        { core::ErrorCode::rateLimited, "잠시 뒤 다시 시도해 주세요" },
        { core::ErrorCode::internal, "문제가 생겼어요. 다시 시도해 주세요" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (friendRequestErrorText (c.code), u (c.text));
}

/** A request by id on the fake, the same id again, an unknown id and the received requests' rows. */
TEST (AddFriendModal, SendsByIdAndAnswersReceivedRequests)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    // A live reference into the store, so later reads see the state after each answer.
    const auto& state = host.core().appStore().state();
    AddFriendModal modal (host.core());
    ASSERT_TRUE (host.show (modal, 500, 700));

    const auto target = juce::String ("eunu07");
    bool friends = false;
    for (const auto& f : state.friends)
        friends = friends || f.user.username == target;
    // A target who is already a friend would make the request below a different case, so the test
    // stops here.
    ASSERT_FALSE (friends);

    type (modal.idInput, "@EunU07 ");
    // Enter takes the same way as the button; the mixed case, the at sign and the blank must all
    // be gone from the name in the answer.
    modal.idInput.onReturn();
    ASSERT_TRUE (host.settle ([&] { return modal.status.isVisible(); }));
    // Either answer is a success: the request may wait for the other side or make the friendship
    // at once.
    const auto sent = u ("@eunu07님에게 친구 요청을 보냈어요"), accepted = u ("@eunu07님과 친구가 됐어요");
    EXPECT_TRUE (modal.status.getText() == sent || modal.status.getText() == accepted) << modal.status.getText();
    EXPECT_TRUE (modal.idInput.getText().isEmpty());

    // Typing takes the previous status line away, so the wait below ends on the new answer and not
    // on the old line.
    type (modal.idInput, "nobody_here");
    modal.send();
    ASSERT_TRUE (host.settle ([&] { return modal.status.isVisible(); }));
    EXPECT_EQ (modal.status.getText(), u ("그런 아이디를 찾지 못했어요"));
    // A failed id stays in the field for correcting, while the successful one above was cleared.
    EXPECT_EQ (modal.idInput.getText(), "nobody_here");

    const auto rows = modal.requestRows.size();
    EXPECT_EQ (rows, state.friendRequests.size());
    if (rows > 0)
    {
        const int before = modal.contentHeight();
        modal.requestRows[0]->acceptButton.clicked();
        ASSERT_TRUE (host.settle ([&] { return modal.requestRows.size() == rows - 1; }));
        // Heights are rounded as totals, halves to the even number, so a row does not take a
        // constant amount: from two rows to one it is 146 - 96 = 50, from four to three 245 - 196
        // = 49. The last row takes the rest of its block along, hence 97.
        EXPECT_EQ (before - modal.contentHeight(), rows == 1 ? 97 : (int) std::nearbyint (47 + 49.5 * (double) rows)
                                                                     - (int) std::nearbyint (47 + 49.5 * (double) (rows - 1)));
    }
}

// The status line grows the card by its height; "요청" stays where it was on the screen, so that
// the next press lands on it, when the line comes with an answer and when typing takes it away.
TEST (AddFriendModal, TheStatusLineComingAndGoingMovesNoButton)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    struct Case
    {
        const char* name;
        const char* typed;
        const char* status;
    };
    const Case cases[] = {
        { "an empty id", "", "아이디를 입력해 주세요" },
        { "an unknown id", "nobody_here", "그런 아이디를 찾지 못했어요" },
    };
    for (const auto& c : cases)
    {
        AddFriendModal modal (host.core());
        ASSERT_TRUE (host.show (modal, 500, 700));
        type (modal.idInput, c.typed);
        // The card is the content plus a fixed 49 px, with the status line or without it; checking
        // both heights shows that the card follows its content.
        const int plain = modal.layoutCard().getHeight();
        EXPECT_EQ (plain, modal.contentHeight() + 49) << c.name;
        // Screen coordinates, because the button could keep its place within a card that itself
        // moves.
        const auto before = modal.requestButton.getScreenBounds().toString();

        modal.requestButton.clicked();
        // The unknown id is answered only after a round trip, so both cases wait for the line.
        ASSERT_TRUE (host.settle ([&] { return modal.status.isVisible(); })) << c.name;
        EXPECT_EQ (modal.status.getText(), u (c.status));
        EXPECT_GT (modal.layoutCard().getHeight(), plain) << c.name;
        EXPECT_EQ (modal.layoutCard().getHeight(), modal.contentHeight() + 49) << c.name;
        EXPECT_EQ (modal.requestButton.getScreenBounds().toString(), before) << c.name << ": the line appears";

        type (modal.idInput, "x");
        ASSERT_FALSE (modal.status.isVisible()) << c.name;
        EXPECT_EQ (modal.layoutCard().getHeight(), plain) << c.name;
        EXPECT_EQ (modal.requestButton.getScreenBounds().toString(), before) << c.name << ": the line goes";
    }
}

// An answered request's row goes from above the id field: the card keeps its bottom, so that
// "요청", the field and the next request's answers stay under the pointer, down to the last row.
TEST (AddFriendModal, AnsweringARequestMovesNoOtherControl)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    const auto& state = host.core().appStore().state();
    // Two requests make the loop below cover both a row with a successor and the last row.
    ASSERT_TRUE (host.settle ([&] { return state.friendRequests.size() == 2; })) << "the seed's requests";
    AddFriendModal modal (host.core());
    ASSERT_TRUE (host.show (modal, 500, 700));
    // Maps into the dialog's own coordinates, which stay put while the card inside changes.
    const auto place = [&] (juce::Component& c) { return modal.getLocalArea (&c, c.getLocalBounds()); };
    while (! modal.requestRows.empty())
    {
        const auto rows = modal.requestRows.size();
        const auto field = place (modal.idInput), button = place (modal.requestButton);
        // The second row's button now; once the first row is gone, the same request sits at index
        // 0. With one row left the rectangle is empty and not read.
        const auto next = rows > 1 ? place (modal.requestRows[1]->acceptButton) : juce::Rectangle<int>();
        auto& accept = modal.requestRows[0]->acceptButton;
        // A click through the window at the button's centre, unlike the direct clicked() calls
        // above. The reference must not be used after the wait, as the answered row leaves the
        // list.
        test::clickInWindow (accept, accept.getLocalBounds().getCentre());
        ASSERT_TRUE (host.settle ([&] { return modal.requestRows.size() == rows - 1; })) << rows;
        EXPECT_EQ (place (modal.idInput).toString(), field.toString()) << rows;
        EXPECT_EQ (place (modal.requestButton).toString(), button.toString()) << rows;
        if (rows > 1) // the rows are 47 and 48 px high by turns: the next one may sit a pixel off
            EXPECT_TRUE (place (modal.requestRows[0]->acceptButton).contains (next.getCentre())) << rows;
    }
}

TEST (AddFriendModal, DevelopmentPreviewPressesRequestWithoutAnId)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    HomeScreen home (host.core(), {});
    ASSERT_TRUE (host.show (home, 900, 700));
    // Stands in for the home screen's own way of making the dialog. The explicit base pointer type
    // gives the lambda its return type, and onClose must be set before ownership passes on.
    home.dialogs.addFriend = [&] (std::function<void()> close) {
        auto modal = std::make_unique<AddFriendModal> (host.core());
        modal->onClose = std::move (close);
        return std::unique_ptr<juce::Component> (std::move (modal));
    };
    ASSERT_TRUE (host.settle ([&] { return host.core().appStore().state().friendRequests.size() > 1; }));
    home.openAddFriendWith ("error");
    // Read without settling, so the list has to be emptied within the call itself.
    EXPECT_TRUE (host.core().appStore().state().friendRequests.empty()) << "every received request is declined at once";
    AddFriendModal* modal = nullptr;
    // The dialog is found among the home screen's children, which own no place in this test; each
    // failed cast resets the pointer to null, so it is set only when the search succeeds.
    ASSERT_TRUE (host.settle ([&] {
        for (auto* c : home.getChildren())
            if ((modal = dynamic_cast<AddFriendModal*> (c)) != nullptr)
                return true;
        return false;
    }, 5000));
    EXPECT_EQ (modal->status.getText(), u ("아이디를 입력해 주세요"));
    EXPECT_TRUE (host.core().appStore().state().friendRequests.empty()) << "the preview declines the received requests";
}

} // namespace
} // namespace ravu::ui
