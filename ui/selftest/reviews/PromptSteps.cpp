// The prompt after leaving a room.
#include "ui/selftest/reviews/ReviewTests.h"

#include "core/model/DisplayName.h"

namespace ravu::ui::reviews
{

// Notes the current room and the names of its other members, prepares the fake service and then
// leaves. The notes come first because the later steps compare the prompt with the room that was
// left. With four members including the signed-in user, run.count is 3.
void ReviewTests::addReviewLeaveAndRecordSteps()
{
    step ([this] {
        auto* fake = core.fakeServer();
        const auto& room = core.appStore().state().currentRoom;
        if (! expect (fake != nullptr && room.has_value() && myId().isNotEmpty(), utf8 ("평가 권유: 지금 방")))
            return;
        run.roomId = room->id;
        run.roomTitle = room->title;
        run.names.clear();
        for (const auto& m : room->members)
            if (m.user.id != myId())
                run.names[m.user.id] = core::displayName (m.user);
        run.count = (int) run.names.size();
        // Earlier reviews are removed before leaving, so that the members rated by other sequences
        // count as unrated again.
        fake->clearMyReviews();
        fake->setTogetherMinutes (0);
        t.leaveAnyRoom();
    }, 0);
}

// Goes back into the room noted in run, so addReviewLeaveAndRecordSteps must have run before. It
// waits for both the room id and the jam screen, as the next leave reads the current room.
void ReviewTests::addReviewReenterSteps()
{
    step ([this] {
        if (auto* hc = core.homeController())
            hc->joinRoom (run.roomId, [] (auto) {});
    }, 0);
    wait (utf8 ("평가 권유: 다시 들어감"), [this] { return t.currentRoomId() == run.roomId && jam() != nullptr; }, 6000);
}

// The prompt after leaving a room.
void ReviewTests::addReviewPromptSteps()
{
    // The room is left four times: to use the toast's action, to rate the members until the toast
    // goes, to close it by hand, and to see that it stays away when the service has reviews
    // switched off.
    addReviewLeaveAndRecordSteps ();
    wait (utf8 ("평가 권유: 5분 채운 방을 나오면 토스트"), [this] { return promptToast() != nullptr; }, 4000);
    step ([this] {
        // In this lambda t is the toast and hides the self-test member of the same name.
        auto* t = promptToast();
        if (! expect (t != nullptr, utf8 ("평가 권유 토스트")))
            return;
        auto* action = t->getActionButton();
        const auto actionText = action != nullptr ? action->getButtonText() : juce::String();
        check (run.count > 0 && t->title == run.roomTitle && t->body == reviewableCount (run.count)
                   && actionText == rateText && t->getCloseButton().isVisible(),
               utf8 ("문구: ") + t->title + " / " + t->body + " / " + actionText);
        captureReviewsPng ("prompt");
    }, 7000);
    step ([this] {
        auto* t = promptToast();
        check (t != nullptr, utf8 ("7초 지나도 저절로 닫히지 않음"));
        if (t != nullptr && t->onAction)
            t->onAction();
    }, 0);
    wait (utf8 ("[평가하기] → 설정 › 계정 · 최근 함께한 멤버 보임 · 토스트 닫힘"), [this] {
        auto* s = settings();
        return s != nullptr && s->getCurrentPage() == 0 && s->isAccountMarkVisible() && promptToast() == nullptr && ! pending();
    }, 5000);
    step ([this] {
        captureReviewsPng ("prompt-settings");
        escapeTo (settings());
    }, 300);
    wait (utf8 ("설정 닫힘"), [this] { return settings() == nullptr; }, 3000);

    addReviewReenterSteps ();
    addReviewLeaveAndRecordSteps ();
    wait (utf8 ("평가 권유: 다시 나오면 토스트"), [this] { return promptToast() != nullptr; }, 4000);
    step ([this] { openSettings (0); }, 0);
    wait (utf8 ("최근 함께한 멤버 불러옴"), [this] { return recentLoaded(); }, 4000);
    step ([this] {
        auto* s = settings();
        const auto& p = core.appStore().state().pendingReviews;
        if (! expect (s != nullptr && p.has_value() && ! p->userIds.isEmpty(), utf8 ("설정·평가 권유")))
            return;
        // The pending list holds ids while the settings row is found by its shown name, so the
        // name noted before leaving is looked up. An unknown id gives an empty name.
        const auto it = run.names.find (p->userIds[0]);
        s->clickRecentRate (it != run.names.end() ? it->second : juce::String());
    }, 400);
    step ([this] {
        auto* s = settings();
        if (auto* pick = s != nullptr ? s->recentReviewPopover() : nullptr)
        {
            pick->toggleTag ("kind");
            pick->submit();
        }
    }, 0);
    wait (utf8 ("설정에서 한 명 평가 → N 이 하나 줄거나 0 이면 사라짐"), [this] {
        auto* t = promptToast();
        // Rating one member lowers the number in the toast, for example from 3 to 2. If there was
        // just one member, no one is left and the toast must be gone.
        if (run.count == 1)
            return t == nullptr;
        return t != nullptr && t->body == reviewableCount (run.count - 1);
    }, 4000);
    step ([this] { escapeTo (settings()); }, 300);
    wait (utf8 ("설정 닫힘"), [this] { return settings() == nullptr; }, 3000);
    step ([this] {
        const auto& p = core.appStore().state().pendingReviews;
        // With a single member the pending list is already gone here, so nothing is sent and the
        // next wait can pass at once.
        if (p.has_value())
            reviewAll (p->userIds);
    }, 0);
    wait (utf8 ("모두 평가 → 토스트 사라짐"), [this] { return promptToast() == nullptr && ! pending(); }, 4000);

    addReviewReenterSteps ();
    addReviewLeaveAndRecordSteps ();
    wait (utf8 ("평가 권유: 또 나오면 토스트"), [this] { return promptToast() != nullptr; }, 4000);
    step ([this] {
        if (auto* t = promptToast(); t != nullptr && t->onClose)
            t->onClose();
    }, 300);
    wait (utf8 ("닫기 → 사라짐"), [this] { return promptToast() == nullptr && ! pending(); }, 3000);
    // Sends a review after the toast was closed, then allows a second for any reaction before
    // checking that the prompt has not come back.
    step ([this] {
        if (! run.names.empty())
            reviewAll ({ run.names.begin()->first });
    }, 1000);
    step ([this] {
        check (promptToast() == nullptr && ! pending(), utf8 ("닫은 뒤 평가를 보내도 다시 뜨지 않음"));
    }, 0);

    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->reviewsEnabled = false;
    }, 0);
    addReviewReenterSteps ();
    addReviewLeaveAndRecordSteps ();
    wait (utf8 ("방 나감"), [this] { return t.homeShownOutsideRoom(); }, 6000);
    // An absent toast cannot be waited for, so this pause gives a late one time to appear before
    // the check.
    step ({}, 1500);
    step ([this] {
        check (promptToast() == nullptr && ! pending(), utf8 ("v0.11 전 서버: 토스트 없음"));
        // Switched on again so that steps running after this one find the service with reviews
        // enabled.
        if (auto* fake = core.fakeServer())
            fake->reviewsEnabled = true;
    }, 0);
    t.addToastClosedWait();
}

} // namespace ravu::ui::reviews
