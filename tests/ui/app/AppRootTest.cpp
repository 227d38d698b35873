#include "UiHost.h"

#include "engine/MessagePump.h"
#include "support/Utf8.h"
#include "ui/app/AppRoot.h"
#include "ui/app/NotificationList.h"
#include "ui/app/SanctionRow.h"
#include "ui/modals/LobbyTesting.h"
#include "ui/screens/ChatPanel.h"
#include "ui/screens/JamScreen.h"
#include "ui/toolkit/AlertSound.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/Popover.h"
#include "ui/toolkit/SurfaceShadow.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>
#include <fcntl.h>
#include <unistd.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

constexpr int windowWidth = 1280, windowHeight = 800;

/** A root on the host's core with the program's look-and-feel, sized like the default window. */
struct Root
{
    explicit Root (test::UiHost& host) : view (host.core(), {})
    {
        view.setLookAndFeel (&lnf);
        view.setSize (windowWidth, windowHeight);
    }
    ~Root() { view.setLookAndFeel (nullptr); }

    LookAndFeel lnf;
    AppRoot view;
};

bool inRoomScreen (AppRoot& root)
{
    return root.jamScreen() != nullptr && root.jamScreen()->isVisible() && ! root.homeScreen().isVisible();
}

/** Shows the root in the host's window and enters a new room of the user's own. */
bool showInOwnRoom (test::UiHost& host, Root& root, const juce::String& title)
{
    return host.show (root.view, windowWidth, windowHeight) && host.enterOwnRoom (title)
        && host.settle ([&] { return inRoomScreen (root.view); });
}

TEST (AppRootFold, ThresholdsInTheProgramAndThePlugin)
{
    struct Case
    {
        bool plugin;
        int width;
        bool folded, hidden;
    };
    const Case cases[] = {
        { false, 1190, true, false }, { false, 1191, false, false }, { false, 700, true, false },
        { true, 1110, true, false },  { true, 1111, false, false },  { true, 927, true, false },
        { true, 926, true, true },
    };
    for (const bool plugin : { false, true })
    {
        test::UiHost host (test::UiHost::Options { plugin, false });
        ASSERT_TRUE (host.ready());
        Root root (host);
        // Without a showing room screen the sidebar never folds by itself.
        root.view.setSize (600, windowHeight);
        EXPECT_FALSE (root.view.sidebar().isForcedCollapsed());
        ASSERT_TRUE (host.enterOwnRoom (u ("접기 시험")));
        ASSERT_TRUE (host.settle ([&] { return inRoomScreen (root.view); }));
        for (const auto& c : cases)
        {
            if (c.plugin != plugin)
                continue;
            root.view.setSize (c.width, windowHeight);
            const auto what = juce::String (plugin ? "plug-in " : "program ") + juce::String (c.width);
            EXPECT_EQ (root.view.sidebar().isForcedCollapsed(), c.folded) << what;
            EXPECT_EQ (! root.view.sidebar().isVisible(), c.hidden) << what;
            EXPECT_EQ (root.view.jamScreen()->getX(), c.hidden ? 0 : root.view.sidebar().currentWidth() - 1) << what;
            EXPECT_EQ (root.view.jamScreen()->isNarrow(), ! c.hidden) << what;
        }
        // Minimised to the lobby, nothing folds or hides.
        root.view.setSize (900, windowHeight);
        root.view.setJamMinimised (true);
        EXPECT_FALSE (root.view.sidebar().isForcedCollapsed());
        EXPECT_TRUE (root.view.sidebar().isVisible());
    }
}

