// The moderation group: the room chat's server history, resending and the flood notice; reports
// from the room, from the settings' recent members and about friends never played with, with
// the service's refusals; sanction notices, the removed photo, a suspension and raised terms.
// The suspension and the terms remake the root view: every step reaches it afresh.
#include "ui/selftest/ModerationTests.h"

#include "core/base/IsoTime.h"
#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "ui/app/NotificationList.h"
#include "ui/app/SanctionRow.h"
#include "ui/modals/ProfileDialogHost.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/ReportModal.h"
#include "ui/modals/SettingsModal.h"
#include "ui/screens/ChatView.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/KoreanDate.h"
#include "ui/toolkit/SanctionTexts.h"

namespace ravu::ui
{
using core::text::utf8;

namespace
{
juce::String num (int v) { return juce::String (v); }
int64_t wallClockMs() { return juce::Time::currentTimeMillis(); }

using Entry = core::ChatChannel::Entry;

/** The dialog a slot shows: a profile slot holds its dialog inside a host layer. */
Modal* dialogOf (juce::Component* slot)
{
    // A null slot fails both casts and gives null, so callers need not test the slot first.
    if (auto* host = dynamic_cast<ProfileDialogHost*> (slot))
        return host->shown();
    return dynamic_cast<Modal*> (slot);
}

/** A profile's more-menu, null while it is closed. */
ProfileModal::MoreMenu* menuOf (ProfileModal* p) { return p != nullptr ? UiSelfTest::findOfType<ProfileModal::MoreMenu> (p) : nullptr; }

// Waits use this rather than a bare pointer test, so the steps after them find a button that can
// be clicked.
bool moreShowing (ProfileModal* p) { return p != nullptr && p->moreButton.isShowing(); }

/** The profile still offers its photo to report: it has one and this viewer has not reported it. */
bool photoStillReportable (const core::UserProfile& profile)
{
    return profile.user.photoVersion.has_value() && ! (profile.report.has_value() && profile.report->photoReported);
}

// The report dialog's notices, whole: the start that says what goes with the report, then the
// sentence every notice closes with.
const char* const closingSentence = " 신고한 사실은 상대에게 알리지 않아요.";
// Starts with a space, as the closing sentence does, so reportNotice() can join the parts without
// adding separators.
const char* const photoSentence = " 신고하면 상대의 지금 프로필 사진이 함께 전달돼요.";
juce::String reportNotice (const char* start, const char* then = "") { return utf8 (start) + utf8 (then) + utf8 (closingSentence); }

// Passes the account's names through core::displayName(), so the expected text follows the app's
// own naming rule. Without a fake server or an account for the id, the id itself is returned.
juce::String nicknameOf (core::FakeRavuServer* fake, const char* id)
{
    const auto* a = fake != nullptr ? fake->accountOf (id) : nullptr;
    if (a == nullptr)
        return id;
    core::UserPublic user;
    user.username = a->username;
    user.nickname = a->nickname;
    return core::displayName (user);
}
// Points at the session's live list and is null outside a jam session. The list can grow between
// steps, so callers fetch it again in each step or poll and do not keep the pointer.
const std::vector<Entry>* chatEntries (core::RavuCore& core)
{
    auto* session = core.jamSession();
    return session != nullptr ? &session->chat().entries : nullptr;
}

// The pointer goes into the live list, so it is good only until an entry is added; the waits ask
// for it again on each poll.
const Entry* lastChatEntry (core::RavuCore& core)
{
    auto* e = chatEntries (core);
    return e != nullptr && ! e->empty() ? &e->back() : nullptr;
}

/** Sends the text the way the chat input's send does. */
void sendThroughScreen (UiSelfTest& t, const char* text)
{
    if (auto* j = t.jam())
    {
        j->chatPanel().input.setText (utf8 (text), false);
        j->chatPanel().sendChat();
    }
}
} // namespace

//==============================================================================
Modal* ModerationTests::roomDialog() const
{
    auto* j = jam();
    return j != nullptr ? dialogOf (j->openModal()) : nullptr;
}

// This and roomReport() read the same slot, so when a report takes the profile's place the first
// turns null and the second does not. The waits below rely on that to follow the change of
// dialogs.
ProfileModal* ModerationTests::roomProfile() const { return dynamic_cast<ProfileModal*> (roomDialog()); }
ReportModal* ModerationTests::roomReport() const { return dynamic_cast<ReportModal*> (roomDialog()); }

void ModerationTests::closeRoomDialog()
{
    if (auto* j = jam(); j != nullptr && j->hasOpenModal())
        j->showModal (nullptr);
}

SettingsModal* ModerationTests::openSettingsModal() const { return dynamic_cast<SettingsModal*> (t.findSettingsModal()); }

// Looks exactly two levels down and keeps the last match, which JUCE paints above the earlier
// ones. Null means either that settings are closed or that no dialog lies on them, so a caller
// that needs to tell these apart also asks openSettingsModal().
Modal* ModerationTests::settingsDialogShown() const
{
    auto* s = openSettingsModal();
    if (s == nullptr)
        return nullptr;
    // The dialogs the settings card opens sit on its layer, above the card's own content.
    Modal* shown = nullptr;
    for (auto* layer : s->getChildren())
        for (auto* child : layer->getChildren())
            if (auto* m = dynamic_cast<Modal*> (child))
                shown = m;
    return shown;
}

// Toggling an open menu would close it, hence the test first; a repeated call changes nothing.
void ModerationTests::openMoreMenu (ProfileModal* p)
{
    if (p != nullptr && ! p->isMoreMenuOpen())
        p->toggleMoreMenu();
}

// Aims at the menu's first row: across the middle of what its 6 px side insets leave, and 22 px
// under the card's top. For a menu 222 px wide that is 6 + 105 = 111 px from its left edge. With
// the menu closed no click is sent.
void ModerationTests::clickMenuRow (ProfileModal* p)
{
    if (auto* menu = menuOf (p))
        click (*menu, { menu->cardBounds.getX() + 6 + (menu->cardBounds.getWidth() - 12) / 2, menu->cardBounds.getY() + 22 });
}

void ModerationTests::chooseReason (ReportModal& modal, const juce::String& reason)
{
    // As a click on the chip does: the choice changes, the error goes, the footer follows.
    modal.reasonChoice.setSelectedId (reason);
    if (modal.reasonChoice.onChange)
        modal.reasonChoice.onChange();
}

//==============================================================================
void ModerationTests::build (UiSelfTest& t)
{
    // The chat steps come first because they enter the room that the following sections work in.
    // The notice section counts exactly one sanction, so it must run before the photo removal adds
    // another. The suspension is last since it takes the user out of the room. The numbers in the
    // section titles do not follow this order.
    auto group = std::make_shared<ModerationTests> (t);
    group->addModerationChatSteps();
    group->addModerationRoomReportSteps();
    group->addModerationNoticeSteps();
    group->addModerationRecentSteps();
    group->addModerationStrangerSteps();
    group->addModerationPhotoRemovalSteps();
    group->addModerationSuspensionSteps();
}

// Fills a room's chat on the fake server before joining it, then checks how the entries are
// arranged on arrival: the marker for older history, the last 50 messages, and the marker where
// the user joined.
void ModerationTests::addModerationChatSteps()
{
    auto entries = [this] { return chatEntries (core); };

    addSection (utf8 ("신고·제재 1: 서버 채팅 지난 대화"));
    t.addToastClosedWait();
    step ([this] {
        if (inRoom())
            if (auto* hc = core.homeController())
                hc->leaveRoomThen ([] (auto) {});
        // Rooms that hold the recent-member fixture users would put them among "지금".
        juce::StringArray exclude;
        // Collects the ids of rooms holding either fixture user, each id once, so the room picked
        // below cannot be one of them.
        if (auto* fake = core.fakeServer())
            for (const auto& [id, room] : fake->rooms)
                for (const auto& m : room.members)
                    if (m.user == core::FakeRavuServer::fixturePhotoUser || m.user == core::FakeRavuServer::fixtureNoPhotoUser)
                        exclude.addIfNotAlreadyThere (id);
        // Also fills chosenMember, whose profile the room report section opens and reports; a room
        // without another member would leave that section nobody to work on.
        chosenRoomId = t.pickJoinableRoom (true, exclude, &chosenMember);
        auto* fake = core.fakeServer();
        // Sixty messages are more than the 50 shown, which is what brings up the marker for older
        // history. They have to be stored before the join, or they would not count as history.
        if (chosenRoomId.isNotEmpty() && fake != nullptr)
            fake->addSeedChat (chosenRoomId, 60);
        else
            check (false, utf8 ("멤버가 있는 공개 방"));
    }, 600);
    step ([this] {
        if (chosenRoomId.isNotEmpty())
            if (auto* hc = core.homeController())
                hc->joinRoom (chosenRoomId, [] (auto) {});
    }, 0);
    // The joined marker is placed behind the history, so finding it tells that the past messages
    // have arrived as well.
    wait (utf8 ("방에 들어가 지난 대화를 받음"), [this, entries] {
        auto* j = jam();
        auto* e = entries();
        return inRoom() && j != nullptr && j->isShowing() && e != nullptr
            && std::any_of (e->begin(), e->end(), [] (const Entry& x) { return x.kind == core::ChatChannel::JoinedMarker; });
    }, 6000);
    step ([this, entries] {
        auto* e = entries();
        if (! expect (e != nullptr, utf8 ("합주 세션")))
            return;
        check (! e->empty() && e->front().kind == core::ChatChannel::OlderHistoryMarker, utf8 ("맨 위 \"최근 대화 50개까지 보여요\""));
        // The entry above has only a kind; the sentence the user reads is taken from the view's
        // first item.
        auto* view = UiSelfTest::findOfType<ChatView> (jam());
        const auto top = view != nullptr && ! view->getItems().empty() ? view->getItems().front().shown : juce::String();
        check (top == utf8 ("최근 대화 50개까지 보여요"), utf8 ("맨 위 줄 글 그대로 (") + top + ")");
        const auto history = (int) std::count_if (e->begin(), e->end(), [] (const Entry& x) { return x.fromHistory; });
        check (history == 50, utf8 ("지난 대화 50개 (") + num (history) + ")");
        int divider = -1;
        for (int i = 0; i < (int) e->size(); ++i)
            if ((*e)[(size_t) i].kind == core::ChatChannel::JoinedMarker)
                divider = i;
        // Index 0 holds the older-history marker and 1 to 50 the messages, so the joined marker
        // has to be at 51. If there were no marker, divider would still be -1 and fail.
        check (divider == 51, utf8 ("\"여기부터 참여\" 는 지난 대화 바로 뒤 (") + num (divider) + ")");
        check (core.jamSession()->chat().unread == 0, utf8 ("지난 대화는 새 채팅 수에 세지 않는다"));
        if (auto* j = jam())
            check (j->chatPanel().isStuckToBottom(), utf8 ("처음 위치는 맨 아래 (구분선이 보인다)"));
    }, 300);

    addModerationResendSteps();
}

// Continues in the room joined by the chat steps and sends three ways: one message that arrives,
// one that fails and is sent again from its link, and a burst that meets the rate limit. Each
// outcome is read from the entry's state, and for the first two also from the server's stored
// history.
void ModerationTests::addModerationResendSteps()
{
    auto entries = [this] { return chatEntries (core); };
    auto lastEntry = [this] { return lastChatEntry (core); };
    // Compares whole texts in the server's history, so a message stored twice gives 2. The room id
    // is read when the count is made, because it is chosen only once the steps run.
    auto storedCount = [this] (const juce::String& text) {
        int n = 0;
        if (auto* fake = core.fakeServer())
            for (const auto& m : fake->chatHistoryOf (chosenRoomId))
                n += m.text == text ? 1 : 0;
        return n;
    };

    addSection (utf8 ("신고·제재 2: 보내기·실패·다시 보내기·도배 제한"));
    step ([this] { sendThroughScreen (t, "서버로 보내는 메시지"); }, 0);
    // Until the new message is listed, the last entry can be the joined marker or another member's
    // message, so the kind is tested along with the state.
    wait (utf8 ("보냄 (서버가 받음)"), [lastEntry] {
        auto* last = lastEntry();
        return last != nullptr && last->kind == core::ChatChannel::Own && last->state == core::ChatChannel::Sent;
    }, 4000);
    step ([this] {
        if (auto* fake = core.fakeServer())
        {
            const auto history = fake->chatHistoryOf (chosenRoomId);
            check (! history.empty() && history.back().text == utf8 ("서버로 보내는 메시지"), utf8 ("서버에 저장됨"));
            // Set only after the first message was stored, so the failure hits the next one and
            // not this one.
            fake->chatFailNext = 1;
        }
    }, 0);
    step ([this] { sendThroughScreen (t, "실패할 메시지"); }, 0);
    wait (utf8 ("실패 표시"), [lastEntry] {
        auto* last = lastEntry();
        return last != nullptr && last->state == core::ChatChannel::Failed;
    }, 4000);
    step ([this, lastEntry] {
        auto* j = jam();
        auto* last = lastEntry();
        if (! expect (j != nullptr && last != nullptr, utf8 ("합주 화면")))
            return;
        check (last->failReason == core::ChatChannel::OtherFailure, utf8 ("네트워크 실패"));
        auto& panel = j->chatPanel();
        // Lays the chat out again before the items are read, so the link's area belongs to the
        // failed state of the message.
        panel.updateChatLayout();
        juce::Rectangle<int> link;
        // Finds the item by client id and not by text or position. Without a match the area stays
        // empty, and the expectation below stops the step before it clicks a meaningless point.
        for (const auto& item : panel.view.getItems())
            if (item.entry.clientId == last->clientId)
                link = panel.view.resendArea (item);
        if (! expect (link.getWidth() >= 1 && link.getHeight() >= 1, utf8 ("\"다시 보내기\" 링크")))
            return;
        click (panel.view, { link.getX() + link.getWidth() / 2, link.getY() + link.getHeight() / 2 });
    }, 0);
    wait (utf8 ("다시 보내기 → 보냄 (같은 client_id, 서버에 한 번)"), [lastEntry] {
        auto* last = lastEntry();
        return last != nullptr && last->state == core::ChatChannel::Sent;
    }, 4000);
    step ([this, storedCount] {
        // Exactly one copy shows both that the resend arrived and that the failed attempt left
        // nothing behind.
        const int stored = storedCount (utf8 ("실패할 메시지"));
        check (stored == 1, utf8 ("다시 보낸 메시지는 서버에 한 번 (") + num (stored) + ")");
        if (auto* fake = core.fakeServer())
        {
            // The previous setting is kept and put back once the limited messages are counted, so
            // later sections chat under the rule they started with.
            floodLimitBefore = fake->chatRateLimit;
            fake->chatRateLimit = true;
        }
        // Goes straight to the session's chat, seven messages in one step, so no pause between
        // them lets the limit recover.
        if (auto* session = core.jamSession())
            for (int i = 0; i < 7; ++i)
                session->chat().send (utf8 ("도배 ") + num (i));
    }, 0);
    wait (utf8 ("429: 입력 칸 위 안내"), [this] {
        auto* j = jam();
        return j != nullptr && j->chatPanel().noticeText() == utf8 ("너무 빨리 보내고 있어요. 잠시 뒤에 다시 보내 주세요");
    }, 4000);
    step ([this, entries] {
        auto* e = entries();
        // Counts by reason, so the earlier network failure cannot be mistaken for a limited
        // message. One is enough, since how many of the seven get through is up to the server.
        const auto limited = e == nullptr ? 0 : (int) std::count_if (e->begin(), e->end(), [] (const Entry& x) { return x.failReason == core::ChatChannel::RateLimited; });
        check (limited > 0, utf8 ("도배 제한 메시지는 실패 + 다시 보내기 (") + num (limited) + ")");
        if (auto* fake = core.fakeServer())
            fake->chatRateLimit = floodLimitBefore;
    }, 0);
    // Nothing in the test dismisses the notice; it has to go by itself, which is why this wait is
    // longer than the others.
    wait (utf8 ("429 안내 사라짐"), [this] {
        auto* j = jam();
        return j != nullptr && j->chatPanel().noticeText().isEmpty();
    }, 8000);
    step ([this] {
        if (auto* j = jam())
            check (j->chatPanel().noticeText().isEmpty(), utf8 ("429 안내는 잠깐 뒤 사라짐"));
    }, 0);
}

// Follows one member through the states of the report entry: reportable in full, then photo only
// if there is a photo, then already reported. The user's own profile comes first, as the case with
// no menu at all. Each state is read from a freshly opened profile, because the entry depends on
// the report data that comes with it.
void ModerationTests::addModerationRoomReportSteps()
{
    auto profileWithMore = [this] { return moreShowing (roomProfile()); };
    auto reopenMember = [this] {
        if (auto* j = jam())
            j->showProfileFor (chosenMember);
    };

    addSection (utf8 ("신고·제재 3: 프로필 ⋯ 메뉴와 신고 창"));
    step ([this] {
        const auto& me = core.appStore().state().me;
        auto* j = jam();
        if (j == nullptr || ! me.has_value())
            return;
        // The stored account is of another type than showProfileFor() takes, so its fields are
        // copied over one by one.
        core::UserPublic self;
        self.id = me->id;
        self.username = me->username;
        self.nickname = me->nickname;
        self.part = me->part;
        self.photoVersion = me->photoVersion;
        j->showProfileFor (self);
    }, 0);
    // This wait can only ask for the dialog: the button that the other profile waits look for is
    // the one that must be absent here.
    wait (utf8 ("내 프로필"), [this] { return roomProfile() != nullptr; }, 4000);
    step ([this] {
        if (auto* p = roomProfile())
            check (! p->moreButton.isShowing(), utf8 ("내 프로필에는 ⋯ 없음"));
        closeRoomDialog();
    }, 300);
    step (reopenMember, 0);
    wait (utf8 ("멤버 프로필"), profileWithMore, 4000);
    step ([this] {
        auto* p = roomProfile();
        if (! expect (p != nullptr, utf8 ("프로필")))
            return;
        check (p->moreButton.getWidth() == 24 && p->moreButton.getHeight() == 24, utf8 ("⋯ 24×24"));
        click (p->moreButton);
    }, 300);
    wait (utf8 ("⋯ 메뉴 열림"), [this] { return menuOf (roomProfile()) != nullptr; }, 4000);
    step ([this] {
        auto* p = roomProfile();
        auto* menu = menuOf (p);
        if (! expect (menu != nullptr, utf8 ("메뉴")))
            return;
        check (menu->cardBounds.getWidth() == 222, utf8 ("메뉴 폭 222"));
        check (p->reportEntryKind() == ReportEntry::sharedRoom, utf8 ("같은 방 멤버: \"신고하기\" (모든 사유, report.room_id = 이 방)"));
        // The profile closes when the report dialog opens, so its data is copied now; the next
        // step works out the expected reasons and notice from the copy.
        if (p->getProfile().has_value())
            memberProfile = *p->getProfile();
        clickMenuRow (p);
    }, 300);
    wait (utf8 ("신고하기 → 프로필이 닫히고 신고 창"), [this] { return roomReport() != nullptr; }, 4000);
    step ([this] {
        auto* r = roomReport();
        if (! expect (r != nullptr, utf8 ("신고 창")))
            return;
        check (! r->submitButton.isEnabled(), utf8 ("사유를 고르기 전에는 신고하기 꺼짐"));
        // The member is picked at run time and may have no photo. With one the dialog must offer
        // six reasons, "photo" among them, and name the photo in its notice; without one it offers
        // five and mentions the chat alone.
        const bool photoExpected = photoStillReportable (memberProfile);
        const auto& ids = r->getReasonIds();
        check (ids.size() == (photoExpected ? 6 : 5) && ids.contains ("photo") == photoExpected,
               utf8 ("사유 ") + num (ids.size()) + utf8 ("개 (") + ids.joinIntoString (",") + ")");
        if (photoExpected)
            check (r->reasonChoice.getHeight() == 70, utf8 ("사유 6개는 두 줄 (") + num (r->reasonChoice.getHeight()) + ")");
        const auto& notice = r->getNotice();
        check (notice == reportNotice (photoExpected ? "신고하면 이 방의 최근 채팅과 상대의 프로필 사진이 함께 전달돼요." : "신고하면 이 방의 최근 채팅이 함께 전달돼요."),
               utf8 ("방 안 안내: ") + notice);
        // Cancelling must lead back to the profile and send nothing; the report itself follows in
        // a second pass.
        click (r->cancelButton);
    }, 300);
    wait (utf8 ("취소 → 프로필로 돌아감"), [this] { return roomProfile() != nullptr; }, 4000);
    step ([this] { openMoreMenu (roomProfile()); }, 200);
    step ([this] { clickMenuRow (roomProfile()); }, 0);
    wait (utf8 ("다시 신고 창"), [this] { return roomReport() != nullptr; }, 4000);
    step ([this] {
        auto* r = roomReport();
        if (! expect (r != nullptr, utf8 ("신고 창")))
            return;
        // Counted right before submitting, so the later check for one more report holds whatever
        // earlier groups have sent.
        if (auto* fake = core.fakeServer())
            reportsBefore = (int) fake->reports.size();
        chooseReason (*r, "noise");
        // The text is set without a change message, so refresh() is called by hand to bring the
        // dialog up to date.
        r->descriptionInput.setText (utf8 ("자가 시험 신고"), false);
        r->refresh();
        check (r->submitButton.isEnabled(), utf8 ("사유를 고르면 신고하기 켜짐"));
        click (r->submitButton);
    }, 0);
    wait (utf8 ("신고 → 창이 닫히고 토스트"), [this] { return roomReport() == nullptr && t.hasToastTitled (utf8 ("신고했어요")); }, 4000);
    step ([this, reopenMember] {
        if (auto* fake = core.fakeServer())
        {
            const int now = (int) fake->reports.size();
            check (now == reportsBefore + 1, utf8 ("서버에 신고 하나 (") + num (reportsBefore) + " → " + num (now) + ")");
            const auto last = fake->lastReport();
            auto* photos = core.photoCache();
            // The report must carry the photo version this client had seen. For a member without a
            // photo both sides are empty texts, which compare as equal.
            const auto known = photos != nullptr ? photos->knownVersion (chosenMember.id).value_or (juce::String()) : juce::String();
            const auto sent = last.has_value() ? last->photoVersion : juce::String();
            check (last.has_value() && last->reason == "noise" && sent == known, utf8 ("방 신고에 본 photo_version (") + sent + ")");
        }
        reopenMember();
    }, 300);
    wait (utf8 ("프로필 다시"), profileWithMore, 4000);
    step ([this] { openMoreMenu (roomProfile()); }, 200);
    step ([this] {
        auto* p = roomProfile();
        // Menu and report state are required together: a profile without report data could not
        // show whether the first report was noticed.
        const bool known = p != nullptr && p->getProfile().has_value() && p->getProfile()->report.has_value();
        if (! expect (menuOf (p) != nullptr && known, utf8 ("메뉴")))
            return;
        // Either outcome is right here: a member whose photo was not reported still offers the
        // photo alone, another is wholly reported. The click below opens the dialog only in the
        // first case.
        const bool photoOnly = photoStillReportable (*p->getProfile());
        check (p->reportEntryKind() == (photoOnly ? ReportEntry::photo : ReportEntry::alreadyReported),
               photoOnly ? utf8 ("이 방에서 신고함 + 신고 안 한 사진: 사진만") : utf8 ("\"이미 신고했어요\""));
        clickMenuRow (p);
    }, 400);
    step ([this] {
        auto* r = roomReport();
        // No dialog is the expected result for a member already reported in full, so the step ends
        // without a failure.
        if (r == nullptr)
            return;
        // The single reason comes already chosen, so the report can be sent at once. The dialog
        // refused after 24 hours, in the recent members section, instead clears the choice.
        check (r->getReasonIds() == juce::StringArray { "photo" } && r->reasonChoice.getSelectedId() == "photo" && r->submitButton.isEnabled(),
               utf8 ("사진 칩 하나, 미리 고름"));
        check (r->getNotice() == reportNotice ("이 방에서 이미 신고한 멤버는 프로필 사진만 신고할 수 있어요.", photoSentence),
               utf8 ("사진만 안내: ") + r->getNotice());
        click (r->submitButton);
    }, 300);
    // Passes at once when the previous step had no dialog to submit.
    wait (utf8 ("사진 신고까지 (또는 창 없음)"), [this] { return roomReport() == nullptr; }, 4000);
    step ([this, reopenMember] {
        if (jam() == nullptr)
            return;
        closeRoomDialog();
        reopenMember();
    }, 600);
    wait (utf8 ("프로필 다시 (사진까지 신고)"), profileWithMore, 4000);
    step ([this] { openMoreMenu (roomProfile()); }, 200);
    step ([this] {
        auto* p = roomProfile();
        if (! expect (menuOf (p) != nullptr, utf8 ("메뉴")))
            return;
        // Both paths meet here: after the optional photo report nothing is left to report,
        // whichever branch was taken.
        check (p->reportEntryKind() == ReportEntry::alreadyReported, utf8 ("\"이미 신고했어요\" (방·사진 모두)"));
        clickMenuRow (p);
    }, 400);
    step ([this] {
        // The profile must still be there too; a missing report dialog alone would also be true if
        // everything had closed.
        check (roomReport() == nullptr && roomProfile() != nullptr, utf8 ("이미 신고함: 눌러도 신고 창이 열리지 않음"));
        closeRoomDialog();
    }, 300);
}

// Reports two fixture users from the settings' recent members list. Both look reportable when the
// dialog opens, and the server refuses on submit because their 24 hours have passed. The one with
// a photo can then still be reported for it, the one without cannot be reported at all. This shows
// how an open dialog adapts to a refusal.
void ModerationTests::addModerationRecentSteps()
{
    auto* fake = core.fakeServer();
    // The names are looked up while the steps are being queued, since the titles of some waits
    // contain them; the lambdas capture them by value.
    const auto first = nicknameOf (fake, core::FakeRavuServer::fixturePhotoUser);
    const auto second = nicknameOf (fake, core::FakeRavuServer::fixtureNoPhotoUser);
    // A row reads as name, bar, time. This exact text must be in the list at first and be gone
    // after the refused report.
    const auto secondRow = second + utf8 ("|23시간 전");
    auto settingsProfile = [this] { return dynamic_cast<ProfileModal*> (settingsDialogShown()); };
    auto settingsReport = [this] { return dynamic_cast<ReportModal*> (settingsDialogShown()); };
    auto listLoaded = [this] {
        auto* s = openSettingsModal();
        const auto rows = s != nullptr ? s->describeRecentMembers() : juce::StringArray();
        // An empty list counts as not loaded, just like the "loading" row, so the steps behind
        // this wait can read the first row.
        return ! rows.isEmpty() && rows[0] != "loading";
    };
    auto reportError = [settingsReport] {
        auto* r = settingsReport();
        return r != nullptr && r->getErrorText().isNotEmpty();
    };

    addSection (utf8 ("신고·제재 6: 최근 함께한 멤버 · 방 밖 신고 (디자인 8장)"));
    step ([this] {
        if (auto* f = core.fakeServer())
            f->seedRecentMembersFixture();
    }, 0);
    step ([this] {
        if (auto* r = root(); r != nullptr && r->onOpenSettings)
            r->onOpenSettings (0);
    }, 300);
    wait (utf8 ("목록을 불러옴"), listLoaded, 4000);
    step ([this, first, secondRow] {
        auto* s = openSettingsModal();
        if (! expect (s != nullptr, utf8 ("설정")))
            return;
        const auto rows = s->describeRecentMembers();
        info ("recent: " + rows.joinIntoString (", "));
        check (s->hasRow (utf8 ("최근 함께한 멤버")), utf8 ("설정 › 계정에 \"최근 함께한 멤버\""));
        bool firstSeen = false;
        // Only the name is compared for the first user, while the second must match with its time
        // as well.
        for (const auto& row : rows)
            firstSeen = firstSeen || row.startsWith (first + "|");
        check (firstSeen && rows.contains (secondRow), utf8 ("24시간 안 두 사람 (") + secondRow.replace ("|", " ") + ")");
        // Three rows are the two fixture users and at least one member of the present room, who
        // has to come before them.
        check (rows.size() >= 3 && rows[0].endsWith (utf8 ("|지금")), utf8 ("지금 같은 방 사람이 먼저 (\"지금\")"));
        s->openRecentMemberProfile (core::FakeRavuServer::fixturePhotoUser);
    }, 0);
    wait (first + utf8 (" 프로필 (설정 위)"), [settingsProfile] { return moreShowing (settingsProfile()); }, 4000);
    step ([this, settingsProfile] {
        auto* p = settingsProfile();
        if (! expect (p != nullptr, utf8 ("프로필")))
            return;
        // The user is in a room at this point, so the missing invitation is due to where the
        // profile was opened and not to having no room.
        check (! p->inviteButton.isVisible(), utf8 ("방 초대는 뺌 (합주 중이어도)"));
        openMoreMenu (p);
    }, 200);
    step ([this, settingsProfile] {
        auto* p = settingsProfile();
        if (! expect (menuOf (p) != nullptr, utf8 ("메뉴")))
            return;
        // The client still takes the shared room as valid here; the refusal comes from the server
        // after the submit below.
        check (p->reportEntryKind() == ReportEntry::sharedRoom, utf8 ("24시간 안: 함께 있던 방으로 신고하기"));
        clickMenuRow (p);
    }, 300);
    wait (utf8 ("신고 창 (방 밖)"), [settingsReport] { return settingsReport() != nullptr; }, 4000);
    step ([this, settingsReport] {
        auto* r = settingsReport();
        if (! expect (r != nullptr, utf8 ("신고 창")))
            return;
        check (r->getNotice() == reportNotice ("신고하면 함께 있던 방의 최근 채팅과 상대의 프로필 사진이 함께 전달돼요."),
               utf8 ("방 밖 안내 (1-2 e): ") + r->getNotice());
        check (r->getReasonIds().size() == 6, utf8 ("사유 6개"));
        // Any reason but the photo will do: it makes the server judge the shared room, and the
        // choice has to be cleared afterwards.
        chooseReason (*r, "noise");
        click (r->submitButton);
    }, 300);
    wait (utf8 ("24시간 지나 거절 · 사진 있음"), reportError, 4000);
    step ([this, settingsReport] {
        auto* r = settingsReport();
        if (! expect (r != nullptr, utf8 ("신고 창")))
            return;
        check (r->getErrorText() == utf8 ("함께한 지 24시간이 지나 프로필 사진만 신고할 수 있어요"), utf8 ("오류 문구: ") + r->getErrorText());
        // The error line and the shorter list of reasons change the dialog's content, so its
        // header is checked again against the new card.
        t.checkModalHeader (r, utf8 ("신고 창 · 24시간 지나 사진 칩 하나로"), true);
        // After the refusal "photo" is offered but not chosen for the user. The earlier choice is
        // gone, so the submit button stays off until the next line picks the photo.
        check (r->getReasonIds() == juce::StringArray { "photo" } && r->reasonChoice.getSelectedId().isEmpty() && ! r->submitButton.isEnabled(),
               utf8 ("사진 칩 하나, 고른 사유 지움, 신고하기 꺼짐"));
        chooseReason (*r, "photo");
        check (r->submitButton.isEnabled(), utf8 ("사진을 고르면 켜짐"));
        click (r->submitButton);
    }, 300);
    wait (utf8 ("사진 신고 → 창이 닫히고 설정 위 토스트"), [this] {
        auto* s = openSettingsModal();
        // The toast is read from the settings dialog, and the report must be gone from above it
        // while settings stay open.
        return s != nullptr && settingsDialogShown() == nullptr && s->toastText() == utf8 ("신고했어요");
    }, 4000);
    step ([this] {
        auto* f = core.fakeServer();
        const auto last = f != nullptr ? f->lastReport() : std::nullopt;
        auto* photos = core.photoCache();
        const auto known = photos != nullptr ? photos->knownVersion (core::FakeRavuServer::fixturePhotoUser) : std::nullopt;
        const auto sent = last.has_value() ? last->photoVersion : juce::String();
        // Stricter than the check in the room: this user has a photo, so a known version must
        // exist, the report must carry the same one, and the picture's bytes must have gone along.
        check (last.has_value() && known.has_value() && last->reason == "photo" && sent == *known && last->photo.getSize() > 0,
               utf8 ("신고에 본 photo_version (") + sent + ")");
    }, 0);
    step ([this] {
        if (auto* s = openSettingsModal())
            s->openRecentMemberProfile (core::FakeRavuServer::fixtureNoPhotoUser);
    }, 300);
    wait (second + utf8 (" 프로필"), [settingsProfile] { return moreShowing (settingsProfile()); }, 4000);
    step ([this, settingsProfile] { openMoreMenu (settingsProfile()); }, 200);
    step ([this, settingsProfile] { clickMenuRow (settingsProfile()); }, 300);
    wait (second + utf8 (" 신고 창"), [settingsReport] { return settingsReport() != nullptr; }, 4000);
    step ([this, settingsReport] {
        auto* r = settingsReport();
        if (! expect (r != nullptr, utf8 ("신고 창")))
            return;
        // Without a photo the sixth reason is missing and the notice speaks only of the chat.
        check (r->getReasonIds().size() == 5 && r->getNotice() == reportNotice ("신고하면 함께 있던 방의 최근 채팅이 함께 전달돼요."),
               utf8 ("사진 없는 상대: 사유 5개, 채팅만 (1-2 d)"));
        chooseReason (*r, "abuse");
        click (r->submitButton);
    }, 300);
    wait (utf8 ("24시간 지나 거절 · 사진 없음"), reportError, 4000);
    step ([this, settingsReport] {
        auto* r = settingsReport();
        if (! expect (r != nullptr, utf8 ("신고 창")))
            return;
        // With no photo to fall back on, the refusal leaves nothing to choose and the submit
        // button must stay off.
        check (r->getErrorText() == utf8 ("함께한 지 24시간이 지나 신고할 수 없어요") && ! r->submitButton.isEnabled(), utf8 ("8-4 d: 신고하기 꺼짐"));
        t.checkModalHeader (r, utf8 ("신고 창 · 24시간 지나 신고 불가"), true);
        t.clickModalClose (r, true);
    }, 300);
    wait (utf8 ("목록으로 · ") + second + utf8 (" 빠짐"), [this, listLoaded, secondRow] {
        auto* s = openSettingsModal();
        // While the list reloads it holds only "loading", which lacks the second user as well.
        // listLoaded() keeps the wait from passing before the new rows are in.
        return s != nullptr && settingsDialogShown() == nullptr && listLoaded() && ! s->describeRecentMembers().contains (secondRow);
    }, 4000);
    step ([this] {
        if (auto* s = openSettingsModal())
            s->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 0);
    wait (utf8 ("설정 닫힘"), [this] { return openSettingsModal() == nullptr; }, 4000);
}

// Covers friends with whom no room was shared: one with a photo, who can be reported for it alone,
// and one without, who cannot be reported. In between, the first friend's photo disappears while
// the report dialog is open, so the server refuses and the reopened profile must offer nothing
// either.
void ModerationTests::addModerationStrangerSteps()
{
    auto showOnly = [this] (const juce::String& id) {
        core::UserPublic user;
        // Only the id is filled in, so the dialog cannot take a name or photo from the caller and
        // has to get them from the profile.
        user.id = id;
        if (auto* j = jam())
            j->showProfileFor (user);
    };
    auto profileWithMore = [this] { return moreShowing (roomProfile()); };

    addSection (utf8 ("신고·제재 7: 방 밖 사진 신고 · 신고 불가 (디자인 1-2 f·g)"));
    step ([this, showOnly] {
        const auto& state = core.appStore().state();
        auto* fake = core.fakeServer();
        const auto me = state.me.has_value() ? state.me->id : juce::String();
        for (const auto& f : state.friends)
        {
            const auto& id = f.user.id;
            bool inMyRoom = false;
            // Friends in the current room are ruled out because sharing it would make them
            // reportable in full. The test below also drops the fixture users and anyone for whom
            // the server still knows a shared room.
            if (state.currentRoom.has_value())
                for (const auto& m : state.currentRoom->members)
                    inMyRoom = inMyRoom || m.user.id == id;
            if (fake == nullptr || inMyRoom || id == core::FakeRavuServer::fixturePhotoUser || id == core::FakeRavuServer::fixtureNoPhotoUser
                || fake->reportStateFor (me, id).roomId.has_value())
                continue;
            // The reference picks the slot by whether the friend has a photo, and the first match
            // in each slot stays. If either is still empty after the loop, the check below fails.
            auto& slot = f.user.photoVersion.has_value() ? photoFriendId : plainFriendId;
            if (slot.isEmpty())
                slot = id;
        }
        check (photoFriendId.isNotEmpty() && plainFriendId.isNotEmpty(), utf8 ("함께한 적 없는 친구 (사진 있음·없음)"));
        showOnly (photoFriendId);
    }, 0);
    wait (utf8 ("친구 프로필"), profileWithMore, 4000);
    step ([this] { openMoreMenu (roomProfile()); }, 200);
    step ([this] {
        auto* p = roomProfile();
        if (! expect (menuOf (p) != nullptr, utf8 ("메뉴")))
            return;
        check (p->reportEntryKind() == ReportEntry::photo, utf8 ("함께한 적 없음 + 사진: 사진만"));
        clickMenuRow (p);
    }, 300);
    wait (utf8 ("사진만 신고 창"), [this] { return roomReport() != nullptr; }, 4000);
    step ([this] {
        auto* r = roomReport();
        if (! expect (r != nullptr, utf8 ("신고 창")))
            return;
        check (r->getNotice() == reportNotice ("최근 24시간 안에 같은 방에 있지 않았던 멤버는 프로필 사진만 신고할 수 있어요.", photoSentence),
               utf8 ("1-2 f 안내: ") + r->getNotice());
        check (r->getReasonIds() == juce::StringArray { "photo" } && r->reasonChoice.getSelectedId() == "photo", utf8 ("사진 칩 하나, 미리 고름"));
        if (auto* fake = core.fakeServer())
        {
            // Done after the dialog has opened and before the submit: the viewer has seen a photo
            // that the server, once the archived copy is aged, can no longer match to the report.
            fake->setUserPhoto (photoFriendId, {});
            fake->ageArchivedPhotos (photoFriendId);
        }
        click (r->submitButton);
    }, 300);
    wait (utf8 ("본 사진이 없어 거절 (409)"), [this] {
        auto* r = roomReport();
        return r != nullptr && r->getErrorText().isNotEmpty();
    }, 4000);
    step ([this] {
        auto* r = roomReport();
        if (! expect (r != nullptr, utf8 ("신고 창")))
            return;
        // The photo was the only reason on offer, so this error leaves the button off for good;
        // the dialog can only be closed.
        check (r->getErrorText() == utf8 ("상대가 사진을 바꾸거나 지워서 신고할 수 없어요") && ! r->submitButton.isEnabled(), utf8 ("문구·신고하기 꺼짐"));
        t.checkModalHeader (r, utf8 ("신고 창 · 409 photo_unavailable"), true);
        t.clickModalClose (r, true);
    }, 300);
    wait (utf8 ("닫으면 프로필로 (다시 받음)"), profileWithMore, 4000);
    step ([this] { openMoreMenu (roomProfile()); }, 200);
    step ([this, showOnly] {
        auto* p = roomProfile();
        if (menuOf (p) != nullptr)
            check (p->reportEntryKind() == ReportEntry::unavailable, utf8 ("사진이 없어졌으니 신고 불가"));
        closeRoomDialog();
        showOnly (plainFriendId);
    }, 300);
    wait (utf8 ("사진 없는 친구 프로필"), profileWithMore, 4000);
    step ([this] { openMoreMenu (roomProfile()); }, 200);
    step ([this] {
        auto* p = roomProfile();
        if (! expect (menuOf (p) != nullptr, utf8 ("메뉴")))
            return;
        check (p->reportEntryKind() == ReportEntry::unavailable, utf8 ("함께한 적 없음 + 사진 없음: 신고 불가"));
        clickMenuRow (p);
    }, 300);
    step ([this] {
        // An entry that cannot be used must leave the profile open and bring up no dialog when
        // clicked.
        check (roomReport() == nullptr && roomProfile() != nullptr, utf8 ("신고 불가: 눌러도 창 없음"));
        closeRoomDialog();
    }, 300);
}

//==============================================================================
void ModerationTests::addModerationNoticeSteps()
{
    auto* const store = &core.appStore();
    auto roomNotices = [this]() -> NotificationList* {
        auto* j = jam();
        return j != nullptr ? UiSelfTest::findOfType<NotificationList> (j->notificationPopover()) : nullptr;
    };

    addSection (utf8 ("신고·제재 4: 제재 알림·내 제재 기록"));
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->issueWarning ("noise");
    }, 0);
    // Expects exactly one, so no unseen notice may be left over when this section starts.
    wait (utf8 ("경고 안내 (sanction.notice)"), [store] { return store->unseenSanctionCount() == 1; }, 4000);
    step ([this] {
        if (auto* j = jam())
        {
            auto* bell = dynamic_cast<IconButton*> (UiSelfTest::findByTooltip (*j, utf8 ("알림")));
            // Read before the list is opened, because opening it marks the notice as seen.
            check (bell != nullptr && bell->hasBadge(), utf8 ("알림 점"));
            j->toggleNotifications();
        }
    }, 300);
    step ([store, this, roomNotices] {
        auto* list = roomNotices();
        if (! expect (list != nullptr, utf8 ("알림 목록")))
            return;
        check (list->sanctionRowCount() == 1, utf8 ("알림 목록에 경고 한 줄"));
        // The row stays in the list while the count drops to 0: seeing a notice does not remove
        // it.
        check (store->unseenSanctionCount() == 0, utf8 ("열어 보면 확인 (알림 수에서 빠짐)"));
    }, 400);
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->voidLatestSanction();
    }, 0);
    wait (utf8 ("같은 안내가 취소 안내로 바뀜"), [store] {
        const auto& notices = store->state().sanctionNotices;
        // The size is tested with the status, so a cancellation added as a second notice beside
        // the warning would not pass.
        return notices.size() == 1 && notices.front().status == "voided";
    }, 4000);
    step ([store, this] {
        check (store->unseenSanctionCount() == 1, utf8 ("취소 안내는 다시 알림 수에"));
        if (auto* j = jam())
            j->closePopovers();
        if (auto* r = root(); r != nullptr && r->onOpenSettings)
            r->onOpenSettings (0);
    }, 700);
    step ([this] {
        SettingsModal* settings = nullptr;
        // Settings are looked for among the root view's siblings, as they are placed next to the
        // root and not inside it.
        if (auto* r = root(); r != nullptr && r->getParentComponent() != nullptr)
            for (auto* child : r->getParentComponent()->getChildren())
                if (auto* s = dynamic_cast<SettingsModal*> (child))
                    settings = s;
        if (! expect (settings != nullptr, utf8 ("설정")))
            return;
        check (settings->hasRow (utf8 ("제재 기록")), utf8 ("설정 › 계정에 \"제재 기록\""));
        settings->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 300);
}

