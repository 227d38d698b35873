// The report actioned group: the notice of a report acted on arrives in real time at the top of
// the lobby's notification list beside the praise notice, is marked read on opening, lays its
// title out as prefix, name and suffix (a long name cut, the suffix whole), takes no clicks, and
// a second one shows at the top of the open list. Snapshots go to RAVU_UICAPS as "report-".
#include "ui/selftest/ReportActionedTests.h"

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

// The widths worked out here agree with the row's own layout only while this is the font the row
// draws its title in.
juce::Font titleFont() { return theme::font (600, 13.0f); }

using ReportRow = ReportActionedTests::ReportRow;

// Pairs each report row with its layout data by order: the index moves on only at report rows, so
// rowInfos() has to list just those, in the same order. A null list gives an empty result, and
// rows beyond the available data are left out.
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
        // The room left for the name once prefix and suffix have theirs: a column from 50 to 300
        // with a prefix of 50 and a suffix of 110 leaves 90. It stops at 0 when the two alone fill
        // the column.
        r.nameMax = juce::jmax (0.0f, r.info.textEnd - r.info.textStart - pw - sw);
        r.nameEnd = r.info.nameX + r.info.nameWidth;
        r.suffixEnd = r.info.suffixX + sw;
        // The small tolerance keeps float rounding from passing for a cut name.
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

// Gives the list only while it is on screen, so a null result also serves the steps as "the panel
// is closed".
NotificationList* ReportActionedTests::list() const
{
    auto* h = t.home();
    auto* pop = h != nullptr ? h->notificationPopover() : nullptr;
    auto* l = UiSelfTest::findOfType<NotificationList> (pop);
    return l != nullptr && l->isShowing() ? l : nullptr;
}

std::vector<ReportRow> ReportActionedTests::rows() const { return reportRowsOf (list()); }

// Looks at the front of the store's list alone: a report notice further down does not count as
// having arrived on top.
bool ReportActionedTests::firstIsReportOn (const juce::String& id) const
{
    const auto& n = store().state().notifications;
    return ! n.empty() && n.front().type == "report_actioned" && n.front().user.has_value() && n.front().user->id == id;
}

// Needs the unread flag off in the store and no unread notice left on the server. Without a fake
// server or a signed-in user it is false, so a wait on it runs out instead of passing unproved.
bool ReportActionedTests::readEverywhere() const
{
    auto* fake = core.fakeServer();
    const auto& me = store().state().me;
    if (fake == nullptr || ! me.has_value() || store().state().hasUnreadNotifications)
        return false;
    for (const auto& n : fake->notificationsOf (me->id))
        if (n.unread)
            return false;
    return true;
}

// Measures prefix and suffix independently of the row and requires the three parts to follow each
// other without a gap inside the text column, then looks at the drawn pixels to confirm it.
void ReportActionedTests::geometry (const ReportRow& r, const juce::String& label) const
{
    const auto font = titleFont();
    const float pw = theme::textBlockWidth (r.info.prefix, font), sw = theme::textBlockWidth (r.info.suffix, font);
    const float left = r.info.textStart, right = r.info.textEnd;
    // With a column from 50 to 300, a prefix of 50 and a name of 40, the name has to start at 100
    // and the suffix at 140; a suffix of 110 then ends at 250, inside the column.
    const bool placed = std::abs (r.info.nameX - left - pw) < 0.01f && std::abs (r.suffixEnd - r.info.suffixX - sw) < 0.01f
                     && std::abs (r.info.suffixX - r.nameEnd) < 0.01f && r.nameEnd <= r.info.nameX + r.nameMax + 0.01f
                     && r.suffixEnd <= right + 0.01f;
    t.check (placed, label + utf8 (": 앞 ") + one (r.info.nameX - left) + utf8 (" · 이름 끝 ") + one (r.nameEnd) + utf8 (" · 뒤 ")
                         + one (r.info.suffixX) + "~" + one (r.suffixEnd) + utf8 (" / 칸 ") + one (right));
    // Taken at scale 1 in the row's own coordinates, so the layout's positions can be used
    // directly as pixel positions.
    const auto image = r.row->createComponentSnapshot (r.row->getLocalBounds(), true, 1.0f);
    const int end = juce::roundToInt (r.suffixEnd);
    // Looks at the last 8 pixel columns before the suffix ends: if the suffix were cut short, its
    // final letter would leave no ink there.
    t.check (inkedPixels (image, { end - 8, 6, 8, 17 }) > 0, label + utf8 (": \"님에게 조치했어요\" 끝 글자가 그려짐"));
    // Starts one column past the edge, since a fractional edge such as 300.4 may still share
    // column 300 with the text.
    const int outside = (int) right + 1;
    t.check (inkedPixels (image, { outside, 0, image.getWidth() - outside, image.getHeight() }) == 0,
             label + utf8 (": 글자 칸 오른쪽 밖에 그린 것 없음"));
    t.check (r.info.visibleButtons == 0, label + utf8 (": 버튼 없음 (") + juce::String (r.info.visibleButtons) + ")");
}