TEST (AppRootKeys, EscapeClosesOneLayerPerPress)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    int made = 0;
    root.view.dialogs.joinFail = [&] (int, std::function<void()>, std::function<void()>) {
        ++made;
        auto d = std::make_unique<juce::Component>();
        d->setSize (380, 200);
        return d;
    };
    root.view.homeScreen().dialogs.joinCode = [] (std::function<void()>) { return std::make_unique<juce::Component>(); };

    root.view.homeScreen().openJoinCodeModal();
    root.view.showJoinFailure ((int) core::HomeController::JoinFailureKind::roomFull);
    root.view.openProfileMenu();
    ASSERT_EQ (made, 1);
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);

    struct Step
    {
        const char* closes;
        std::function<bool()> open;
    };
    auto& view = root.view;
    const Step steps[] = {
        { "profile menu", [&] { return view.profileMenu() != nullptr; } },
        { "join-failure dialog", [&] { return view.joinFailDialog() != nullptr; } },
        { "lobby modal", [&] { return view.homeScreen().hasOpenOverlay(); } },
    };
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        EXPECT_TRUE (view.handleKey (escape)) << steps[i].closes;
        for (size_t j = 0; j < std::size (steps); ++j)
            EXPECT_EQ (steps[j].open(), j > i) << "after closing the " << steps[i].closes << ": " << steps[j].closes;
    }
    EXPECT_FALSE (view.handleKey (escape)) << "nothing left to close and no room screen";
    EXPECT_FALSE (view.handleKey (juce::KeyPress ('m'))) << "no visible room screen";
    // The dialog is centred and 380 px wide.
    view.showJoinFailure ((int) core::HomeController::JoinFailureKind::roomFull);
    EXPECT_EQ (view.joinFailDialog()->getBounds(), juce::Rectangle<int> (windowWidth / 2 - 190, windowHeight / 2 - 100, 380, 200));
    // Kind 4 gets the card with its update action; kind 1 a toast and no dialog.
    view.handleKey (escape);
    view.showJoinFailure ((int) core::HomeController::JoinFailureKind::outdated);
    EXPECT_TRUE (view.toasts().empty());
    EXPECT_NE (view.joinFailDialog(), nullptr);
    view.handleKey (escape);
    EXPECT_EQ (view.joinFailDialog(), nullptr);
    view.showJoinFailure ((int) core::HomeController::JoinFailureKind::roomGone);
    ASSERT_EQ (view.toasts().size(), 1u);
    EXPECT_EQ (view.toasts()[0]->title, u ("이미 닫힌 방이에요"));
    EXPECT_EQ (view.joinFailDialog(), nullptr);
    EXPECT_EQ (made, 3);
}

TEST (AppRootKeys, InARoomEscapeAndShortcutsReachTheRoomScreenOnlyWhenNothingIsOpen)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    ASSERT_TRUE (host.enterOwnRoom (u ("단축키 시험")));
    ASSERT_TRUE (host.settle ([&] { return inRoomScreen (root.view); }));
    auto& jam = *host.core().jamSession();
    auto& view = root.view;
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    const auto n = [] (juce::ModifierKeys mods, juce::juce_wchar c) { return juce::KeyPress (c, mods, c); };

    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool consumed, toggles;
    };
    const Case cases[] = {
        { "n", n ({}, 'n'), true, true },
        { "ㅜ on the n key", n ({}, 0x315C), true, true },
        { "Shift+N", n (juce::ModifierKeys::shiftModifier, 'N'), true, true },
        { "Ctrl+N", n (juce::ModifierKeys::ctrlModifier, 'n'), false, false },
        { "Ctrl+Shift+N", n (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'N'), true, true },
        // The display reports a letter with Ctrl as its control character (N as U+000E).
        { "Ctrl+Shift+N from the display", juce::KeyPress ('N', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0x0E), true, true },
        { "Ctrl+N from the display", juce::KeyPress ('n', juce::ModifierKeys::ctrlModifier, 0x0E), false, false },
        { "Alt+N", n (juce::ModifierKeys::altModifier, 'n'), false, false },
        { "Escape with nothing open", escape, false, false },
    };
    for (const auto& c : cases)
    {
        const bool before = jam.isMonitorMuted();
        EXPECT_EQ (view.handleKey (c.key), c.consumed) << c.what;
        EXPECT_EQ (jam.isMonitorMuted() != before, c.toggles) << c.what;
    }
    // A dialog on the room screen takes Escape first and stops the shortcuts.
    view.jamScreen()->showModal (std::make_unique<juce::Component>());
    const bool muted = jam.isMonitorMuted();
    EXPECT_FALSE (view.handleKey (n ({}, 'n')));
    EXPECT_EQ (jam.isMonitorMuted(), muted);
    EXPECT_TRUE (view.hasOpenPopup());
    EXPECT_TRUE (view.handleKey (escape));
    EXPECT_FALSE (view.jamScreen()->hasOpenModal());
    // Return unfolds a folded chat to the side panel's height.
    auto& screen = *view.jamScreen();
    const int fullChat = screen.chatCardBounds().getHeight();
    screen.togglePanel ("chat");
    EXPECT_EQ (screen.chatCardBounds().getHeight(), 48);
    EXPECT_TRUE (view.handleKey (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (screen.isChatOpen());
    EXPECT_EQ (screen.chatCardBounds().getHeight(), fullChat);
    // The profile menu comes before the room screen.
    view.openProfileMenu();
    EXPECT_TRUE (view.handleKey (escape));
    EXPECT_EQ (view.profileMenu(), nullptr);
    EXPECT_FALSE (view.handleKey (escape));
}

/** A dialog that the lobby opens over the room screen, as the sidebar's buttons do, holds the
    room's keys as the room's own dialogs do: they neither switch the mix behind it nor move the
    keyboard into the chat under it. */
TEST (AppRootKeys, ALobbyDialogOverTheRoomScreenKeepsTheRoomsKeysFromIt)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    ASSERT_TRUE (showInOwnRoom (host, root, u ("대화상자 시험")));
    auto& view = root.view;
    auto& home = view.homeScreen();
    auto& jam = *host.core().jamSession();
    auto& chatEditor = view.jamScreen()->chatPanel().input.getEditor();

    const struct
    {
        const char* dialog;
        std::function<void()> open;
    } dialogs[] = {
        { "join by code", [&] { home.openJoinCodeModal(); } },
        { "leave before creating a room", [&] { home.openCreateRoom(); } },
        { "add friend", [&] { home.openAddFriendModal(); } },
    };
    const struct
    {
        const char* what;
        juce::KeyPress key;
    } keys[] = {
        { "M", juce::KeyPress ('m', {}, 'm') },
        { "N", juce::KeyPress ('n', {}, 'n') },
        { "ㅡ on the M key", juce::KeyPress ('M', {}, 0x3161) },
        { "Ctrl+Up", juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0) },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey) },
    };
    for (const auto& d : dialogs)
    {
        d.open();
        ASSERT_TRUE (host.settle ([&] { return view.hasOpenPopup(); })) << d.dialog;
        for (const auto& k : keys)
        {
            const bool send = host.core().engine()->isSendMuted(), monitor = jam.isMonitorMuted();
            const float master = jam.masterVolumeDb();
            EXPECT_FALSE (view.handleKey (k.key)) << d.dialog << ", " << k.what;
            EXPECT_EQ (host.core().engine()->isSendMuted(), send) << d.dialog << ", " << k.what;
            EXPECT_EQ (jam.isMonitorMuted(), monitor) << d.dialog << ", " << k.what;
            EXPECT_EQ (jam.masterVolumeDb(), master) << d.dialog << ", " << k.what;
            EXPECT_FALSE (chatEditor.hasKeyboardFocus (false)) << d.dialog << ", " << k.what;
        }
        EXPECT_TRUE (view.handleKey (juce::KeyPress (juce::KeyPress::escapeKey))) << d.dialog;
        ASSERT_TRUE (host.settle ([&] { return ! view.hasOpenPopup(); })) << d.dialog;
    }
    // With the dialog gone the keys are the room's again.
    const bool monitor = jam.isMonitorMuted();
    EXPECT_TRUE (view.handleKey (juce::KeyPress ('n', {}, 'n')));
    EXPECT_NE (jam.isMonitorMuted(), monitor);
}

