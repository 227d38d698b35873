/*
 * Holds the main view together: the sidebar, the lobby screen, the room screen with its audio
 * dock, and the menu, popups and toasts above them. Entering or leaving a room arrives through
 * storeChanged, which calls syncRoomScreen to make or drop the room screen and dock.
 * applyLayoutState then shows the lobby or the room, according to jamMinimised, and resized places
 * the parts for the current width. One dock serves both screens and glides between them, so its
 * position is worked out here. The code runs on the message thread, and work that could delete the
 * component now calling is posted to run later.
 */
#include "ui/app/AppRoot.h"

#include "core/base/ThreadCheck.h"
#include "ui/app/NotificationList.h"

#include "core/base/Text.h"
#include "core/model/ReviewItems.h"
#include "engine/app/RavuCore.h"
#include "ui/app/LobbyDialogs.h"
#include "ui/app/NotificationList.h"
#include "ui/modals/ProfileDialogHost.h"
#include "ui/modals/RoomClosedOverlay.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/CubicBezier.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Logo.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PhotoUpload.h"
#include "ui/toolkit/SurfaceShadow.h"

#include <cmath>

namespace ravu::ui
{
namespace
{

using core::text::utf8;

const char* const lobbyTitle = "공개 방";
constexpr double dockMoveMs = 320.0;
constexpr double logoFadeMs = 120.0;

/** The screen's profile maker: profiles and reports through a launcher in the screen's slot,
    answered through the screen's own hooks. */
template <typename Screen>
void makeProfilesOf (Screen& screen, core::RavuCore& core, int inRoom)
{
    // A dialog can outlive the screen that opened it, so the hooks hold a weak pointer and do
    // nothing once the screen is gone.
    juce::Component::SafePointer<Screen> weak (&screen);
    screen.dialogs.profile = [weak, &core, inRoom] (const core::UserPublic& user, std::function<void()> close)
    {
        ProfileDialogHost::Hooks hooks;
        hooks.onReported = [weak] { if (weak != nullptr && weak->onReported) weak->onReported(); };
        hooks.onReviewed = [weak] { if (weak != nullptr && weak->onReviewSubmitted) weak->onReviewSubmitted(); };
        hooks.onJoinFailed = [weak] (const core::ApiError& e) { if (weak != nullptr && weak->onJoinError) weak->onJoinError (e); };
        if constexpr (std::is_same_v<Screen, HomeScreen>)
            hooks.joinHook = [weak] (bool creating, const juce::String& roomId, std::function<void()> then)
            {
                if (weak != nullptr)
                    weak->confirmLeaveThen (creating, roomId, std::move (then));
            };
        return std::unique_ptr<juce::Component> (
            std::make_unique<ProfileDialogHost> (core, user, inRoom, std::move (hooks), std::move (close)));
    };
}

/** Points a notification list's "프로필 사진 올리기" at the profile-settings action of the screen
    that shows the list, so the lobby's list and the room's open the same settings page. */
template <typename Screen>
void uploadPhotoThrough (NotificationList& list, Screen& screen)
{
    list.onUploadPhoto = [weak = juce::Component::SafePointer<Screen> (&screen)] {
        if (weak != nullptr && weak->onOpenProfileSettings)
            weak->onOpenProfileSettings();
    };
}

} // namespace

// The sidebar comes first because the lobby's header layout needs its width. Listeners hear only
// later changes, so the present state is applied by hand: the signed-in user, a connection state
// other than normal, the current room and the waiting invites.
AppRoot::AppRoot (core::RavuCore& c, HomeScreen::UpdateHooks&& hooks)
    : core (c), updateHooks (std::move (hooks))
{
    setOpaque (true);
    playAlert = [this] { getLookAndFeel().playAlertSound(); };
    dialogs.roomClosed = [] (std::function<void()> home) {
        auto overlay = std::make_unique<RoomClosedOverlay>();
        overlay->onHome = std::move (home);
        return std::unique_ptr<juce::Component> (std::move (overlay));
    };

    side = std::make_unique<Sidebar> (core);
    addAndMakeVisible (*side);
    wireSidebar();

    auto copy = updateHooks;
    home = std::make_unique<HomeScreen> (core, std::move (copy));
    home->setHeaderLayout (side->currentWidth(), utf8 (lobbyTitle), 18, headerRightInset);
    wireHome();
    addChildComponent (*home);
    installLobbyDialogs (*this, core);

    toggle = std::make_unique<SidebarToggle>();
    toggle->onClick = [this] {
        side->setCollapsed (! side->isCollapsed());
        placeToggle();
    };
    addChildComponent (*toggle);

    core.appStore().addListener (this);
    storeChanged (core::AppStore::me);

    lastVstMode = core.appStore().state().vstMode;
    theme::setLogoBlend (lastVstMode ? 1.0f : 0.0f);

    core.connectionWatch().addListener (this);
    // The root is made again at each return to the home step: a connection lost meanwhile shows now.
    if (const auto shown = core.connectionWatch().state(); shown != core::ConnectionWatch::normal)
        connectionStateChanged (shown);
    fillErrorHooks();
    syncRoomScreen();
    syncInviteToasts();
}

// The order matters. tearingDown makes resized and childrenChanged return early while the children
// go, and the screens' own callbacks are cut for the same reason. Listeners are removed and timers
// stopped before the members they use are freed. The room screen lets go of its dock pointer
// before the dock is deleted.
AppRoot::~AppRoot()
{
    tearingDown = true;
    getProperties().set ("ravuNoCloseAnimation", true);
    home->onChildrenChanged = nullptr;
    if (jam != nullptr)
        jam->onChildrenChanged = nullptr;
    core.appStore().removeListener (this);
    core.connectionWatch().removeListener (this);
    clearErrorHooks();
    if (auto* controller = core.homeController())
        controller->setActive (false);
    menu.reset();
    closedMenu.reset();
    toastTimer.stopTimer();
    toastList.clear();
    joinFail.reset();
    dockTicker.stopTimer();
    logoFade.stopTimer();
    vblank.reset();
    if (jam != nullptr)
        jam->setAudioDock (nullptr);
    dock.reset();
    jam.reset();
    home.reset();
    connectionToast = nullptr;
}

bool AppRoot::inRoom() const
{
    return core.appStore().state().currentRoom.has_value();
}

bool AppRoot::jamShowing() const
{
    return jam != nullptr && jam->isVisible() && ! jamMinimised;
}

void AppRoot::wireSidebar()
{
    side->onLayoutChanged = [this] { resized(); };
    side->onPublicRooms = [this] { showHomeSection (1); };
    side->onCurrentRoom = [this] { restoreRoomScreen(); };
    side->onJoinByCode = [this] { home->openJoinCodeModal(); };
    side->onCreateRoom = [this] { home->openCreateRoom(); };
    side->onAddFriend = [this] { home->openAddFriendModal(); };
    side->onOpenProfile = [this] (const core::UserPublic& user) { showProfile (user); };
    side->onProfileButton = [this] {
        if (menu != nullptr)
            closeProfileMenu();
        else
            openProfileMenu();
    };
    side->onAcceptInvite = [this] (const juce::String& id) { acceptInviteLater (id); };
    side->onDeclineInvite = [this] (const juce::String& id) {
        post ([id] (AppRoot& root) {
            if (auto* controller = root.core.homeController())
                controller->dismissInvite (id);
        });
    };
}

void AppRoot::wireHome()
{
    makeProfilesOf (*home, core, 0);
    home->onChildrenChanged = [this] { placeToggle(); };
    home->onAcceptInvite = [this] (const juce::String& id) { acceptInviteLater (id); };
    home->onOpenProfileSettings = [this] {
        home->closeModals();
        if (onOpenSettings)
            onOpenSettings (1);
    };
    home->onReported = [this] { showToast (utf8 ("신고했어요"), utf8 ("확인한 뒤 조치할게요"), 0, 4000); };
    home->onReviewSubmitted = [this] { showToast (core::review::submittedText(), {}, 0, 6000); };
    home->onJoinError = [this] (const core::ApiError& error) { showJoinError (error); };
    home->onReturnToRoom = [this] { restoreRoomScreen(); };
    // Popups of the two screens exclude each other: one opened by the lobby first closes the
    // room's, and the room's hook in wireJam closes the lobby's modals.
    home->hostOverlay = [this] (juce::Component& c, bool modal) {
        if (jam != nullptr)
            jam->closePopups();
        addPopup (c, modal);
    };
    home->onRefocus = [this] { focusCurrentScreen(); };
    home->notificationContent = [this] (std::function<void()> heightChanged) { return makeNotificationList (std::move (heightChanged)); };
    home->onBottomAreaChanged = [this] { placeDock(); };
    home->onShowProfile = [this] (const core::UserPublic& user) {
        post ([user] (AppRoot& root) { root.showProfile (user); });
    };
}

// The list is 340 wide and as tall as its content. On a change it resizes itself before
// heightChanged runs, so the new height can be read there. The raw pointer shown sits in a
// callback the list itself owns. heightChanged is called without a check and must not be empty.
std::unique_ptr<juce::Component> AppRoot::makeNotificationList (std::function<void()> heightChanged)
{
    auto list = std::make_unique<NotificationList> (core);
    list->onContentChanged = [shown = list.get(), heightChanged = std::move (heightChanged)] {
        shown->setSize (340, shown->contentHeight());
        heightChanged();
    };
    list->onOpenProfile = [this] (const core::UserPublic& user) { post ([user] (AppRoot& root) { root.showProfile (user); }); };
    uploadPhotoThrough (*list, *home);
    list->onAcceptInvite = [this] (const juce::String& inviteId) { acceptInviteLater (inviteId); };
    list->setSize (340, list->contentHeight());
    return list;
}

// Needs jam to exist, so createRoomScreen calls it straight after making the screen. The dock is
// made later and deleted before the screen, so the dock callbacks test for null.
void AppRoot::wireJam()
{
    makeProfilesOf (*jam, core, 1);
    jam->onOpenSettings = [this] {
        if (onOpenSettings)
            onOpenSettings (0);
    };
    jam->onOpenProfileSettings = [this] {
        jam->closePopups();
        if (onOpenSettings)
            onOpenSettings (1);
    };
    jam->onJoinError = [this] (const core::ApiError& error) { showJoinError (error); };
    jam->onReported = [this] { showToast (utf8 ("신고했어요"), utf8 ("확인한 뒤 조치할게요"), 0, 4000); };
    jam->onReviewSubmitted = [this] { showToast (core::review::submittedText(), {}, 0, 6000); };
    jam->onPrefsNotSaved = [this] {
        const auto [title, body] = SettingsModal::notSavedText();
        showToast (title, body, 0, 6000);
    };
    jam->onShowLobby = [this] { post ([] (AppRoot& root) { root.setJamMinimised (true); }); };
    jam->onChildrenChanged = [this] { placeToggle(); };
    jam->hostOverlay = [this] (juce::Component& c, bool modal) {
        home->closeModals();
        addPopup (c, modal);
    };
    jam->onDockAreaChanged = [this] { placeDock(); };
    jam->onDockPanel = [this] (const juce::String& panel) {
        if (dock != nullptr)
            dock->togglePanel (panel);
    };
    jam->onDockPanelFold = [this] (const juce::String& panel, double progress) {
        if (dock != nullptr)
            dock->setPanelFold (panel, progress);
    };
    jam->onDockButtonsChanged = [this] {
        if (dock != nullptr)
            dock->updateButtons();
    };
    // The profile opens from an asynchronous call, by which time the room may have been left; the
    // weak pointer then reads null and the call does nothing.
    juce::Component::SafePointer<JamScreen> screen (jam.get());
    jam->dialogs.notificationList = [this, screen] (std::function<void()> heightChanged) {
        auto list = std::make_unique<NotificationList> (core);
        auto* shown = list.get();
        list->onContentChanged = std::move (heightChanged);
        list->onOpenProfile = [screen] (const core::UserPublic& user) {
            juce::MessageManager::callAsync ([screen, user] {
                if (screen != nullptr)
                    screen->showProfileFor (user);
            });
        };
        uploadPhotoThrough (*list, *screen);
        list->onAcceptInvite = [this] (const juce::String& id) { acceptInviteLater (id); };
        return JamScreen::PopoverList { std::move (list), [shown] { return shown->contentHeight(); } };
    };
}

int AppRoot::chromeKind() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (chromeForced)
        return forcedChromeKind;
    return 1; // the native left-hand window buttons exist only on macOS
}

