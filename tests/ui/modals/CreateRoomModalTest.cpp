/*
 * Covers the form that makes a room, and the room settings form where the two share behaviour. The
 * first tests check single rules: capacity items, blank titles, the submitted record and pasted
 * text. The next group clicks the visibility row in both forms and checks through shared helpers
 * that the card changes height without moving the controls below. The last tests go through the
 * fake service and wait on the store's current room, from the lobby with its leave question or on
 * a dialog shown directly.
 */
#include "LobbyTesting.h"

#include "support/Utf8.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/DialogTexts.h"
#include "ui/modals/LeaveConfirmModal.h"
#include "ui/modals/RoomSettingsModal.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

TEST (CreateRoomModal, CapacityOptions)
{
    struct Case
    {
        int capacity;
        const char* labels;
        const char* disabled;
    };
    // The range 2 to 6 is fixed. A capacity outside it, such as 8, gets an extra item at the end
    // that can be seen but not picked; 0 adds nothing.
    const Case cases[] = {
        { 0, "2명 3명 4명 5명 6명", "" },
        { 6, "2명 3명 4명 5명 6명", "" },
        { 8, "2명 3명 4명 5명 6명 8명", "8명" },
    };
    for (const auto& c : cases)
    {
        Select select;
        select.setOptions ({ "9" }); // replaced, not kept
        fillCapacityOptions (select, c.capacity);
        juce::StringArray labels, disabled;
        for (int i = 0; i < select.getNumItems(); ++i)
        {
            labels.add (select.getItemText (i));
            // Enabled state is asked by item id, not by index, so the id is looked up first.
            if (! select.isItemEnabled (select.getItemId (i)))
                disabled.add (select.getItemText (i));
        }
        EXPECT_EQ (labels.joinIntoString (" "), u (c.labels)) << c.capacity;
        EXPECT_EQ (disabled.joinIntoString (" "), u (c.disabled)) << c.capacity;
    }
}

TEST (CreateRoomModal, FormRules)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    CreateRoomModal modal (host.core());
    ASSERT_TRUE (host.show (modal, 600, 700));
    EXPECT_EQ (modal.capacitySelect.getSelectedId(), "6");

    // A blank title sends nothing, by the button or by Enter; blanks pasted from elsewhere or typed
    // full-width count as blanks, as the service trims them.
    for (const auto* blank : { "   ", "\xc2\xa0", "\xe3\x80\x80\xe3\x80\x80", " \xe2\x80\x83\t" })
    {
        modal.titleInput.setText (u (blank), true);
        // The button and Enter are both tried before the one check, since either of them sending
        // would leave the dialog busy.
        modal.createButton.clicked();
        modal.titleInput.onReturn();
        EXPECT_FALSE (modal.isBusy()) << modal.titleInput.getText().length() << " blanks";
    }

    // Counters count characters; "비공개" drops the entry block and its 95 px.
    modal.titleInput.setText (u ("금요일합주"), true);
    // Five Hangul syllables take 15 bytes in UTF-8, so a counter of bytes would fail here.
    EXPECT_EQ (modal.titleInput.getText().length(), 5);
    const int publicHeight = modal.contentHeight();
    modal.visibilityChoice.setSelectedId ("private");
    // The choice is set from code, so the form is refreshed by hand before its height and
    // visibility are read.
    modal.updateSubmitButton();
    EXPECT_FALSE (modal.entryChoice.isVisible());
    // The hint under the choice changes with it and may wrap differently, so its own change at 424
    // px width is added to the 95. With hints of equal height the difference is exactly 95.
    EXPECT_EQ (publicHeight - modal.contentHeight(),
               95 + hintTextHeight (u ("공개 방 목록에 보이고 누구나 들어올 수 있어요"), 424)
                   - hintTextHeight (modal.visibilityHint(), 424));
    EXPECT_EQ (modal.record().type, "private");
    // A private room leaves the entry mode out altogether; going back to public restores it as
    // "instant".
    EXPECT_FALSE (modal.record().entryMode.has_value());
    modal.visibilityChoice.setSelectedId ("public");
    modal.updateSubmitButton();
    EXPECT_EQ (modal.record().entryMode, juce::String ("instant"));
}

/** Ctrl+V puts the clipboard's text at the caret, cut to the title's thirty characters. */
TEST (CreateRoomModal, APastedTitleIsCutToTheRoomLeft)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    CreateRoomModal modal (host.core());
    ASSERT_TRUE (host.show (modal, 600, 700));
    auto& editor = modal.titleInput.getEditor();
    // Each key goes straight to the editor, as typing would, which leaves "ab" with the caret
    // behind it until Home moves it to the front.
    for (auto ch : juce::String ("ab"))
        editor.keyPressed (juce::KeyPress ((int) ch, {}, ch));
    editor.keyPressed (juce::KeyPress (juce::KeyPress::homeKey));
    // Forty characters meet room for 30 - 2 = 28, so 28 go in before "ab" and the caret ends
    // behind them. The clipboard is shared with other programs, so it is filled right before the
    // paste.
    juce::SystemClipboard::copyTextToClipboard (juce::String::repeatedString ("x", 40));
    editor.keyPressed (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 'v'));
    host.settle();
    EXPECT_EQ (modal.titleInput.getText(), juce::String::repeatedString ("x", 28) + "ab");
    EXPECT_EQ (editor.getCaretPosition(), 28);
}

