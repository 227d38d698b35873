// The modal header group: four dialogs whose height changes after they open, each header row
// checked after the change, each dialog closed by the control its header offers.
#include "ui/selftest/ModalHeaderTests.h"

#include "core/base/Text.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/JoinCodeModal.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Modal.h"

namespace ravu::ui
{
using core::text::utf8;

namespace
{
int cardHeight (juce::Component* modal)
{
    auto* m = dynamic_cast<Modal*> (modal);
    return m != nullptr ? m->layoutCard().getHeight() : 0;
}

/** The dialog the home screen holds open, or null. */
juce::Component* homeModal (const UiSelfTest& t)
{
    auto* h = t.home();
    return h != nullptr ? h->openModal() : nullptr;
}
} // namespace

void ModalHeaderTests::build (UiSelfTest& t) { std::make_shared<ModalHeaderTests> (t)->addSteps(); }

void ModalHeaderTests::addSteps()
{
    addSection (utf8 ("높이가 바뀐 창의 머리줄·닫기 버튼"));
    step ([this] {
        t.leaveAnyRoom();
    }, 0);
    wait (utf8 ("공개 방"), [this] {
        auto* h = home();
        return ! inRoom() && h != nullptr && h->isShowing();
    }, 6000);
    auto noModal = [this] { return home() != nullptr && homeModal (t) == nullptr; };

    // Add friend: "요청" with the id still empty shows an error line and the card grows.
    step ([this] { if (auto* h = home()) h->openAddFriendModal(); }, 0);
    t.addModalOpenedWait (utf8 ("친구 추가 창 열림"), [this] { return homeModal (t); });
    step ([this] {
        auto* modal = homeModal (t);
        if (! expect (modal != nullptr, utf8 ("친구 추가 창")))
            return;
        savedCardHeight = cardHeight (modal);
        if (auto* request = UiSelfTest::findButtonByText (*modal, utf8 ("요청")))
            click (*request);
    }, 0);
    wait (utf8 ("빈 칸 오류로 창이 커짐"), [this] { return cardHeight (homeModal (t)) > savedCardHeight; }, 2000);
    step ([this] {
        auto* modal = homeModal (t);
        if (modal != nullptr)
            check (cardHeight (modal) > savedCardHeight, utf8 ("오류 문구로 창이 커짐"));
        t.checkModalHeader (modal, utf8 ("친구 추가 · 빈 칸 오류"), true);
        t.clickModalClose (modal, true);
    }, 0);
    wait (utf8 ("친구 추가 → 닫기 버튼으로 닫힘"), noModal, 2000);

    // Join by code: a code of no room marks the cells; the card keeps its height.
    step ([this] { if (auto* h = home()) h->openJoinCodeModal(); }, 0);
    t.addModalOpenedWait (utf8 ("코드로 입장 창 열림"), [this] { return homeModal (t); });
    step ([this] {
        auto* modal = dynamic_cast<JoinCodeModal*> (homeModal (t));
        if (! expect (modal != nullptr, utf8 ("코드로 입장 창")))
            return;
        savedCardHeight = cardHeight (modal);
        // The fake opens a room for every well-formed code it does not know; an "O" is in no code.
        modal->codeInput.setCode ("NOROOM");
        modal->submit();
    }, 300);
    wait (utf8 ("없는 코드 오류"), [this] {
        auto* modal = dynamic_cast<JoinCodeModal*> (homeModal (t));
        return modal != nullptr && modal->hasCodeError();
    }, 3000);
    step ([this] {
        auto* modal = homeModal (t);
        if (! expect (modal != nullptr, utf8 ("코드로 입장 창")))
            return;
        check (cardHeight (modal) == savedCardHeight, utf8 ("코드로 입장 · 오류 뒤 높이 그대로"));
        t.checkModalHeader (modal, utf8 ("코드로 입장 · 없는 코드 오류"), false);
        t.clickModalClose (modal, false);
    }, 0);
    wait (utf8 ("코드로 입장 → 취소로 닫힘"), noModal, 2000);

    // Create room: choosing private drops the entry rows and changes the height.
    step ([this] { if (auto* h = home()) h->openCreateRoom(); }, 0);
    t.addModalOpenedWait (utf8 ("방 만들기 창 열림"), [this] { return homeModal (t); });
    step ([this] {
        auto* modal = homeModal (t);
        if (! expect (modal != nullptr, utf8 ("방 만들기 창")))
            return;
        savedCardHeight = cardHeight (modal);
        if (auto* create = dynamic_cast<CreateRoomModal*> (modal))
        {
            create->visibilityChoice.setSelectedId ("private");
            if (create->visibilityChoice.onChange)
                create->visibilityChoice.onChange();
        }
    }, 0);
    wait (utf8 ("비공개로 창 높이가 바뀜"), [this] {
        auto* modal = homeModal (t);
        return modal != nullptr && cardHeight (modal) != savedCardHeight;
    }, 2000);
    step ([this] {
        auto* modal = homeModal (t);
        if (modal != nullptr)
            check (cardHeight (modal) != savedCardHeight, utf8 ("공개 설정으로 높이가 바뀜"));
        t.checkModalHeader (modal, utf8 ("방 만들기 · 비공개로"), false);
        t.clickModalClose (modal, false);
    }, 0);
    wait (utf8 ("방 만들기 → 취소로 닫힘"), noModal, 2000);

    // Settings, account page: the e-mail and password errors, then the close button.
    step ([this] {
        auto* r = root();
        if (r != nullptr && r->onOpenSettings)
            r->onOpenSettings (0);
    }, 0);
    t.addModalOpenedWait (utf8 ("설정 창"), [this] { return t.findSettingsModal(); });
    step ([this] {
        auto* settings = dynamic_cast<SettingsModal*> (t.findSettingsModal());
        if (! expect (settings != nullptr, utf8 ("설정")))
            return;
        const auto errors = settings->describeAccountErrors();
        check (errors == utf8 ("이메일을 입력해 주세요|현재 비밀번호를 입력해 주세요"),
               utf8 ("이메일·비밀번호 오류 문구 (") + errors + ")");
    }, 0);
    step ([this] {
        auto* settings = dynamic_cast<SettingsModal*> (t.findSettingsModal());
        if (! expect (settings != nullptr, utf8 ("설정")))
            return;
        const auto c = settings->cardBounds();
        auto& close = settings->getCloseButton();
        const auto b = close.getBounds();
        check (c.contains (b) && b.getY() == c.getY() + 16,
               utf8 ("설정 · 오류 뒤 닫기 버튼이 상자 안 (") + UiSelfTest::boundsText (b) + " / " + UiSelfTest::boundsText (c) + ")");
        click (close);
    }, 0);
    wait (utf8 ("설정 → 닫기 버튼으로 닫힘"), [this] { return t.findSettingsModal() == nullptr; }, 2000);
}

} // namespace ravu::ui