int AppRoot::sidebarTopInset() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return chromeForced ? 91 : 84;
}

void AppRoot::forceChrome (int kind)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    chromeForced = true;
    forcedChromeKind = kind;
    resized();
}

void AppRoot::unforceChrome()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    chromeForced = false;
    resized();
}

void AppRoot::setHeaderRightInset (int inset)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    headerRightInset = std::max (30, inset);
    resized();
}

void AppRoot::paint (juce::Graphics& g)
{
    g.fillAll (palette::surface);
}

// Returns early until the constructor has made both main parts, and during teardown. The sidebar's
// collapse is decided first, because its width sets where the room starts; the dock is placed
// last, because its target comes from the bounds just given to the two screens.
void AppRoot::resized()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (tearingDown || side == nullptr || home == nullptr)
        return;
    const int W = getWidth(), H = getHeight();
    side->setChromeKind (chromeKind());
    if (chromeKind() == 0)
        side->setTrafficLightsInset (sidebarTopInset());

    const bool plugin = core.configuration().isPlugin;
    const int threshold = plugin ? 871 : 951;
    const bool showing = jamShowing();
    // The sidebar folds when an open one, 240 wide, would leave the room less than the threshold.
    // Outside a plugin a width of 1191 leaves 951 and keeps it open, while 1190 leaves 950 and
    // folds it; in a plugin 1111 is the smallest width that keeps it open.
    side->setForcedCollapsed (showing && W - 240 < threshold);

    // In a plugin the folded sidebar goes too when even its 56 pixels are too many: at a width of
    // 926 the room would get 870, so it takes the full width, and at 927 the sidebar stays.
    const bool hidden = plugin && showing && W - 56 < threshold;
    const int sideW = hidden ? 0 : side->currentWidth();
    const int headerOffset = hidden ? 18 : side->headerOffset();
    side->setVisible (! hidden);

    if (jam != nullptr)
    {
        jam->setNarrow (! hidden);
        jam->setHeaderLeftInset (hidden ? 18 : headerOffset + 1);
        jam->setHeaderRightInset (headerRightInset);
    }
    side->setBounds (0, 0, std::max (sideW, 56), H);
    home->setHeaderLayout (sideW, utf8 (lobbyTitle), headerOffset, headerRightInset);
    home->setBounds (getLocalBounds());
    if (jam != nullptr)
    {
        // The room overlaps the sidebar's last pixel column. With a sidebar 240 wide it starts at
        // 239, and the header inset above is one larger to make up for it.
        const int x = hidden ? 0 : sideW - 1;
        jam->setBounds (x, 0, std::max (0, W - x), H);
    }
    if (menu != nullptr)
    {
        menu->setBounds (getLocalBounds());
        menu->menuBounds = { 9, H - 167, 222, 112 };
    }
    for (auto& p : popups)
        if (p.component != nullptr && p.modal)
            p.component->setBounds (getLocalBounds());
    if (roomClosedOverlay != nullptr)
    {
        roomClosedOverlay->setBounds (getLocalBounds());
        roomClosedOverlay->toFront (false);
    }
    if (joinFail != nullptr)
    {
        const int h = dialogs.preferredHeight ? dialogs.preferredHeight (*joinFail) : joinFail->getHeight();
        joinFail->setBounds (W / 2 - 190, H / 2 - h / 2, 380, h);
    }
    placeToggle();
    layoutToasts();
    placeDock();
}

