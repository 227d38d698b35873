/*
 * Runs the screen of a joined room: header buttons and invite code, member list, chat, file
 * player, popovers and dialogs. Store and session callbacks refresh the header and the member
 * rows, then usually end in resized(), which computes the geometry from the current state, so code
 * that changes a size or visibility calls it afterwards. One dialog and one popover can exist at a
 * time, held by this class even when a host overlay displays the dialog. Close requests from
 * popovers and dialogs are posted to the message loop behind weak pointers. The side panel width
 * and the chat fold are shared state that the resizer, the shortcuts and the layout all read.
 */
#include "ui/screens/JamScreen.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "core/model/UserPrefs.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/ContentCard.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Logo.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PaintTrace.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/SurfaceShadow.h"
#include "ui/modals/JoinRequestList.h"
#include "ui/modals/ProfileDialogHost.h"
#include "ui/modals/RoomSettingsModal.h"
#include "ui/screens/MemberName.h"

namespace ravu::ui
{
namespace
{

using core::text::utf8;

// The member list's height and the card around it are both computed from this, so the row count
// alone decides when the list scrolls.
constexpr int rowHeight = 59;

} // namespace

// Tells the user only when saving goes from working to failing. The saved flag is read before the
// change and again after it: true then false calls tell, while false then false stays silent, so
// repeated volume steps during one failure give one notice. An empty tell is allowed, an empty
// change is not.
void changeRoomPrefs (core::JamSession& jam, const std::function<void()>& change, const std::function<void()>& tell)
{
    const bool savedBefore = jam.prefsSaved();
    change();
    // The session keeps the choice in effect and writes it at its next save that works.
    if (savedBefore && ! jam.prefsSaved() && tell)
        tell();
}

// The session pointer is dereferenced in the initialiser list, so a jam session must exist before
// this screen is built. Children come first, then their callbacks, then the listeners.
JamScreen::JamScreen (core::RavuCore& c)
    : core (c), jam (*c.jamSession()), plugin (c.configuration().isPlugin),
      titleText ({}, 600, 16.0f, palette::ink), privateTag (utf8 ("비공개"))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    code = std::make_unique<CodeBox>();
    // The copy button's label changes for a moment after a click, which changes the box's width,
    // so the whole header has to be laid out again.
    code->onLayoutChange = [this] { resized(); };
    resizer = std::make_unique<SideResizer> (*this);

    leave.setIdleTooltip (utf8 ("방 나가기"));
    roomSettings.setTooltip (utf8 ("방 설정"));
    joinRequests.setTooltip (utf8 ("입장 요청"));
    notifications.setTooltip (utf8 ("알림"));
    settings.setTooltip (utf8 ("설정"));
    lobby.setTooltip (utf8 ("로비 보기"));
    for (juce::Component* child : { (juce::Component*) &titleText, (juce::Component*) &leave, (juce::Component*) &notifications,
                                    (juce::Component*) &settings, (juce::Component*) &lobby })
        addAndMakeVisible (child);
    // These start hidden; syncRoomHeader() shows them according to the room type, the invite code
    // and whether the user is host.
    addChildComponent (privateTag);
    addChildComponent (*code);
    addChildComponent (roomSettings);
    addChildComponent (joinRequests);

    chatCard.setTitle (utf8 ("채팅"), true, false);
    // chatOpen has to be set before the fold starts, because setChatFoldOpen() lays the screen out
    // at once and layoutChat() reads it.
    chatCard.onToggle = [this] (bool expanded) {
        chatOpen = expanded;
        setChatFoldOpen (expanded);
    };
    membersView.setScrollBarsShown (true, false);
    membersView.setScrollBarThickness (8);
    membersCard.addAndMakeVisible (membersView);
    chatCard.addAndMakeVisible (chatContent);
    addAndMakeVisible (membersCard);
    addAndMakeVisible (chatCard);
    addChildComponent (filePlayer);
    addAndMakeVisible (*resizer);

    members = std::make_unique<MemberList> (core);
    members->pluginMode = plugin;
    members->showModal = [this] (std::unique_ptr<Modal> modal) {
        juce::Component::SafePointer<JamScreen> self (this);
        // The close call comes from inside the modal, so deleting it there would destroy the
        // object whose code is still running. Posting the call lets it return first, and the weak
        // pointer covers a screen that has gone by then.
        modal->onClose = [self] {
            juce::MessageManager::callAsync ([self] { if (self != nullptr) self->showModal (nullptr); });
        };
        showModal (std::move (modal));
    };
    members->showMemberProfile = [this] (const juce::String& userId) { showMemberProfile (userId); };
    members->onPrefsNotSaved = [this] {
        if (onPrefsNotSaved)
            onPrefsNotSaved();
    };
    // Passing false leaves ownership with the members pointer; the viewport must not delete the
    // list as well.
    membersView.setViewedComponent (members.get(), false);
    chat = std::make_unique<ChatPanel> (jam.chat(), [this] (const juce::String& id) { return memberName (id); });
    chat->onLayoutChanged = [this] { chat->repaint(); };
    chatContent.addAndMakeVisible (*chat);
    player = std::make_unique<FilePlayer> (core);
    filePlayer.addAndMakeVisible (*player);
    // The room settings maker is supplied here. The other makers in dialogs are tested for being
    // empty before they are used.
    dialogs.roomSettings = [this] (std::function<void()> close) {
        auto modal = std::make_unique<RoomSettingsModal> (core);
        modal->onClose = std::move (close);
        return std::unique_ptr<juce::Component> (std::move (modal));
    };
    syncMembers();