/** Entering a room leaves the keyboard with the room screen, whatever held it in the lobby, so
    the room's shortcut keys act at once; a lobby dialog's input that held it is gone by then. */
TEST (AppRootKeys, EnteringARoomGivesTheRoomScreenTheKeyboard)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    struct Dialog : juce::Component
    {
        Dialog()
        {
            field.setBounds (100, 100, 200, 30);
            addAndMakeVisible (field);
        }
        juce::TextEditor field;
    };
    juce::Component::SafePointer<juce::TextEditor> input;
    root.view.homeScreen().dialogs.createRoom = [&input] (std::function<void()>) {
        auto dialog = std::make_unique<Dialog>();
        input = &dialog->field;
        return dialog;
    };
    ASSERT_TRUE (host.show (root.view, windowWidth, windowHeight));
    auto& home = root.view.homeScreen();

    const struct
    {
        const char* holder;
        std::function<juce::Component*()> take;
    } cases[] = {
        { "the lobby", [&] { return &home; } },
        { "a lobby dialog's input", [&]() -> juce::Component* {
              home.openCreateRoom();
              return host.settle ([&] { return input != nullptr && input->isShowing(); }) ? input.getComponent() : nullptr;
          } },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (host.settle ([&] { return home.isShowing(); })) << c.holder;
        auto* holder = c.take();
        ASSERT_NE (holder, nullptr) << c.holder;
        holder->grabKeyboardFocus();
        ASSERT_TRUE (holder->hasKeyboardFocus (false)) << c.holder;
        ASSERT_TRUE (host.enterOwnRoom (u ("키보드 시험"))) << c.holder;
        ASSERT_TRUE (host.settle ([&] { return inRoomScreen (root.view) && ! root.view.hasOpenPopup(); })) << c.holder;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_TRUE (root.view.jamScreen()->hasKeyboardFocus (true))
            << "held by " << c.holder << " before; now with " << (focused != nullptr ? typeid (*focused).name() : "nobody");
        host.core().homeController()->leaveRoom();
    }
}

