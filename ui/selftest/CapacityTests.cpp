/*
 * Queues steps that take one room through several capacities and read what the create and settings
 * windows offer at each. The steps build on each other: the room is made with 6, set to 7 by the
 * fake server, renamed, lowered to 5 and then joined by two peers. Each step looks up the screen
 * and the modal again when it runs, and waits hold the run until the store's currentRoom or the
 * open modal shows the last change. The helpers turn a select or a drawn area into text, so a
 * failed check prints what was found.
 */
#include "ui/selftest/CapacityTests.h"
#include "ui/selftest/StepColours.h"

#include "core/base/Text.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/RoomSettingsModal.h"
#include "ui/toolkit/Fonts.h"

namespace ravu::ui
{
using core::text::utf8;

namespace
{
/** The select's items joined by ",", each disabled one followed by "(x)". */
juce::String choiceListText (const Select& select)
{
    // Items are enabled by id, not by index, so each index is first turned into its id. A select
    // offering 2 to 4 with 2 disabled reads "2명(x),3명,4명".
    juce::StringArray items;
    for (int i = 0; i < select.getNumItems(); ++i)
        items.add (select.getItemText (i) + (select.isItemEnabled (select.getItemId (i)) ? "" : "(x)"));
    return items.joinIntoString (",");
}

// Null without a room screen, without an open modal, or when the open modal is of another kind, so
// callers test the result before they use it.
RoomSettingsModal* roomSettings (const UiSelfTest& t)
{
    auto* j = t.jam();
    return j != nullptr ? dynamic_cast<RoomSettingsModal*> (j->openModal()) : nullptr;
}

/** Clicks the room screen's settings button, then waits for the settings to have opened. */
void addOpenSettingsSteps (UiSelfTest& t)
{
    // The click is skipped without a room screen; the wait below then finds no settings window.
    t.addStep ([&t] {
        if (auto* j = t.jam())
            t.click (j->roomSettingsButton());
    }, 0);
    t.addModalOpenedWait (utf8 ("방 설정 창 열림"), [&t] { return roomSettings (t); });
}

/** Where the settings body's tertiary ink lies in the rows from top for height rows. */
juce::Rectangle<int> tertiaryInk (const juce::Image& image, int top, int height)
{
    // The box around all matching pixels, empty when there are none. The text is compared by this
    // box, which tells both its place and its extent.
    juce::Rectangle<int> ink;
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Faint edge pixels are dropped by alpha, and each channel may be off by 6 at most, so
            // other inks in the same rows do not widen the box.
            if (p.getAlpha() >= 160 && std::abs (p.getRed() - stepcolour::lightGrey.getRed()) <= 6
                && std::abs (p.getGreen() - stepcolour::lightGrey.getGreen()) <= 6 && std::abs (p.getBlue() - stepcolour::lightGrey.getBlue()) <= 6)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        }
    return ink;
}

/** What the settings body draws between the capacity select and "방 닫기" with more than two
    members: the note at Y + 59 in the tertiary ink, compared with the note's text drawn so apart,
    and the hairline at Y + 95 instead of Y + 71. */
juce::String crowdedNoteProblems (RoomSettingsModal& modal, int members)
{
    auto* body = modal.capacitySelect.getParentComponent();
    if (body == nullptr)
        return "no body";
    // The offsets 59, 71 and 95 count from 21 above the select. With the select at 221, y is 200:
    // the note is sought in rows 259 to 276 and the hairline in row 295.
    const int y = modal.capacitySelect.getY() - 21;
    // Drawn at scale 1 from the body's own bounds, so pixel rows equal the body's coordinates.
    // Places the body leaves unpainted stay transparent, which the test at Y+71 relies on.
    const auto image = body->createComponentSnapshot (body->getLocalBounds(), true, 1.0f);
    juce::String problems;
    // Column 4 lies left of the note, whose text starts at 18, so only a line running out to the
    // side is met here.
    const auto lineAt = [&image] (int row) {
        const auto p = image.getPixelAt (4, row);
        return p.getAlpha() == 255 && p == stepcolour::hairline;
    };
    if (! lineAt (y + 95))
        problems << "Y+95 " << image.getPixelAt (4, y + 95).toDisplayString (true) << " ";
    // Any paint at all in this row counts as a problem, since the hairline must have moved away
    // and not been drawn twice.
    if (image.getPixelAt (4, y + 71).getAlpha() != 0)
        problems << "Y+71 " << image.getPixelAt (4, y + 71).toDisplayString (true) << " ";
    // The reference strip has the body's width and the note's height of 18, so the text is fitted
    // into the same space as in the window.
    juce::Image wanted (juce::Image::ARGB, body->getWidth(), 18, true);
    {
        juce::Graphics g (wanted);
        g.setColour (stepcolour::lightGrey);
        g.setFont (theme::font (400, 12.0f));
        g.drawFittedText (utf8 ("지금 ") + juce::String (members) + utf8 ("명이 있어서 그보다 적게는 줄일 수 없어요"), 18, 0,
                          body->getWidth() - 36, 18, juce::Justification::topLeft, 3, 1.0f);
    }
    // Both images go through the same filter, so edge smoothing affects them alike. A reference
    // box at (18, 4) must be found at (18, y + 63) with the same size; no ink at all is a problem
    // too.
    const auto shown = tertiaryInk (image, y + 59, 18), rule = tertiaryInk (wanted, 0, 18);
    if (shown.isEmpty() || shown != rule + juce::Point<int> (0, y + 59))
        problems << utf8 ("안내 글 ") << UiSelfTest::boundsText (shown) << " / " << UiSelfTest::boundsText (rule + juce::Point<int> (0, y + 59));
    return problems;
}

/** With two more members the room holds three: the settings disable 2명, say why under the
    select in the tertiary ink and move the hairline down; the peers leave again afterwards. */
void addCrowdedRoomSteps (UiSelfTest& t, core::RavuCore& core)
{
    // The same ids add the peers and later remove them. The steps copy the list, because they run
    // after this function has returned.
    const juce::StringArray peers { "u_capacity_peer_1", "u_capacity_peer_2" };
    // -1 without a room, which matches neither awaited count.
    const auto memberCount = [&core] {
        const auto& room = core.appStore().state().currentRoom;
        return room.has_value() ? room->memberCount : -1;
    };
    t.addStep ([&core, peers] {
        if (auto* fake = core.fakeServer())
            for (auto& id : peers)
                fake->addRoomPeer (id, utf8 ("정원 멤버"), "guitar", false);
    }, 0);
    // The settings are opened only after the store has the new count, since the choices and the
    // note checked below depend on it.
    t.addWait (utf8 ("멤버 3명 (room.updated)"), [memberCount] { return memberCount() == 3; }, 3000);
    addOpenSettingsSteps (t);
    t.addStep ([&t] {
        auto* modal = roomSettings (t);
        if (! t.expect (modal != nullptr, utf8 ("방 설정 창 (3명 있는 방)")))
            return;
        const auto choices = choiceListText (modal->capacitySelect);
        // Only sizes below the member count are disabled: with three members 2 is out, while 3
        // itself can still be chosen.
        t.check (choices == utf8 ("2명(x),3명,4명,5명,6명"), utf8 ("3명 있는 방 · 2명만 비활성 (") + choices + ")");
        const auto problems = crowdedNoteProblems (*modal, 3);
        t.check (problems.isEmpty(), utf8 ("3명 있는 방 · 선택 아래 안내 글, 구분선은 Y+95 (") + problems + ")");
        t.click (modal->getCloseButton());
    }, 0);
    // Asks for the room screen too, so a lost screen does not pass for a closed window.
    t.addWait (utf8 ("방 설정 닫힘 (3명 있는 방)"), [&t] { return t.jam() != nullptr && t.jam()->openModal() == nullptr; }, 2000);
    t.addStep ([&core, peers] {
        if (auto* fake = core.fakeServer())
            for (auto& id : peers)
                fake->removeRoomPeer (id);
    }, 0);
    t.addWait (utf8 ("멤버 1명으로"), [memberCount] { return memberCount() == 1; }, 3000);
}
} // namespace