// Writes pictures only when the variable is set and checks nothing, so results do not depend on
// it. The whole window is written first, then the panel alone if it is showing.
void ReportActionedTests::capture (const juce::String& name) const
{
    if (juce::SystemStats::getEnvironmentVariable ("RAVU_UICAPS", {}).isEmpty())
        return;
    auto* r = t.root();
    auto* top = r != nullptr ? r->getTopLevelComponent() : nullptr;
    if (top == nullptr)
        return;
    UiSelfTest::writeCapturePng (top->createComponentSnapshot (top->getLocalBounds(), true, 2.0f), "report-" + name);
    auto* h = t.home();
    if (auto* pop = h != nullptr ? h->notificationPopover() : nullptr; pop != nullptr && pop->isShowing())
    {
        // The panel is converted to window coordinates and given 8 units around it, clipped where
        // that would leave the window.
        const auto area = top->getLocalArea (pop, pop->getLocalBounds()).expanded (8).getIntersection (top->getLocalBounds());
        UiSelfTest::writeCapturePng (top->createComponentSnapshot (area, true, 2.0f), "report-" + name + "-popover");
    }
}

// Flips the panel, so the effect depends on its current state; the steps have to know whether it
// is open when they call this.
void ReportActionedTests::togglePanel() const
{
    if (auto* h = t.home())
        h->toggleNotifications();
}

// What one step leaves for a later one, such as targetId and savedNotifications, lives in this
// object, so all the steps must share it.
void ReportActionedTests::build (UiSelfTest& t) { std::make_shared<ReportActionedTests> (t)->addSteps(); }

void ReportActionedTests::addSteps()
{
    // In a plugin a single information line is queued and none of the checks.
    if (core.configuration().isPlugin)
    {
        step ([this] { info (utf8 ("reportactioned: 플러그인이라 건너뜀")); }, 0);
        return;
    }
    addSection (utf8 ("신고 결과 알림"));
    // The order matters: the praise notice has to be older than the report, and the panel opened
    // by the row steps stays open through the steps after them.
    addReportPraiseSetupSteps();
    addReportArrivalSteps();
    addReportRowSteps();
    addReportNoClickSteps();
    addReportLongNameSteps();
    addReportLiveSecondSteps();
}

// Out of any room with the lobby clear, and a praise notice in the list to sit beside.
void ReportActionedTests::addReportPraiseSetupSteps()
{
    step ([this] { t.leaveAnyRoom(); }, 0);
    wait (utf8 ("방 밖"), [this] { return t.homeShownOutsideRoom(); }, 6000);
    t.addToastClosedWait();
    step ([this] {
        if (auto* h = home())
            h->closeModals();
    }, 300);
    step ([this] {
        core.appStore().setUnreadNotifications (false);
        if (auto* fake = core.fakeServer())
            fake->simulatePraiseMilestone();
    }, 0);
    wait (utf8 ("칭찬 알림"), [this] {
        const auto& n = core.appStore().state().notifications;
        return ! n.empty() && n.front().type == "praise_milestone";
    }, 3000);
    // Has no action and only adds its delay between the praise notice and the report, whose order
    // in time is checked later.
    step ({}, 1200);
}