// The toggle is a child of the root laid over the sidebar, so it has to follow the sidebar's
// bounds by hand. It is disabled while the width forces the sidebar shut, and inert under the
// room-closed overlay.
void AppRoot::placeToggle()
{
    if (toggle == nullptr || home == nullptr || side == nullptr)
        return;
    const auto r = side->toggleBounds();
    if (side->isVisible() && ! r.isEmpty())
    {
        toggle->setVisible (true);
        toggle->setBounds (r);
        toggle->setExpanded (! side->isCollapsed() && ! side->isForcedCollapsed());
        toggle->setDisabled (side->isForcedCollapsed());
        toggle->setInert (roomClosedOverlay != nullptr);
    }
    else
        toggle->setVisible (false);
}

// Section 2 is marked while the room is in front, otherwise the lobby section last chosen. With
// section 1 chosen, entering a room marks 2 and minimising the room marks 1 again.
void AppRoot::syncSidebarSelection()
{
    side->setActiveSection (inRoom() && ! jamMinimised ? 2 : section);
    home->setHeaderLayout (side->currentWidth(), utf8 (lobbyTitle), side->headerOffset(), headerRightInset);
}

void AppRoot::showHomeSection (int s)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    section = s;
    if (inRoom() && ! jamMinimised)
        setJamMinimised (true);
    syncSidebarSelection();
}

