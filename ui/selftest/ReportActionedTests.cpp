// The report actioned group: the notice of a report acted on arrives in real time at the top of
// the lobby's notification list beside the praise notice, is marked read on opening, lays its
// title out as prefix, name and suffix (a long name cut, the suffix whole), takes no clicks, and
// a second one shows at the top of the open list. Snapshots go to RAVU_UICAPS as "report-".
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "core/model/NotificationFeed.h"
#include "core/model/ReviewItems.h"
#include "ui/app/NotificationList.h"
#include "ui/toolkit/Fonts.h"

namespace ravu::ui
{
using core::text::utf8;

namespace
{
juce::String one (float v) { return juce::String (v, 1); }

// The host of the seed's first public room: the report target.
const char* const reportTarget = "u_seed_06";

juce::Font titleFont() { return theme::font (600, 13.0f); }

/** One report row of the open list and where its title's parts were laid out. */
struct ReportRow
{
    NotificationList::Row* row = nullptr;
    NotificationList::RowInfo info;
    float nameMax = 0, nameEnd = 0, suffixEnd = 0;
    bool elided = false;
};

std::vector<ReportRow> reportRowsOf (NotificationList* list)
{
    std::vector<ReportRow> out;
    if (list == nullptr)
        return out;
    const auto infos = list->rowInfos();
    size_t i = 0;
    for (const auto& c : list->getRows())
    {
        auto* row = dynamic_cast<NotificationList::Row*> (c.get());
        if (row == nullptr || row->kind != NotificationList::Row::Kind::report || i >= infos.size())
            continue;
        ReportRow r;
        r.row = row;
        r.info = infos[i++];
        const auto font = titleFont();
        const float pw = theme::textBlockWidth (r.info.prefix, font), sw = theme::textBlockWidth (r.info.suffix, font);
        r.nameMax = juce::jmax (0.0f, r.info.textEnd - r.info.textStart - pw - sw);
        r.nameEnd = r.info.nameX + r.info.nameWidth;
        r.suffixEnd = r.info.suffixX + sw;
        r.elided = r.info.nameWidth < theme::textBlockWidth (r.info.name, font) - 0.01f;
        out.push_back (r);
    }
    return out;
}

/** Pixels with alpha above 100 inside the area, clipped to the image. */
int inkedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;
    return n;
}
} // namespace

struct UiSelfTest::ReportActioned
{
    explicit ReportActioned (UiSelfTest& t) : test (t) {}

    UiSelfTest& test;
    juce::String targetId, secondTargetId;
    std::vector<core::ServerNotification> savedNotifications;
    const juce::String longName = utf8 ("베이스치는새벽의합주요정");

    core::AppStore& store() const { return test.core.appStore(); }

    NotificationList* list() const
    {
        auto* h = test.home();
        auto* pop = h != nullptr ? h->notificationPopover() : nullptr;
        auto* l = findOfType<NotificationList> (pop);
        return l != nullptr && l->isShowing() ? l : nullptr;
    }

    std::vector<ReportRow> rows() const { return reportRowsOf (list()); }

    bool firstIsReportOn (const juce::String& id) const
    {
        const auto& n = store().state().notifications;
        return ! n.empty() && n.front().type == "report_actioned" && n.front().user.has_value() && n.front().user->id == id;
    }

    bool readEverywhere() const
    {
        auto* fake = test.core.fakeServer();
        const auto& me = store().state().me;
        if (fake == nullptr || ! me.has_value() || store().state().hasUnreadNotifications)
            return false;
        for (const auto& n : fake->notificationsOf (me->id))
            if (n.unread)
                return false;
        return true;
    }

