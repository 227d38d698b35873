#pragma once

#include "core/app/AppStore.h"
#include "core/base/ApiError.h"
#include "engine/session/JamSession.h"
#include "ui/screens/ChatPanel.h"
#include "ui/screens/FilePlayer.h"
#include "ui/screens/MemberRow.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Card.h"
#include "ui/toolkit/ConfirmIconButton.h"
#include "ui/toolkit/ContentCard.h"
#include "ui/toolkit/FoldAnimator.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/Popover.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/Tip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ravu::core
{
class RavuCore;
}

namespace ravu::ui
{

class JoinRequestList;

/** Makes a change of the jam preferences and calls tell when it began a run of changes the file
    does not take: a dragged fader's steps, or a run that the settings dialog said already, say
    nothing more until a save works again. */
void changeRoomPrefs (core::JamSession& jam, const std::function<void()>& change, const std::function<void()>& tell);

/** The room screen: the room header (title, private tag, invite code, host and window buttons),
    the members card, the chat card and the file player in a rounded content card with a resizable
    side panel, and the strip where the owner places the audio dock. The member rows, the chat and
    the file player are filled into their areas by their own views. Message thread only; every
    posted call holds the screen weakly. */
class JamScreen : public juce::Component,
                  public core::AppStore::Listener,
                  public core::JamSession::Listener
{
public:
    class CodeBox;
    class SideResizer;

    /** A list shown in the screen's popover, and how high it wants to be. */
    struct PopoverList
    {
        std::unique_ptr<juce::Component> list;
        std::function<int()> height;
    };

    /** Makers of the room's dialogs and popovers, filled by whoever links them in; each dialog gets
        the call that closes it, the notification list the call to make when its height changed.
        Without one, the button logs that this build has none. */
    struct Dialogs
    {
        std::function<std::unique_ptr<juce::Component> (std::function<void()> close)> roomSettings, joinRequests;
        std::function<std::unique_ptr<juce::Component> (const core::UserPublic&, std::function<void()> close)> profile;
        std::function<PopoverList (std::function<void()> heightChanged)> notificationList;
    };

    explicit JamScreen (core::RavuCore& core);
    ~JamScreen() override;

    std::function<void()> onOpenSettings, onOpenProfileSettings, onShowLobby;
    std::function<void (const core::ApiError&)> onJoinError;
    std::function<void()> onReported, onReviewSubmitted;
    std::function<void (juce::Component&, bool)> hostOverlay;
    std::function<void()> onChildrenChanged, onHeaderPressed, onDockAreaChanged;
    /** A change of the jam preferences made in the room began a run that the file does not take. */
    std::function<void()> onPrefsNotSaved;

    Dialogs dialogs;

    bool handleKey (const juce::KeyPress& key);
    /** A key's character as the room's shortcuts read it: Hangul jamo become the Latin letter on
        the same key of the two-set layout, then lower case. */
    static juce::juce_wchar shortcutCharacter (juce::juce_wchar c);
    /** The dock's buttons follow a shortcut that changed the mix. */
    std::function<void()> onDockButtonsChanged;
    void setNarrow (bool narrow);
    bool isNarrow() const { return narrow; }
    /** How far from the left edge the header's content starts when narrow, and how far from the
        right edge it ends. */
    void setHeaderLeftInset (int inset);
    void setHeaderRightInset (int inset);
    void setAudioDock (juce::Component* dock);
    juce::Rectangle<int> dockArea() const { return dockStrip; }
    /** The rounded content card that holds the members, the chat and the dock strip. */
    juce::Rectangle<int> bodyCard() const { return contentCard; }
    juce::Component& lobbyButton() { return lobby; }
    juce::Component& roomSettingsButton() { return roomSettings; }
    void closePopups();
    /** Closes the popovers, then shows a dialog full size in the slot, replacing the one there;
        it closes itself through the function it was made with. */
    void showModal (std::unique_ptr<juce::Component> dialog);
    bool hasOpenModal() const { return dialog != nullptr; }
    /** The open dialog, null when none. */
    juce::Component* openModal() const { return dialog.get(); }
    void syncRoomHeader();
    void showProfileFor (const core::UserPublic& user);
    /** The user's profile, then, once the profile has loaded, the report dialog in its place. */
    void openReportFor (const core::UserPublic& user);
    /** A member's profile, by id: the room's record of them, else a friend's, named by memberName. */
    void showMemberProfile (const juce::String& userId);
    /** The member's display name, else the last one seen for that id in this room, else "멤버". */
    juce::String memberName (const juce::String& userId);
    /** "chat" folds or unfolds the chat card to its title row; other names go to onDockPanel. */
    void togglePanel (const juce::String& panel);
    bool isChatOpen() const { return chatOpen; }
    /** Whether the chat card's fold is moving (or held part-way). */
    bool isChatFolding() const { return fold.isAnimating(); }
    /** "chat" folds the chat card and holds it at progress (0 closed, 1 open) on the way; a
        negative progress closes it at once. Other names go to onDockPanelFold. */
    void setPanelFold (const juce::String& panel, double progress);
    std::function<void (const juce::String& panel)> onDockPanel;
    std::function<void (const juce::String& panel, double progress)> onDockPanelFold;
    juce::Rectangle<int> chatCardBounds() const { return chatCard.getBounds(); }

    // Side panel.
    int sidePanelWidth() const;
    void setSidePanelWidth (int width, bool save);
    static int clampPanelWidth (bool plugin, int available, int requested);
    static int minimumPanelWidth (bool plugin) { return plugin ? 240 : 320; }
    int availableWidth() const { return getWidth() - (narrow ? 1 : 13); }
    SideResizer& sideResizer() { return *resizer; }
    /** The colour the handle's line shows now: none at rest, light while hovered, dark while dragged. */
    juce::Colour resizerLineColour() const;
    /** The rounded body card, the members card and the height the chat card had above the file
        player at the last layout. */
    juce::Rectangle<int> bodyCardBounds() const { return contentCard; }
    Card& membersCardView() { return membersCard; }
    int chatColumnHeight() const { return chatBudget; }
    /** Lines of the newest chat message as laid out (0 when the list shows none). */
    int lastChatLineCount() const;
    Tip& leaveTip() { return tip; }

    // The areas that the member, chat and file-player views fill.
    juce::Viewport& membersArea() { return membersView; }
    juce::Component& chatArea() { return chatContent; }
    juce::Component& filePlayerArea() { return filePlayer; }
    juce::Rectangle<int> filePlayerBounds() const { return filePlayer.isVisible() ? filePlayer.getBounds() : juce::Rectangle<int>(); }
    juce::Component& titleButton() { return titleText; }
    MemberList& memberList() { return *members; }
    ChatPanel& chatPanel() { return *chat; }
    FilePlayer& filePlayerPanel() { return *player; }
    /** The parts of member row index (an empty probe past the last row). */
    MemberRowProbe memberRowBounds (int index);
    /** Opens the room settings dialog (the host's settings button). */
    void openRoomSettings();
    /** Opens the join requests in a popover, or closes them when they are open (the host's join
        request button). */
    void toggleJoinRequests();
    /** Opens the notifications in the popover, loading them and marking them read; closes them
        when they are open. */
    void toggleNotifications();
    void closePopovers();
    Popover* openPopover() const { return popover.get(); }
    bool notificationsOpen() const { return notificationList.list != nullptr; }
    juce::Component* notificationPopover() const { return notificationsOpen() ? popover.get() : nullptr; }
    juce::Component* joinRequestPopover() const { return requestList != nullptr ? popover.get() : nullptr; }
    CodeBox& codeBox() { return *code; }
    ConfirmIconButton& leaveButton() { return leave; }
    /** The header's icon buttons from the right edge leftwards: leave, lobby, settings,
        notifications, join requests (hidden ones included). */
    std::vector<juce::Component*> headerIcons() { return { &leave, &lobby, &settings, &notifications, &joinRequests }; }
    juce::Component& privateTagView() { return privateTag; }
    int headerRightInset() const { return rightInset; }

    void mouseDown (const juce::MouseEvent& e) override;
    void childrenChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override { return handleKey (key); }
    void resized() override;
    void storeChanged (core::AppStore::Change change) override;
    void jamStateChanged (core::JamSession::State) override;
    void peersChanged() override;
    void audioStateChanged() override;
    void filePlayerChanged() override;

private:
    void showLeaveHint();
    void syncMembers();
    void setChatFoldOpen (bool open);
    void layoutChat (const juce::Rectangle<int>& side, int budget);
    /** The join-request popover's count beside its title: the pending requests, none when zero. */
    void showRequestCount();
    void showPopover();
    void placePopover();
    void openDialog (const std::function<std::unique_ptr<juce::Component> (std::function<void()>)>& maker, const char* name);
    bool isHost() const;
    const char* prefKey() const { return plugin ? "jamPanelWidthPlugin" : "jamPanelWidthApp"; }

    core::RavuCore& core;
    core::JamSession& jam;
    const bool plugin;

    Text titleText;
    Tag privateTag;
    std::unique_ptr<CodeBox> code;
    ConfirmIconButton leave { Icon::logOut };
    IconButton roomSettings { Icon::settings, IconButtonStyle::plain, 15.0f };
    IconButton joinRequests { Icon::userPlus, IconButtonStyle::soft, 18.0f };
    IconButton notifications { Icon::bell, IconButtonStyle::soft, 18.0f };
    IconButton settings { Icon::settingsMedium, IconButtonStyle::soft, 18.0f };
    IconButton lobby { Icon::chevronDownBar, IconButtonStyle::soft, 18.0f };
    Tip tip;

    Card membersCard, chatCard;
    contentcard::Viewport membersView;
    juce::Component chatContent, filePlayer;
    std::unique_ptr<SideResizer> resizer;

    std::unique_ptr<juce::Component> dialog;
    std::unique_ptr<MemberList> members;
    std::unique_ptr<ChatPanel> chat;
    std::unique_ptr<FilePlayer> player;
    std::unique_ptr<JoinRequestList> requestList;
    PopoverList notificationList;
    std::unique_ptr<Popover> popover;
    std::map<juce::String, juce::String> nameCache;
    FoldAnimator fold { *this, [this] { resized(); } };
    const int chatFold = fold.addPanel ("chat", true);
    int keptChatHeight = 0, chatBudget = 0;

    bool narrow = false;
    bool chatOpen = true;
    int leftInset = 18, rightInset = 30;
    juce::Rectangle<int> contentCard, dockStrip;
    juce::Component* dock = nullptr;
    int storedPanelWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JamScreen)
};

/** The header's invite code with its copy button, which puts the code on the clipboard. */
class JamScreen::CodeBox : public juce::Component
{
public:
    CodeBox();
    void setCode (const juce::String& code);
    const juce::String& getCode() const { return codeText; }
    int codeWidth() const;
    int preferredWidth() const;
    Button& copyButton() { return copy; }
    std::function<void()> onLayoutChange;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    Button copy;
    juce::String codeText;
};

/** The 18 px gap left of the side panel: dragging it resizes the panel, a double click restores
    the default width. */
class JamScreen::SideResizer : public juce::Component,
                               public juce::SettableTooltipClient
{
public:
    explicit SideResizer (JamScreen& screen);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void paint (juce::Graphics& g) override;
    juce::Colour lineColour() const;

private:
    JamScreen& screen;
    bool pressed = false, moved = false;
    int startWidth = 0, startX = 0;
};

} // namespace ravu::ui