// Outside a room the wanted value is always false, so the flag cannot be set there. The unread
// chat count goes back to zero on minimising as well as on restoring, so a minimised room counts
// from the moment it was put away.
void AppRoot::setJamMinimised (bool minimise)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const bool wanted = inRoom() && minimise;
    if (wanted == jamMinimised)
        return;
    jamMinimised = wanted;
    if (auto* session = core.jamSession())
        session->chat().unread = 0;
    applyLayoutState();
}

void AppRoot::restoreRoomScreen()
{
    if (! jamMinimised)
        return;
    jamMinimised = false;
    if (auto* session = core.jamSession())
        session->chat().unread = 0;
    applyLayoutState();
}

void AppRoot::showProfile (const core::UserPublic& user)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (jam != nullptr && jam->isVisible())
    {
        home->closeModals();
        jam->showProfileFor (user);
        return;
    }
    home->showProfile (user);
}

// The caller makes sure that core.jamSession() is not null, as it is dereferenced here. wireJam
// runs before the dock is made because the dock copies the onPrefsNotSaved callback set there. The
// dock starts hidden until placeDock finds an area for it. The new screen is added on top, so the
// toggle is raised again.
void AppRoot::createRoomScreen()
{
    jam = std::make_unique<JamScreen> (core);
    wireJam();
    addAndMakeVisible (*jam);
    dock = std::make_unique<AudioDock> (core, *core.jamSession());
    dock->onPrefsNotSaved = jam->onPrefsNotSaved;
    dockAmount = 0.0f;
    addChildComponent (*dock);
    jam->setAudioDock (dock.get());
    home->setBottomInset (92);
    toggle->toFront (false);
    jamMinimised = false;
}