    /** Checks the row's title parts sit in order inside the text column and it offers no buttons. */
    void geometry (const ReportRow& r, const juce::String& label) const
    {
        const auto font = titleFont();
        const float pw = theme::textBlockWidth (r.info.prefix, font), sw = theme::textBlockWidth (r.info.suffix, font);
        const float left = r.info.textStart, right = r.info.textEnd;
        const bool placed = std::abs (r.info.nameX - left - pw) < 0.01f && std::abs (r.suffixEnd - r.info.suffixX - sw) < 0.01f
                         && std::abs (r.info.suffixX - r.nameEnd) < 0.01f && r.nameEnd <= r.info.nameX + r.nameMax + 0.01f
                         && r.suffixEnd <= right + 0.01f;
        test.check (placed, label + utf8 (": 앞 ") + one (r.info.nameX - left) + utf8 (" · 이름 끝 ") + one (r.nameEnd) + utf8 (" · 뒤 ")
                                + one (r.info.suffixX) + "~" + one (r.suffixEnd) + utf8 (" / 칸 ") + one (right));
        const auto image = r.row->createComponentSnapshot (r.row->getLocalBounds(), true, 1.0f);
        const int end = juce::roundToInt (r.suffixEnd);
        test.check (inkedPixels (image, { end - 8, 6, 8, 17 }) > 0, label + utf8 (": \"님에게 조치했어요\" 끝 글자가 그려짐"));
        const int outside = (int) right + 1;
        test.check (inkedPixels (image, { outside, 0, image.getWidth() - outside, image.getHeight() }) == 0,
                    label + utf8 (": 글자 칸 오른쪽 밖에 그린 것 없음"));
        test.check (r.info.visibleButtons == 0, label + utf8 (": 버튼 없음 (") + juce::String (r.info.visibleButtons) + ")");
    }

    void capture (const juce::String& name) const
    {
        if (juce::SystemStats::getEnvironmentVariable ("RAVU_UICAPS", {}).isEmpty())
            return;
        auto* r = test.root();
        auto* top = r != nullptr ? r->getTopLevelComponent() : nullptr;
        if (top == nullptr)
            return;
        writeCapturePng (top->createComponentSnapshot (top->getLocalBounds(), true, 2.0f), "report-" + name);
        auto* h = test.home();
        if (auto* pop = h != nullptr ? h->notificationPopover() : nullptr; pop != nullptr && pop->isShowing())
        {
            const auto area = top->getLocalArea (pop, pop->getLocalBounds()).expanded (8).getIntersection (top->getLocalBounds());
            writeCapturePng (top->createComponentSnapshot (area, true, 2.0f), "report-" + name + "-popover");
        }
    }

    void togglePanel() const
    {
        if (auto* h = test.home())
            h->toggleNotifications();
    }
};

void UiSelfTest::addReportActionedTests()
{
    if (core.configuration().isPlugin)
    {
        addStep ([this] { info (utf8 ("reportactioned: 플러그인이라 건너뜀")); }, 0);
        return;
    }
    auto shared = std::make_shared<ReportActioned> (*this);
    addSection (utf8 ("신고 결과 알림"));
    addReportPraiseSetupSteps();
    addReportArrivalSteps (shared);
    addReportRowSteps (shared);
    addReportNoClickSteps (shared);
    addReportLongNameSteps (shared);
    addReportLiveSecondSteps (shared);
}

// Out of any room with the lobby clear, and a praise notice in the list to sit beside.
void UiSelfTest::addReportPraiseSetupSteps()
{
    addStep ([this] { leaveAnyRoom(); }, 0);
    addWait (utf8 ("방 밖"), [this] { return homeShownOutsideRoom(); }, 6000);
    addToastClosedWait();
    addStep ([this] {
        if (auto* h = home())
            h->closeModals();
    }, 300);
    addStep ([this] {
        core.appStore().setUnreadNotifications (false);
        if (auto* fake = core.fakeServer())
            fake->simulatePraiseMilestone();
    }, 0);
    addWait (utf8 ("칭찬 알림"), [this] {
        const auto& n = core.appStore().state().notifications;
        return ! n.empty() && n.front().type == "praise_milestone";
    }, 3000);
    addStep ({}, 1200);
}