    juce::Component::SafePointer<JamScreen> weak (this);
    leave.onArmChange = [this] { showLeaveHint(); };
    // Leaving is posted so that the button's press handling has finished before the room goes
    // away.
    leave.onPress = [weak] {
        juce::MessageManager::callAsync ([weak] {
            if (weak != nullptr && weak->core.homeController() != nullptr)
                weak->core.homeController()->leaveRoom();
        });
    };
    settings.onClick = [this] { tip.hide(); if (onOpenSettings) onOpenSettings(); };
    lobby.onClick = [this] { tip.hide(); if (onShowLobby) onShowLobby(); };
    roomSettings.onClick = [this] { openDialog (dialogs.roomSettings, "room settings"); };
    joinRequests.onClick = [this] {
        if (dialogs.joinRequests)
            openDialog (dialogs.joinRequests, "join requests");
        else
            toggleJoinRequests();
    };
    notifications.onClick = [this] { toggleNotifications(); };

    {
        // Zero stands for no stored width, and a negative value is raised to it; sidePanelWidth()
        // then falls back to the minimum.
        core::UserPrefs prefs;
        storedPanelWidth = std::max (0, prefs.getIntValue (prefKey(), 0));
    }
    // The title lies over the header and would swallow presses there; listening to it lets
    // mouseDown() see them too.
    titleText.addMouseListener (this, false);
    // Registered late because the callbacks use members, player and code without null checks.
    core.appStore().addListener (this);
    jam.addListener (this);
    syncRoomHeader();
}

JamScreen::~JamScreen()
{
    // Cleared first, since destroying the dialog and popovers below removes child components and
    // would call back into the owner through childrenChanged().
    onChildrenChanged = nullptr;
    titleText.removeMouseListener (this);
    jam.removeListener (this);
    core.appStore().removeListener (this);
    dialog.reset();
    closePopovers();
}

// False while there is no signed-in user or no current room, so a true result also guarantees that
// currentRoom has a value.
bool JamScreen::isHost() const
{
    const auto& s = core.appStore().state();
    return s.me.has_value() && s.currentRoom.has_value() && s.currentRoom->hostId == s.me->id;
}

// Copies the room's state into the header widgets and lays them out afterwards, as their widths
// depend on the title, tag and code set here. Without a current room it leaves the header as it
// was.
void JamScreen::syncRoomHeader()
{
    const auto& s = core.appStore().state();
    if (! s.currentRoom.has_value())
        return;
    const auto& room = *s.currentRoom;
    const bool host = isHost();
    roomSettings.setVisible (host);
    joinRequests.setVisible (host);
    joinRequests.setBadge (! s.joinRequests.empty());
    // Unread notifications, open friend requests and unseen sanctions share this one badge; any of
    // them lights it.
    notifications.setBadge (s.hasUnreadNotifications || ! s.friendRequests.empty() || core.appStore().unseenSanctionCount() > 0);
    // A user who stops being host loses an open request list along with its button.
    if (! host && requestList != nullptr)
        closePopovers();
    titleText.setText (room.title);
    // Any type other than "public" counts as private, so an unknown type shows the tag.
    const bool isPrivate = room.type != "public";
    privateTag.setVisible (isPrivate);
    const bool showCode = isPrivate && room.inviteCode.has_value() && room.inviteCode->isNotEmpty();
    // The code is emptied as well as hidden, so a code from an earlier room does not linger in the
    // box.
    code->setCode (showCode ? *room.inviteCode : juce::String());
    code->setVisible (showCode);
    resized();
    repaint();
}

void JamScreen::storeChanged (core::AppStore::Change change)
{
    using C = core::AppStore;
    if (change == C::me || change == C::currentRoom || change == C::joinRequests || change == C::friendRequests
        || change == C::unreadNotifications || change == C::sanctionNotices)
    {
        // Member rows are rebuilt only for changes to the user or the room; the other changes
        // listed above affect just the header.
        if (change == C::me || change == C::currentRoom)
            syncMembers();
        syncRoomHeader();
    }
    else if (change == C::realtimeState)
    {
        resized();
        repaint();
    }
}

void JamScreen::jamStateChanged (core::JamSession::State)
{
    syncMembers();
    resized();
}

void JamScreen::peersChanged()
{
    syncMembers();
    resized();
}

