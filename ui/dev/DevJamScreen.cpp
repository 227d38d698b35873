/*
 * Shows a plain screen for trying out a jam session: making, joining and leaving a room, watching
 * levels, mixing the other members and chatting. The room buttons call the API client and put its
 * answer into the app store, which the screen listens to along with the session and the chat. The
 * refresh methods build their texts anew from the current state of those objects instead of
 * keeping copies that could drift. One Row per member shows that member's state and passes mixer
 * changes to the session. The core must already have a jam session when the screen is built, and
 * must outlive it.
 */
#include "ui/dev/DevJamScreen.h"

#include "core/base/ErrorCode.h"
#include "core/base/PrivateFolder.h"
#include "core/base/Text.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/PixelSnap.h"

#include <iostream>

namespace ravu::ui
{
using core::text::utf8;

namespace
{
const juce::Colour ink (0xff1a1a1a), grey (0xff767676), faint (0xffaaaaaa), alert (0xffd92d20);

/** The fixed-size widget centred in a slot of the given width starting at x, in the line. */
void centreIn (juce::Component& c, int x, int slot, int y, int lineHeight, int w, int h)
{
    // The widget keeps its size when the slot is narrower, so it spills out evenly on both sides:
    // a width of 48 in a slot of 20 starts 14 px left of x.
    c.setBounds (x + (slot - w) / 2, y + (lineHeight - h) / 2, w, h);
}

juce::String roomError (const core::ApiError& e)
{
    using core::ErrorCode;
    // Three kinds of failure get their own advice and the rest share a general text. The code's
    // name is added at the end, so the exact cause stays readable even with the general text.
    const char* text = e.code == ErrorCode::clientOutdated                         ? "앱을 업데이트해 주세요"
                     : e.code == ErrorCode::rateLimited                            ? "잠시 뒤 다시 시도해 주세요"
                     : e.code == ErrorCode::network || e.code == ErrorCode::timeout ? "서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요"
                                                                                   : "문제가 생겼어요. 다시 시도해 주세요";
    return utf8 (text) + " (" + core::errorCodeName (e.code) + ")";
}

const char* stateText (int state)
{
    // The numbers are a member's peerState. State 1 is the connected one, which Row::update() also
    // relies on for dimming and colour; an unknown number gives an empty text.
    switch (state)
    {
        case 0: return "연결 중";
        case 1: return "연결됨";
        case 2: return "끊김 · 소리 안 옴";
        case 3: return "연결 실패";
        default: return "";
    }
}
} // namespace

//==============================================================================
DevJamScreen::Row::Row (core::JamSession& s, core::Engine* engine, const core::JamSession::Member& member)
    : session (s), userId (member.userId), self (member.isMe)
{
    // These five parts are shown in every row. The mixer controls below are added just for other
    // members; in the user's own row they still get values and bounds but have no parent, so they
    // do not appear.
    for (auto* c : std::initializer_list<juce::Component*> { &avatar, &name, &detail, &badge, &meterBox })
        addAndMakeVisible (c);
    meterBox.meter.setTooltip ({});
    if (! self)
    {
        addAndMakeVisible (mute);
        addAndMakeVisible (fader);
        addAndMakeVisible (knob);
        // A press asks the session for the opposite of the state now shown. The button takes its
        // text and state from the member's record in update(), so the session stays the one source
        // of truth.
        mute.onPress = [this] { session.setPeerMuted (userId, ! mute.isOn()); };
        fader.onChange = [this] (float dB) { session.setPeerGainDb (userId, dB); };
        knob.onChange = [this] (int pan) { session.setPeerPan (userId, pan); };
    }
    // The user's own meter reads what the engine sends, or 0 without an engine; other rows read
    // the peer's level from the session. At least one channel is used, so the meter has a bar even
    // when the member reports none. The function is held by the row's own meter, so it does not
    // outlive the row.
    meterBox.meter.setSource (juce::jmax (1, member.channels), [this, engine] (int c) {
        return self ? (engine != nullptr ? engine->sendLevel (c) : 0.0f) : session.peerLevel (userId, c);
    });
    update (member);
}

// Copies a member's record into the widgets. It runs from the constructor, from syncRows() and on
// audio state changes, so it must give the same result when repeated with the same record.
void DevJamScreen::Row::update (const core::JamSession::Member& m)
{
    avatar.setUserId (m.userId);
    // Another member is dimmed when the user has muted them or when their state is not 1. The
    // user's own avatar stays bright.
    avatar.setDim (! self && (m.mutedByMe || m.peerState != 1));
    avatar.repaint();
    // Without a display name, the first ten characters of the user id stand in for it.
    auto text = m.displayName.isNotEmpty() ? m.displayName : m.userId.substring (0, 10);
    if (m.isHost)
        text << utf8 (" · 방장");
    if (self)
        text << utf8 (" · 나");
    name.setText (text + "  " + partLabel (m.part));
    juce::String d = self ? utf8 ("—") : utf8 (stateText (m.peerState));
    // The count of drops is added after the state once there has been at least one, and it stays
    // visible while the member is connected again.
    if (! self && m.dropCount >= 1)
        d << utf8 (" · 끊김 ") << m.dropCount << utf8 ("회");
    detail.setText (d);
    detail.setStyle (400, 12.0f, self || m.peerState == 1 ? grey : alert);
    detail.repaint();
    if (self)
    {
        badge.setText (utf8 ("나"));
        badge.repaint();
    }
    else
        badge.setPing (m.pingMs);
    mute.setOn (m.mutedByMe);
    mute.setButtonText (m.mutedByMe ? utf8 ("음소거 해제") : utf8 ("음소거"));
    // An update that arrives while the fader is held would pull it away from the user's hand, so
    // the fader is left alone until the mouse button is up.
    if (! fader.isMouseButtonDown())
        fader.setValue (m.gainDb, false);
    knob.setValue (m.pan, false);
    repaint();
}

void DevJamScreen::Row::resized()
{
    // Places the parts from left to right. The avatar's slot and the name shrink to the space that
    // remains; the parts after them keep their widths. With room enough, the name starts at 62,
    // the badge at 291, the meter at 351, the mute button at 513, the fader at 598 and the knob at
    // 757, ending at 776.
    const int h = getHeight();
    const int left = 12, right = juce::jmax (left, getWidth() - 12);
    int x = left;
    // Since right is at least left, and the result is cut off at 0, a very narrow row gives zero
    // widths instead of negative ones.
    auto rest = [&] { return juce::jmax (0, right - x); };
    const int avatarSlot = juce::jmin (41, rest());
    centreIn (avatar, x, avatarSlot, 0, h, 41, 41);
    x += avatarSlot + 9;
    const int nameWidth = juce::jmin (220, rest());
    name.setBounds (x, 8, nameWidth, 20);
    detail.setBounds (avatar.getRight() + 9, 30, 220, 18);
    x += nameWidth + 9;
    for (const auto& [c, w, gapAfter] : { std::tuple<juce::Component*, int, int> { &badge, 48, 12 }, { &meterBox, 150, 12 },
                                          { &mute, 76, 9 }, { &fader, 150, 9 }, { &knob, 19, 0 } })
    {
        centreIn (*c, x, w, 0, h, w, 19);
        x += w + gapAfter;
    }
}

void DevJamScreen::Row::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffebebeb));
    drawHLine (g, *this, 0.0f, (float) getHeight() - 1.0f, (float) getWidth());
}