// Gives the user a photo, has it removed by moderation and then cancels the removal. The notice
// must change its text, but the photo must not come back. The notice's appeal link is compared
// with one built here from the same data.
void ModerationTests::addModerationPhotoRemovalSteps()
{
    auto* const store = &core.appStore();
    // Takes the front of the list, where the latest notice is expected; older ones may lie behind
    // it. The pointer goes into the store's state, so each step asks for it again.
    auto firstNotice = [store]() -> const core::SanctionItem* {
        const auto& notices = store->state().sanctionNotices;
        return notices.empty() ? nullptr : &notices.front();
    };
    auto hasPhoto = [store] { return store->state().me.has_value() && store->state().me->photoVersion.has_value(); };

    addSection (utf8 ("신고·제재 8: 사진 지움 안내 (디자인 9-3)"));
    step ([this, store] {
        if (auto* fake = core.fakeServer(); fake != nullptr && store->state().me.has_value())
            fake->setUserPhoto (store->state().me->id, core::FakeRavuServer::makeSamplePhoto (2, false));
        // The photo was set on the server only; fetching the account brings it into the store,
        // where hasPhoto() looks.
        core.apiClient().getMe ([store] (core::Result<core::Me> me) {
            if (me.ok())
                store->setMe (*me.value);
        });
    }, 0);
    wait (utf8 ("내 사진 있음"), hasPhoto, 4000);
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->removePhotoByModeration();
    }, 0);
    wait (utf8 ("사진 지움 안내 → 내 사진 없음"), [store, hasPhoto, firstNotice] {
        // The account must be present as well, because hasPhoto() is also false when there is
        // none.
        return store->state().me.has_value() && ! hasPhoto() && firstNotice() != nullptr && firstNotice()->kind == "photo_removal";
    }, 4000);
    step ([this, firstNotice] {
        auto* notice = firstNotice();
        if (! expect (notice != nullptr, utf8 ("사진 지움 안내")))
            return;
        check (sanctionNoticeText (*notice, juce::Time::getCurrentTime()) == utf8 ("프로필 사진이 운영 정책에 맞지 않아 지웠어요"), utf8 ("사진 지움 제목"));
        if (auto* j = jam())
            j->toggleNotifications();
    }, 300);
    step ([this, store, firstNotice] {
        auto* j = jam();
        auto* list = j != nullptr ? UiSelfTest::findOfType<NotificationList> (j->notificationPopover()) : nullptr;
        auto* notice = firstNotice();
        const auto& me = store->state().me;
        if (expect (list != nullptr && notice != nullptr && me.has_value(), utf8 ("알림 목록")))
        {
            check (list->sanctionRowCount() >= 1, utf8 ("알림에 사진 지움"));
            // The link the removal's row opens from "이의 신청".
            juce::String link;
            for (const auto& c : list->getRows())
                if (auto* row = dynamic_cast<NotificationList::SanctionRow*> (c.get()); row != nullptr && row->notice.id == notice->id)
                    link = row->appealLink;
            const auto date = koreanDate (juce::Time (core::parseIsoTime (notice->createdAt)), juce::Time::getCurrentTime());
            // The subject names the user, the kind of sanction and the date it was made, and is
            // percent-encoded as a whole so that its spaces, brackets and Korean letters survive
            // in a mailto link.
            const auto want = juce::String ("mailto:") + RAVU_APPEAL_ADDRESS + "?subject="
                              + percentEncode (utf8 ("[이의 신청] @") + me->username + utf8 (" · 프로필 사진 지움 · ") + date);
            check (link == want, utf8 ("이의 신청 메일 제목: ") + link);
        }
        if (j != nullptr)
            j->closePopovers();
    }, 400);
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->voidLatestSanction();
    }, 0);
    wait (utf8 ("사진 지움 취소 안내"), [firstNotice] {
        auto* n = firstNotice();
        // Kind and status are tested together, so another voided notice at the front would not end
        // the wait.
        return n != nullptr && n->kind == "photo_removal" && n->status == "voided";
    }, 4000);
    step ([this, firstNotice, hasPhoto] {
        auto* notice = firstNotice();
        check (notice != nullptr && sanctionNoticeText (*notice, juce::Time::getCurrentTime()) == utf8 ("프로필 사진 지움이 취소됐어요"), utf8 ("취소 제목"));
        check (! hasPhoto(), utf8 ("취소돼도 지운 사진은 돌아오지 않음"));
    }, 0);
}