// Mix, monitor and latency changes of the session reach the rows here, at its monitor's pace.
void JamScreen::audioStateChanged()
{
    // Lays out again only when setMembers() returns true, which keeps frequent audio updates from
    // rebuilding the whole screen's geometry.
    if (members->setMembers (jam.members()))
        resized();
}

void JamScreen::syncMembers()
{
    const auto all = jam.members();
    // Empty names are skipped, so a member who arrives without a name does not wipe out one
    // learned earlier. Chat lines can still name people who have left the session.
    for (const auto& m : all)
        if (m.displayName.isNotEmpty())
            nameCache[m.userId] = m.displayName;
    members->setMembers (all);
}

// Looks in the live session first and refreshes the cache from it, then falls back to the cache.
// With neither, shownMemberName() is handed an empty string and decides what to display.
juce::String JamScreen::memberName (const juce::String& userId)
{
    for (const auto& m : jam.members())
        if (m.userId == userId && m.displayName.isNotEmpty())
            return nameCache[userId] = m.displayName;
    const auto cached = nameCache.find (userId);
    return shownMemberName (cached != nameCache.end() ? cached->second : juce::String());
}

// Starts from a bare id and replaces it with fuller data where found. Friends are searched after
// room members, so a friend's entry wins when the user is in both lists. If the username is still
// empty, the name known from the session fills it.
void JamScreen::showMemberProfile (const juce::String& userId)
{
    core::UserPublic user;
    user.id = userId;
    const auto& state = core.appStore().state();
    if (state.currentRoom.has_value())
        for (const auto& m : state.currentRoom->members)
            if (m.user.id == userId)
                user = m.user;
    for (const auto& f : state.friends)
        if (f.user.id == userId)
            user = f.user;
    if (user.username.isEmpty())
        user.username = memberName (userId);
    showProfileFor (user);
}

void JamScreen::filePlayerChanged()
{
    // The player is refreshed before the layout, which asks it for its hint height.
    player->refresh();
    resized();
}

MemberRowProbe JamScreen::memberRowBounds (int index)
{
    const auto& rows = members->getRows();
    // An index outside the list gives a default probe instead of reading past the rows.
    return index >= 0 && index < rows.size() ? rows[index]->probe() : MemberRowProbe();
}

void JamScreen::openRoomSettings()
{
    openDialog (dialogs.roomSettings, "room settings");
}

void JamScreen::toggleJoinRequests()
{
    // Has to be read before closePopovers(), which clears requestList; otherwise a second press
    // would reopen the list instead of closing it.
    const bool wasOpen = requestList != nullptr;
    closePopovers();
    if (wasOpen)
        return;
    requestList = std::make_unique<JoinRequestList> (core);
    // The popover must exist before showRequestCount(), which writes the pending count into it
    // without a null check.
    popover = std::make_unique<Popover> (utf8 ("입장 요청"), 340);
    showRequestCount();
    requestList->onLayoutChanged = [this] {
        showRequestCount();
        placePopover();
    };
    requestList->onOpenProfile = [this] (const core::UserPublic& user) { showProfileFor (user); };
    showPopover();
}

void JamScreen::toggleNotifications()
{
    const bool wasOpen = notificationsOpen();
    closePopovers();
    if (wasOpen)
        return;
    if (! dialogs.notificationList)
    {
        core::AppLog::write ("ui", "notification list is not available in this build");
        return;
    }
    if (auto* home = core.homeController())
    {
        // Loading is asked for before the notifications are marked as read.
        home->loadNotifications();
        home->markNotificationsRead();
    }
    juce::Component::SafePointer<JamScreen> self (this);
    // The list may report a new height before the popover below is made; placePopover() returns
    // early in that case.
    notificationList = dialogs.notificationList ([self] {
        if (self != nullptr)
            self->placePopover();
    });
    popover = std::make_unique<Popover> (utf8 ("알림"), 340);
    showPopover();
}

void JamScreen::showRequestCount()
{
    const auto pending = (int) core.appStore().state().joinRequests.size();
    popover->subtitle = pending > 0 ? juce::String (pending) : juce::String();
    popover->repaint();
}

void JamScreen::showPopover()
{
    juce::Component::SafePointer<JamScreen> self (this);
    // Closing is posted because the call comes from the popover itself, which closePopovers()
    // destroys.
    popover->onClose = [self] {
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr)
                self->closePopovers();
        });
    };
    addAndMakeVisible (*popover);
    placePopover();
    popover->toFront (false);
}