//==============================================================================
DevJamScreen::DevJamScreen (core::RavuCore& c)
    : core (c), jam (*c.jamSession()),
      title (utf8 ("개발용 합주 확인 (--dev-jam)"), 600, 18.0f, ink), account ({}, 400, 12.0f, grey), status ({}, 400, 12.0f, grey),
      createButton (ButtonVariant::primary, utf8 ("비공개 방 만들기")), joinButton (ButtonVariant::secondary, utf8 ("코드로 입장")),
      leaveButton (ButtonVariant::secondary, utf8 ("방 나가기")), actionLine ({}, 400, 12.0f, faint), roomLine ({}, 600, 15.0f, ink),
      ownHeading (utf8 ("내 오디오"), 600, 15.0f, ink), sendButton (ButtonVariant::chip, utf8 ("송출 정지")),
      inputLabel (utf8 ("입력 (처리 뒤)"), 400, 12.0f, grey), sendLabel (utf8 ("송신"), 400, 12.0f, grey),
      monitorLabel (utf8 ("모니터"), 400, 12.0f, grey), deviceButton (ButtonVariant::chip, utf8 ("오디오 장치…")),
      monitorToggleLabel (utf8 ("셀프 모니터"), 400, 12.0f, grey), masterLabel (utf8 ("마스터"), 400, 12.0f, grey),
      chatInput (utf8 ("메시지 입력 (Enter)"), false), noteLine ({}, 400, 12.0f, faint),
      resendButton (ButtonVariant::chip, utf8 ("다시 보내기")), reportLine ({}, 400, 12.0f, faint),
      folderButton (ButtonVariant::chip, utf8 ("로그 폴더 열기"))
{
    // The screen may claim to be opaque because paint() fills its whole area; without that fill,
    // old pixels would show through.
    setOpaque (true);
    for (auto* child : std::initializer_list<juce::Component*> {
             &title, &account, &status, &createButton, &codeInput, &joinButton, &leaveButton, &actionLine, &roomLine, &ownHeading,
             &sendButton, &inputBox, &sendBox, &monitorBox, &inputLabel, &sendLabel, &monitorLabel, &inputSelect, &channelChoice,
             &deviceButton, &monitorToggleLabel, &selfMonitor, &master, &masterLabel, &chatInput, &noteLine, &reportLine, &folderButton })
        addAndMakeVisible (child);
    // Added hidden: refreshChat() shows the button when it finds a message that could not be sent.
    addChildComponent (resendButton);

    juce::StringArray ids, names;
    // The ids count from 0, as the session's channel start does, while the names count from 1: id
    // "2" is shown as input 3.
    for (int i = 0; i < 16; ++i)
    {
        ids.add (juce::String (i));
        names.add (utf8 ("입력 ") + juce::String (i + 1));
    }
    const auto& prefs = jam.prefs();
    inputSelect.setOptions (ids, names);
    inputSelect.setSelectedId (juce::String (prefs.inputChannelStart), false);
    channelChoice.setOptions ({ "1", "2" }, { utf8 ("모노"), utf8 ("스테레오") });
    channelChoice.setSelectedId (juce::String (prefs.inputChannelCount));

    // The engine may be null. The pointer is captured by the callbacks below, and each of them
    // tests it before use.
    auto* engine = core.engine();
    createButton.onPress = [this] { createPrivateRoom(); };
    codeInput.onSubmit = [this] { joinByCode(); };
    codeInput.onReject = [this] (juce::juce_wchar) { actionLine.setText (utf8 ("0·1·O·I는 코드에 쓰지 않아요")); };
    joinButton.onPress = [this] { joinByCode(); };
    leaveButton.onPress = [this] { leaveRoom(); };
    sendButton.onPress = [this, engine] {
        // The new state is taken from the engine, not from the button, so the two cannot disagree
        // for long. Without an engine sending counts as not muted, and the press asks for muting.
        jam.setSendMuted (! (engine != nullptr && engine->isSendMuted()));
        refreshStatus();
    };
    inputSelect.onChange = [this] (const juce::String&) { applyInputChannels(); };
    channelChoice.onChange = [this] { applyInputChannels(); };
    deviceButton.onPress = [this] { openAudioDeviceDialog(); };
    selfMonitor.onChange = [this] (bool on) { jam.setSelfMonitor (on); };
    master.onChange = [this] (float dB) { jam.setMasterVolumeDb (dB); };
    chatInput.onReturn = [this] { sendChat(); };
    resendButton.onPress = [this] {
        // The id is the one refreshChat() last found among the failed messages; it is empty when
        // there is none.
        if (resendId.isNotEmpty())
            jam.chat().retry (resendId);
    };
    folderButton.onPress = [this] {
        const auto folder = jam.report().folder;
        // The folder is created before it is opened, since it may not exist until something has
        // been logged.
        core::makePrivateFolder (folder);
        folder.startAsProcess();
    };
    // Each meter is paired with the engine method that feeds it, held as a pointer to member, so
    // one loop connects all three. Each shows two channels and reads 0 without an engine.
    for (auto [box, level] : { std::pair (&inputBox, &core::Engine::inputLevel), std::pair (&sendBox, &core::Engine::sendLevel),
                               std::pair (&monitorBox, &core::Engine::outputLevel) })
    {
        box->meter.setTooltip ({});
        box->meter.setSource (2, [engine, level] (int ch) { return engine != nullptr ? (engine->*level) (ch) : 0.0f; });
    }

    // In a plugin the host provides the audio, so the choice of inputs and device is hidden. The
    // controls are still laid out by resized(), and refreshStatus() does not touch their
    // visibility.
    if (core.configuration().isPlugin)
        for (auto* hidden : std::initializer_list<juce::Component*> { &inputSelect, &channelChoice, &deviceButton })
            hidden->setVisible (false);
    // Self-monitoring has separate preferences for the plugin and the program, so the switch must
    // start from the one that applies to this session.
    selfMonitor.setOn (jam.isVstMode() ? prefs.selfMonitorPlugin : prefs.selfMonitor, false);
    master.setValue (jam.masterVolumeDb(), false);
    chatInput.setMaxBytes (core::ChatChannel::maxMessageBytes);

    // Listening starts after the widgets have their first values. The three calls that follow draw
    // the present state, which the listeners would otherwise not report until something changed.
    jam.addListener (this);
    core.appStore().addListener (this);
    jam.chat().addListener (this);
    syncRows();
    refreshStatus();
    refreshChat();
    startTimer (1000);
}

