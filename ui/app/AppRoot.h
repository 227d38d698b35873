#pragma once

#include "core/app/AppStore.h"
#include "core/app/ConnectionWatch.h"
#include "ui/app/AudioDock.h"
#include "ui/app/ProfileMenu.h"
#include "ui/app/Sidebar.h"
#include "ui/app/SidebarToggle.h"
#include "ui/screens/HomeScreen.h"
#include "ui/screens/JamScreen.h"
#include "ui/toolkit/Toast.h"
#include "ui/window/WinFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ravu::core
{
class RavuCore;
}

namespace ravu::ui
{

/** The view that fills the signed-in window: the sidebar with its fold button and profile menu,
    the lobby, and while in a room the room screen and the audio dock, which it moves between the
    room screen's strip and the lobby's; popups the screens hand up; the stack of toasts, join
    failures, store notices and the connection banner. It is deleted and made again with the
    sign-in step, so every posted or delayed call holds it by SafePointer. Message thread only. */
class AppRoot : public juce::Component,
                public core::AppStore::Listener,
                public core::ConnectionWatch::Listener
{
public:
    /** Makers of the dialogs this view shows, filled by whoever links the dialogs in. Without a
        join-failure dialog the failure's texts come as a toast. */
    struct Dialogs
    {
        std::function<std::unique_ptr<juce::Component> (int kind, std::function<void()> close, std::function<void()> update)> joinFail;
        std::function<std::unique_ptr<juce::Component> (std::function<void()> home)> roomClosed;
        std::function<int (juce::Component&)> preferredHeight; // of a join-failure dialog
    };

    AppRoot (core::RavuCore& core, HomeScreen::UpdateHooks&& hooks);
    ~AppRoot() override;

    std::function<void (int page)> onOpenSettings;
    std::function<void()> onShowAccountPage;
    Dialogs dialogs;

    /** Escape closes the top layer; the other keys go to the showing room screen unless a
        dialog covers it. */
    bool handleKey (const juce::KeyPress& key);
    bool isCaptionPoint (juce::Point<int> p);
    /** The frameless window's region at a point of this view: the caption or the program's. */
    winframe::Region regionAt (juce::Point<int> p) { return isCaptionPoint (p) ? winframe::Region::caption : winframe::Region::client; }
    int chromeKind() const;
    int sidebarTopInset() const;
    void setHeaderRightInset (int inset);
    void forceChrome (int kind);
    /** Goes back to this platform's own chrome after forceChrome. */
    void unforceChrome();

    void showHomeSection (int section);
    void setJamMinimised (bool minimise);
    void showProfile (const core::UserPublic& user);
    void addPopup (juce::Component& component, bool modal);
    bool hasOpenPopup() const;
    void openProfileMenu();
    void closeProfileMenu();
    void focusCurrentScreen();

    // Notices and toasts.
    Toast* showToast (const juce::String& title, const juce::String& body, int style, int durationMs);
    void closeToast (Toast* toast);
    void layoutToasts();
    void showJoinError (const core::ApiError& error);
    void showJoinFailure (int kind);
    static juce::String micPermissionNotice();
    /** The title and body of the connection banner for a jam link trouble. */
    static std::pair<juce::String, juce::String> jamLinkText (int kind);

    /** Plays the alert for new invite toasts; tests replace it. */
    std::function<void()> playAlert;

    JamScreen* jamScreen() const { return jam.get(); }
    Sidebar& sidebar() { return *side; }
    SidebarToggle& sidebarToggle() { return *toggle; }
    HomeScreen& homeScreen() { return *home; }
    AudioDock* audioDock() const { return dock.get(); }
    ProfileMenu* profileMenu() const { return menu.get(); }
    juce::Component* joinFailDialog() const { return joinFail.get(); }
    bool isJamMinimised() const { return jamMinimised; }
    /** Whether the audio dock is on its way between the room screen and the lobby. */
    bool isDockMoving() const { return dockAnimating; }
    int homeSection() const { return section; }
    const std::vector<std::unique_ptr<Toast>>& toasts() const { return toastList; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childrenChanged() override;
    void storeChanged (core::AppStore::Change change) override;
    void noticeReceived (const core::AppStore::Notice& notice) override;
    void connectionStateChanged (core::ConnectionWatch::State state) override;

private:
    struct Ticker : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override
        {
            if (tick)
                tick();
        }
    };

    struct Popup
    {
        juce::Component::SafePointer<juce::Component> component;
        bool modal = false;
    };

    struct DockTarget
    {
        juce::Rectangle<int> area;
        float amount = 0.0f;
    };

    /** Runs the call later on the message thread while the view still exists. */
    template <typename Fn>
    void post (Fn&& fn)
    {
        juce::Component::SafePointer<AppRoot> weak (this);
        juce::MessageManager::callAsync ([weak, fn = std::forward<Fn> (fn)]() mutable {
            if (weak != nullptr)
                fn (*weak);
        });
    }
    /** Closes the toast after the delay unless it or the view is gone by then. */
    void closeAfter (Toast& toast, int ms);
    void closeDueToasts();

    bool inRoom() const;
    bool jamShowing() const;
    void syncSidebarSelection();
    void syncRoomScreen();
    void createRoomScreen();
    void applyLayoutState();
    void raiseOverlays();
    void placeToggle();
    DockTarget dockTarget() const;
    void animateDockTo (juce::Rectangle<int> from, float fromAmount);
    void placeDock();
    void restoreRoomScreen();
    void vstModeChanged();
    void wireSidebar();
    void wireHome();
    void wireJam();
    std::unique_ptr<juce::Component> makeNotificationList (std::function<void()> heightChanged);

    // Notices.
    void fillErrorHooks();
    void clearErrorHooks();
    Toast& addToast (std::unique_ptr<Toast> toast, bool atBottom);
    void removeToast (Toast* toast);
    void syncInviteToasts();
    void syncJoinRequestToasts();
    void syncReviewPrompt();
    void checkMicToast();
    void showMicToastIfDenied();
    void dawToasts (bool turnedOn);
    void acceptInviteLater (const juce::String& inviteId);
    void dropRoomToasts();

    core::RavuCore& core;
    HomeScreen::UpdateHooks updateHooks;
    std::unique_ptr<Sidebar> side;
    std::unique_ptr<ProfileMenu> menu;
    std::unique_ptr<SidebarToggle> toggle;
    bool chromeForced = false;
    int forcedChromeKind = 1;
    int headerRightInset = 30;
    int section = 1;
    std::unique_ptr<HomeScreen> home;
    std::unique_ptr<JamScreen> jam;
    std::unique_ptr<juce::Component> joinFail, roomClosedOverlay;
    std::vector<std::unique_ptr<Toast>> toastList;
    juce::Component::SafePointer<Toast> micToast, reviewToast, connectionToast;
    juce::String lastRoomId, lastUserId;
    juce::StringArray shownJoinRequestIds, shownInviteIds;
    bool jamMinimised = false;
    std::unique_ptr<AudioDock> dock;
    bool dockAnimating = false;
    double dockStart = 0.0;
    juce::Rectangle<float> dockFrom;
    float dockFromAmount = 0.0f;
    float dockAmount = 0.0f; // the minimised amount last given to the dock
    Ticker dockTicker, logoFade;
    bool lastVstMode = false;
    double fadeStart = 0.0;
    float fadeFrom = 0.0f, fadeTo = 0.0f;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    std::vector<Popup> popups;
    /** Time limits of toasts, on the monotonic millisecond counter; the timer runs while any is set. */
    std::vector<std::pair<juce::Component::SafePointer<Toast>, double>> toastDue;
    Ticker toastTimer;
    std::unique_ptr<ProfileMenu> closedMenu; // deleted after its own click handler returns
    bool tearingDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppRoot)
};

} // namespace ravu::ui