// Gives the popover its content and size, and does nothing when none is open. The request list
// takes precedence; otherwise the notification list must be set.
void JamScreen::placePopover()
{
    if (popover == nullptr)
        return;
    const int h = requestList != nullptr ? requestList->preferredHeight() : notificationList.height();
    popover->setContent (requestList != nullptr ? requestList.get() : notificationList.list.get(), h);
    // The 44 added to the list height is room for the popover beyond its content. On a wide screen
    // 800 high the limit is 800 - 12 - 68 = 720: a list of 300 gives 344, and one of 900 is held
    // at 720. The bounds then grow by the shadow margin on each side.
    const int m = SurfaceShadow::margin(), top = narrow ? 61 : 68;
    // It reaches down at most to the content card's bottom edge; a longer list scrolls in it.
    const int shown = juce::jmin (h + 44, juce::jmax (44, getHeight() - 12 - top));
    popover->setBounds (juce::Rectangle<int> (getWidth() - 352, top, 340, shown).expanded (m));
}

// The popover goes before the lists because it was given a raw pointer to one of them.
void JamScreen::closePopovers()
{
    popover.reset();
    requestList.reset();
    notificationList = {};
}

// Runs on arming and disarming alike; disarming hides the hint. Only a host gets a second line,
// saying what leaving does to the room.
void JamScreen::showLeaveHint()
{
    if (! leave.isArmed())
    {
        tip.hide();
        return;
    }
    juce::String body;
    if (isHost())
    {
        // Reading currentRoom without a test is valid here because isHost() has just confirmed it.
        const auto& room = *core.appStore().state().currentRoom;
        // The larger of the two counts is used, so a count of 1 beside two listed members still
        // means others are present.
        body = std::max (room.memberCount, (int) room.members.size()) > 1 ? utf8 ("돌아올 때까지 방장 자리가 비어요")
                                                                         : utf8 ("나가면 방이 닫혀요");
    }
    tip.showTitled (*this, leave, utf8 ("한 번 더 누르면 나가요"), body, 1, 10);
}

// Lets letter shortcuts work while a Korean input layout is active. For example U+1173 becomes
// 0x314F + 0x12 = U+3161, which is table index 48, 'm'. Jamo without a single key give 0 and match
// no shortcut; characters outside these ranges are only lowercased.
juce::juce_wchar JamScreen::shortcutCharacter (juce::juce_wchar c)
{
    // Conjoining jamo to their compatibility forms, then the two-set layout's Latin key.
    static const juce::juce_wchar initials[] = { 0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141, 0x3142, 0x3143, 0x3145,
                                                 0x3146, 0x3147, 0x3148, 0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E };
    static const juce::juce_wchar finals[] = { 0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137, 0x3139, 0x313A, 0x313B,
                                               0x313C, 0x313D, 0x313E, 0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145, 0x3146,
                                               0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E };
    if (c >= 0x1100 && c <= 0x1112)
        c = initials[c - 0x1100];
    else if (c >= 0x1161 && c <= 0x1175)
        c = 0x314F + (c - 0x1161);
    else if (c >= 0x11A8 && c <= 0x11C2)
        c = finals[c - 0x11A8];
    // U+3131..U+3163 on the keys of the standard two-set layout; 0 for the jamo of two keys.
    if (c >= 0x3131 && c <= 0x3163)
    {
        static const juce::juce_wchar table[] = {
            'r', 'R', 0, 's', 0, 0, 'e', 'E', 'f', 0, 0, 0, 0, 0, 0, 0, 'a', 'q', 'Q', 0, 't', 'T', 'd', 'w', 'W', 'c', 'z', 'x', 'v', 'g',
            'k', 'o', 'i', 'O', 'j', 'p', 'u', 'P', 'h', 0, 0, 0, 'y', 'n', 0, 0, 0, 'b', 'm', 0, 'l'
        };
        c = table[c - 0x3131];
    }
    return juce::CharacterFunctions::toLowerCase (c);
}

// Returns true only when the key was used, so unused keys can go on to other handlers. Escape is
// tested first because it must work while a dialog is open; the remaining shortcuts are off then.
bool JamScreen::handleKey (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (dialog != nullptr || popover != nullptr)
        {
            closePopups();
            return true;
        }
        return false;
    }
    if (dialog != nullptr)
        return false;
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() && (key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey))
    {
        const float step = key.getKeyCode() == juce::KeyPress::upKey ? 1.0f : -1.0f;
        // Each press moves the master volume by 1 dB from its current value, and a save that newly
        // fails is reported.
        changeRoomPrefs (jam, [this, step] { jam.setMasterVolumeDb (jam.masterVolumeDb() + step); }, onPrefsNotSaved);
        if (onDockButtonsChanged)
            onDockButtonsChanged();
        return true;
    }
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    // Plain keys and combinations containing Shift continue; Ctrl or Alt without Shift is left to
    // others.
    if (! plain && ! mods.isShiftDown())
        return false;
    // With Ctrl the display reports a letter as its control character (Ctrl+Shift+M as U+000D).
    auto typed = key.getTextCharacter();
    if (typed < ' ' && mods.isCtrlDown() && juce::isPositiveAndBelow (key.getKeyCode(), 128)
        && juce::CharacterFunctions::isLetter ((juce::juce_wchar) key.getKeyCode()))
        typed = (juce::juce_wchar) key.getKeyCode();
    const auto c = shortcutCharacter (typed);
    if (c == 'm' || c == 'n')
    {
        // Without an engine there is no state to toggle, so the key sets the send to muted.
        if (c == 'm')
            changeRoomPrefs (jam, [this] { jam.setSendMuted (core.engine() == nullptr || ! core.engine()->isSendMuted()); }, onPrefsNotSaved);
        else
            jam.setMonitorMuted (! jam.isMonitorMuted());
        if (onDockButtonsChanged)
            onDockButtonsChanged();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        // The chat is opened before the focus moves, since the layout it triggers makes the chat
        // content visible right away, even at the start of the fold.
        if (! chatOpen)
            togglePanel ("chat");
        chat->input.grabFocus();
        return true;
    }
    return false;
}