/** Opening the lobby's notification list reads what it lists, in the store and on the service. */
TEST (AppRootPopovers, OpeningTheLobbysListReadsTheNotifications)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    const auto& state = host.core().appStore().state();
    host.fake().simulatePraiseMilestone();
    // The flag can come from the lobby's state query before the push arrives; a push that came
    // after the list was opened would raise it again, so the push is waited for as well.
    ASSERT_TRUE (host.settle ([&] { return state.hasUnreadNotifications && ! state.notifications.empty(); }));

    root.view.homeScreen().toggleNotifications();
    ASSERT_NE (root.view.homeScreen().notificationPopover(), nullptr);
    EXPECT_TRUE (host.settle ([&] { return ! state.hasUnreadNotifications && ! host.fake().hasUnreadServerNotifications (state.me->id); }));
}

/** The bell of the room screen and the profile menu's "알림" open the notification list in a
    popover: the room's below its bell, the lobby's just above the sidebar's profile row; one
    popover at a time, and Escape closes each. */
TEST (AppRootPopovers, NotificationsOneAtATimeAndEscapeClosesThem)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    ASSERT_TRUE (host.enterOwnRoom (u ("알림 시험")));
    ASSERT_TRUE (host.settle ([&] { return inRoomScreen (root.view); }));
    auto& view = root.view;
    auto& screen = *view.jamScreen();
    auto& home = view.homeScreen();
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    const int m = SurfaceShadow::margin();

    screen.toggleNotifications();
    ASSERT_NE (screen.notificationPopover(), nullptr);
    EXPECT_TRUE (screen.notificationPopover()->isVisible());
    screen.toggleJoinRequests();
    EXPECT_EQ (screen.notificationPopover(), nullptr) << "the join requests replace it";
    screen.toggleNotifications();
    EXPECT_EQ (screen.joinRequestPopover(), nullptr);
    EXPECT_TRUE (view.handleKey (escape));
    EXPECT_EQ (screen.notificationPopover(), nullptr);

    screen.toggleJoinRequests();
    home.toggleNotifications();
    auto* popover = home.notificationPopover();
    ASSERT_NE (popover, nullptr);
    EXPECT_EQ (screen.joinRequestPopover(), nullptr) << "the lobby's popover closes the room's";
    EXPECT_EQ (popover->getParentComponent(), &view);
    EXPECT_GT (view.getIndexOfChildComponent (popover), view.getIndexOfChildComponent (&screen));
    EXPECT_EQ (popover->getX() + m, 9);
    EXPECT_EQ (popover->getBottom() - m, view.getHeight() - 55);
    EXPECT_EQ (popover->getWidth() - 2 * m, 340);
    EXPECT_FALSE (view.hasOpenPopup()) << "a popover is no modal layer";
    EXPECT_TRUE (view.handleKey (escape));
    EXPECT_EQ (home.notificationPopover(), nullptr);
    home.toggleNotifications();
    home.closeModals();
    EXPECT_EQ (home.notificationPopover(), nullptr);
    EXPECT_FALSE (view.handleKey (escape));
}

/** The lobby's popover follows its list while open: declining the requests shrinks it towards
    its bottom edge, 55 px above the window's. */
TEST (AppRootPopovers, TheLobbysPopoverFollowsItsList)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    const auto& state = host.core().appStore().state();
    // The seed's own two are listed first: pushed ones could come before, between or after the
    // list, and the count on the way would differ.
    ASSERT_TRUE (host.settle ([&] { return state.friendRequests.size() == 2; })) << state.friendRequests.size();
    host.fake().simulateFriendRequest();
    host.fake().simulateFriendRequest();
    ASSERT_TRUE (host.settle ([&] { return state.friendRequests.size() == 4; })) << state.friendRequests.size();

    auto& home = root.view.homeScreen();
    home.toggleNotifications();
    auto* popover = home.notificationPopover();
    ASSERT_NE (popover, nullptr);
    auto* list = test::findIn<NotificationList> (*popover);
    ASSERT_NE (list, nullptr);
    const int m = SurfaceShadow::margin(), bottom = root.view.getHeight() - 55;
    const auto followsList = [&] { return popover->getHeight() - 2 * m == list->contentHeight() + 44
                                          && popover->getBottom() - m == bottom; };
    ASSERT_TRUE (host.settle (followsList));
    const int before = popover->getHeight();

    for (const auto& request : std::vector<core::FriendRequest> (state.friendRequests))
        host.core().homeController()->declineFriendRequest (request.id, {});
    ASSERT_TRUE (host.settle ([&] { return state.friendRequests.empty() && popover->getHeight() < before; }));
    EXPECT_TRUE (followsList());
    EXPECT_EQ (home.notificationPopover(), popover) << "still the same popover, never reopened";
}

