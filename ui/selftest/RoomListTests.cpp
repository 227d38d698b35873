// The room list group: rooms that are gone leave the public list.
#include "ui/selftest/RoomListTests.h"

#include "core/base/Text.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
// Shared by the step that puts the empty room into the store and the later check that looks for
// it.
const char* const zeroRoomId = "r_zero_selftest";
} // namespace

// The lone-room sequence must come first: it fills kept, and the closed-card sequence puts that
// same room back into the store.
void RoomListTests::build (UiSelfTest& t)
{
    auto group = std::make_shared<RoomListTests> (t);
    group->addSection (utf8 ("방 목록: 혼자 있던 공개 방에서 나가기"));
    group->addLeaveLoneRoomSteps();
    group->addSection (utf8 ("방 목록: 닫힌 방 카드를 누르면"));
    group->addClosedCardSteps();
}

// A card that exists but is not showing counts as absent, and so does any card while there is no
// home screen. Null alone therefore does not prove that a room is off the list, so the absence
// checks pair it with a store lookup.
juce::Component* RoomListTests::roomsStep2 (const juce::String& roomId) const
{
    if (auto* h = home())
        for (auto* card : h->roomCards())
            if (card->isShowing() && card->getRoom().id == roomId)
                return card;
    return nullptr;
}

void RoomListTests::roomsStep1()
{
    if (! expect (kept.id.isNotEmpty(), utf8 ("나온 공개 방")))
        return;
    auto& store = core.appStore();
    check (store.findPublicRoom (kept.id) == nullptr && roomsStep2 (kept.id) == nullptr, utf8 ("다시 받은 목록에도 없음 (카드 없음)"));
    // The copy keeps the type, title and capacity of kept under an id of its own, so it stands for
    // an ordinary public room whose one oddity is having no members.
    auto empty = kept;
    empty.id = zeroRoomId;
    empty.memberCount = 0;
    empty.members.clear();
    store.upsertPublicRoom (empty);
}

/** A public room its maker leaves alone is off the list at once and after the list comes again;
    a room of no members never shows. */
void RoomListTests::addLeaveLoneRoomSteps()
{
    t.addGoHomeSteps();
    step ([this] {
        if (auto* hc = core.homeController())
        {
            core::RoomCreate r;
            r.type = "public";
            r.entryMode = juce::String ("instant");
            r.title = utf8 ("혼자 공개 방");
            r.capacity = 6;
            hc->createRoom (r, [] (auto) {});
        }
    }, 0);
    wait (utf8 ("공개 방에 들어감"), [this] { return t.roomScreenShown(); }, 4000);
    step ([this] {
        const auto& room = core.appStore().state().currentRoom;
        if (! expect (room.has_value() && jam() != nullptr, utf8 ("공개 방의 합주 화면")))
            return;
        // Copied whole before the leave click: the later lookups need the id after the room is
        // left, and the closed-card sequence needs the full room to put back.
        kept = *room;
        t.clickLeaveButton();
    }, 300);
    step ([this] { t.clickLeaveButton(); }, 0);
    wait (utf8 ("나가서 홈"), [this] { return t.atHome(); }, 4000);
    step ([this] {
        // An empty id means no room was captured, and a lookup that finds nothing would then prove
        // nothing.
        if (expect (kept.id.isNotEmpty(), utf8 ("나온 공개 방")))
            check (core.appStore().findPublicRoom (kept.id) == nullptr, utf8 ("나가자마자 목록에 없음"));
    }, 1500);
    step ([this] { roomsStep1(); }, 300);
    step ([this] {
        check (core.appStore().findPublicRoom (zeroRoomId) == nullptr && roomsStep2 (zeroRoomId) == nullptr, utf8 ("0명 방은 보이지 않음"));
    }, 150);
}

/** The card of a room that has closed meanwhile says so when clicked and leaves the list. */
void RoomListTests::addClosedCardSteps()
{
    t.addClickSidebarItem (utf8 ("공개 방"));
    // Upserting the saved copy brings back a card for a room already left, without creating a room
    // again.
    step ([this] {
        if (expect (kept.id.isNotEmpty(), utf8 ("나온 공개 방")))
            core.appStore().upsertPublicRoom (kept);
    }, 300);
    wait (utf8 ("닫힌 방 카드가 보임"), [this] { return roomsStep2 (kept.id) != nullptr; }, 4000);
    step ([this] {
        if (auto* card = roomsStep2 (kept.id))
            t.clickRoomCard (*card);
    }, 0);
    wait (utf8 ("\"이미 닫힌 방이에요\" 토스트"), [this] { return t.hasToastTitled (utf8 ("이미 닫힌 방이에요")); }, 4000);
    step ([this] {
        // A missing root view fails the dialog check rather than passing it.
        auto* r = root();
        check (core.appStore().findPublicRoom (kept.id) == nullptr && roomsStep2 (kept.id) == nullptr, utf8 ("목록에서 빠짐"));
        check (r != nullptr && r->joinFailDialog() == nullptr, utf8 ("입장 실패 창은 뜨지 않음"));
        check (! inRoom(), utf8 ("들어가지 않음"));
    }, 300);
}

} // namespace ravu::ui