// The narrow form hides three header buttons, so a notification popover opened from one of them is
// closed too. An open request list stays, and resized() moves it to the new header height.
void JamScreen::setNarrow (bool on)
{
    if (on == narrow)
        return;
    narrow = on;
    for (auto* b : { &settings, &notifications, &lobby })
        b->setVisible (! on);
    tip.hide();
    if (on && notificationsOpen())
        closePopovers();
    resized();
    repaint();
}

void JamScreen::setHeaderLeftInset (int inset)
{
    if (inset != leftInset)
    {
        leftInset = inset;
        resized();
    }
}

void JamScreen::setHeaderRightInset (int inset)
{
    if (inset != rightInset)
    {
        rightInset = inset;
        resized();
    }
}

void JamScreen::setAudioDock (juce::Component* d)
{
    dock = d;
    resized();
}

void JamScreen::closePopups()
{
    dialog.reset();
    closePopovers();
}

// Replaces any open dialog; a null argument just closes the current one. With a host overlay the
// host places the dialog, otherwise it becomes a child covering this screen. Ownership stays in
// dialog either way.
void JamScreen::showModal (std::unique_ptr<juce::Component> made)
{
    closePopovers();
    dialog = std::move (made);
    if (dialog == nullptr)
        return;
    if (hostOverlay)
        hostOverlay (*dialog, true);
    else
    {
        addAndMakeVisible (*dialog);
        dialog->setBounds (getLocalBounds());
        dialog->toFront (true);
    }
}

// The maker receives the close callback it must wire into its dialog. Once closed, keyboard focus
// returns to this screen instead of staying with a component that no longer exists.
void JamScreen::openDialog (const std::function<std::unique_ptr<juce::Component> (std::function<void()>)>& maker, const char* name)
{
    if (! maker)
    {
        core::AppLog::write ("ui", juce::String (name) + " dialog is not available in this build");
        return;
    }
    juce::Component::SafePointer<JamScreen> weak (this);
    showModal (maker ([weak] {
        juce::MessageManager::callAsync ([weak] {
            if (weak == nullptr)
                return;
            weak->closePopups();
            weak->grabKeyboardFocus();
        });
    }));
}

void JamScreen::togglePanel (const juce::String& panel)
{
    if (panel == "chat")
    {
        chatOpen = ! chatOpen;
        setChatFoldOpen (chatOpen);
    }
    else if (onDockPanel)
        onDockPanel (panel);
}

// Sets the fold from outside: a negative progress jumps straight to closed, anything else holds
// the closing fold at that point. Panels other than the chat are passed on to the dock.
void JamScreen::setPanelFold (const juce::String& panel, double progress)
{
    if (panel != "chat")
    {
        if (onDockPanelFold)
            onDockPanelFold (panel, progress);
        return;
    }
    chatOpen = false;
    if (progress < 0.0)
        fold.snap (chatFold, false);
    else
    {
        setChatFoldOpen (false);
        fold.pin (chatFold, false, progress);
    }
    resized();
}

void JamScreen::showProfileFor (const core::UserPublic& user)
{
    if (! dialogs.profile)
    {
        core::AppLog::write ("ui", "profile dialog is not available in this build");
        return;
    }
    openDialog ([this, user] (std::function<void()> close) { return dialogs.profile (user, std::move (close)); }, "profile");
}

// The profile dialog opens at once and the report waits for the full profile to load. The dialog
// is looked up again when the answer arrives, so if it has been closed meanwhile the cast gives
// null and nothing happens.
void JamScreen::openReportFor (const core::UserPublic& user)
{
    showProfileFor (user);
    auto* account = core.accountService();
    if (account == nullptr)
        return;
    juce::Component::SafePointer<JamScreen> weak (this);
    account->loadProfile (user.id, [weak] (core::Result<core::UserProfile> r) {
        if (weak == nullptr || ! r.ok())
            return;
        if (auto* host = dynamic_cast<ProfileDialogHost*> (weak->dialog.get()))
            host->getLauncher().openReport (*r.value);
    });
}