/** Whether every row of the list can be scrolled into the part of the popover below its title row. */
bool everyRowReachable (juce::Component& popover, NotificationList& list)
{
    auto* port = list.findParentComponentOfClass<juce::Viewport>();
    if (port == nullptr || ! popover.isParentOf (port))
        return false;
    const auto shown = popover.getLocalArea (port, port->getLocalBounds());
    for (auto* row : list.getChildren())
    {
        port->setViewPosition (0, row->getY());
        if (! shown.contains (popover.getLocalArea (&list, row->getBounds())))
            return false;
    }
    return true;
}

/** A list taller than the smallest window scrolls inside its popover, whose title row and close
    button stay on screen: the room's popover reaches down to the content card's bottom edge, the
    lobby's up to 9 px below the window's top. */
TEST (AppRootPopovers, AListTallerThanTheWindowScrollsUnderThePopoversTitle)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    auto& view = root.view;
    view.setSize (1024, 680); // the window's least size
    ASSERT_TRUE (host.enterOwnRoom (u ("긴 알림 시험")));
    ASSERT_TRUE (host.settle ([&] { return inRoomScreen (view); }));
    std::vector<core::FriendRequest> requests;
    for (int i = 0; i < 40; ++i)
        requests.push_back ({ "fr_many_" + juce::String (i), { "u_many_" + juce::String (i), "many" + juce::String (i) },
                              "2026-12-01T00:00:00Z" });
    host.core().appStore().setFriendRequests (requests);

    auto& screen = *view.jamScreen();
    auto& home = view.homeScreen();
    struct Case
    {
        const char* where;
        std::function<juce::Component*()> open;
        int top, bottom;
    };
    const Case cases[] = {
        { "room", [&] { screen.toggleNotifications(); return screen.notificationPopover(); }, screen.isNarrow() ? 61 : 68,
          screen.getHeight() - 12 },
        { "lobby", [&] { home.toggleNotifications(); return home.notificationPopover(); }, 9, view.getHeight() - 55 },
    };
    const int m = SurfaceShadow::margin();
    for (const auto& c : cases)
    {
        auto* popover = c.open();
        ASSERT_NE (popover, nullptr) << c.where;
        auto* list = test::findIn<NotificationList> (*popover);
        ASSERT_NE (list, nullptr) << c.where;
        ASSERT_TRUE (host.settle ([&] { return list->describeRows().size() == requests.size(); })) << c.where;
        const auto plate = popover->getBounds().reduced (m);
        EXPECT_EQ (plate.getY(), c.top) << c.where;
        EXPECT_EQ (plate.getBottom(), c.bottom) << c.where;
        auto& close = static_cast<Popover&> (*popover).getCloseButton();
        EXPECT_TRUE (popover->getParentComponent()->getLocalBounds().contains (
            popover->getParentComponent()->getLocalArea (popover, close.getBounds())))
            << c.where;
        EXPECT_TRUE (everyRowReachable (*popover, *list)) << c.where;
        screen.closePopups();
        home.closeModals();
    }
}

/** A dialog shown while the lobby's notification popover is open takes its place: the popover
    and its list close first, whether the dialog comes from the sidebar's buttons or from a name in
    the list, so Escape then closes the dialog and nothing is left open. While the popover is open
    the lobby catches clicks over the sidebar strip, as it does under a dialog. */