void CapacityTests::build (UiSelfTest& t) { std::make_shared<CapacityTests> (t)->addSteps(); }

void CapacityTests::addSteps()
{
    // Reads the store at the time of the call; -1 without a room keeps the capacity waits from
    // passing early.
    const auto capacity = [this] {
        const auto& room = core.appStore().state().currentRoom;
        return room.has_value() ? room->capacity : -1;
    };
    const auto capacityText = [capacity] { return juce::String (capacity()); };
    const auto settings = [this] { return roomSettings (t); };
    const auto noRoomModal = [this] {
        auto* j = jam();
        return j != nullptr && j->openModal() == nullptr;
    };
    const auto leave = [this] { t.leaveAnyRoom(); };
    // Both are needed: having left the room in the store, and the home screen being visible again.
    const auto backHome = [this] { return ! inRoom() && home() != nullptr && home()->isShowing(); };
    const auto fullChoices = utf8 ("2명,3명,4명,5명,6명");

    addSection (utf8 ("최대 인원 6"));
    step (leave, 0);
    wait (utf8 ("홈"), backHome, 6000);

    step ([this] {
        if (auto* h = home(); expect (h != nullptr, utf8 ("홈 화면")))
            h->openCreateRoom();
    }, 600);

    step ([this, fullChoices] {
        auto* h = home();
        auto* modal = h != nullptr ? dynamic_cast<CreateRoomModal*> (h->openModal()) : nullptr;
        if (! expect (modal != nullptr, utf8 ("새 합주실 창")))
            return;
        const auto t = choiceListText (modal->capacitySelect);
        check (t == fullChoices, utf8 ("새 합주실 · 최대 인원 선택지 2~6명 (") + t + ")");
        const auto shown = modal->capacitySelect.getText();
        check (modal->capacitySelect.getSelectedId() == "6" && shown == utf8 ("6명"), utf8 ("새 합주실 · 기본 6명 (") + shown + ")");
        modal->titleInput.setText (utf8 ("정원 시험 방"), false);
        modal->visibilityChoice.setSelectedId ("private");
        // The choice's change callback is run by hand after the id is set, and only when one is
        // attached.
        if (modal->visibilityChoice.onChange)
            modal->visibilityChoice.onChange();
        modal->submit();
    }, 0);

    wait (utf8 ("기본값으로 만든 방에 들어감"), [this] { return t.roomScreenShown(); }, 6000);

    step ([this, capacity, capacityText] {
        check (capacity() == 6, utf8 ("새 합주실 · 기본값 6 으로 만듦 (") + capacityText() + ")");
        // The settings offer no more than 6, so 7 can only come from the server's side.
        if (auto* fake = core.fakeServer())
            fake->setCurrentRoomCapacity (7);
    }, 0);

    // Without this wait the settings could open while the store still holds 6, and the extra line
    // for 7 would be absent.
    wait (utf8 ("정원 7 (room.updated)"), [capacity] { return capacity() == 7; }, 3000);

    step ([this] {
        auto* j = jam();
        if (expect (j != nullptr && j->roomSettingsButton().isShowing(), utf8 ("방 설정 버튼")))
            click (j->roomSettingsButton());
    }, 0);
    t.addModalOpenedWait (utf8 ("방 설정 창 열림"), [this] { return roomSettings (t); });

    step ([this, settings] {
        auto* modal = settings();
        if (! expect (modal != nullptr, utf8 ("방 설정 창 (7명 방)")))
            return;
        const auto t = choiceListText (modal->capacitySelect);
        // The current value 7 is added at the end so that the select can show it, but disabled so
        // that it cannot be picked anew.
        check (t == utf8 ("2명,3명,4명,5명,6명,7명(x)"), utf8 ("7명 방 · 선택지 2~6명 + 끝에 7명 비활성 (") + t + ")");
        const auto shown = modal->capacitySelect.getText();
        check (modal->capacitySelect.getSelectedId() == "7" && shown == utf8 ("7명"), utf8 ("7명 방 · 지금 값 7명으로 보임 (") + shown + ")");
        // Showing a value outside the usual choices must not count as an edit, or the save would
        // be open at once.
        check (! modal->hasChanges(), utf8 ("7명 방 · 열자마자는 바뀐 것 없음 (저장 흐림)"));
        modal->nameInput.setText (utf8 ("정원 시험 방 2"), false);
        modal->save();
    }, 0);

    wait (utf8 ("이름만 바꿔 저장 → 방 설정 닫힘"), noRoomModal, 3000);

    step ([this, capacity, capacityText] {
        const auto& room = core.appStore().state().currentRoom;
        // The store is read, not the request: a new title beside an unchanged 7 shows that the
        // save left the capacity alone.
        check (room.has_value() && room->title == utf8 ("정원 시험 방 2") && capacity() == 7,
               utf8 ("7명 방 · 인원을 안 바꾸고 저장하면 capacity 를 보내지 않음 (이름만 바뀌고 정원 ") + capacityText() + ")");
    }, 0);

    addOpenSettingsSteps (t);

    step ([this, settings] {
        auto* modal = settings();
        if (! expect (modal != nullptr, utf8 ("방 설정 창 (다시)")))
            return;
        modal->capacitySelect.setSelectedId ("5", true);
        check (modal->hasChanges(), utf8 ("7명 방 · 5명으로 바꾸면 저장할 수 있음"));
        modal->save();
    }, 0);

    // Waits for the window to close as well as for the new value, because the next steps open the
    // settings again.
    wait (utf8 ("정원 5 로 저장"), [capacity, noRoomModal] { return capacity() == 5 && noRoomModal(); }, 3000);

    addOpenSettingsSteps (t);

    step ([this, settings, fullChoices] {
        auto* modal = settings();
        if (! expect (modal != nullptr, utf8 ("방 설정 창 (5명 방)")))
            return;
        const auto t = choiceListText (modal->capacitySelect);
        // Once the room is back within 2 to 6, the extra line is gone and the list equals the one
        // for a new room.
        check (t == fullChoices, utf8 ("5명 방 · 7명 줄 없음 (") + t + ")");
        click (modal->getCloseButton());
    }, 0);

    wait (utf8 ("방 설정 닫힘"), noRoomModal, 2000);
    // The room has a capacity of 5 here and one member, so two peers fit and bring the count to
    // three.
    addCrowdedRoomSteps (t, core);
    step (leave, 0);
    wait (utf8 ("방에서 나감"), backHome, 6000);
}

} // namespace ravu::ui