// Brings the screens in line with the store's current room. Without a room it drops the dock and
// the room screen and returns to the lobby; with one it makes the screen if needed. Moving
// straight from one room to another keeps the same JamScreen and closes its popups.
void AppRoot::syncRoomScreen()
{
    if (! inRoom())
    {
        jamMinimised = false;
        home->setRoomBarShown (false);
        dockAnimating = false;
        if (jam != nullptr)
            jam->setAudioDock (nullptr);
        dock.reset();
        home->setBottomInset (0);
        jam.reset();
        // Cleared so that joining the same room again counts as a change.
        lastRoomId.clear();
        home->setVisible (true);
        if (auto* room = core.roomController(); room != nullptr && room->closedByMe)
        {
            room->closedByMe = false;
            if (dialogs.roomClosed)
            {
                // The callback deletes the overlay that calls it, so that step is posted and runs
                // after the call has returned. The resized call then makes the toggle respond
                // again.
                roomClosedOverlay = dialogs.roomClosed ([this] {
                    post ([] (AppRoot& root) {
                        root.roomClosedOverlay.reset();
                        root.resized();
                    });
                });
                if (roomClosedOverlay != nullptr)
                    addAndMakeVisible (*roomClosedOverlay);
            }
        }
        if (auto* controller = core.homeController())
            controller->setActive (true);
        syncSidebarSelection();
        resized();
        raiseOverlays();
        return;
    }
    // Without a session the room screen stays unmade. storeChanged tries again on the next
    // currentRoom change, because a room with no screen is one of its conditions.
    if (jam == nullptr && core.jamSession() != nullptr)
        createRoomScreen();
    const auto id = core.appStore().state().currentRoom->id;
    const bool changed = id != lastRoomId;
    // The room's dialogs act on the current room: those of the room before must not outlive it.
    if (changed && lastRoomId.isNotEmpty() && jam != nullptr)
        jam->closePopups();
    lastRoomId = id;
    dropRoomToasts();
    joinFail.reset();
    if (changed)
        showMicToastIfDenied();
    applyLayoutState();
}

