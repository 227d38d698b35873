// The keyword table: every group of the self-test, in the run order of "all".
#include "ui/selftest/AooDropTests.h"
#include "ui/selftest/AudioDeviceTests.h"
#include "ui/selftest/CapacityTests.h"
#include "ui/selftest/ChatInputTests.h"
#include "ui/selftest/ChromeTests.h"
#include "ui/selftest/CodeInputTests.h"
#include "ui/selftest/ContentCardTests.h"
#include "ui/selftest/DockTests.h"
#include "ui/selftest/FilePlayerTests.h"
#include "ui/selftest/FriendAddTests.h"
#include "ui/selftest/FriendsTests.h"
#include "ui/selftest/FullscreenTests.h"
#include "ui/selftest/HeaderIconsTests.h"
#include "ui/selftest/LatencyTests.h"
#include "ui/selftest/LeaveTests.h"
#include "ui/selftest/MemberMuteTests.h"
#include "ui/selftest/MeterBoxTests.h"
#include "ui/selftest/MicPermissionTests.h"
#include "ui/selftest/MinimizeTests.h"
#include "ui/selftest/ModalAnimTests.h"
#include "ui/selftest/ModalHeaderTests.h"
#include "ui/selftest/ModalLinesTests.h"
#include "ui/selftest/ModerationTests.h"
#include "ui/selftest/OverlayTests.h"
#include "ui/selftest/PaintFigureTests.h"
#include "ui/selftest/PhotoTests.h"
#include "ui/selftest/PopoverTests.h"
#include "ui/selftest/ProfileFooterTests.h"
#include "ui/selftest/ReducedMotionTests.h"
#include "ui/selftest/ReportActionedTests.h"
#include "ui/selftest/RoomListTests.h"
#include "ui/selftest/RoomSidebarTests.h"
#include "ui/selftest/ShortcutTests.h"
#include "ui/selftest/SidePanelTests.h"
#include "ui/selftest/SidebarRealTests.h"
#include "ui/selftest/SidebarTests.h"
#include "ui/selftest/SignUpTests.h"
#include "ui/selftest/UiSelfTest.h"
#include "ui/selftest/UpdateNoticeTests.h"
#include "ui/selftest/VstModeTests.h"
#include "ui/selftest/WinChromeTests.h"
#include "ui/selftest/WinEdgeTests.h"
#include "ui/selftest/WinStatesTests.h"
#include "ui/selftest/reviews/ReviewTests.h"
#include "ui/selftest/sns/SnsTests.h"

namespace ravu::ui
{

// Each row holds the keywords that select a group, a flag, and the static function that queues its
// steps. A false flag marks a group that runs only when named, as FullscreenTests documents for
// its own row, so "all" passes over rows such as "winedge" and "signup". Keywords need not be
// unique: "sidebar" stands on the RoomSidebarTests row and on the SidebarTests row, while
// "roomsidebar" picks out only the first of them. Code that searches the table has to go through
// every row and not stop at the first match. Moving a row changes which group's leftovers the next
// one starts from.
const std::vector<UiSelfTest::Group>& UiSelfTest::groups()
{
    // The order is the run order of "all"; rows without a builder are groups this build lacks.
    static const std::vector<Group> table {
        { { "leave" }, true, &LeaveTests::build },
        { { "minimize" }, true, &MinimizeTests::build },
        { { "resize" }, true, &SidePanelTests::build },
        { { "chat" }, true, &ChatInputTests::build },
        { { "aoodrop" }, true, &AooDropTests::build },
        { { "rooms" }, true, &RoomListTests::build },
        { { "sidebar", "roomsidebar" }, true, &RoomSidebarTests::build },
        { { "sidebarreal" }, false, &SidebarRealTests::build },
        { { "sidebar" }, true, &SidebarTests::build },
        { { "chrome" }, true, &ChromeTests::build },
        { { "popover" }, true, &PopoverTests::build },
        { { "winchrome" }, true, &WinChromeTests::build },
        { { "winedge" }, false, &WinEdgeTests::build },
        { { "fullscreen" }, false, &FullscreenTests::build },
        { { "winstates" }, false, &WinStatesTests::build },
        { { "overlay" }, true, &OverlayTests::build },
        { { "dock" }, true, &DockTests::build },
        { { "shortcuts" }, true, &ShortcutTests::build },
        { { "modalanim" }, true, &ModalAnimTests::build },
        { { "membermute" }, true, &MemberMuteTests::build },
        { { "vst" }, true, &VstModeTests::build },
        { { "meterbox" }, true, &MeterBoxTests::build },
        { { "reducedmotion" }, false, &ReducedMotionTests::build },
        { { "profilefooter" }, true, &ProfileFooterTests::build },
        { { "codeinput" }, true, &CodeInputTests::build },
        { { "friendadd" }, true, &FriendAddTests::build },
        { { "modalheader" }, true, &ModalHeaderTests::build },
        { { "capacity" }, true, &CapacityTests::build },
        { { "photo" }, true, &PhotoTests::build },
        { { "modallines" }, true, &ModalLinesTests::build },
        { { "headericons" }, true, &HeaderIconsTests::build },
        { { "contentcard" }, true, &ContentCardTests::build },
        { { "micpermission" }, true, &MicPermissionTests::build },
        { { "audiodevice" }, true, &AudioDeviceTests::build },
        { { "reviews" }, true, &reviews::ReviewTests::build },
        { { "updatenotice" }, true, &UpdateNoticeTests::build },
        { { "latency" }, true, &LatencyTests::build },
        { { "fileplayer" }, true, &FilePlayerTests::build },
        { { "reportactioned" }, true, &ReportActionedTests::build },
        { { "sns" }, true, &sns::SnsTests::build },
        { { "friends" }, true, &FriendsTests::build },
        { { "moderation" }, true, &ModerationTests::build },
        { { "signup" }, false, &SignUpTests::build },
        { { "paintfigures" }, false, &PaintFigureTests::build },
    };
    // The table is a function-local static, so it is built on the first call, with initialisation
    // that is safe across threads, and lives until the program ends. Callers may therefore keep
    // the reference or pointers to rows, and since it is const no caller can reorder or extend it.
    // Building it only stores the addresses of the build functions; no group object exists and no
    // step is queued until one of them is called. A new group needs its header included above and
    // one row here, placed where it should run within "all", with the flag false if it must be
    // named explicitly.
    return table;
}

} // namespace ravu::ui