TEST (AppRootPopovers, ADialogClosesTheLobbysNotificationPopover)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    ASSERT_TRUE (host.settle ([&] { return ! host.core().appStore().state().friendRequests.empty(); }));
    auto& view = root.view;
    auto& home = view.homeScreen();
    ASSERT_GT (home.sidebarWidth(), 0);
    const int x = home.sidebarWidth() / 2, y = 200;
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    const auto clickRequester = [] (NotificationList& list) {
        for (const auto& r : list.getRows())
            if (auto* row = dynamic_cast<NotificationList::Row*> (r.get()); row != nullptr && row->kind == NotificationList::Row::Kind::friendRequest)
                return test::click (*row, { 30.0f, row->getHeight() / 2.0f });
        ADD_FAILURE() << "no friend request listed";
    };

    struct Case
    {
        const char* dialog;
        std::function<void (NotificationList&)> open;
    };
    const Case cases[] = {
        { "add friend", [&] (NotificationList&) { view.sidebar().onAddFriend(); } },
        { "join by code", [&] (NotificationList&) { view.sidebar().onJoinByCode(); } },
        { "a requester's profile", clickRequester },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (home.hitTest (x, y)) << c.dialog;
        home.toggleNotifications();
        auto* popover = home.notificationPopover();
        ASSERT_NE (popover, nullptr) << c.dialog;
        EXPECT_TRUE (home.hitTest (x, y)) << "the open popover catches clicks over the sidebar: " << c.dialog;
        auto* list = test::findIn<NotificationList> (*popover);
        ASSERT_NE (list, nullptr) << c.dialog;
        c.open (*list);
        ASSERT_TRUE (host.settle ([&] { return home.openModal() != nullptr; })) << c.dialog;
        EXPECT_EQ (home.notificationPopover(), nullptr) << c.dialog;
        EXPECT_TRUE (view.handleKey (escape)) << c.dialog;
        EXPECT_EQ (home.openModal(), nullptr) << "Escape closes the dialog: " << c.dialog;
        EXPECT_EQ (home.notificationPopover(), nullptr) << c.dialog;
        home.closeModals();
    }
}

/** A cancelled photo removal's "프로필 사진 올리기" opens the profile page of the settings once,
    from the lobby's list as from the room's. */
TEST (AppRootPopovers, ACancelledPhotoRemovalsUploadLinkOpensTheProfileSettings)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    std::vector<int> pages;
    root.view.onOpenSettings = [&] (int page) { pages.push_back (page); };
    const auto& notices = host.core().appStore().state().sanctionNotices;
    const auto removal = [&] (const char* status) {
        return std::any_of (notices.begin(), notices.end(), [&] (const core::SanctionItem& n) { return n.kind == "photo_removal" && n.status == status; });
    };
    host.fake().removePhotoByModeration();
    ASSERT_TRUE (host.settle ([&] { return removal ("active"); }));
    host.fake().voidLatestSanction();
    ASSERT_TRUE (host.settle ([&] { return removal ("voided"); }));

    struct Case
    {
        const char* list;
        std::function<juce::Component*()> open; // the opened popover
    };
    auto& view = root.view;
    const Case cases[] = {
        { "lobby", [&] {
             view.homeScreen().toggleNotifications();
             return view.homeScreen().notificationPopover();
         } },
        { "room", [&] () -> juce::Component* {
             if (! host.enterOwnRoom (u ("사진 시험")) || ! host.settle ([&] { return inRoomScreen (view); }))
                 return nullptr;
             view.jamScreen()->toggleNotifications();
             return view.jamScreen()->notificationPopover();
         } },
    };
    for (const auto& c : cases)
    {
        pages.clear();
        auto* popover = c.open();
        ASSERT_NE (popover, nullptr) << c.list;
        auto* list = test::findIn<NotificationList> (*popover);
        ASSERT_NE (list, nullptr) << c.list;
        NotificationList::SanctionRow* row = nullptr;
        for (const auto& r : list->getRows())
            if (auto* s = dynamic_cast<NotificationList::SanctionRow*> (r.get()); s != nullptr && s->linkText == u ("프로필 사진 올리기"))
                row = s;
        ASSERT_NE (row, nullptr) << c.list;
        test::click (*row, row->linkBounds().getCentre().toFloat());
        EXPECT_TRUE (host.settle ([&] { return ! pages.empty(); })) << c.list;
        EXPECT_EQ (pages, std::vector<int> { 1 }) << c.list;
    }
}

/** With the core running and a room entered, every thread of the process carries a name of its
    own, so a thread list (top -H, a profiler) shows what runs: on the scripted engine, and as
    the development program runs, on the real engine host and the fake's own jam server. */
TEST (AppRootThreads, EveryThreadInARoomIsNamed)
{
    for (const auto& options : { test::UiHost::Options {}, test::UiHost::Options { .corvel = true, .ownJamServer = true } })
    {
        SCOPED_TRACE (options.corvel ? "the development program" : "the scripted engine");
        test::UiHost host (options);
        ASSERT_TRUE (host.ready());
        Root root (host);
        ASSERT_TRUE (host.enterOwnRoom (u ("스레드 시험")));
        ASSERT_TRUE (host.settle ([&] { return inRoomScreen (root.view); }));
        const auto comm = [] (const juce::File& f) { return f.loadFileAsString().trim(); };
        const auto self = juce::File ("/proc/self");
        const auto processName = comm (self.getChildFile ("comm"));
        const auto mainTask = self.getLinkedTarget().getFileName();
        juce::StringArray unnamed;
        for (const auto& task : self.getChildFile ("task").findChildFiles (juce::File::findDirectories, false))
            if (task.getFileName() != mainTask && comm (task.getChildFile ("comm")) == processName)
                unnamed.add (task.getFileName());
        EXPECT_TRUE (unnamed.isEmpty()) << "threads still named " << processName << ": " << unnamed.joinIntoString (" ");
    }
}