// The listeners are removed, in the reverse order of adding, before the members they would use are
// destroyed. Answers still on their way hold a weak pointer to the alive flag and find it expired
// once the screen is gone.
DevJamScreen::~DevJamScreen()
{
    *alive = false;
    jam.chat().removeListener (this);
    core.appStore().removeListener (this);
    jam.removeListener (this);
}

void DevJamScreen::applyInputChannels()
{
    // The start channel and the count are sent together, whichever of the two was changed. Input 3
    // with stereo gives (2, 2), which covers the third and fourth inputs.
    jam.setInputChannels (inputSelect.getSelectedId().getIntValue(), channelChoice.getSelectedId().getIntValue());
}

void DevJamScreen::peersChanged()
{
    syncRows();
    refreshStatus();
}

// Refreshes the rows in place and does not rebuild them. Membership may have changed before
// syncRows() has run, so a row is updated just when its id matches the member at the same
// position; otherwise it would show someone else's values.
void DevJamScreen::audioStateChanged()
{
    const auto members = jam.members();
    for (size_t i = 0; i < rowList.size() && i < members.size(); ++i)
        if (rowList[i]->memberId() == members[i].userId)
            rowList[i]->update (members[i]);
}

// Brings the rows in line with the session's members. Rows are kept while the ids and their order
// are the same, so a fader being dragged survives a refresh; any difference rebuilds all of them.
void DevJamScreen::syncRows()
{
    const auto members = jam.members();
    // A difference in count settles the matter first, so the loop does not index past the shorter
    // list.
    bool same = members.size() == rowList.size();
    for (size_t i = 0; same && i < members.size(); ++i)
        same = rowList[i]->memberId() == members[i].userId;
    if (! same)
    {
        rowList.clear();
        for (const auto& m : members)
        {
            rowList.push_back (std::make_unique<Row> (jam, core.engine(), m));
            addAndMakeVisible (*rowList.back());
        }
        // New rows have no bounds yet, so the layout has to run before they can be seen.
        resized();
    }
    // On both paths the two lists now have the same length and order, so one index serves both.
    for (size_t i = 0; i < rowList.size(); ++i)
        rowList[i]->update (members[i]);
}