// A report on the host acted on: the notice comes live, on top, with the header dot.
void UiSelfTest::addReportArrivalSteps (std::shared_ptr<ReportActioned> shared)
{
    addStep ([this, shared] {
        shared->store().setUnreadNotifications (false);
        if (auto* fake = core.fakeServer())
        {
            fake->addReport (reportTarget, "r_uitest_report", "noise");
            shared->targetId = fake->addMyReport();
        }
        check (shared->targetId == reportTarget, utf8 ("개발 명령: 방금 신고한 사람에게 조치 (") + shared->targetId + ")");
    }, 0);
    addWait (utf8 ("실시간 → 점·목록 맨 위"), [shared] {
        return shared->store().state().hasUnreadNotifications && shared->firstIsReportOn (shared->targetId);
    }, 3000);
    // The lobby draws no dot of its own for unread notifications: the check reads the flag it would follow.
    addStep ([this, shared] { check (shared->store().state().hasUnreadNotifications, utf8 ("헤더 알림 점 (칭찬 알림과 같은 규칙)")); }, 600);
}

// The open list's report row: its texts, its parts laid out, and its place in time order.
void UiSelfTest::addReportRowSteps (std::shared_ptr<ReportActioned> shared)
{
    addStep ([shared] { shared->togglePanel(); }, 600);
    addWait (utf8 ("알림 목록 열림"), [shared] { return ! shared->rows().empty(); }, 3000);
    addStep ([this, shared] {
        const auto found = shared->rows();
        if (! expect (! found.empty() && shared->list() != nullptr, utf8 ("신고 결과 알림 줄")))
            return;
        const auto& r = found.front();
        const auto* target = core.fakeServer() != nullptr ? core.fakeServer()->accountOf (reportTarget) : nullptr;
        core::UserPublic who;
        who.id = reportTarget;
        if (target != nullptr)
        {
            who.username = target->username;
            who.nickname = target->nickname;
        }
        check (r.row->title == utf8 ("신고하신 ") + core::displayName (who) + utf8 ("님에게 조치했어요"), utf8 ("제목: ") + r.row->title);
        check (r.row->subtitle == utf8 ("신고해 주셔서 감사해요."), utf8 ("보조 줄: ") + r.row->subtitle);
        const float nameWidth = theme::textBlockWidth (r.info.name, titleFont());
        check (! r.elided && std::abs (r.info.nameWidth - nameWidth) < 0.01f, utf8 ("짧은 이름은 줄이지 않음"));
        shared->geometry (r, utf8 ("짧은 이름"));
        check (r.row->getHeight() == 44, utf8 ("줄 높이 44 (칭찬 알림과 같은 틀): ") + juce::String (r.row->getHeight()));

        const auto& s = shared->store().state();
        juce::StringArray expected;
        for (const auto& e : core::buildNotificationFeed (s.friendRequests, s.notifications))
        {
            if (! e.isServerNotification)
                expected.add (core::displayName (s.friendRequests[(size_t) e.index].from));
            else if (const auto& n = s.notifications[(size_t) e.index]; n.type == "report_actioned" && n.user.has_value())
                expected.add (core::review::reportActionedText (*n.user));
            else
                expected.add (core::review::praiseMilestoneText (n.count.value_or (0)));
        }
        auto actual = shared->list()->describeRows();
        actual.removeString ("#sanction");
        actual.removeRange (expected.size(), actual.size());
        check (actual == expected, utf8 ("시각 순 (친구 요청·칭찬 알림과): ") + actual.joinIntoString (" / "));
        const int rc = actual.indexOf (r.row->title);
        int pi = -1;
        for (int i = 0; i < actual.size() && pi < 0; ++i)
            if (actual[i].endsWith (utf8 ("명이 좋았던 점을 남겼어요")))
                pi = i;
        check (rc >= 0 && pi >= 0 && rc < pi, utf8 ("새 신고 결과 알림이 칭찬 알림 위"));
        shared->capture ("short");
    }, 300);
}