TEST (AppRootToasts, StackAndPicture)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    ASSERT_TRUE (host.show (root.view, windowWidth, windowHeight));
    auto* first = root.view.showToast (u ("방장이 방을 닫았어요"), u ("금요일 밤 재즈 잼 🎷"), 0, 60000);
    auto* second = root.view.showToast (u ("방에서 나왔어요"), u ("연결이 오래 끊겨서 방에서 나왔어요"), 1, 60000);
    const int m = SurfaceShadow::margin();
    EXPECT_EQ (second->getBottom() - m, windowHeight - 12) << "the newest toast sits lowest";
    EXPECT_EQ (first->getBottom() - m, second->getY() + m - 9);
    EXPECT_EQ (second->getRight() - m, windowWidth - 12);
    ASSERT_TRUE (host.settle());
    const auto area = first->getBounds().getUnion (second->getBounds()).reduced (m - 12);
    test::expectMatchesPicture (host.picture().getClippedImage (area), "ui/app/references/stacked-toasts");

    // Closing is posted, and a toast closed twice goes once.
    root.view.closeToast (first);
    root.view.closeToast (first);
    ASSERT_TRUE (host.settle ([&] { return root.view.toasts().size() == 1; }));
    EXPECT_EQ (root.view.toasts()[0].get(), second);
}

/** Standard output into a pipe while alive. */
struct StdoutCapture
{
    StdoutCapture()
    {
        fflush (stdout);
        saved = dup (1);
        if (pipe2 (fds, O_NONBLOCK) == 0)
            dup2 (fds[1], 1);
    }
    std::string take()
    {
        fflush (stdout);
        dup2 (saved, 1);
        close (saved);
        close (fds[1]);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read (fds[0], buffer, sizeof (buffer))) > 0;)
            text.append (buffer, (size_t) n);
        close (fds[0]);
        return text;
    }
    int saved = -1;
    int fds[2] = { -1, -1 };
};

TEST (AppRootToasts, InviteToastPlaysTheDesktopAlertOnceAndWritesNothingToStandardOutput)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    std::vector<std::string> played;
    alertsound::setPlayer ([&] (const char* id) {
        played.emplace_back (id);
        return 0;
    });
    {
        StdoutCapture out;
        Root root (host);
        host.fake().simulateFriendInvite();
        const bool toast = host.settle ([&] {
            return std::any_of (root.view.toasts().begin(), root.view.toasts().end(),
                                [] (auto& t) { return t->title.endsWith (u ("님이 초대했어요")); });
        });
        // The real sound system as well: without a sound server it fails quietly.
        alertsound::setPlayer ({});
        root.lnf.playAlertSound();
        EXPECT_EQ (out.take(), "");
        EXPECT_TRUE (toast);
    }
    EXPECT_EQ (played, std::vector<std::string> { "message-new-instant" });
}

TEST (AppRootScreens, LobbyPictureAtTheDefaultSize)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    ASSERT_TRUE (host.show (root.view, windowWidth, windowHeight));
    ASSERT_TRUE (host.settle ([&] { return ! root.view.homeScreen().roomCards().empty(); }));
    EXPECT_TRUE (root.view.homeScreen().isVisible());
    EXPECT_EQ (root.view.sidebar().getActiveSection(), 1);
    // The caption: the lobby's free header strip, never a button.
    EXPECT_TRUE (root.view.isCaptionPoint ({ 700, 20 }));
    EXPECT_FALSE (root.view.isCaptionPoint (root.view.homeScreen().filterButton().getBounds().getCentre()));
    EXPECT_FALSE (root.view.isCaptionPoint ({ 700, 60 }));
    EXPECT_EQ (root.view.regionAt ({ 700, 20 }), winframe::Region::caption);
    EXPECT_EQ (root.view.regionAt ({ 700, 300 }), winframe::Region::client);
    test::expectMatchesPicture (host.picture(), "ui/app/references/lobby");
}

