// The keyword table: every group of the self-test, in the run order of "all".
#include "ui/selftest/AudioDeviceTests.h"
#include "ui/selftest/CapacityTests.h"
#include "ui/selftest/ChatInputTests.h"
#include "ui/selftest/CodeInputTests.h"
#include "ui/selftest/DockTests.h"
#include "ui/selftest/FilePlayerTests.h"
#include "ui/selftest/FriendAddTests.h"
#include "ui/selftest/HeaderIconsTests.h"
#include "ui/selftest/LatencyTests.h"
#include "ui/selftest/MeterBoxTests.h"
#include "ui/selftest/MicPermissionTests.h"
#include "ui/selftest/ModalAnimTests.h"
#include "ui/selftest/ModalLinesTests.h"
#include "ui/selftest/ModerationTests.h"
#include "ui/selftest/PaintFigureTests.h"
#include "ui/selftest/PhotoTests.h"
#include "ui/selftest/PopoverTests.h"
#include "ui/selftest/ProfileFooterTests.h"
#include "ui/selftest/ReducedMotionTests.h"
#include "ui/selftest/ReportActionedTests.h"
#include "ui/selftest/RoomSidebarTests.h"
#include "ui/selftest/SidePanelTests.h"
#include "ui/selftest/SidebarTests.h"
#include "ui/selftest/SignUpTests.h"
#include "ui/selftest/UiSelfTest.h"
#include "ui/selftest/UpdateNoticeTests.h"
#include "ui/selftest/reviews/ReviewTests.h"
#include "ui/selftest/sns/SnsTests.h"

namespace ravu::ui
{

const std::vector<UiSelfTest::Group>& UiSelfTest::groups()
{
    // The order is the run order of "all"; rows without a builder are groups this build lacks.
    static const std::vector<Group> table {
        { { "leave" }, true, [] (UiSelfTest& t) { t.addLeaveTests(); } },
        { { "minimize" }, true, [] (UiSelfTest& t) { t.addMinimizeTests(); } },
        { { "resize" }, true, &SidePanelTests::build },
        { { "chat" }, true, &ChatInputTests::build },
        { { "aoodrop" }, true, [] (UiSelfTest& t) { t.addAooDropTests(); } },
        { { "rooms" }, true, [] (UiSelfTest& t) { t.addRoomsTests(); } },
        { { "sidebar", "roomsidebar" }, true, &RoomSidebarTests::build },
        { { "sidebarreal" }, false, [] (UiSelfTest& t) { t.addRoomSidebarRealTests(); } },
        { { "sidebar" }, true, &SidebarTests::build },
        { { "chrome" }, true, [] (UiSelfTest& t) { t.addChromeTests(); } },
        { { "popover" }, true, &PopoverTests::build },
        { { "winchrome" }, true, [] (UiSelfTest& t) { t.addWinChromeTests(); } },
        { { "winedge" }, false, [] (UiSelfTest& t) { t.addWinEdgeTests(); } },
        { { "fullscreen" }, false, [] (UiSelfTest& t) { t.addFullscreenTests(); } },
        { { "winstates" }, false, [] (UiSelfTest& t) { t.addWinStatesTests(); } },
        { { "overlay" }, true, [] (UiSelfTest& t) { t.addOverlayTests(); } },
        { { "dock" }, true, &DockTests::build },
        { { "shortcuts" }, true, [] (UiSelfTest& t) { t.addShortcutTests(); } },
        { { "modalanim" }, true, &ModalAnimTests::build },
        { { "membermute" }, true, [] (UiSelfTest& t) { t.addMemberMuteTests(); } },
        { { "vst" }, true, [] (UiSelfTest& t) { t.addVstModeTests(); } },
        { { "meterbox" }, true, &MeterBoxTests::build },
        { { "reducedmotion" }, false, &ReducedMotionTests::build },
        { { "profilefooter" }, true, &ProfileFooterTests::build },
        { { "codeinput" }, true, &CodeInputTests::build },
        { { "friendadd" }, true, &FriendAddTests::build },
        { { "modalheader" }, true, [] (UiSelfTest& t) { t.addModalHeaderTests(); } },
        { { "capacity" }, true, &CapacityTests::build },
        { { "photo" }, true, &PhotoTests::build },
        { { "modallines" }, true, &ModalLinesTests::build },
        { { "headericons" }, true, &HeaderIconsTests::build },
        { { "contentcard" }, true, [] (UiSelfTest& t) { t.addContentCardTests(); } },
        { { "micpermission" }, true, &MicPermissionTests::build },
        { { "audiodevice" }, true, &AudioDeviceTests::build },
        { { "reviews" }, true, &reviews::ReviewTests::build },
        { { "updatenotice" }, true, &UpdateNoticeTests::build },
        { { "latency" }, true, &LatencyTests::build },
        { { "fileplayer" }, true, &FilePlayerTests::build },
        { { "reportactioned" }, true, &ReportActionedTests::build },
        { { "sns" }, true, &sns::SnsTests::build },
        { { "friends" }, true, [] (UiSelfTest& t) { t.addFriendsTests(); } },
        { { "moderation" }, true, &ModerationTests::build },
        { { "signup" }, false, &SignUpTests::build },
        { { "paintfigures" }, false, &PaintFigureTests::build },
    };
    return table;
}

} // namespace ravu::ui