// The maximum is the smaller of half the width and the width less 631. At 1200 that is min(569,
// 600) = 569; at 1400 it is min(769, 700) = 700; the two meet at 1262. It is never below the
// minimum, so on a small screen the minimum wins.
int JamScreen::clampPanelWidth (bool isPlugin, int available, int requested)
{
    const int minimum = minimumPanelWidth (isPlugin);
    const int maximum = std::max (minimum, std::min (available - 631, (int) std::lround (available * 0.5)));
    return requested < minimum ? minimum : std::min (requested, maximum);
}

// Clamps on reading and leaves the stored value alone, so a wide panel returns when a shrunken
// window grows again.
int JamScreen::sidePanelWidth() const
{
    const int stored = storedPanelWidth >= 1 ? storedPanelWidth : minimumPanelWidth (plugin);
    return clampPanelWidth (plugin, availableWidth(), stored);
}

void JamScreen::setSidePanelWidth (int width, bool save)
{
    const int clamped = clampPanelWidth (plugin, availableWidth(), width);
    if (clamped != storedPanelWidth)
    {
        storedPanelWidth = clamped;
        resized();
    }
    // Saving does not depend on the width having changed: a drag has already updated
    // storedPanelWidth, so at its end only the write is left to do.
    if (save)
    {
        core::UserPrefs prefs;
        prefs.setValue (prefKey(), storedPanelWidth);
        prefs.save();
    }
}

// Works from the right edge inwards for the header, then splits the card into main column and side
// panel. Visibility must be settled before the call, since hidden buttons take no space.
void JamScreen::resized()
{
    const int W = getWidth(), H = getHeight();
    const int headerH = narrow ? 51 : 58;
    int R = W - rightInset;
    int E = W - rightInset;
    // Buttons are 32 wide but advance by 36. With R at 980 the first one spans 958 to 990, E
    // becomes 968 and the next starts at 922. E marks how far right the code box or title may
    // reach.
    for (auto* b : std::initializer_list<juce::Component*> { &leave, &lobby, &settings, &notifications, &joinRequests })
    {
        if (! b->isVisible())
            continue;
        b->setBounds (R - 22, (headerH - 12) / 2 - 10, 32, 32);
        E = b->getX() + 10;
        R -= 36;
    }
    if (code->isVisible())
    {
        const int w = code->preferredWidth();
        code->setBounds (E - w - 19, (headerH - 32) / 2, w, 32);
        E = code->getX();
    }
    const int x0 = narrow ? leftInset : (int) (18 + theme::logoWidth (31.0f, 0) + 18);
    const int tagReserve = privateTag.isVisible() ? privateTag.preferredWidth() + 6 : 0;
    const int iconReserve = roomSettings.isVisible() ? (privateTag.isVisible() ? 23 : 22) : 0;
    // The title gets what remains after the tag and settings icon have been reserved, but at least
    // 40, so it does not vanish in a tight header.
    const int room = std::max (40, E - iconReserve - tagReserve - x0 - 18);
    const int pref = titleText.preferredWidth();
    const int T = std::min (pref + 2, room);
    titleText.setBounds (x0, 0, T, headerH);
    int X = x0 + std::min (pref - 1, T);
    if (privateTag.isVisible())
    {
        privateTag.setBounds (x0 + T + 6, (headerH - 17) / 2, privateTag.preferredWidth(), 17);
        X = privateTag.getRight();
    }
    roomSettings.setBounds (X + (privateTag.isVisible() ? 6 : 5), (headerH - 10) / 2 - 7, 24, 24);

    const int top = std::min (H, narrow ? 52 : 59);
    contentCard = narrow ? juce::Rectangle<int> (0, top, W - 12, H - top - 12) : juce::Rectangle<int> (12, top, W - 24, H - top - 12);
    const juce::Rectangle<int> inner (contentCard.getX() + 18, contentCard.getY() + 18, std::max (0, contentCard.getWidth() - 36),
                                      std::max (0, contentCard.getHeight() - 36));

    const int S = std::min (inner.getWidth(), sidePanelWidth());
    const juce::Rectangle<int> side (inner.getRight() - S, inner.getY(), S, inner.getHeight());
    // Subtracting at most 18 leaves the gap between the columns without letting the width go
    // negative: 10 left over gives 0, not -8.
    const int mainW = (inner.getWidth() - S) - std::min (inner.getWidth() - S, 18);
    resizer->setBounds (side.getX() - 18, contentCard.getY() + 1, 18, contentCard.getHeight() - 2);

    int budget = side.getHeight();
    filePlayer.setVisible (jam.prefs().filePlayerShown);
    if (filePlayer.isVisible())
    {
        // The player takes its height from the bottom of the side panel and the chat gets the
        // rest. With a loaded file and a panel 500 high, the chat's budget is 500 - 105 - 9 = 386.
        const int fh = std::min (side.getHeight(), core.engine() != nullptr && core.engine()->isFileLoaded() ? 105 : player->hintHeight (S) + 46);
        filePlayer.setBounds (side.getX(), side.getBottom() - fh, S, fh);
        budget = std::max (0, side.getHeight() - fh - 9);
    }
    layoutChat (side, budget);
    player->setBounds (filePlayer.getLocalBounds());

    const int D = std::min (inner.getHeight(), 92);
    const juce::Rectangle<int> strip (inner.getX(), inner.getBottom() - D, mainW, D);
    // The owner is told only of a real change. The new strip is stored before the call, so a
    // callback that leads back into resized() finds it equal and does not recurse.
    if (strip != dockStrip)
    {
        dockStrip = strip;
        if (onDockAreaChanged)
            onDockAreaChanged();
    }
    const int M = (inner.getHeight() - D) - std::min (inner.getHeight() - D, 18);
    const int rows = (int) jam.members().size();
    // The extra 2 covers the border that reduced(1) takes off below. Three rows need 3 * 59 + 2 =
    // 179; the card stops at M, and beyond that the list is narrowed to leave room for the scroll
    // bar.
    membersCard.setBounds (inner.getX(), inner.getY(), mainW, std::max (0, std::min (M, rows * rowHeight + 2)));
    membersView.setBounds (membersCard.getLocalBounds().reduced (1));
    const bool scrolls = rows * rowHeight + 2 > M;
    members->setSize (std::max (0, membersView.getWidth() - (scrolls ? membersView.getScrollBarThickness() : 0)), rows * rowHeight);

    // A dialog shown through the host overlay is sized by the host, not here.
    if (dialog != nullptr && ! hostOverlay)
        dialog->setBounds (getLocalBounds());
    placePopover();
    repaint();
}