// A report on the host acted on: the notice comes live, on top, with the header dot.
void ReportActionedTests::addReportArrivalSteps()
{
    step ([this] {
        // Cleared again because the praise notice may have set it; otherwise the wait below could
        // not tell that the report raised it.
        store().setUnreadNotifications (false);
        if (auto* fake = core.fakeServer())
        {
            // The report is filed first so that the command after it has this user to act on; it
            // returns the id of the user it chose. Without a fake server targetId stays empty and
            // the check fails.
            fake->addReport (reportTarget, "r_uitest_report", "noise");
            targetId = fake->addMyReport();
        }
        check (targetId == reportTarget, utf8 ("개발 명령: 방금 신고한 사람에게 조치 (") + targetId + ")");
    }, 0);
    wait (utf8 ("실시간 → 점·목록 맨 위"), [this] {
        return store().state().hasUnreadNotifications && firstIsReportOn (targetId);
    }, 3000);
    // The lobby draws no dot of its own for unread notifications: the check reads the flag it would follow.
    step ([this] { check (store().state().hasUnreadNotifications, utf8 ("헤더 알림 점 (칭찬 알림과 같은 규칙)")); }, 600);
}

// The open list's report row: its texts, its parts laid out, and its place in time order.
void ReportActionedTests::addReportRowSteps()
{
    // The panel must be closed here, as the call flips it. Opening it is also what should mark the
    // notices read, which addReportNoClickSteps() waits for.
    step ([this] { togglePanel(); }, 600);
    wait (utf8 ("알림 목록 열림"), [this] { return ! rows().empty(); }, 3000);
    step ([this] {
        const auto found = rows();
        if (! expect (! found.empty() && list() != nullptr, utf8 ("신고 결과 알림 줄")))
            return;
        const auto& r = found.front();
        // The name comes from the server's account and not from the notice, so the title is
        // compared with a separate source.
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
        geometry (r, utf8 ("짧은 이름"));
        check (r.row->getHeight() == 44, utf8 ("줄 높이 44 (칭찬 알림과 같은 틀): ") + juce::String (r.row->getHeight()));

        const auto& s = store().state();
        juce::StringArray expected;
        // Rebuilds the expected texts from the store's merged feed. An entry's index points into
        // the friend requests or the notifications depending on its flag, and a notice that is not
        // a report with a user is written as praise, with 0 for a missing count.
        for (const auto& e : core::buildNotificationFeed (s.friendRequests, s.notifications))
        {
            if (! e.isServerNotification)
                expected.add (core::displayName (s.friendRequests[(size_t) e.index].from));
            else if (const auto& n = s.notifications[(size_t) e.index]; n.type == "report_actioned" && n.user.has_value())
                expected.add (core::review::reportActionedText (*n.user));
            else
                expected.add (core::review::praiseMilestoneText (n.count.value_or (0)));
        }
        auto actual = list()->describeRows();
        // Sanction rows are not part of the expected texts, so they are taken out. Rows past the
        // expected length are then dropped: with 3 expected and 5 found, the last 2 are ignored,
        // while too few rows still fail.
        actual.removeString ("#sanction");
        actual.removeRange (expected.size(), actual.size());
        check (actual == expected, utf8 ("시각 순 (친구 요청·칭찬 알림과): ") + actual.joinIntoString (" / "));
        // A smaller index is higher in the list. The praise row is found by the end of its text,
        // because the number in front of it varies.
        const int rc = actual.indexOf (r.row->title);
        int pi = -1;
        for (int i = 0; i < actual.size() && pi < 0; ++i)
            if (actual[i].endsWith (utf8 ("명이 좋았던 점을 남겼어요")))
                pi = i;
        check (rc >= 0 && pi >= 0 && rc < pi, utf8 ("새 신고 결과 알림이 칭찬 알림 위"));
        capture ("short");
    }, 300);
}

// Opening marks it read everywhere; the row takes no clicks.
void ReportActionedTests::addReportNoClickSteps()
{
    wait (utf8 ("열면 읽음 (점 꺼짐, 서버도)"), [this] { return readEverywhere(); }, 3000);
    step ([this] {
        const auto found = rows();
        if (! expect (! found.empty(), utf8 ("신고 결과 알림 줄")))
            return;
        auto& row = *found.front().row;
        check (row.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor), utf8 ("보통 커서"));
        // Clicks 30 to the right of where the title starts and halfway down the 44 high row, so
        // the click lands on the row's text area and not on its edge.
        click (row, { (int) found.front().info.textStart + 30, 22 });
    }, 500);
    // A click that did something would show as a closed panel, an open dialog, the jam screen or a
    // vanished row; each of these fails the check.
    step ([this] {
        auto* h = home();
        auto* j = jam();
        check (list() != nullptr && h != nullptr && h->notificationPopover() != nullptr && h->openModal() == nullptr
                   && (j == nullptr || ! j->isShowing()) && ! rows().empty(),
               utf8 ("줄을 눌러도 아무 일 없음 (목록 그대로, 프로필 없음)"));
    }, 0);
}