/** The controls of a room form, around the visibility row: those below the entry block and those above it. */
struct FormControls
{
    // Everything here is borrowed: the dialog and its controls belong to the test and must outlive
    // the call.
    Modal& modal;
    Choice& visibility;
    std::vector<juce::Component*> below, above;
};

// Dialog coordinates make places comparable even when the card between the dialog and the control
// moves.
juce::Rectangle<int> placeOf (Modal& modal, juce::Component& c) { return modal.getLocalArea (&c, c.getLocalBounds()); }

// getComponentAt gives the innermost component, so a child of the control counts as the control. A
// point that meets nothing gives null, for which isParentOf is false.
bool hits (Modal& modal, juce::Point<int> p, juce::Component& c)
{
    auto* hit = modal.getComponentAt (p);
    return hit == &c || c.isParentOf (hit);
}

/** Clicks "비공개", then "공개", as the user does: the card changes its height, and every control
    below the entry block stays where it was, so that a press at its place still lands on it;
    the old places of the controls above it stay on the card, off the backdrop that closes it. */
void expectVisibilityKeepsThePlaces (FormControls form)
{
    // Item 1 is private, item 0 public. The form must start out public, as otherwise the first
    // click would change no height and fail; it ends public again.
    for (const int item : { 1, 0 })
    {
        const auto label = item == 1 ? "비공개" : "공개";
        // Measured anew in each pass, so the second click is compared with the private layout and
        // not with the first one.
        const auto card = form.modal.layoutCard();
        std::vector<juce::Rectangle<int>> below, above;
        for (auto* c : form.below)
            below.push_back (placeOf (form.modal, *c));
        for (auto* c : form.above)
            above.push_back (placeOf (form.modal, *c));

        test::clickInWindow (form.visibility, form.visibility.itemBounds (item).getCentre());
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_EQ (form.visibility.getSelectedId(), item == 1 ? "private" : "public") << label;
        EXPECT_NE (form.modal.layoutCard().getHeight(), card.getHeight()) << label;
        // With the height changed and the bottom kept, the top edge is what moves.
        EXPECT_EQ (form.modal.layoutCard().getBottom(), card.getBottom()) << label;
        for (size_t i = 0; i < form.below.size(); ++i)
        {
            EXPECT_EQ (placeOf (form.modal, *form.below[i]).toString(), below[i].toString()) << label << ", below " << i;
            // Equal bounds alone would miss a control that something else now covers, so the old
            // centre is also hit tested.
            EXPECT_TRUE (hits (form.modal, below[i].getCentre(), *form.below[i])) << label << ", below " << i;
        }
        for (size_t i = 0; i < form.above.size(); ++i)
            EXPECT_TRUE (form.modal.layoutCard().contains (above[i].getCentre())) << label << ", above " << i;
    }
}

TEST (CreateRoomModal, VisibilityMovesNoControlBelowIt)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    CreateRoomModal modal (host.core());
    ASSERT_TRUE (host.show (modal, 520, 680));
    modal.titleInput.setText (u ("금요일합주"), true);
    expectVisibilityKeepsThePlaces ({ modal, modal.visibilityChoice,
                                      { &modal.capacitySelect, &modal.cancelButton, &modal.createButton },
                                      { &modal.titleInput, &modal.introInput, &modal.visibilityChoice } });
    EXPECT_EQ (modal.titleInput.getText(), u ("금요일합주"));
}

TEST (RoomSettingsModal, VisibilityMovesNoControlBelowIt)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    // The settings form works on the current room, so one has to be entered before the dialog is
    // built.
    ASSERT_TRUE (host.enterOwnRoom (u ("있던 방")));
    RoomSettingsModal modal (host.core());
    ASSERT_TRUE (host.show (modal, 560, 800));
    ASSERT_EQ (modal.visibilityChoice.getSelectedId(), "private");
    // From the room's own "비공개": first to "공개", then back.
    test::clickInWindow (modal.visibilityChoice, modal.visibilityChoice.itemBounds (0).getCentre());
    ASSERT_EQ (modal.visibilityChoice.getSelectedId(), "public");
    expectVisibilityKeepsThePlaces ({ modal, modal.visibilityChoice,
                                      { &modal.capacitySelect, &modal.closeButton, &modal.cancelButton, &modal.saveButton },
                                      { &modal.nameInput, &modal.introInput, &modal.visibilityChoice } });
}