// Rebuilds the status texts and buttons from the store, the session and the engine. It changes
// none of them, so it may be called as often as needed.
void DevJamScreen::refreshStatus()
{
    const auto& state = core.appStore().state();
    auto* engine = core.engine();
    if (const auto& me = state.me)
        account.setText (utf8 ("계정 @") + me->username + utf8 (" · ") + me->nickname.value_or (juce::String()) + utf8 (" · ")
                         + partLabel (me->part.value_or ("other")) + utf8 (" · AOO ") + me->id);
    // The names are in the order of the session's state values. The index is limited to 0 to 3, so
    // a value outside the table shows its nearest entry instead of reading past the end.
    const char* jamStates[] = { "방 밖", "AOO 서버 접속 중", "그룹 입장 중", "방 안" };
    status.setText (utf8 ("상태: ") + utf8 (jamStates[juce::jlimit (0, 3, (int) jam.state())]) + utf8 (" · AOO 서버 ")
                    + utf8 (engine != nullptr && engine->isServerConnected() ? "연결됨" : "끊김") + utf8 (" · 내 RTT ")
                    + (state.myRttMs.has_value() ? juce::String (*state.myRttMs) + "ms" : utf8 ("—")) + utf8 (" · 실시간 ")
                    + utf8 (state.realtimeState == core::Realtime::Connected ? "연결됨" : "끊김"));
    const auto& room = state.currentRoom;
    if (room.has_value())
        roomLine.setText (utf8 ("입장 코드 ") + room->inviteCode.value_or (utf8 ("—")) + "   " + room->title + utf8 (" · ")
                          + juce::String (room->memberCount) + " / " + juce::String (room->capacity) + utf8 ("   그룹 ")
                          + room->connection.groupName + " @ " + room->connection.aooHost + ":" + juce::String (room->connection.aooPort));
    else
        roomLine.setText (utf8 ("방에 들어가 있지 않아요"));
    const bool inRoom = room.has_value();
    // The controls for entering a room and the button for leaving it share the same place in the
    // layout, so exactly one of the two sets may be visible.
    createButton.setVisible (! inRoom);
    codeInput.setVisible (! inRoom);
    joinButton.setVisible (! inRoom);
    leaveButton.setVisible (inRoom);
    const bool sendMuted = engine != nullptr && engine->isSendMuted();
    sendButton.setOn (sendMuted);
    sendButton.setButtonText (sendMuted ? utf8 ("송출 재개") : utf8 ("송출 정지"));
    const auto& report = jam.report();
    // Until the report has a file of its own, the line shows the folder.
    reportLine.setText (utf8 ("세션 로그: ") + (report.file != juce::File() ? report.file : report.folder).getFullPathName());
    repaint();
}