// Opening marks it read everywhere; the row takes no clicks.
void UiSelfTest::addReportNoClickSteps (std::shared_ptr<ReportActioned> shared)
{
    addWait (utf8 ("열면 읽음 (점 꺼짐, 서버도)"), [shared] { return shared->readEverywhere(); }, 3000);
    addStep ([this, shared] {
        const auto found = shared->rows();
        if (! expect (! found.empty(), utf8 ("신고 결과 알림 줄")))
            return;
        auto& row = *found.front().row;
        check (row.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor), utf8 ("보통 커서"));
        click (row, { (int) found.front().info.textStart + 30, 22 });
    }, 500);
    addStep ([this, shared] {
        auto* h = home();
        auto* j = jam();
        check (shared->list() != nullptr && h != nullptr && h->notificationPopover() != nullptr && h->openModal() == nullptr
                   && (j == nullptr || ! j->isShowing()) && ! shared->rows().empty(),
               utf8 ("줄을 눌러도 아무 일 없음 (목록 그대로, 프로필 없음)"));
    }, 0);
}

// A long name is cut while the suffix stays whole.
void UiSelfTest::addReportLongNameSteps (std::shared_ptr<ReportActioned> shared)
{
    addStep ([shared] {
        shared->savedNotifications = shared->store().state().notifications;
        auto renamed = shared->savedNotifications;
        for (auto& n : renamed)
            if (n.type == "report_actioned" && n.user.has_value() && n.user->id == shared->targetId)
                n.user->nickname = shared->longName;
        shared->store().setNotifications (std::move (renamed));
    }, 0);
    addWait (utf8 ("긴 이름"), [shared] {
        const auto found = shared->rows();
        return ! found.empty() && found.front().info.name == shared->longName;
    }, 3000);
    addStep ([this, shared] {
        const auto found = shared->rows();
        if (! expect (! found.empty(), utf8 ("신고 결과 알림 줄")))
            return;
        const auto& r = found.front();
        const float w = theme::textBlockWidth (shared->longName, titleFont());
        const float shown = r.nameEnd - r.info.nameX;
        check (r.elided && w > shown && r.nameEnd > r.info.nameX + 20.0f, utf8 ("긴 이름은 줄임표 (글자 ") + one (w) + " → " + one (shown) + ")");
        const auto whole = utf8 ("신고하신 ") + shared->longName + utf8 ("님에게 조치했어요");
        check (r.row->title == whole, utf8 ("제목 (줄이기 전): ") + r.row->title);
        shared->geometry (r, utf8 ("긴 이름"));
        shared->capture ("long");
    }, 300);
    addStep ([shared] { shared->store().setNotifications (shared->savedNotifications); }, 300);
}

// A second notice shows live at the top of the open list, read again on reopening.
void UiSelfTest::addReportLiveSecondSteps (std::shared_ptr<ReportActioned> shared)
{
    addStep ([this, shared] {
        if (auto* fake = core.fakeServer())
            shared->secondTargetId = fake->addMyReport();
        check (shared->secondTargetId.isNotEmpty(), utf8 ("개발 명령: 하나 더 (") + shared->secondTargetId + ")");
    }, 0);
    addWait (utf8 ("열린 목록 맨 위에 실시간으로"), [shared] {
        if (! shared->firstIsReportOn (shared->secondTargetId))
            return false;
        const auto found = shared->rows();
        return ! found.empty() && found.front().row->title == core::review::reportActionedText (*shared->store().state().notifications.front().user);
    }, 3000);
    addStep ([this, shared] {
        const auto found = shared->rows();
        const int n = (int) found.size();
        check (shared->store().state().hasUnreadNotifications && n > 1, utf8 ("점 켜짐 · 신고 결과 알림 ") + juce::String (n) + utf8 ("줄"));
        if (! found.empty())
            shared->geometry (found.front(), utf8 ("실시간"));
        shared->capture ("mixed");
    }, 300);
    addStep ([shared] { shared->togglePanel(); }, 300);
    addStep ([shared] { shared->togglePanel(); }, 600);
    addWait (utf8 ("다시 열면 읽음"), [shared] { return shared->readEverywhere(); }, 3000);
    addStep ([this] {
        if (auto* h = home(); h != nullptr && h->notificationPopover() != nullptr)
            h->toggleNotifications();
    }, 300);
}

} // namespace ravu::ui