// While the chat folds, its content keeps the tallest size of the run, so the list is not
// wrapped again at every step; the card clips it and the content fades.
void JamScreen::layoutChat (const juce::Rectangle<int>& side, int budget)
{
    // Kept for setChatFoldOpen(), which needs the open height before the next layout.
    chatBudget = budget;
    const float p = fold.progress (chatFold);
    const bool moving = fold.isAnimating();
    // During a run the height goes from 48, the folded header, to the budget: with a budget of 448
    // and progress 0.5 it is 248. At rest chatOpen alone decides.
    const int h = moving ? (int) std::lround ((budget - 48) * p + 48) : (chatOpen ? budget : 48);
    chatCard.setBounds (side.getX(), side.getY(), side.getWidth(), std::min (budget, h));
    chatCard.setExpanded (chatOpen);
    chatCard.setFoldProgress (p);

    if (! moving)
        keptChatHeight = 0;
    else
        keptChatHeight = std::max (keptChatHeight, chatCard.getHeight());
    chatContent.setAlpha (moving ? p : 1.0f);
    chatContent.setVisible (chatOpen || p > 0.0f); // an opening chat takes the focus at once
    chatContent.setBounds (chatCard.contentAreaFor (chatCard.getWidth(), std::max (keptChatHeight, chatCard.getHeight())));
    chat->setBounds (chatContent.getLocalBounds());
}

// Sets the kept height before the fold starts, so the content has its final size from the first
// step: opening from 48 with a budget of 448 lays it out at 448. If a run is reversed midway, the
// earlier kept height still counts.
void JamScreen::setChatFoldOpen (bool open)
{
    const int target = open ? chatBudget : 48;
    keptChatHeight = std::max ({ chatCard.getHeight(), target, fold.isAnimating() ? keptChatHeight : 0 });
    fold.setOpen (chatFold, open);
    resized();
}

void JamScreen::paint (juce::Graphics& g)
{
    paintTrace (*this, g, "JamScreen");
    // The component is declared opaque, so this fill must cover all of it; nothing behind is
    // drawn.
    g.fillAll (palette::surface);
    contentcard::paintBackground (g, *this, contentCard.toFloat());
    if (! narrow)
        theme::drawLogo (g, { 18.0f, 12.0f, theme::logoWidth (31.0f, 0), 34.0f }, 31.0f, palette::ink,
                         juce::Justification::centredLeft, 0);
}

void JamScreen::mouseDown (const juce::MouseEvent& e)
{
    // The event may come from the title, so its position is converted to this screen's coordinates
    // before comparing it with the narrow header height of 51.
    const auto p = e.getEventRelativeTo (this).getPosition();
    if ((e.eventComponent == this || e.eventComponent == &titleText) && narrow && dialog == nullptr && p.y < 51 && onHeaderPressed)
        onHeaderPressed();
}

void JamScreen::childrenChanged()
{
    if (onChildrenChanged)
        onChildrenChanged();
}

JamScreen::CodeBox::CodeBox() : copy (ButtonVariant::chip, utf8 ("복사"))
{
    addAndMakeVisible (copy);
    copy.onClick = [this] {
        juce::SystemClipboard::copyTextToClipboard (codeText);
        copy.showTemporaryText (utf8 ("복사됨"), 2000);
    };
    // Passed on because the changed label alters preferredWidth(), and only the screen can resize
    // the box.
    copy.onLabelChange = [this] {
        if (onLayoutChange)
            onLayoutChange();
    };
}