// Rebuilds the visible lines from the chat's entries. The resend id is cleared first, so the
// button disappears when no failed message is left.
void DevJamScreen::refreshChat()
{
    lines.clear();
    resendId.clear();
    const auto members = jam.members();
    for (const auto& e : jam.chat().entries)
    {
        if (e.kind == core::ChatChannel::Notice)
            lines.add (utf8 ("· ") + e.text);
        else if (e.kind == core::ChatChannel::Own)
        {
            auto text = utf8 ("나: ") + e.text;
            if (e.state == core::ChatChannel::Failed)
            {
                text << utf8 ("   ⚠ 보내지 못함");
                // Later entries overwrite earlier ones, so with several failures the button
                // resends the last one in the list. Once that has gone through, the next refresh
                // offers the one before it.
                resendId = e.clientId;
            }
            else if (e.state == core::ChatChannel::Sent)
                text << utf8 ("   ✓");
            lines.add (text);
        }
        else if (e.kind == core::ChatChannel::Other)
        {
            // The name is looked up among the present members. Someone who has left is shown by
            // the first eight characters of their id.
            auto sender = e.userId.substring (0, 8);
            for (const auto& m : members)
                if (m.userId == e.userId)
                    sender = m.displayName;
            lines.add (sender + ": " + e.text);
        }
    }
    // Keeps the last eight lines: with 11 lines the first three go. With eight or fewer the count
    // is zero or negative, and nothing is removed.
    lines.removeRange (0, lines.size() - 8);
    resendButton.setVisible (resendId.isNotEmpty());
    repaint();
}

void DevJamScreen::sendChat()
{
    // The input is cleared just when the channel accepts the message; otherwise the text stays
    // there for another try.
    if (jam.chat().send (chatInput.getText()) == core::ChatChannel::Accepted)
        chatInput.setText ({}, false);
    noteLine.setText ({});
}

// Asks the API client for a private room directly. On success the room goes into the store, which
// is where refreshStatus() reads it from; on failure the store is left as it was.
void DevJamScreen::createPrivateRoom()
{
    actionLine.setText (utf8 ("만드는 중…"));
    core::RoomCreate r;
    r.type = "private";
    r.title = utf8 ("개발용 방");
    r.capacity = 6;
    core.apiClient().createRoom (r, [weak = std::weak_ptr<bool> (alive), this] (core::Result<core::RoomDetail> result) {
        // The flag is tested before anything else, because the answer may arrive after the screen
        // is gone and every line below uses its members.
        if (weak.expired())
            return;
        if (! result.ok())
        {
            actionLine.setText (roomError (result.error));
            return;
        }
        actionLine.setText ({});
        const auto code = result.value->inviteCode.value_or (juce::String());
        core.appStore().setCurrentRoom (*result.value);
        std::cerr << "RAVU dev: room code " << code.toRawUTF8() << std::endl;
    });
}