// Runs last because both events replace the screen: a suspension takes the user out of the room,
// and a raised terms version asks for consent. Each is followed until the sign-in flow is back at
// its home step, which leaves the app usable for whatever runs next.
void ModerationTests::addModerationSuspensionSteps()
{
    using Step = core::AuthController::Step;
    auto* const store = &core.appStore();
    // The controller is fetched on each poll and may be null, which counts as not being at the
    // step.
    auto stepIs = [this] (Step s) {
        auto* auth = core.authController();
        return auth != nullptr && auth->getStep() == s;
    };

    addSection (utf8 ("신고·제재 5: 정지·약관 화면"));
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->issueSuspension (60, "abuse");
    }, 0);
    wait (utf8 ("정지 → 방에서 빠지고 정지 화면"), [stepIs, store] {
        // The suspension screen alone is not enough: the room must also be gone from the store.
        return stepIs (Step::suspended) && ! store->state().currentRoom.has_value();
    }, 4000);
    step ([this, store] {
        check (store->isSuspendedAt (wallClockMs()), utf8 ("정지 중 (me.suspension)"));
        if (auto* fake = core.fakeServer())
            fake->liftSuspension();
    }, 500);
    // The test does nothing but lift the suspension; the app has to return home by itself.
    wait (utf8 ("해제 → 바로 홈"), [stepIs, store] { return stepIs (Step::home) && ! store->isSuspendedAt (wallClockMs()); }, 4000);
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->setTermsVersion (fake->servedConfig().termsVersion + 1);
    }, 300);
    wait (utf8 ("약관 버전이 오름 → 동의 화면"), [stepIs] { return stepIs (Step::terms); }, 4000);
    step ([this] {
        if (auto* auth = core.authController())
            auth->acceptTerms ([] (auto) {});
    }, 0);
    wait (utf8 ("동의 → 홈"), [stepIs, store] {
        // The home step and the account's flag must agree, or the consent screen could come back.
        return stepIs (Step::home) && store->state().me.has_value() && ! store->state().me->termsRequired;
    }, 4000);
}

} // namespace ravu::ui