// Places only the button inside the box; a new code also changes the preferred width, so the
// caller must lay out the header afterwards.
void JamScreen::CodeBox::setCode (const juce::String& text)
{
    codeText = text;
    resized();
    repaint();
}

int JamScreen::CodeBox::codeWidth() const
{
    // Adds the letter spacing that paint() applies: a kerning factor of 1/7 at font height 14 is 2
    // pixels per character, or 12 for a six-character code.
    return (int) std::ceil (theme::stringWidth (theme::font (600, 14.0f), codeText) + 2.0f * (float) codeText.length());
}

int JamScreen::CodeBox::preferredWidth() const
{
    // The 36 is the sum of the fixed gaps: 12 before the label, 9 between label and code, 9 before
    // the button and 6 after it. It has to stay in step with the offsets in paint() and resized().
    return (int) std::ceil (theme::stringWidth (theme::font (400, 12.0f), utf8 ("입장 코드"))) + copy.preferredWidth() + codeWidth() + 36;
}

void JamScreen::CodeBox::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette::canvas);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, *this, bounds, 6.0f);
    const auto label = utf8 ("입장 코드");
    const auto labelFont = theme::font (400, 12.0f);
    const int labelW = (int) std::ceil (theme::stringWidth (labelFont, label));
    g.setColour (palette::inkSecondary);
    g.setFont (labelFont);
    g.drawText (label, 12, 0, labelW + 1, getHeight(), juce::Justification::centredLeft, false);
    auto codeFont = theme::font (600, 14.0f);
    codeFont.setExtraKerningFactor (1.0f / 7.0f);
    g.setColour (palette::ink);
    g.setFont (codeFont);
    g.drawText (codeText, labelW + 21, 0, codeWidth() + 2, getHeight(), juce::Justification::centredLeft, false);
}

void JamScreen::CodeBox::resized()
{
    const int w = copy.preferredWidth();
    copy.setBounds (getWidth() - w - 6, (getHeight() - 19) / 2, w, 19);
}

JamScreen::SideResizer::SideResizer (JamScreen& s) : screen (s)
{
    setTooltip (utf8 ("끌어서 너비 조절 · 더블클릭하면 기본 너비"));
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void JamScreen::SideResizer::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    moved = false;
    startWidth = screen.sidePanelWidth();
    // Screen coordinates are used because the handle moves with the panel edge, which would shift
    // positions measured relative to it.
    startX = e.getScreenX();
    repaint();
}

void JamScreen::SideResizer::mouseDrag (const juce::MouseEvent& e)
{
    // A press without sideways movement is ignored, but once a drag has begun, coming back to the
    // start position must restore the starting width.
    if (e.getScreenX() == startX && ! moved)
        return;
    moved = true;
    // The panel is on the right, so dragging left widens it: from width 400 at x 900, moving to
    // 850 asks for 450 before clamping.
    const int next = clampPanelWidth (screen.plugin, screen.availableWidth(), startWidth + startX - e.getScreenX());
    if (next != screen.storedPanelWidth)
    {
        screen.storedPanelWidth = next;
        screen.resized();
    }
}

void JamScreen::SideResizer::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    // Preferences are written once at the end of a drag, not at each step, and a plain click
    // writes nothing.
    if (moved)
        screen.setSidePanelWidth (screen.sidePanelWidth(), true);
    repaint();
}

void JamScreen::SideResizer::mouseDoubleClick (const juce::MouseEvent&)
{
    screen.setSidePanelWidth (minimumPanelWidth (screen.plugin), true);
}

juce::Colour JamScreen::resizerLineColour() const { return resizer->lineColour(); }

int JamScreen::lastChatLineCount() const
{
    const auto& items = chat->view.getItems();
    // Searches from the end for a chat message, passing over entries of other kinds, and gives 0
    // when there is none.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->entry.kind == core::ChatChannel::Own || it->entry.kind == core::ChatChannel::Other)
            return it->layout.getNumLines();
    return 0;
}

juce::Colour JamScreen::SideResizer::lineColour() const
{
    // Pressed is tested before hover, so the strong colour holds while a drag takes the pointer
    // off the handle.
    return pressed ? palette::ink : isMouseOver() ? palette::lineStrong : juce::Colours::transparentBlack;
}

void JamScreen::SideResizer::paint (juce::Graphics& g)
{
    if (! pressed && ! isMouseOver())
        return;
    g.setColour (lineColour());
    // The 2-pixel line sits in the middle of the 18-pixel gap and is 120 tall around the centre:
    // for a height of 600 it runs from 240 to 360.
    g.fillRoundedRectangle (8.0f, (float) (getHeight() / 2 - 60), 2.0f, 120.0f, 1.0f);
}

} // namespace ravu::ui