// Shows the lobby or the room according to jamMinimised. The dock's bounds and amount are read
// before anything moves, because resized puts the dock straight at its new place; animateDockTo
// then takes it back to the old one and lets it glide from there.
void AppRoot::applyLayoutState()
{
    juce::Rectangle<int> from;
    if (dock != nullptr && dock->isVisible())
    {
        const int m = SurfaceShadow::margin();
        const auto b = dock->getBounds();
        // The shadow margin is taken off to match setContentBounds: with a margin of 10, bounds
        // 220 wide hold content 200 wide. A hidden dock leaves this rectangle empty, so no
        // animation starts.
        from = { b.getX() + m, b.getY() + m, std::max (0, b.getWidth() - 2 * m), std::max (0, b.getHeight() - 2 * m) };
    }
    const float fromAmount = dock != nullptr ? dockAmount : 0.0f;

    auto* controller = core.homeController();
    if (jamMinimised)
    {
        if (jam != nullptr)
        {
            jam->closePopups();
            jam->setVisible (false);
        }
        home->setRoomBarShown (true);
        home->setVisible (true);
        if (controller != nullptr)
            controller->setActive (true);
        if (home->isShowing())
            home->grabKeyboardFocus();
    }
    else
    {
        const bool fromLobby = home->isVisible();
        home->closeModals();
        home->setRoomBarShown (false);
        home->setVisible (false);
        if (controller != nullptr)
            controller->setActive (false);
        if (jam != nullptr)
            jam->setVisible (true);
        // What held the keyboard in the lobby (a dialog's input) is gone: the room's keys need it.
        if (fromLobby && jam != nullptr && jam->isShowing())
            jam->grabKeyboardFocus();
    }
    syncSidebarSelection();
    resized();
    raiseOverlays();
    animateDockTo (from, fromAmount);
}

// Each toFront lands above the ones before, so the order of the calls is the stacking order, from
// the toggle at the bottom to the join failure box on top.
void AppRoot::raiseOverlays()
{
    toggle->toFront (false);
    if (dock != nullptr)
    {
        dock->toFront (false);
        dock->raiseOverlays();
    }
    for (auto& p : popups)
        if (p.component != nullptr)
            p.component->toFront (false);
    if (menu != nullptr)
        menu->toFront (false);
    if (roomClosedOverlay != nullptr)
        roomClosedOverlay->toFront (false);
    for (auto& t : toastList)
        t->toFront (false);
    if (joinFail != nullptr)
        joinFail->toFront (false);
}

// Gives the dock's area in root coordinates, with amount 1 in the lobby and 0 in the room. An
// empty area tells placeDock to hide the dock.
AppRoot::DockTarget AppRoot::dockTarget() const
{
    if (dock == nullptr)
        return {};
    if (jamMinimised)
    {
        const auto slot = home->bottomArea();
        if (home->isVisible() && slot.getWidth() > 0 && slot.getHeight() > 0)
            return { slot + home->getPosition(), 1.0f };
        return { {}, 1.0f };
    }
    if (jam != nullptr && jam->isVisible() && ! jam->dockArea().isEmpty())
        return { jam->dockArea() + jam->getPosition(), 0.0f };
    return {};
}

// Animates only if the old and new areas both have a size, something differs and motion is not
// reduced; otherwise the dock jumps. The display refresh and a 60 Hz timer both call placeDock,
// and extra calls change nothing, since the position depends on the time elapsed and not on the
// number of steps.
void AppRoot::animateDockTo (juce::Rectangle<int> from, float fromAmount)
{
    const auto to = dockTarget();
    const bool positive = from.getWidth() > 0 && from.getHeight() > 0 && to.area.getWidth() > 0 && to.area.getHeight() > 0;
    if (dock != nullptr && positive && (from != to.area || fromAmount != to.amount) && ! prefersReducedMotion())
    {
        dockAnimating = true;
        dockStart = juce::Time::getMillisecondCounterHiRes();
        dockFrom = from.toFloat();
        dockFromAmount = fromAmount;
        if (vblank == nullptr)
            vblank = std::make_unique<juce::VBlankAttachment> (this, [this] {
                if (dockAnimating)
                    placeDock();
            });
        dockTicker.tick = [this] { placeDock(); };
        dockTicker.startTimerHz (60);
    }
    placeDock();
}