void DevJamScreen::joinByCode()
{
    // An incomplete code is stopped here with a hint, so no request is made for it.
    if (! codeInput.isComplete())
    {
        actionLine.setText (utf8 ("방장에게 받은 6자리 코드를 입력하세요"));
        return;
    }
    actionLine.setText (utf8 ("확인 중…"));
    core.apiClient().joinByCode (codeInput.getCode(), [weak = std::weak_ptr<bool> (alive), this] (core::Result<core::JoinResult> result) {
        if (weak.expired())
            return;
        if (! result.ok())
        {
            actionLine.setText (utf8 ("들어가지 못했어요: ") + core::errorCodeName (result.error.code));
            return;
        }
        actionLine.setText ({});
        // An answer can be successful and still carry no room. The store is then left alone and
        // the screen stays in its state outside a room.
        if (result.value->room.has_value())
            core.appStore().setCurrentRoom (*result.value->room);
    });
}

void DevJamScreen::leaveRoom()
{
    const auto& room = core.appStore().state().currentRoom;
    if (! room.has_value())
        return;
    // The id is copied first, because room refers into the store and the next call clears what it
    // points to.
    const auto id = room->id;
    // The room is left locally before the server is told, and the server's answer is ignored, so
    // the screen leaves the room even when the request fails.
    core.appStore().setCurrentRoom (std::nullopt);
    core.apiClient().leaveRoom (id, [] (auto) {});
}

void DevJamScreen::openAudioDeviceDialog()
{
    // There may be no device manager to configure, in which case no dialog opens.
    auto* manager = core.programServices().audioDeviceManager();
    if (manager == nullptr)
        return;
    // Offers up to 16 inputs, matching the sixteen entries of the input list, and up to two
    // outputs. The four switches turn off the MIDI choices, the pairing of channels and the hidden
    // advanced settings.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (*manager, 0, 16, 0, 2, false, false, false, false);
    selector->setSize (520, 420);
    juce::DialogWindow::LaunchOptions o;
    o.dialogTitle = utf8 ("오디오 장치");
    o.dialogBackgroundColour = juce::Colours::white;
    // The dialog takes ownership of the selector, so the unique pointer must let go of it here or
    // it would be deleted twice.
    o.content.setOwned (selector.release());
    o.useNativeTitleBar = true;
    o.resizable = false;
    o.escapeKeyTriggersCloseButton = true;
    o.launchAsync();
}

int DevJamScreen::chatLinesBottom() const
{
    // The chat ends 4 px above the note line, but at least 150 px below the monitor meter. Eight
    // lines of 18 px take 144, so they stay below that meter even in a low window.
    return juce::jmax (noteLine.getY() - 4, monitorBox.getBottom() + 150);
}

void DevJamScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setFont (theme::font (400, 13.0f));
    // Drawing starts high enough for the last line to end at the bottom: three lines start 54 px
    // above it. The newest line thus keeps its place while older ones move up.
    int y = chatLinesBottom() - 18 * lines.size();
    for (const auto& text : lines)
    {
        // The colour goes by the sign that refreshChat() adds to a failed message; there is no
        // separate flag per line.
        g.setColour (text.contains (utf8 ("⚠")) ? alert : ink);
        g.drawText (text, chatInput.getX(), y, chatInput.getWidth(), 18, juce::Justification::centredLeft, true);
        y += 18;
    }
}

