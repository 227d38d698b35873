// The room list and jam-server drop groups: rooms that are gone leave the public list, and
// quick entering and leaving survives a jam server that cannot be reached.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
const char* const zeroRoomId = "r_zero_selftest";
// Under the top-level domain reserved never to resolve.
const char* const unreachableJamHost = "jam.selftest.invalid";
} // namespace

//==============================================================================
void UiSelfTest::addAooDropTests()
{
    auto saved = std::make_shared<std::pair<juce::String, int>>();
    auto leave = [this] {
        leaveAnyRoom();
    };

    addSection (utf8 ("AOO 끊김: 빠르게 나갔다 들어가기"));
    addStep ([this, saved, leave] {
        leave();
        if (auto* fake = core.fakeServer())
        {
            *saved = fake->jamServer();
            fake->setJamServer (unreachableJamHost, 10998);
        }
    }, 0);
    addWait (utf8 ("홈 (방 밖)"), [this] { return atHome(); }, 4000);
    for (int i = 0; i < 10; ++i)
    {
        addEnterRoomSteps (false);
        addStep (leave, 0);
        addWait (utf8 ("나감"), [this] { return ! inRoom() && jam() == nullptr; }, 4000);
        addStep ({}, 100);
    }
    addEnterRoomSteps (false);
    // The room's jam server cannot be reached: wait until the session gives up on it and the
    // connection banner says so (the check then tells which part is missing).
    addWaitOr (utf8 ("합주 서버에 붙지 못함"), [this] {
        auto* session = core.jamSession();
        return session != nullptr && session->linkProblem() != core::JamSession::none
               && core.connectionWatch().state() == core::ConnectionWatch::lost;
    }, 15000, [] {});
    addStep ([this, saved] { aooDropStep1 (*saved); }, 300);
}

void UiSelfTest::aooDropStep1 (const std::pair<juce::String, int>& saved)
{
    auto* session = core.jamSession();
    auto* engine = core.engine();
    const int phase = session != nullptr ? (int) session->state() : -1;
    const bool serverDown = session != nullptr && session->linkProblem() != core::JamSession::none;
    const int banner = (int) core.connectionWatch().state();
    info ("aoodrop phase=" + juce::String (phase) + " serverDown=" + (serverDown ? "1" : "0") + " toast=" + juce::String (banner));
    check (session != nullptr && inRoom() && phase != core::JamSession::joined && (engine == nullptr || ! engine->isServerConnected()),
           utf8 ("앱이 살아 있고 합주 서버에 붙지 못한 상태"));
    check (serverDown && banner == core::ConnectionWatch::lost, utf8 ("붙지 못하면 끊김으로 보인다 (\"연결이 끊겼어요\")"));
    if (auto* hc = core.homeController())
        hc->leaveRoom();
    if (auto* fake = core.fakeServer(); fake != nullptr && saved.first.isNotEmpty())
        fake->setJamServer (saved.first, saved.second);
}

//==============================================================================
juce::Component* UiSelfTest::roomsStep2 (const juce::String& roomId) const
{
    if (auto* h = home())
        for (auto* card : h->roomCards())
            if (card->isShowing() && card->getRoom().id == roomId)
                return card;
    return nullptr;
}

void UiSelfTest::roomsStep1 (core::Room& kept)
{
    if (! expect (kept.id.isNotEmpty(), utf8 ("나온 공개 방")))
        return;
    auto& store = core.appStore();
    check (store.findPublicRoom (kept.id) == nullptr && roomsStep2 (kept.id) == nullptr, utf8 ("다시 받은 목록에도 없음 (카드 없음)"));
    auto empty = kept;
    empty.id = zeroRoomId;
    empty.memberCount = 0;
    empty.members.clear();
    store.upsertPublicRoom (empty);
}

void UiSelfTest::addRoomsTests()
{
    auto kept = std::make_shared<core::Room>();
    kept->type = "public";
    kept->capacity = 6;
    auto gone = [this, kept] { return core.appStore().findPublicRoom (kept->id) == nullptr && roomsStep2 (kept->id) == nullptr; };

    addSection (utf8 ("방 목록: 혼자 있던 공개 방에서 나가기"));
    addGoHomeSteps();
    addStep ([this] {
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
    addWait (utf8 ("공개 방에 들어감"), [this] { return roomScreenShown(); }, 4000);
    addStep ([this, kept] {
        const auto& room = core.appStore().state().currentRoom;
        if (! expect (room.has_value() && jam() != nullptr, utf8 ("공개 방의 합주 화면")))
            return;
        *kept = *room;
        clickLeaveButton();
    }, 300);
    addStep ([this] { clickLeaveButton(); }, 0);
    addWait (utf8 ("나가서 홈"), [this] { return atHome(); }, 4000);
    addStep ([this, kept] {
        if (expect (kept->id.isNotEmpty(), utf8 ("나온 공개 방")))
            check (core.appStore().findPublicRoom (kept->id) == nullptr, utf8 ("나가자마자 목록에 없음"));
    }, 1500);
    addStep ([this, kept] { roomsStep1 (*kept); }, 300);
    addStep ([this] {
        check (core.appStore().findPublicRoom (zeroRoomId) == nullptr && roomsStep2 (zeroRoomId) == nullptr, utf8 ("0명 방은 보이지 않음"));
    }, 150);

    addSection (utf8 ("방 목록: 닫힌 방 카드를 누르면"));
    addClickSidebarItem (utf8 ("공개 방"));
    addStep ([this, kept] {
        if (expect (kept->id.isNotEmpty(), utf8 ("나온 공개 방")))
            core.appStore().upsertPublicRoom (*kept);
    }, 300);
    addWait (utf8 ("닫힌 방 카드가 보임"), [this, kept] { return roomsStep2 (kept->id) != nullptr; }, 4000);
    addStep ([this, kept] {
        if (auto* card = roomsStep2 (kept->id))
            clickRoomCard (*card);
    }, 0);
    addWait (utf8 ("\"이미 닫힌 방이에요\" 토스트"), [this] { return hasToastTitled (utf8 ("이미 닫힌 방이에요")); }, 4000);
    addStep ([this, gone] {
        auto* r = root();
        check (gone(), utf8 ("목록에서 빠짐"));
        check (r != nullptr && r->joinFailDialog() == nullptr, utf8 ("입장 실패 창은 뜨지 않음"));
        check (! inRoom(), utf8 ("들어가지 않음"));
    }, 300);
}

} // namespace ravu::ui