/** Both rooms on the fake: a private one, then (after leaving it through the question) one that
    asks for approval; the second attempt while still in a room fails in the footer. */
TEST (CreateRoomModal, CreatesPrivateAndApprovalRooms)
{
    test::UiHost host;
    test::LobbyRoot root (host);
    ASSERT_TRUE (root.shown);
    const auto& state = host.core().appStore().state();

    root.view.homeScreen().openCreateRoom();
    ASSERT_TRUE (host.settle ([&] { return root.open<CreateRoomModal>() != nullptr; }));
    auto* modal = root.open<CreateRoomModal>();
    // The outer blanks must be gone from the stored title, while the one between the words stays.
    modal->titleInput.setText (u ("  비밀 합주  "), true);
    modal->introInput.setText (u ("조용히 연습해요"), true);
    modal->visibilityChoice.setSelectedId ("private");
    modal->updateSubmitButton();
    modal->capacitySelect.setSelectedId ("3", true);
    modal->createButton.clicked();
    // Read before anything settles: the label changes with the click, not with the answer.
    EXPECT_EQ (modal->createButton.getButtonText(), u ("만드는 중…"));
    ASSERT_TRUE (host.settle ([&] { return state.currentRoom.has_value(); }));
    EXPECT_EQ (state.currentRoom->title, u ("비밀 합주"));
    EXPECT_EQ (state.currentRoom->description, u ("조용히 연습해요"));
    EXPECT_EQ (state.currentRoom->type, "private");
    EXPECT_EQ (state.currentRoom->capacity, 3);
    EXPECT_TRUE (state.currentRoom->inviteCode.has_value());
    // From here on the old dialog pointer is dead; it is fetched again once the second form is
    // open.
    ASSERT_TRUE (host.settle ([&] { return root.open<CreateRoomModal>() == nullptr; })); // the room screen took over

    // Minimising brings the home screen back while the room is still joined, which is what makes
    // the next request to create ask first.
    root.view.setJamMinimised (true);
    ASSERT_TRUE (host.settle ([&] { return root.view.homeScreen().isVisible(); }));
    root.view.homeScreen().openCreateRoom();
    auto* leave = root.open<LeaveConfirmModal>();
    ASSERT_NE (leave, nullptr);
    EXPECT_EQ (leave->confirmButton.getButtonText(), u ("나가고 만들기"));
    leave->confirmButton.clicked();
    ASSERT_TRUE (host.settle ([&] { return root.open<CreateRoomModal>() != nullptr; }));
    // The form opens only after the leaving is done, so the new room never competes with the old
    // one.
    EXPECT_FALSE (state.currentRoom.has_value());
    modal = root.open<CreateRoomModal>();
    modal->titleInput.setText (u ("승인 합주"), true);
    modal->entryChoice.setSelectedId ("approval");
    modal->updateSubmitButton();
    modal->titleInput.onReturn();
    ASSERT_TRUE (host.settle ([&] { return state.currentRoom.has_value(); }));
    // Neither the type nor the capacity was touched in this second form: they come from its
    // defaults, not from the private room of three made before.
    EXPECT_EQ (state.currentRoom->type, "public");
    EXPECT_EQ (state.currentRoom->entryMode, juce::String ("approval"));
    EXPECT_EQ (state.currentRoom->capacity, 6);
}

TEST (CreateRoomModal, AlreadyInARoomShowsInTheFooterUntilTyping)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (host.enterOwnRoom (u ("있던 방")));
    // Shown directly, without the home screen's question about leaving, so that the service itself
    // refuses the second room.
    CreateRoomModal modal (host.core());
    ASSERT_TRUE (host.show (modal, 600, 700));
    modal.titleInput.setText (u ("두 번째 방"), true);
    modal.submit();
    ASSERT_TRUE (host.settle ([&] { return ! modal.isBusy(); }));
    EXPECT_EQ (host.core().appStore().state().currentRoom->title, u ("있던 방"));
    EXPECT_EQ (modal.footer.getMessage(), u ("이미 다른 방에 있어요"));
    modal.createButton.clicked(); // pressing again keeps the message until the answer
    EXPECT_EQ (modal.footer.getMessage(), u ("이미 다른 방에 있어요"));
    // The second answer must be in before typing starts, since it could set the message again
    // afterwards.
    ASSERT_TRUE (host.settle ([&] { return ! modal.isBusy(); }));
    modal.introInput.setText ("x", true);
    ASSERT_TRUE (host.settle ([&] { return modal.footer.getMessage().isEmpty(); }));
    EXPECT_TRUE (modal.footer.getMessage().isEmpty());
    EXPECT_EQ (modal.createButton.getButtonText(), u ("방 만들기"));
}

} // namespace
} // namespace ravu::ui