// A long name is cut while the suffix stays whole.
void ReportActionedTests::addReportLongNameSteps()
{
    // The name is changed only in the store's copy of the notices, not on the server, and the
    // untouched list is kept to be put back at the end.
    step ([this] {
        savedNotifications = store().state().notifications;
        auto renamed = savedNotifications;
        for (auto& n : renamed)
            if (n.type == "report_actioned" && n.user.has_value() && n.user->id == targetId)
                n.user->nickname = longName;
        store().setNotifications (std::move (renamed));
    }, 0);
    // Compares the name before any cutting, so the wait ends once the list has taken the new
    // notices, however much of the name is drawn.
    wait (utf8 ("긴 이름"), [this] {
        const auto found = rows();
        return ! found.empty() && found.front().info.name == longName;
    }, 3000);
    step ([this] {
        const auto found = rows();
        if (! expect (! found.empty(), utf8 ("신고 결과 알림 줄")))
            return;
        const auto& r = found.front();
        const float w = theme::textBlockWidth (longName, titleFont());
        const float shown = r.nameEnd - r.info.nameX;
        // More than 20 units of the name must remain, so a name squeezed away to almost nothing
        // does not pass as properly shortened.
        check (r.elided && w > shown && r.nameEnd > r.info.nameX + 20.0f, utf8 ("긴 이름은 줄임표 (글자 ") + one (w) + " → " + one (shown) + ")");
        // Only the drawing is cut; the row's title keeps the full name.
        const auto whole = utf8 ("신고하신 ") + longName + utf8 ("님에게 조치했어요");
        check (r.row->title == whole, utf8 ("제목 (줄이기 전): ") + r.row->title);
        geometry (r, utf8 ("긴 이름"));
        capture ("long");
    }, 300);
    // Puts the real names back before the second notice arrives, so the later steps do not work on
    // the long one.
    step ([this] { store().setNotifications (savedNotifications); }, 300);
}

// A second notice shows live at the top of the open list, read again on reopening.
void ReportActionedTests::addReportLiveSecondSteps()
{
    step ([this] {
        if (auto* fake = core.fakeServer())
            secondTargetId = fake->addMyReport();
        check (secondTargetId.isNotEmpty(), utf8 ("개발 명령: 하나 더 (") + secondTargetId + ")");
    }, 0);
    // firstIsReportOn() has to come first: it proves that the list has a front entry with a user,
    // which the title comparison then reads without checking.
    wait (utf8 ("열린 목록 맨 위에 실시간으로"), [this] {
        if (! firstIsReportOn (secondTargetId))
            return false;
        const auto found = rows();
        return ! found.empty() && found.front().row->title == core::review::reportActionedText (*store().state().notifications.front().user);
    }, 3000);
    step ([this] {
        const auto found = rows();
        const int n = (int) found.size();
        // The flag is expected on although the panel is open, because reading happens when it is
        // opened and this notice came afterwards. More than one row shows that the earlier report
        // is still listed.
        check (store().state().hasUnreadNotifications && n > 1, utf8 ("점 켜짐 · 신고 결과 알림 ") + juce::String (n) + utf8 ("줄"));
        if (! found.empty())
            geometry (found.front(), utf8 ("실시간"));
        capture ("mixed");
    }, 300);
    // The first flip closes the panel and the second opens it again, which should mark the new
    // notice read.
    step ([this] { togglePanel(); }, 300);
    step ([this] { togglePanel(); }, 600);
    wait (utf8 ("다시 열면 읽음"), [this] { return readEverywhere(); }, 3000);
    // Flips only a panel that exists, so the group ends with it closed; an unconditional call
    // would open it if it were already gone.
    step ([this] {
        if (auto* h = home(); h != nullptr && h->notificationPopover() != nullptr)
            h->toggleNotifications();
    }, 300);
}

} // namespace ravu::ui