// Lays out a header across the full width, then the user's own audio and chat in a right column of
// up to 380 px, with the member rows to its left. The header comes to a fixed height, so both
// parts start at T, which is 168.
void DevJamScreen::resized()
{
    const auto area = getLocalBounds().withTrimmedLeft (18).withTrimmedRight (18).withTrimmedTop (12).withTrimmedBottom (12);
    const int x0 = area.getX(), W = juce::jmax (0, area.getWidth());
    int y = area.getY();
    title.setBounds (x0, y, W, 24);
    // The addition inside the argument moves y down for this line and keeps it there for the next,
    // so the order of these calls matters.
    account.setBounds (x0, y += 24, W, 18);
    status.setBounds (x0, y += 18, W, 18);
    y += 18 + 12;

    createButton.setBounds (x0, y + 6, createButton.preferredWidth(), 32);
    codeInput.setBounds (createButton.getRight() + 18, y, codeInput.preferredWidth(), 44);
    joinButton.setBounds (codeInput.getRight() + 9, y + 6, joinButton.preferredWidth(), 32);
    leaveButton.setBounds (x0, y + 6, leaveButton.preferredWidth(), 32);
    actionLine.setBounds (joinButton.getRight() + 12, y + 12, 400, 20);
    y += 44 + 9;
    roomLine.setBounds (x0, y, W, 22);
    const int T = y + 22 + 9;

    // In a window 1236 px wide, W is 1200 and the column starts at 838, leaving 802 px for the
    // rows after a gap of 18. A window too narrow for 380 px gives the column all of W.
    const int C = juce::jmin (380, W), X = x0 + W - C;
    y = T;
    ownHeading.setBounds (X, y, C, 22);
    y += 22 + 6;
    for (auto [label, box] : { std::pair (&inputLabel, &inputBox), std::pair (&sendLabel, &sendBox), std::pair (&monitorLabel, &monitorBox) })
    {
        const int lw = juce::jmin (100, C);
        label->setBounds (X, y, lw, 24);
        centreIn (*box, X + lw, juce::jmin (180, C - lw), y, 24, 180, 19);
        y += 24;
    }
    centreIn (sendButton, X, juce::jmin (80, C), y, 28, 80, 19);
    y += 28;
    {
        int x = X;
        const int end = X + C;
        const int selectSlot = juce::jmin (100, C);
        // Along this line each slot is cut to what remains before the column's end, down to zero,
        // while the widgets keep their own widths inside the slots.
        centreIn (inputSelect, x, selectSlot, y, 36, 100, 32);
        x += selectSlot + 9;
        const int cw = channelChoice.preferredWidth(), cslot = juce::jmin (cw, juce::jmax (0, end - x));
        centreIn (channelChoice, x, cslot, y, 36, cw, 19);
        x += cslot + 9;
        const int dw = deviceButton.preferredWidth();
        centreIn (deviceButton, x, juce::jmin (dw, juce::jmax (0, end - x)), y, 36, dw, 19);
        y += 36;
    }
    {
        const int lw = juce::jmin (70, C);
        monitorToggleLabel.setBounds (X, y, lw, 28);
        centreIn (selfMonitor, X + lw, juce::jmin (26, C - lw), y, 28, 26, 16);
        y += 28;
        const int mw = juce::jmin (100, C);
        masterLabel.setBounds (X, y, mw, 28);
        centreIn (master, X + mw, juce::jmin (180, C - mw), y, 28, 180, 19);
        y += 28 + 12;
    }
    const int bottom = area.getBottom();
    const int R = juce::jmax (0, bottom - y);
    // The last block is placed upwards from the bottom edge: log line and folder button, then the
    // chat input, note line and resend button above them. With less than 48 px left, the log line
    // starts at y instead of climbing over the controls.
    const int reportTop = bottom - juce::jmin (48, R);
    reportLine.setBounds (X, reportTop, C, 20);
    folderButton.setBounds (X, reportTop + 24, folderButton.preferredWidth(), 19);
    chatInput.setBounds (X, reportTop - 32, C, 32);
    noteLine.setBounds (X, chatInput.getY() - 20, C, 20);
    // chatLinesBottom() measures from the note line, so the chat text painted later follows the
    // bounds set here.
    resendButton.setBounds (X + C - 90, noteLine.getY() - 20, 90, 19);

    // The gap shrinks with the space, so the width reaches 0 but does not go below it when the
    // column takes everything.
    const int rowWidth = W - C - juce::jmin (18, W - C);
    // Rows have a fixed height of 59 px and are not scrolled: row 2 starts at T + 118, and rows
    // past the bottom edge are cut off.
    for (size_t i = 0; i < rowList.size(); ++i)
        rowList[i]->setBounds (x0, T + 59 * (int) i, rowWidth, 59);
}

} // namespace ravu::ui
