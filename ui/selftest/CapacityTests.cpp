// The capacity group: a room made with the default of six, raised to seven by the service (more than
// the settings offer), then renamed without touching the capacity and lowered to five.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/RoomSettingsModal.h"

namespace ravu::ui
{
using core::text::utf8;

namespace
{
/** The select's items joined by ",", each disabled one followed by "(x)". */
juce::String choiceListText (const Select& select)
{
    juce::StringArray items;
    for (int i = 0; i < select.getNumItems(); ++i)
        items.add (select.getItemText (i) + (select.isItemEnabled (select.getItemId (i)) ? "" : "(x)"));
    return items.joinIntoString (",");
}
} // namespace

void UiSelfTest::addCapacityTests()
{
    const auto capacity = [this] {
        const auto& room = core.appStore().state().currentRoom;
        return room.has_value() ? room->capacity : -1;
    };
    const auto capacityText = [capacity] { return juce::String (capacity()); };
    const auto settings = [this] {
        auto* j = jam();
        return j != nullptr ? dynamic_cast<RoomSettingsModal*> (j->openModal()) : nullptr;
    };
    const auto noRoomModal = [this] {
        auto* j = jam();
        return j != nullptr && j->openModal() == nullptr;
    };
    const auto clickSettingsButton = [this] {
        if (auto* j = jam())
            click (j->roomSettingsButton());
    };
    const auto leave = [this] { leaveAnyRoom(); };
    const auto backHome = [this] { return ! inRoom() && home() != nullptr && home()->isShowing(); };
    const auto fullChoices = utf8 ("2명,3명,4명,5명,6명");

    addSection (utf8 ("최대 인원 6"));
    addStep (leave, 0);
    addWait (utf8 ("홈"), backHome, 6000);

    addStep ([this] {
        if (auto* h = home(); expect (h != nullptr, utf8 ("홈 화면")))
            h->openCreateRoom();
    }, 600);

    addStep ([this, fullChoices] {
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
        if (modal->visibilityChoice.onChange)
            modal->visibilityChoice.onChange();
        modal->submit();
    }, 0);

    addWait (utf8 ("기본값으로 만든 방에 들어감"), [this] { return roomScreenShown(); }, 6000);

    addStep ([this, capacity, capacityText] {
        check (capacity() == 6, utf8 ("새 합주실 · 기본값 6 으로 만듦 (") + capacityText() + ")");
        if (auto* fake = core.fakeServer())
            fake->setCurrentRoomCapacity (7);
    }, 0);

    addWait (utf8 ("정원 7 (room.updated)"), [capacity] { return capacity() == 7; }, 3000);

    addStep ([this] {
        auto* j = jam();
        if (expect (j != nullptr && j->roomSettingsButton().isShowing(), utf8 ("방 설정 버튼")))
            click (j->roomSettingsButton());
    }, 600);

    addStep ([this, settings] {
        auto* modal = settings();
        if (! expect (modal != nullptr, utf8 ("방 설정 창 (7명 방)")))
            return;
        const auto t = choiceListText (modal->capacitySelect);
        check (t == utf8 ("2명,3명,4명,5명,6명,7명(x)"), utf8 ("7명 방 · 선택지 2~6명 + 끝에 7명 비활성 (") + t + ")");
        const auto shown = modal->capacitySelect.getText();
        check (modal->capacitySelect.getSelectedId() == "7" && shown == utf8 ("7명"), utf8 ("7명 방 · 지금 값 7명으로 보임 (") + shown + ")");
        check (! modal->hasChanges(), utf8 ("7명 방 · 열자마자는 바뀐 것 없음 (저장 흐림)"));
        modal->nameInput.setText (utf8 ("정원 시험 방 2"), false);
        modal->save();
    }, 0);

    addWait (utf8 ("이름만 바꿔 저장 → 방 설정 닫힘"), noRoomModal, 3000);

    addStep ([this, capacity, capacityText] {
        const auto& room = core.appStore().state().currentRoom;
        check (room.has_value() && room->title == utf8 ("정원 시험 방 2") && capacity() == 7,
               utf8 ("7명 방 · 인원을 안 바꾸고 저장하면 capacity 를 보내지 않음 (이름만 바뀌고 정원 ") + capacityText() + ")");
    }, 0);

    addStep (clickSettingsButton, 600);

    addStep ([this, settings] {
        auto* modal = settings();
        if (! expect (modal != nullptr, utf8 ("방 설정 창 (다시)")))
            return;
        modal->capacitySelect.setSelectedId ("5", true);
        check (modal->hasChanges(), utf8 ("7명 방 · 5명으로 바꾸면 저장할 수 있음"));
        modal->save();
    }, 0);

    addWait (utf8 ("정원 5 로 저장"), [capacity, noRoomModal] { return capacity() == 5 && noRoomModal(); }, 3000);

    addStep (clickSettingsButton, 600);

    addStep ([this, settings, fullChoices] {
        auto* modal = settings();
        if (! expect (modal != nullptr, utf8 ("방 설정 창 (5명 방)")))
            return;
        const auto t = choiceListText (modal->capacitySelect);
        check (t == fullChoices, utf8 ("5명 방 · 7명 줄 없음 (") + t + ")");
        click (modal->getCloseButton());
    }, 0);

    addWait (utf8 ("방 설정 닫힘"), noRoomModal, 2000);
    addStep (leave, 0);
    addWait (utf8 ("방에서 나감"), backHome, 6000);
}

} // namespace ravu::ui