// Puts the dock at its target, or part of the way there during a move. The target is worked out
// again on each call, so a resize during the move still ends at the right place. An empty target
// ends the move and hides the dock.
void AppRoot::placeDock()
{
    if (dock == nullptr)
        return;
    const auto target = dockTarget();
    if (target.area.isEmpty())
    {
        dockAnimating = false;
        dockTicker.stopTimer();
        dock->setVisible (false);
        return;
    }
    auto to = target.area.toFloat();
    float left = to.getX(), top = to.getY(), right = to.getRight(), bottom = to.getBottom(), amount = target.amount;
    if (dockAnimating)
    {
        const double t = (juce::Time::getMillisecondCounterHiRes() - dockStart) / dockMoveMs;
        if (t >= 1.0)
        {
            dockAnimating = false;
            dockTicker.stopTimer();
        }
        else
        {
            // At 160 ms t is 0.5. If the curve gives 0.8 there, a left edge going from 100 to 20
            // stands at 36.
            const auto e = (float) motionCurve.ease (t);
            left = dockFrom.getX() + (to.getX() - dockFrom.getX()) * e;
            top = dockFrom.getY() + (to.getY() - dockFrom.getY()) * e;
            right = dockFrom.getRight() + (to.getRight() - dockFrom.getRight()) * e;
            bottom = dockFrom.getBottom() + (to.getBottom() - dockFrom.getBottom()) * e;
            amount = dockFromAmount + (target.amount - dockFromAmount) * e;
        }
    }
    // The edges are rounded and the size is taken from them: 10.4 and 110.6 become 10 and 111, so
    // 101 wide. Rounding the width of 100.2 alone would end a pixel short.
    const auto l = (int) std::nearbyint (left), tp = (int) std::nearbyint (top);
    const auto r = (int) std::nearbyint (right), b = (int) std::nearbyint (bottom);
    dock->setContentBounds ({ l, tp, r - l, b - tp });
    dock->setMinimisedAmount (amount);
    dockAmount = juce::jlimit (0.0f, 1.0f, amount);
    dock->setVisible (true);
}

// A change to the value already shown is ignored. The logo fades from its present blend, so
// switching back midway starts at, say, 0.4 and does not jump. With reduced motion the final blend
// is set at once, after stopping a fade that may still be running.
void AppRoot::vstModeChanged()
{
    const bool vst = core.appStore().state().vstMode;
    if (vst == lastVstMode)
        return;
    lastVstMode = vst;
    dawToasts (vst);
    fadeTo = vst ? 1.0f : 0.0f;
    if (prefersReducedMotion())
    {
        logoFade.stopTimer();
        theme::setLogoBlend (fadeTo);
        repaint();
    }
    else
    {
        fadeFrom = theme::logoBlend();
        fadeStart = juce::Time::getMillisecondCounterHiRes();
        logoFade.tick = [this] {
            const double t = juce::jlimit (0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - fadeStart) / logoFadeMs);
            theme::setLogoBlend (fadeFrom + (fadeTo - fadeFrom) * (float) t);
            repaint();
            if (t >= 1.0)
                logoFade.stopTimer();
        };
        logoFade.startTimerHz (60);
    }
    checkMicToast();
}

// Tells whether p, in root coordinates, lies on bare header rather than on a control. The hit
// component must be the screen itself, not a child inside it; the room's title button is the one
// exception. The lobby reaches under the sidebar, so points left of the sidebar's width do not
// count for it.
bool AppRoot::isCaptionPoint (juce::Point<int> p)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto* hit = getComponentAt (p);
    if (hit == nullptr)
        return false;
    if (hit == this)
        return p.y < 52;
    auto* child = hit;
    while (child != nullptr && child->getParentComponent() != this)
        child = child->getParentComponent();
    if (child == nullptr)
        return false;
    const auto q = child->getLocalPoint (this, p);
    if (child == side.get())
        return hit == child && q.y < 52;
    if (child == home.get())
        return hit == child && ! home->hasOpenOverlay() && q.y < home->headerHeight() && q.x >= home->sidebarWidth();
    if (child == jam.get())
        return (hit == child || hit == &jam->titleButton()) && jam->isNarrow() && ! jam->hasOpenModal() && q.y < 51;
    return false;
}

// Escape closes one thing per press: the menu, then the join failure box, then the lobby's top
// modal; if none is open it goes on to a visible room screen. Other keys are refused while a modal
// popup is open. The return value says whether the key was used.
bool AppRoot::handleKey (const juce::KeyPress& key)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (key == juce::KeyPress::escapeKey)
    {
        if (menu != nullptr)
        {
            closeProfileMenu();
            return true;
        }
        if (joinFail != nullptr)
        {
            joinFail.reset();
            return true;
        }
        if (home->closeTopModal())
            return true;
    }
    // A dialog over the room screen holds its keys, also one the lobby opened from the sidebar.
    else if (hasOpenPopup())
        return false;
    if (jam != nullptr && jam->isVisible())
        return jam->handleKey (key);
    return false;
}