TEST (AppRootScreens, OwnPrivateRoomPictureAndItsCodeOnTheClipboard)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    ASSERT_TRUE (showInOwnRoom (host, root, u ("우리끼리 합주 🎸")));
    ASSERT_TRUE (host.settle ([&] { return root.view.audioDock() != nullptr && root.view.audioDock()->isVisible(); }));
    auto& jam = *root.view.jamScreen();
    EXPECT_EQ (root.view.sidebar().getActiveSection(), 2);
    ASSERT_TRUE (jam.codeBox().isVisible());
    const auto code = jam.codeBox().getCode();
    EXPECT_TRUE (code.isNotEmpty());
    // The code box ends 9 px left of the leftmost header button (19 px left of the right inset
    // with none), its copy button 6 px inside it, 19 high and centred.
    int end = jam.getWidth() - jam.headerRightInset() - 19;
    for (auto* icon : jam.headerIcons())
        if (icon->isVisible())
            end = icon->getX() - 9;
    EXPECT_EQ (jam.codeBox().getRight(), end);
    const auto& copy = jam.codeBox().copyButton();
    EXPECT_EQ (copy.getBounds(), juce::Rectangle<int> (jam.codeBox().getWidth() - copy.preferredWidth() - 6,
                                                       (jam.codeBox().getHeight() - 19) / 2, copy.preferredWidth(), 19));
    test::expectMatchesPicture (host.picture(), "ui/app/references/own-private-room");

    jam.codeBox().copyButton().triggerClick();
    ASSERT_TRUE (host.settle());
    juce::ChildProcess xclip;
    ASSERT_TRUE (xclip.start (juce::StringArray { "xclip", "-o", "-selection", "clipboard" }));
    // The clipboard's owner is this process: answer the request while xclip waits.
    juce::String read;
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! xclip.isRunning(); }, 10000));
    read = xclip.readAllProcessOutput();
    EXPECT_EQ (read, code);
}

TEST (AppRootScreens, JoinASeededRoomFromItsCardOnTheJamServerLeaveAndAClosedRoomGivesOnlyItsToast)
{
    test::UiHost host (test::UiHost::Options { false, true });
    ASSERT_TRUE (host.ready());
    Root root (host);
    ASSERT_TRUE (host.show (root.view, windowWidth, windowHeight));
    auto& home = root.view.homeScreen();
    ASSERT_TRUE (host.settle ([&] { return ! home.roomCards().empty(); }));

    HomeScreen::RoomCard* open = nullptr;
    for (auto* card : home.roomCards())
        if (! card->isFull() && ! core::isApprovalRoom (card->getRoom()))
            open = card;
    ASSERT_NE (open, nullptr);
    const auto roomId = open->getRoom().id;
    open->getActionButton().triggerClick();
    ASSERT_TRUE (host.settle ([&] { return inRoomScreen (root.view); }));
    EXPECT_EQ (host.core().appStore().state().currentRoom->id, roomId);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return host.core().jamSession()->state() == core::JamSession::joined; }));

    root.view.jamScreen()->leaveButton().triggerClick();
    root.view.jamScreen()->leaveButton().triggerClick();
    ASSERT_TRUE (host.settle ([&] { return root.view.jamScreen() == nullptr && home.isVisible(); }));
    EXPECT_EQ (root.view.audioDock(), nullptr);
    EXPECT_FALSE (host.core().appStore().state().currentRoom.has_value());

    // A card whose room closed before the press: one toast, no dialog, still in the lobby.
    int dialogs = 0;
    root.view.dialogs.joinFail = [&] (int, std::function<void()>, std::function<void()>) {
        ++dialogs;
        return std::make_unique<juce::Component>();
    };
    ASSERT_TRUE (host.settle ([&] { return ! home.roomCards().empty(); }));
    auto* card = home.roomCards().front();
    auto closed = card->getRoom();
    closed.id = "closed-room";
    closed.hostId = "someone";
    closed.memberCount = 1;
    closed.capacity = 6;
    closed.entryMode = juce::String ("instant");
    card->setRoom (closed);
    const auto before = root.view.toasts().size();
    // At once rather than by a posted click: the lobby's refresh after the leave may still come,
    // and it takes away a card whose room it does not list.
    card->getActionButton().onClick();
    ASSERT_TRUE (host.settle ([&] { return root.view.toasts().size() > before; }));
    EXPECT_EQ (root.view.toasts()[0]->title, u ("이미 닫힌 방이에요"));
    EXPECT_EQ (dialogs, 0);
    EXPECT_TRUE (home.isVisible());
    EXPECT_EQ (root.view.jamScreen(), nullptr);
}

} // namespace
} // namespace ravu::ui
