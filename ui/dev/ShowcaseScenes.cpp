// The showcase's scenes: the steps that bring the signed-in program on the fake service into one
// presentable state before the capture.
#include "ui/dev/Showcase.h"

#include "core/base/Text.h"
#include "core/fake/FakeRavuServer.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Fonts.h"

#include <cmath>
#include <typeinfo>

namespace ravu::ui::dev
{
using core::text::utf8;

// The ids and nicknames are six people of the fake's showcase world.
const Showcase::DemoMember Showcase::demoMembers[6] = {
    { "u_show_01", "김민준", "guitar", -2.0f, -35 }, { "u_show_03", "박도윤", "vocal", 1.0f, 10 },
    { "u_show_04", "최지우", "drums", -4.0f, 0 },    { "u_show_02", "이서연", "bass", -1.0f, -15 },
    { "u_show_06", "강서윤", "guitar", -3.0f, 40 },  { "u_show_05", "정하준", "vocal", 0.0f, -10 },
};

// The first entry is also the fallback of addChatSceneSteps when the chat-case option matches no
// key, so its place in the table matters. The texts differ in where a line may break: at spaces,
// inside a long link, or in a sentence without spaces.
const Showcase::ChatCase Showcase::chatCases[4] = {
    { "ko", "오늘 합주 끝나고 다음 주 셋리스트도 같이 정해 볼까요? 저는 시티팝 한 곡 더 넣고 싶어요",
      "좋아요. 첫 곡은 템포 120으로 갈게요. 키는 원곡보다 하나 올려서 해 봐요" },
    { "en", "Let's run the bridge one more time and then take a short break before the last song",
      "Sounds good. I will count in four and we start again from the second verse" },
    { "link", "악보 여기 올렸어요 https://docs.example.com/folder/Q3vT9kLmX2pR7sWb4nYc8dFh6GjA/setlist-final.pdf",
      "https://music.example.com/playlist/5aK9mQ2xV7bN4cR8tL1wZe?si=H3k8Pq2T 에 있어요" },
    { "nospace", "띄어쓰기없이아주길게쓴문장도말풍선안에서글자단위로자연스럽게끊어져야해요",
      "합주끝나고녹음파일정리해서단톡방에올려둘게요다들확인해주세요" },
};

juce::String Showcase::sceneFileName()
{
    // addFileSteps looks for this name in the temp folder, and fitSidePanel measures it to size
    // the panel, so both must take it from here.
    return utf8 ("반주 - 재즈 스윙 120.wav");
}

// Lays out the steps of the scene named in the options; the actions run later. False means that
// fail has been called, for an unknown name or a missing jam session.
bool Showcase::addSceneSteps()
{
    const auto& s = opts.scene;
    // The request scenes leave this member out of the jam, and the requester is the one who comes
    // to the door instead.
    const juce::String memberFour = demoMembers[3].userId;
    if (s == "jam")
        return addJamSceneSteps ({});
    if (s == "request" || s == "joined")
    {
        if (! addJamSceneSteps (memberFour))
            return false;
        addJoinRequestSteps (s == "joined");
        return true;
    }
    if (s == "file" || s == "file-empty")
    {
        if (! addJamSceneSteps ({}))
            return false;
        addFileSteps (s == "file");
        return true;
    }
    if (s == "rooms" || s == "rooms-before" || s == "friends" || s == "earguard")
    {
        // Four scenes share the lobby steps: "rooms" adds a join request, "friends" adds the
        // request and an invite, and "rooms-before" and "earguard" add neither.
        addLobbySceneSteps (s == "friends", s == "rooms" || s == "friends");
        if (s == "earguard")
            addStep (300, "ear guard",
                     [this] {
                         if (auto* jam = core.jamSession())
                             jam->setEarGuardMode (1);
                         if (editorRef != nullptr)
                             editorRef->openSettings (3);
                     },
                     [this] { return findByTypeName ("SettingsModal") != nullptr; });
        return true;
    }
    if (s == "chat")
        return addChatSceneSteps();
    fail ("unknown scene " + s);
    return false;
}

void Showcase::addLoggedInStep (std::function<bool()> more)
{
    // This step has no action and just waits for the signed-in user and the root view. An empty
    // more counts as fulfilled.
    addStep (300, "logged in", {}, [this, more = std::move (more)] {
        return core.appStore().state().me.has_value() && root() != nullptr && (! more || more());
    });
}

// The answer to createRoom is ignored, because the step's condition watches the jam session until
// it reports joined. Later steps that use currentRoom depend on that wait.
void Showcase::createRoomStep (const juce::String& description)
{
    addStep (300, "create room",
             [this, description] {
                 core::RoomCreate r;
                 r.type = "public";
                 r.entryMode = juce::String ("approval");
                 r.title = utf8 ("금요일 밤 잼");
                 r.description = description;
                 r.capacity = 6;
                 if (auto* hc = core.homeController())
                     hc->createRoom (r, [] (auto) {});
             },
             [this] { return core.jamSession() != nullptr && core.jamSession()->state() == core::JamSession::joined; });
}

// Puts a line into the chat under the member's id, while sendOwn sends one as the signed-in user.
// Without a jam session both do nothing.
void Showcase::say (const DemoMember& member, const juce::String& text)
{
    if (auto* jam = core.jamSession())
        jam->postMemberNotice (member.userId, text);
}

void Showcase::sendOwn (const juce::String& text)
{
    if (auto* jam = core.jamSession())
        jam->chat().send (text);
}

// Lays out the full band scene: room, own monitor, members, chat and mix. excludedId names a
// member who neither joins nor gets a mix setting; an empty id excludes nobody. The session is
// checked while the steps are being laid out, so a missing one is reported before anything runs.
bool Showcase::addJamSceneSteps (const juce::String& excludedId)
{
    if (core.jamSession() == nullptr)
    {
        fail ("no jam session");
        return false;
    }
    // The lambdas copy this pointer and use it after the function has returned. That works because
    // demoMembers is a static table.
    const auto* m = demoMembers;
    addLoggedInStep ({});
    createRoomStep (utf8 ("시티팝, 펑크 위주로 셋리스트 돌려요."));
    addStep (200, "self monitor",
             [this] {
                 if (auto* jam = core.jamSession())
                 {
                     jam->setSelfMonitor (true);
                     jam->setSelfMonitorGainDb (-3.0f);
                 }
             },
             {});
    // Joins and chat lines are interleaved so that a member speaks after their own join step.
    // Members 0, 1 and 2 come first because they have lines below, and member 5 joins just before
    // apologising for being late. Member 3, whom the request scenes leave out, has no line in this
    // list.
    for (int i : { 0, 1, 2 })
        addMemberJoinStep (m[i], excludedId);
    addStep (500, "chat 1", [this, m] { say (m[0], utf8 ("셋리스트 올려 뒀어요. 오늘은 네 곡 가요")); }, {});
    addStep (400, "chat 2", [this, m] { say (m[1], utf8 ("첫 곡은 뭐부터 해요?")); }, {});
    addStep (400, "chat 3", [this] { sendOwn (utf8 ("셋리스트 1번부터 순서대로 가요")); }, {});
    for (int i : { 3, 4 })
        addMemberJoinStep (m[i], excludedId);
    addStep (500, "chat 4", [this, m] { say (m[2], utf8 ("드럼 소리 크면 바로 말해 주세요")); }, {});
    addMemberJoinStep (m[5], excludedId);
    addStep (600, "chat 5", [this, m] { say (m[5], utf8 ("늦어서 죄송해요! 바로 준비할게요")); }, {});
    addStep (400, "chat 6", [this] { sendOwn (utf8 ("괜찮아요. 첫 곡은 템포 120으로\n갈게요")); }, {});
    addStep (400, "chat 7", [this, m] { say (m[1], utf8 ("키 하나 올려도 될까요?")); }, {});
    addStep (400, "chat 8", [this] { sendOwn (utf8 ("좋아요, 그렇게 가요")); }, {});
    // The mix comes after all join steps, since each of them waits until its member is connected.
    addStep (300, "mix",
             [this, excludedId] {
                 auto* jam = core.jamSession();
                 for (const auto& member : demoMembers)
                     if (jam != nullptr && excludedId != member.userId)
                     {
                         jam->setPeerGainDb (member.userId, member.gainDb);
                         jam->setPeerPan (member.userId, member.pan);
                     }
             },
             {});
    return true;
}

// The lambdas keep a reference to member and run later, so pass an entry of demoMembers, not a
// temporary.
void Showcase::addMemberJoinStep (const DemoMember& member, const juce::String& excludedId)
{
    if (excludedId == member.userId)
        return;
    addStep (500, juce::String ("join ") + member.userId,
             [this, &member] { bringIn (member); },
             [this, &member] { return memberConnected (member.userId); });
}

// Brings a member in on both sides: the fake server lists them in the room, and demoPeers joins
// the room's connection under the same id. The join step then waits for memberConnected. Without a
// fake server or a current room, nothing happens.
void Showcase::bringIn (const DemoMember& member)
{
    auto* fake = core.fakeServer();
    const auto& room = core.appStore().state().currentRoom;
    if (fake == nullptr || ! room.has_value())
        return;
    // A scene's room seats all its members: one more than it holds raises its capacity, as the service may.
    const int members = juce::jmax (room->memberCount, (int) room->members.size());
    // The larger of the two counts is compared, so a list and a number that disagree can't hide a
    // full room. A room for 6 that already has 6 is raised to 7 before the peer is added.
    if (members >= room->capacity)
        fake->setCurrentRoomCapacity (members + 1);
    fake->addRoomPeer (member.userId, utf8 (member.nickname), member.part, false);
    demoPeers.join (member.userId, room->connection);
}

// Both variants begin with one incoming request. With joined false the scene stops at the open
// request list; with joined true the request is accepted and the requester connects and gets a mix
// setting.
void Showcase::addJoinRequestSteps (bool joined)
{
    addStep (300, "join request",
             [this] {
                 if (auto* fake = core.fakeServer())
                     fake->simulateJoinRequest();
             },
             [this] {
                 const auto& state = core.appStore().state();
                 if (! state.currentRoom.has_value())
                     return false;
                 // Counts the requests for the current room and waits for exactly one, so a
                 // request for another room doesn't complete the step.
                 int n = 0;
                 for (const auto& r : state.joinRequests)
                     n += r.roomId == state.currentRoom->id ? 1 : 0;
                 return n == 1;
             });
    if (! joined)
    {
        addStep (300, "open requests",
                 [this] {
                     // The button is found by its tooltip, so this text must equal the one the jam
                     // screen shows. The step then waits for a visible Popover.
                     if (auto* button = findButtonByTooltip (utf8 ("입장 요청")))
                         button->triggerClick();
                     else
                         fail ("no request button");
                 },
                 [this] { return findByTypeName ("Popover") != nullptr; });
        return;
    }
    addStep (300, "accept",
             [this] {
                 const auto& state = core.appStore().state();
                 // front() needs a list that isn't empty, hence the check in the same condition.
                 // The request accepted is the first in the store.
                 if (auto* rc = core.roomController(); rc != nullptr && ! state.joinRequests.empty())
                     rc->acceptJoinRequest (state.joinRequests.front().id, {});
                 if (state.currentRoom.has_value())
                     demoPeers.join (joinRequesterId, state.currentRoom->connection);
             },
             [this] { return memberConnected (joinRequesterId); });
    addStep (300, "mix",
             [this] {
                 if (auto* jam = core.jamSession())
                 {
                     jam->setPeerGainDb (joinRequesterId, -2.0f);
                     jam->setPeerPan (joinRequesterId, 20);
                 }
             },
             {});
}

// The width is fitted for both file scenes, so "file" and "file-empty" show the same panel size.
// Only "file" goes on to load and play.
void Showcase::addFileSteps (bool withFile)
{
    if (core.jamSession() == nullptr)
        return;
    addStep (300, "side width", [this] { fitSidePanel(); }, {});
    if (! withFile)
        return;
    addStep (300, "file",
             [this] {
                 if (auto* jam = core.jamSession())
                 {
                     jam->loadFile (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (sceneFileName()));
                     jam->setFilePlaying (true);
                 }
             },
             [this] {
                 // Loading and playing are read back from the engine, and the step holds until
                 // both are true.
                 auto* engine = core.engine();
                 return engine != nullptr && engine->isFileLoaded() && engine->isFilePlaying();
             });
}

// Widens the side panel until the file name, the change button and the time text fit beside each
// other. The texts are measured with the fonts named here, so the widths follow the real glyphs.
void Showcase::fitSidePanel()
{
    auto* r = root();
    auto* screen = r != nullptr ? r->jamScreen() : nullptr;
    if (screen == nullptr)
    {
        fail ("no jam screen");
        return;
    }
    const Button chip (ButtonVariant::chip, utf8 ("파일 변경"));
    const int need = (int) std::ceil (theme::font (600, 14.0f).getStringWidthFloat (sceneFileName())) + chip.preferredWidth()
                     + (int) std::ceil (theme::font (400, 12.0f).getStringWidthFloat ("00:00 / 00:00"));
    // Adds 58 to the measured width and rounds up to a multiple of 10: a need of 305 makes 363 and
    // gives 370, and a need of 302 makes exactly 360 and stays 360.
    const int target = (need + 67) / 10 * 10;
    // Taking the larger width means that a panel already wide enough isn't narrowed.
    screen->setSidePanelWidth (juce::jmax (screen->sidePanelWidth(), target), false);
    line ("side width " + juce::String (screen->sidePanelWidth()) + " (need " + juce::String (need + 58) + ")");
}

// The steps build on each other: without withRequest the function returns before the invite is
// looked at, so withInvite has an effect only together with withRequest.
void Showcase::addLobbySceneSteps (bool withInvite, bool withRequest)
{
    // Waits for at least one public room and one friend, so that neither list is empty in the
    // picture.
    addLoggedInStep ([this] {
        const auto& state = core.appStore().state();
        return ! state.publicRooms.empty() && ! state.friends.empty();
    });
    addStep (200, "my rtt", [this] { core.appStore().setMyRtt (2); }, {});
    if (! withRequest)
        return;
    addStep (300, "request",
             [this] {
                 if (auto* hc = core.homeController())
                     hc->joinRoom (requestRoomId, [] (auto) {});
             },
             [this] {
                 // The room must be in the public list and its request pending, since the scene is
                 // meant to show that room's waiting state.
                 const auto& rooms = core.appStore().state().publicRooms;
                 const bool listed = std::any_of (rooms.begin(), rooms.end(), [] (const core::Room& r) { return r.id == requestRoomId; });
                 auto* hc = core.homeController();
                 return listed && hc != nullptr && hc->isJoinPending (requestRoomId);
             });
    if (! withInvite)
        return;
    addStep (300, "invite",
             [this] {
                 if (auto* fake = core.fakeServer())
                     fake->simulateFriendInvite();
             },
             [this] { return ! core.appStore().state().invites.empty(); });
}

bool Showcase::addChatSceneSteps()
{
    // Starts at the first case, so an empty or unknown key still gives a full scene. The pointer
    // goes into the static table and stays valid in the lambdas below.
    const ChatCase* chosen = &chatCases[0];
    for (const auto& c : chatCases)
        if (opts.chatCase == c.key)
            chosen = &c;
    if (core.jamSession() == nullptr)
    {
        fail ("no jam session");
        return false;
    }
    // One other member is enough here, as the scene shows a message from each side. The other's
    // line follows the join step, which waits until that member is connected.
    const auto& member = demoMembers[1];
    addLoggedInStep ({});
    createRoomStep ({});
    addStep (300, "join",
             [this, &member] { bringIn (member); },
             [this, &member] { return memberConnected (member.userId); });
    addStep (400, "other", [this, &member, chosen] { say (member, utf8 (chosen->other)); }, {});
    addStep (300, "mine", [this, chosen] { sendOwn (utf8 (chosen->own)); }, {});
    return true;
}

// Being listed isn't enough: the member must also have peerState 1. Without a session the answer
// is false, so a waiting step keeps waiting.
bool Showcase::memberConnected (const juce::String& userId)
{
    auto* jam = core.jamSession();
    if (jam == nullptr)
        return false;
    const auto members = jam->members();
    return std::any_of (members.begin(), members.end(), [&] (const auto& m) { return m.userId == userId && m.peerState == 1; });
}

namespace
{
// Searches depth first, testing a component before its children, and returns the first match or
// null. With several matches the outermost on the first matching branch wins.
juce::Component* findFirst (juce::Component& c, const std::function<bool (juce::Component&)>& match)
{
    if (match (c))
        return &c;
    for (auto* child : c.getChildren())
        if (auto* found = findFirst (*child, match))
            return found;
    return nullptr;
}
} // namespace

juce::Button* Showcase::findButtonByTooltip (const juce::String& tooltip) const
{
    if (editorRef == nullptr)
        return nullptr;
    // isShowing also requires visible parents and a window on the desktop, so this search finds
    // buttons before detach but not after it. If findFirst returns null, the cast gives null too.
    return dynamic_cast<juce::Button*> (findFirst (*editorRef, [&] (juce::Component& c) {
        auto* b = dynamic_cast<juce::Button*> (&c);
        return b != nullptr && b->isShowing() && b->getTooltip() == tooltip;
    }));
}

juce::Component* Showcase::findByTypeName (const juce::String& name) const
{
    if (editorRef == nullptr)
        return nullptr;
    // contains is used because typeName includes the namespaces, so "Popover" matches a qualified
    // name, and also any longer name with that word in it. isVisible reads the component's own
    // flag and doesn't look at its parents.
    return findFirst (*editorRef, [&] (juce::Component& c) { return c.isVisible() && typeName (c).contains (name); });
}

} // namespace ravu::ui::dev