// Entries whose component is gone are dropped, and so is an earlier entry for the same component,
// so adding it twice leaves one entry at the end. The entry is stored before the component is
// added; childrenChanged keeps it because the parent is set by then. raiseOverlays puts the menu,
// toasts and failure box back above it.
void AppRoot::addPopup (juce::Component& component, bool modal)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    popups.erase (std::remove_if (popups.begin(), popups.end(),
                                  [&] (const Popup& p) { return p.component == nullptr || p.component == &component; }),
                  popups.end());
    popups.push_back ({ &component, modal });
    addAndMakeVisible (component);
    if (modal)
        component.setBounds (getLocalBounds());
    component.toFront (modal);
    raiseOverlays();
    placeToggle();
}

bool AppRoot::hasOpenPopup() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return std::any_of (popups.begin(), popups.end(),
                        [] (const Popup& p) { return p.modal && p.component != nullptr && p.component->isVisible(); });
}

// JUCE calls this as children come and go, so a popup that its owner removes leaves the list
// without a further call.
void AppRoot::childrenChanged()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (tearingDown)
        return;
    popups.erase (std::remove_if (popups.begin(), popups.end(),
                                  [this] (const Popup& p) { return p.component == nullptr || p.component->getParentComponent() != this; }),
                  popups.end());
    placeToggle();
}

void AppRoot::openProfileMenu()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto& s = core.appStore().state();
    menu = std::make_unique<ProfileMenu> ((int) s.invites.size() + core.appStore().unseenSanctionCount() + (int) s.friendRequests.size());
    // The actions close the menu first and then go on inside its callback. That works because
    // closeProfileMenu only hides the menu and keeps it in closedMenu until the posted reset.
    menu->onProfile = [this] {
        closeProfileMenu();
        const auto& me = core.appStore().state().me;
        if (! me.has_value())
            return;
        core::UserPublic user;
        user.id = me->id;
        user.username = me->username;
        user.nickname = me->nickname;
        user.part = me->part;
        showProfile (user);
    };
    menu->onNotifications = [this] {
        closeProfileMenu();
        home->toggleNotifications();
    };
    menu->onSettings = [this] {
        closeProfileMenu();
        if (onOpenSettings)
            onOpenSettings (0);
    };
    menu->onDismiss = [this] { closeProfileMenu(); };
    addAndMakeVisible (*menu);
    side->setProfileMenuOpen (true);
    resized();
    raiseOverlays();
}

// menu is null as soon as this returns, so the profile button and handleKey treat it as closed
// although the object still exists.
void AppRoot::closeProfileMenu()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The menu's own click handler may be running: delete it after the call returns.
    if (menu != nullptr)
    {
        menu->setVisible (false);
        closedMenu = std::move (menu);
        post ([] (AppRoot& root) { root.closedMenu.reset(); });
    }
    if (side != nullptr)
        side->setProfileMenuOpen (false);
}

void AppRoot::focusCurrentScreen()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (jam != nullptr && jam->isShowing())
        jam->grabKeyboardFocus();
    else if (home->isShowing())
        home->grabKeyboardFocus();
}

void AppRoot::storeChanged (core::AppStore::Change change)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    using C = core::AppStore;
    const auto& s = core.appStore().state();
    switch (change)
    {
        case C::me:
        {
            const auto id = s.me.has_value() ? s.me->id : juce::String();
            // The local photo is deleted once for each change of user id, not at each update of
            // the same user. Signing out stores an empty id, so signing in again runs it once
            // more.
            if (id != lastUserId)
            {
                lastUserId = id;
                if (id.isNotEmpty())
                    deleteLegacyLocalPhoto (id);
            }
            break;
        }
        case C::invites:
            syncInviteToasts();
            break;
        case C::currentRoom:
            // Three cases need the screens synced: a different room, a room left while its screen
            // exists, and a room without a screen. Other updates within the same room skip it,
            // which leaves open dialogs alone.
            if ((s.currentRoom.has_value() && s.currentRoom->id != lastRoomId) || (jam != nullptr && ! s.currentRoom.has_value())
                || (jam == nullptr && s.currentRoom.has_value()))
                syncRoomScreen();
            syncJoinRequestToasts();
            break;
        case C::joinRequests:
            syncJoinRequestToasts();
            break;
        case C::vstMode:
            vstModeChanged();
            break;
        case C::micPermission:
            checkMicToast();
            break;
        case C::pendingReviews:
            syncReviewPrompt();
            break;
        default:
            break;
    }
}

} // namespace ravu::ui
