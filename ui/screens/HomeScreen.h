#pragma once

#include "core/app/AppStore.h"
#include "core/base/ApiError.h"
#include "core/model/RoomFilter.h"
#include "ui/screens/CardColumns.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/ContentCard.h"
#include "ui/toolkit/DelayedCalls.h"
#include "ui/toolkit/FrameTicker.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/PingBadge.h"
#include "ui/toolkit/Tip.h"
#include "ui/toolkit/Tween.h"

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
class UpdateNotice;

/** The lobby of the signed-in window: the title, the filter and create-room buttons and the
    public rooms as cards in two to four masonry columns. It covers its owner's whole area and
    lets clicks left of the sidebar width through. Dialogs come from the owner's factories and are
    hosted above everything through hostOverlay. Message thread only; every deferred call holds
    the screen weakly. */
class HomeScreen : public juce::Component,
                   public core::AppStore::Listener
{
public:
    struct UpdateHooks
    {
        enum State
        {
            none = 0,
            available = 1,
            downloading = 2,
            installing = 3,
            downloaded = 4,
            failed = 5
        };

        std::function<State()> state;
        std::function<float()> progress;
        std::function<int()> latestBuild;
        std::function<bool()> needsRelocation;
        std::function<void()> proceed;
        std::function<bool()> dawPluginActive;
    };

    /** Makers of the lobby's dialogs, filled by whoever links the dialogs in. Each returns the
        dialog to host full size (or null); the screen keeps it until it closes itself. */
    struct Dialogs
    {
        std::function<std::unique_ptr<juce::Component> (const core::RoomFilter&, std::function<void (core::RoomFilter)> apply,
                                                        std::function<void()> close)> filter;
        std::function<std::unique_ptr<juce::Component> (bool creating, std::function<void()> then, std::function<void()> close)> leaveConfirm;
        std::function<std::unique_ptr<juce::Component> (std::function<void()> close)> joinCode, createRoom, addFriend;
        std::function<std::unique_ptr<juce::Component> (const core::UserPublic&, std::function<void()> close)> profile;
    };

    class RoomList;
    class RoomCard;
    class FilterButton;
    class RoomBar;

    HomeScreen (core::RavuCore& core, UpdateHooks&& hooks);
    ~HomeScreen() override;

    std::function<void()> onReported, onReviewSubmitted, onOpenProfileSettings;
    std::function<void (const core::ApiError&)> onJoinError;
    std::function<void()> onReturnToRoom, onChildrenChanged;
    std::function<void (juce::Component&, bool fill)> hostOverlay;
    std::function<void()> onRefocus;
    std::function<void (const core::UserPublic&)> onShowProfile;
    std::function<void()> onHeaderPressed;
    std::function<void (const juce::String& inviteId)> onAcceptInvite;
    std::function<void()> onBottomAreaChanged;

    Dialogs dialogs;

    void setHeaderLayout (int sidebarWidth, const juce::String& title, int titleInset, int rightInset);
    void setBottomInset (int inset);
    void setRoomBarShown (bool shown);
    bool isRoomBarShown() const { return roomBarShown; }
    int headerHeight() const { return 51; }
    int sidebarWidth() const { return sidebarW; }
    juce::Rectangle<int> bottomArea() const { return bottom; }
    juce::Rectangle<int> listArea() const { return list; }

    // Room list, filter and joining.
    void rebuildRoomList();
    void layoutRoomCards();
    void joinFromCard (const core::Room& room);
    void confirmLeaveThen (bool creating, const juce::String& roomId, std::function<void()> then);
    void openFilterModal();
    void applyFilter (const core::RoomFilter& filter);
    const core::RoomFilter& filter() const { return roomFilter; }
    core::RoomFilterContext filterContext() const;
    /** The column count for the screen's width less the sidebar. */
    static int columnCountFor (int width);

    // Dialogs.
    void openJoinCodeModal();
    void openCreateRoom();
    void openAddFriendModal();
    /** Development builds: the add-friend dialog in a preview state ("requests", "typing", "sent"
        or "error"), its card's screen box written to standard error for the previews. */
    void openAddFriendWith (const juce::String& key);
    /** Development builds: "arm" presses the room bar's leave button once, "create" opens the
        create-room dialog, "confirm" joins another open room so the leave question comes up. */
    void applyPreview (const juce::String& key);
    /** Opens the notifications in a popover just above the sidebar's profile row, or closes it. */
    void toggleNotifications();
    /** Makes the notification popover's content at its height; the owner fills it in. */
    std::function<std::unique_ptr<juce::Component> (std::function<void()> heightChanged)> notificationContent;
    juce::Component* notificationPopover() const { return noticePopover.get(); }
    void showProfile (const core::UserPublic& user);
    /** The label of the user's own input: "DAW 입력" in the plug-in or in VST mode, else the audio
        device's name with, while a jam session exists, its input channels (1-based); empty
        without a device. */
    juce::String ownInputText() const;
    /** Closes the dialog and the confirmation; true when one was open. */
    bool closeTopModal();
    void closeModals();
    /** Whether a dialog, the confirmation or the notification popover is open; the screen then
        catches clicks over the sidebar strip too. */
    bool hasOpenOverlay() const { return dialog != nullptr || confirm != nullptr || noticePopover != nullptr; }
    /** The open dialog (null when none) and the confirmation above it, for the self-test. */
    juce::Component* openModal() const { return dialog.get(); }
    juce::Component* openConfirm() const { return confirm.get(); }
    /** The header's create-room icon and the width the header keeps free on its right. */
    juce::Component& createRoomIcon() { return createButton; }
    int headerRightInset() const { return rightInset; }
    /** Where the title row starts, from the sidebar's edge. */
    int titleLeft() const { return titleInset; }
    /** The header title and its left edge (the sidebar's width plus the title's inset). */
    const juce::String& headerTitle() const { return title; }
    int headerTitleLeft() const { return sidebarW + titleInset; }

    RoomList& roomList() { return *list_; }
    juce::Viewport& roomViewport() { return viewport; }
    UpdateNotice& updateNotice() { return *notice; }
    RoomBar* roomBar() const { return bar.get(); }
    std::vector<RoomCard*> roomCards() const;
    FilterButton& filterButton() { return *filterButton_; }
    core::RavuCore& getCore() { return core; }

    void mouseDown (const juce::MouseEvent& e) override;
    /** Escape closes the top-most dialog (closeTopModal) and is passed on when none was open. */
    bool keyPressed (const juce::KeyPress& key) override;
    void childrenChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void storeChanged (core::AppStore::Change change) override;

private:
    void layoutNotifications();
    /** Twice a second while the screen has a window: join countdowns, the header, the update notice. */
    void refreshPolled();
    void refreshHeader();
    /** Hosts a dialog full size in the slot, replacing the one there. */
    void hostDialog (std::unique_ptr<juce::Component>& slot, std::unique_ptr<juce::Component> made);
    void closeSlot (std::unique_ptr<juce::Component>& slot);
    void refocus();
    /** Opens a dialog through its maker, or logs that this build has none. */
    void openDialog (const std::function<std::unique_ptr<juce::Component> (std::function<void()>)>& maker, const char* name);

    core::RavuCore& core;
    UpdateHooks updateHooks;
    bool embedded = false;
    int sidebarW = 0, titleInset = 18, rightInset = 30, bottomInset = 0;
    juce::String title;
    juce::Rectangle<int> list, bottom;
    bool roomBarShown = false;

    std::unique_ptr<FilterButton> filterButton_;
    IconButton createButton { Icon::plusBold, IconButtonStyle::soft, 18.0f };
    contentcard::Viewport viewport;
    contentcard::Corners corners;
    std::unique_ptr<RoomList> list_;
    std::unique_ptr<UpdateNotice> notice;
    Tip tip;
    std::unique_ptr<RoomBar> bar;
    int noticeHeight = 0;

    core::RoomFilter roomFilter;
    CardColumns columns;
    bool loaded = false;

    std::unique_ptr<juce::Component> dialog, confirm;
    std::unique_ptr<juce::Component> noticeList, noticePopover;

    DelayedCalls delayedCalls;
    FrameTicker poll { *this, 500, [this] { refreshPolled(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeScreen)
};

/** The component behind the cards: owns them in list order and shows the empty texts. */
class HomeScreen::RoomList : public juce::Component
{
public:
    explicit RoomList (HomeScreen& owner);
    ~RoomList() override;

    std::vector<std::unique_ptr<RoomCard>> cards;

    void paint (juce::Graphics& g) override;

private:
    HomeScreen& owner;
};

/** One public room: title, description, member lines, ping badge and the join button. */
class HomeScreen::RoomCard : public juce::Component
{
public:
    RoomCard (HomeScreen& owner, bool animateIn);
    ~RoomCard() override;

    void setRoom (const core::Room& room);
    const core::Room& getRoom() const { return room; }
    bool isFull() const { return full; }
    Button& getActionButton() { return actionButton; }
    const PingBadge& getPingBadge() const { return pingBadge; }

    int lineCount = 2;

    /** The card's height for a line count and member count. */
    static int heightFor (int lines, int members) { return 17 * lines + 20 * std::max (1, members) + 88; }
    /** The description's line count at a column width, 1..2. */
    static int descriptionLines (const juce::String& description, int columnWidth);

    static int paintCount;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void applyOpacity();

    HomeScreen& owner;
    core::Room room;
    bool full = false;
    Tween fade;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    PingBadge pingBadge;
    Button actionButton { ButtonVariant::chip, {} };
};

/** The header button that opens the room filter and shows whether it is active. */
class HomeScreen::FilterButton : public juce::Button
{
public:
    FilterButton();
    void setActive (bool active);
    bool isActive() const { return active; }
    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    bool active = false;
};

} // namespace ravu::ui
