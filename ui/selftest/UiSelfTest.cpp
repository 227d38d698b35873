/*
 * Runs a scripted test against the real interface: the groups a keyword selects append steps to
 * one list, and timerCallback works through it by index, running actions and holding waits until
 * their condition is true or their time is up. Steps look up the current views through the editor,
 * drive them with events sent to the window's peer or with real input on the display, and report
 * through check and expect, which share the counters and the current section. buildSteps has to
 * come first, as it fills the list and starts the timer. finish stops the timer, frees held
 * animations and hands the failure count to onFinished.
 */
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "ui/modals/ProfileModal.h"
#include "ui/toolkit/AnimationClock.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/window/WindowProbes.h"

#include <cxxabi.h>
#include <iostream>

namespace ravu::ui
{
using core::text::utf8;

namespace
{
const char* const dot = "\xc2\xb7"; // the middle dot between a section and its detail

constexpr int leftButton = juce::ModifierKeys::leftButtonModifier;

/** The limits are set for an idle machine; a loaded one may take this many times as long. */
constexpr double loadHeadroom = 3.0;
} // namespace

double UiSelfTest::timeFactor()
{
    // An unset variable or text that is no number reads as 0, which jmax lifts to 1. So "0.5"
    // gives 1 and "4" gives 4: the factor can lengthen a limit but not shorten it.
    return juce::jmax (1.0, juce::SystemStats::getEnvironmentVariable ("RAVU_TEST_TIME_FACTOR", {}).getDoubleValue());
}

// Without the variable this is 3.0, so a wait added with 4000 ms may take 12000 ms; with a factor
// of 2 it is 6.0 and the same wait may take 24000 ms.
double UiSelfTest::defaultWaitAllowance() { return loadHeadroom * timeFactor(); }

// Each row is judged once as a whole, so a group whose two keywords both match is still chosen
// once. A keyword that no row knows gives an empty list.
std::vector<size_t> UiSelfTest::groupsFor (const juce::String& keyword)
{
    std::vector<size_t> chosen;
    const auto& table = groups();
    for (size_t i = 0; i < table.size(); ++i)
    {
        bool named = false;
        // The null test has to come before the comparison, because a row with one keyword leaves
        // its second entry null.
        for (auto* k : table[i].keywords)
            named = named || (k != nullptr && keyword == k);
        if (named || (keyword == "all" && table[i].underAll))
            chosen.push_back (i);
    }
    return chosen;
}

UiSelfTest::UiSelfTest (core::RavuCore& c, RavuEditor* e, const juce::String& kw)
    : out (&std::cerr), core (c), editorRef (e), keyword (kw.isEmpty() ? juce::String ("all") : kw)
{
    // From here on only sendMouse and startGesture move eventTime, so the gaps between synthetic
    // events do not depend on how fast the steps run.
    eventTime = clock();
}

// The animation clock is set for the whole program, not for this object, so a hold still in force
// has to be lifted here or it would outlast the test.
UiSelfTest::~UiSelfTest()
{
    stopTimer();
    releaseAnimations();
}

void UiSelfTest::holdAnimationsAfter (double ms)
{
    const double until = juce::Time::getMillisecondCounterHiRes() + ms;
    // The function captures the end time by value and nothing of this object. Started at 5000 with
    // ms = 120, the animation clock runs on to 5120 and then keeps answering 5120.
    AnimationClock::set ([until] { return juce::jmin (juce::Time::getMillisecondCounterHiRes(), until); });
}

void UiSelfTest::releaseAnimations() { AnimationClock::set ({}); }

RavuEditor::SelfTestMaker UiSelfTest::maker()
{
    // The caller owns the test and sees it as a plain timer. onFinished is set before buildSteps,
    // because that call starts the timer which leads to finish.
    return [] (RavuEditor& editor, const juce::String& keyword, std::function<void (int)> finished) -> std::unique_ptr<juce::Timer> {
        auto test = std::make_unique<UiSelfTest> (editor.getCore(), &editor, keyword);
        test->onFinished = std::move (finished);
        test->buildSteps();
        return test;
    };
}

//==============================================================================
void UiSelfTest::buildSteps()
{
    for (auto i : groupsFor (keyword))
        if (auto build = groups()[i].build)
            build (*this);
    // The number covers the steps appended up front; steps that an action appends while running
    // are not in it.
    print ("UITEST START " + keyword + " (" + juce::String ((int) steps.size()) + " steps)");
    startTimer (20);
}

// Leaving until empty is what makes this an action step for timerCallback. An empty action is
// allowed and gives a pure pause of delayMs, which waitAllowance does not stretch.
void UiSelfTest::addStep (std::function<void()> action, int delayMs)
{
    Step s;
    s.action = std::move (action);
    s.delayMs = delayMs;
    steps.push_back (std::move (s));
}

void UiSelfTest::addWait (const juce::String& name, std::function<bool()> until, int timeoutMs)
{
    Step s;
    s.name = name;
    s.until = std::move (until);
    s.delayMs = 0;
    // The plain limit is stored; waitAllowance is applied at run time, so changing the allowance
    // also affects waits already in the list.
    s.timeoutMs = timeoutMs;
    steps.push_back (std::move (s));
}

void UiSelfTest::addWaitOr (const juce::String& name, std::function<bool()> until, int timeoutMs, std::function<void()> onTimeout)
{
    addWait (name, std::move (until), timeoutMs);
    // This relies on addWait having just put its step at the end of the list.
    steps.back().onTimeout = std::move (onTimeout);
}

void UiSelfTest::addRestWait (const juce::String& what)
{
    addWait (what + utf8 (": 애니메이션 끝"), [this] { return windowAtRest(); }, 4000);
}

namespace
{
// Searches the component and everything under it. A component carrying the ghost ID counts as
// moving for as long as it stays in the tree, whatever its class.
bool dialogMoving (juce::Component& c)
{
    if (auto* m = dynamic_cast<ModalBase*> (&c); (m != nullptr && m->isAnimating()) || c.getComponentID() == ModalBase::ghostId)
        return true;
    for (auto* child : c.getChildren())
        if (dialogMoving (*child))
            return true;
    return false;
}
} // namespace

bool UiSelfTest::windowAtRest() const
{
    auto* r = root();
    // Without a signed-in root there is nothing to wait for, so the wait passes at once. Steps
    // after it still have to guard their own use of root().
    if (r == nullptr)
        return true;
    auto* j = jam();
    auto* d = r->audioDock();
    // editor() can be dereferenced here because a non-null root() was reached through it.
    return ! r->sidebar().isFolding() && (j == nullptr || ! j->isChatFolding()) && (d == nullptr || ! d->isFolding())
           && ! r->isDockMoving() && ! dialogMoving (*editor());
}

void UiSelfTest::addSection (const juce::String& title)
{
    // The title is set when the step runs, not when the list is built. Otherwise the last section
    // added would label the results of all of them.
    addStep ([this, title] {
        section = title;
        print ("UITEST SECTION " + title);
    }, 0);
}

// A failure is counted and printed, but the run goes on with the next step.
void UiSelfTest::check (bool ok, const juce::String& detail)
{
    ++(ok ? passed : failed);
    print (juce::String (ok ? "UITEST PASS " : "UITEST FAIL ") + section + " " + utf8 (dot) + " " + detail);
}

// Success is silent and not counted as a pass, so this serves as a guard: the caller uses the
// result to skip work that needs the missing thing.
bool UiSelfTest::expect (bool ok, const juce::String& what)
{
    if (! ok)
    {
        ++failed;
        print ("UITEST FAIL " + section + " " + utf8 (dot) + " " + utf8 ("없음 (앞 단계 시간 초과?): ") + what);
    }
    return ok;
}

void UiSelfTest::info (const juce::String& text) { print ("UITEST INFO " + text); }

void UiSelfTest::finish()
{
    stopTimer();
    if (done)
        return;
    // Set before the callback runs, so a second call to finish, even from inside onFinished,
    // neither prints nor reports again.
    done = true;
    releaseAnimations();
    print ("UITEST DONE " + juce::String (passed) + " passed, " + juce::String (failed) + " failed");
    if (onFinished)
        onFinished (failed);
}

// std::endl flushes each line, so results already printed are not lost in the stream's buffer if
// the program dies in a later step.
void UiSelfTest::print (const juce::String& line)
{
    *out << line.toRawUTF8() << std::endl;
}

void UiSelfTest::advance()
{
    stepStarted = false;
    stepStartMs = 0;
    ++current;
}

// One step per tick. Steps are addressed by index after every call into them: an action may
// append steps, which can move the list.
void UiSelfTest::timerCallback()
{
    const auto now = clock();
    // The size is read afresh on each tick, so steps appended by the last action still run before
    // the test finishes.
    if (current >= steps.size())
    {
        finish();
        return;
    }
    if (steps[current].until)
    {
        if (! stepStarted)
        {
            stepStarted = true;
            // The time of a wait starts at the first tick that looks at it, not when it was added,
            // so slow earlier steps do not use it up.
            stepStartMs = now;
        }
        // The condition is asked before the limit is looked at, so one that has come true by a
        // late tick still succeeds. A wait that succeeds prints and counts nothing.
        if (steps[current].until())
        {
            advance();
            return;
        }
        // With a limit of 4000 and an allowance of 3, the wait goes on up to and including 12000
        // ms and times out on the first tick after that.
        if ((double) (now - stepStartMs) <= steps[current].timeoutMs * waitAllowance)
            return;
        // The function is copied out of the list before the call. It may append steps, and if the
        // list then moved, the function would be destroyed while running.
        if (auto fallback = steps[current].onTimeout)
            fallback();
        else
            check (false, utf8 ("시간 초과: ") + steps[current].name);
        // A timeout does not end the run. The next steps follow even though the awaited state was
        // not reached, which is why they guard themselves with expect.
        advance();
        return;
    }
    if (! stepStarted)
    {
        // Copied for the same reason as the timeout function: an action may append steps and so
        // move the list.
        if (auto action = steps[current].action)
            action();
        stepStarted = true;
        stepStartMs = now;
    }
    // now was read before the action ran, so a slow action uses up its own delay. With a delay of
    // 0 the step ends in the tick that ran it.
    if (now - stepStartMs < steps[current].delayMs)
        return;
    advance();
}

//==============================================================================
AppRoot* UiSelfTest::root() const
{
    auto* e = editor();
    return e != nullptr ? e->appRootView() : nullptr;
}

juce::ComponentPeer* UiSelfTest::peer() const
{
    auto* r = root();
    return r != nullptr ? r->getPeer() : nullptr;
}

HomeScreen* UiSelfTest::home() const
{
    auto* r = root();
    return r != nullptr ? &r->homeScreen() : nullptr;
}

JamScreen* UiSelfTest::jam() const
{
    auto* r = root();
    return r != nullptr ? r->jamScreen() : nullptr;
}

bool UiSelfTest::inRoom() const { return core.appStore().state().currentRoom.has_value(); }

juce::String UiSelfTest::currentRoomId() const
{
    const auto& room = core.appStore().state().currentRoom;
    return room.has_value() ? room->id : juce::String();
}

//==============================================================================
juce::Point<float> UiSelfTest::toRootPoint (juce::Component& c, juce::Point<int> p) const
{
    auto* pr = peer();
    // Without a peer the origin is returned; sendMouse then finds no peer either and sends
    // nothing.
    if (pr == nullptr)
        return {};
    // centre() is a marker with the smallest possible x, not a real position. It is replaced by
    // half the size: a component 101 by 40 gives 50, 20.
    if (p == centre())
        p = { c.getWidth() / 2, c.getHeight() / 2 };
    return pr->getComponent().getLocalPoint (&c, p.toFloat());
}

void UiSelfTest::sendMouse (juce::Point<float> windowPoint, int modifierFlags)
{
    auto* pr = peer();
    if (pr == nullptr)
        return;
    const auto screen = pr->localToGlobal (windowPoint);
    juce::Desktop::setMousePosition (screen.roundToInt());
    // Each event is one millisecond later than the one before, which keeps their order clear to
    // the framework whatever the real time is.
    ++eventTime;
    // The flags state which buttons are down at this event. A press or release is therefore the
    // change from the previous call: 0, then the left button, then 0 makes one click.
    pr->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, windowPoint,
                          juce::ModifierKeys (modifierFlags), 0.0f, 0.0f, eventTime, {}, 0);
}

void UiSelfTest::hover (juce::Component& c, juce::Point<int> p) { sendMouse (toRootPoint (c, p), 0); }

void UiSelfTest::click (juce::Component& c, juce::Point<int> p)
{
    startGesture();
    // The point is worked out once, before the first event, so the component is not touched again
    // even if the click deletes it.
    const auto at = toRootPoint (c, p);
    // A move without buttons comes first, so the component is hovered before it is pressed, as
    // with a real pointer.
    sendMouse (at, 0);
    sendMouse (at, leftButton);
    sendMouse (at, 0);
}

void UiSelfTest::doubleClick (juce::Component& c, juce::Point<int> p)
{
    // Only the first press gets a new gesture. The second follows 2 ms of event time later, well
    // within the time for a double click.
    startGesture();
    const auto at = toRootPoint (c, p);
    sendMouse (at, 0);
    for (int i = 0; i < 2; ++i)
    {
        sendMouse (at, leftButton);
        sendMouse (at, 0);
    }
}

void UiSelfTest::drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to, int moves)
{
    startGesture();
    const auto a = toRootPoint (c, from), b = toRootPoint (c, to);
    sendMouse (a, leftButton);
    // The last move lands exactly on the end point before the release. With 4 moves from x = 0 to
    // x = 100 the moves go to 25, 50, 75 and 100.
    for (int i = 1; i <= moves; ++i)
        sendMouse (a + (b - a) * ((float) i / (float) moves), leftButton);
    sendMouse (b, 0);
}

bool UiSelfTest::pressKey (const juce::KeyPress& key)
{
    auto* pr = peer();
    return pr != nullptr && pr->handleKeyPress (key);
}

void UiSelfTest::typeText (const juce::String& text)
{
    // Steps by whole Unicode characters, so a Hangul syllable arrives as one key press. The key
    // code is 0 and only the text character is set.
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        pressKey (juce::KeyPress (0, juce::ModifierKeys(), t.getAndAdvance()));
}

void UiSelfTest::clickOnDisplay (juce::Component* c, juce::Point<int> local)
{
    if (c == nullptr)
        return;
    // Any negative x asks for the centre. The point is turned into physical pixels, since the
    // display knows nothing of the interface's logical scale.
    const auto p = physicalPoint (*c, local.x < 0 ? c->getLocalBounds().getCentre() : local);
    winframe::sendMouse (p.x, p.y, true, true);
}

bool UiSelfTest::holdsKeyboard (juce::Component* c)
{
    auto* pr = c != nullptr && c->isShowing() ? c->getPeer() : nullptr;
    return pr != nullptr && pr->isFocused() && c->hasKeyboardFocus (true);
}

void UiSelfTest::addClickOnDisplayUntil (const juce::String& name, std::function<juce::Component*()> target, std::function<bool()> done,
                                         std::function<juce::Point<int> (juce::Component&)> where)
{
    struct Clicks
    {
        // -1 means that no click has been sent yet, so the first goes out as soon as the target is
        // showing.
        juce::int64 sentAt = -1;
        int pressesBefore = 0; // the framework's count of presses before the click was sent
    };
    // The record has to survive from tick to tick, and the wait is stored as a copyable function,
    // so all its copies share this one.
    auto clicks = std::make_shared<Clicks>();
    addWait (name, [this, target, done, where, clicks] {
        if (done())
            return true;
        auto* c = target();
        if (c == nullptr || ! c->isShowing())
            return false;
        auto& desktop = juce::Desktop::getInstance();
        const bool seen = desktop.getMouseButtonClickCounter() != clicks->pressesBefore && ! desktop.getMainMouseSource().isDragging();
        const auto since = clock() - clicks->sentAt;
        // With an allowance of 3, a click that was seen to come and go is repeated after 1000 ms,
        // and one that was not seen only after 6000 ms. Repeating sooner could turn two attempts
        // into a double click.
        if (clicks->sentAt >= 0 && ! (seen && since >= 1000) && since < 2000 * waitAllowance)
            return false;
        // The count is taken just before sending, so the press that this click causes is what
        // makes it differ.
        clicks->pressesBefore = desktop.getMouseButtonClickCounter();
        clicks->sentAt = clock();
        clickOnDisplay (c, where ? where (*c) : juce::Point<int> (-1, -1));
        // Whether the click worked is left to a later tick, since it reaches the program only
        // through the message loop.
        return false;
    }, 10000);
}

void UiSelfTest::addTypeOnDisplay (const juce::String& name, std::function<juce::Component*()> target, std::function<juce::String()> text,
                                   std::function<bool()> arrived, std::function<juce::Point<int> (juce::Component&)> where)
{
    addClickOnDisplayUntil (name + utf8 (": 키보드 포커스"), target, [target] { return holdsKeyboard (target()); }, std::move (where));
    addStep ([this, name, target, text] {
        // The focus is checked again because the wait before may have timed out or the focus may
        // have moved since. Typing regardless would send the text to whatever holds the keyboard.
        if (expect (holdsKeyboard (target()), name + utf8 (": 키보드 포커스 (") + describeFocus() + ")"))
            winframe::sendText (text());
    }, 0);
    addWait (name, std::move (arrived), 5000);
}

//==============================================================================
namespace
{
// Goes depth first in child order and tests the descendants, not the parent itself. Only buttons
// that are showing are offered to wanted.
juce::Button* findButton (juce::Component& parent, const std::function<bool (juce::Button&)>& wanted)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing() && wanted (*b))
            return b;
        if (auto* deeper = findButton (*child, wanted))
            return deeper;
    }
    return nullptr;
}
} // namespace

juce::Button* UiSelfTest::findButtonByText (juce::Component& parent, const juce::String& text)
{
    return findButton (parent, [&] (juce::Button& b) { return b.getButtonText() == text; });
}

juce::Button* UiSelfTest::findFirstButton (juce::Component& parent)
{
    return findButton (parent, [] (juce::Button&) { return true; });
}

juce::String UiSelfTest::describeFocus() const
{
    auto* pr = peer();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return utf8 ("JUCE: 창 포커스 ") + (pr != nullptr && pr->isFocused() ? "1" : "0") + " " + utf8 (dot) + utf8 (" 포커스 ")
         + (focused != nullptr ? className (*focused) : utf8 ("없음")) + " " + utf8 (dot) + utf8 (" JUCE 모달 ")
         + juce::String (juce::ModalComponentManager::getInstance()->getNumModalComponents());
}

// Returns an empty text when no room fits. Rooms in usedRoomIds are left out as well as those in
// exclude, but the room picked is not added there; that is up to the caller.
juce::String UiSelfTest::pickJoinableRoom (bool withOther, const juce::StringArray& exclude, core::UserPublic* other)
{
    auto excluded = exclude;
    excluded.addArray (usedRoomIds);
    if (auto* fake = core.fakeServer())
    {
        auto found = fake->findJoinableRoom (withOther, excluded, 15000);
        if (! found.has_value())
            return {};
        if (other != nullptr)
            *other = found->member;
        return found->roomId;
    }
    const auto& state = core.appStore().state();
    const auto myId = state.me.has_value() ? state.me->id : juce::String();
    for (const auto& room : state.publicRooms)
    {
        const bool approval = room.type == "public" && room.entryMode == juce::String ("approval");
        const bool mine = room.hostId == myId;
        // A place is kept for a host who is away. With a capacity of 6 and no host present 5 seats
        // count, so a room with 4 members fits and one with 5 does not, unless it is the user's
        // own room.
        const int seats = room.capacity - (room.hostPresent ? 0 : 1);
        if (approval || ! (mine || room.memberCount < seats) || excluded.contains (room.id))
            continue;
        const core::RoomMember* otherMember = nullptr;
        for (const auto& m : room.members)
            if (m.user.id != myId && otherMember == nullptr)
                otherMember = &m;
        if (withOther && otherMember == nullptr)
            continue;
        // When withOther is false and nobody else is in the room, other keeps its old value.
        if (other != nullptr && otherMember != nullptr)
            *other = otherMember->user;
        return room.id;
    }
    return {};
}

//==============================================================================
void UiSelfTest::addEnterRoomSteps (bool isPublic)
{
    addStep ([this, isPublic] {
        if (auto* hc = core.homeController())
        {
            core::RoomCreate r;
            r.type = isPublic ? "public" : "private";
            if (isPublic)
                r.entryMode = juce::String ("approval");
            r.title = utf8 ("자가 테스트 방");
            r.capacity = 6;
            hc->createRoom (r, [] (auto) {});
        }
    }, 0);
    // The reply to createRoom is ignored; this wait is what judges it. It asks for both the room
    // in the store and the visible screen, since one may come before the other.
    addWait (utf8 ("방에 들어가 합주 화면"), [this] {
        auto* j = jam();
        return inRoom() && j != nullptr && j->isShowing();
    }, 4000);
    addStep ({}, 300);
}

void UiSelfTest::leaveAnyRoom()
{
    if (inRoom())
        if (auto* hc = core.homeController())
            hc->leaveRoom();
}

void UiSelfTest::addClickSidebarItem (const juce::String& label)
{
    addStep ([this, label] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        const auto b = r->sidebar().itemBounds (label);
        // Bounds smaller than 1 by 1 mean the sidebar has no such item; that is reported as a
        // failure and nothing is clicked.
        const bool found = b.getWidth() >= 1 && b.getHeight() >= 1;
        check (found, utf8 ("사이드바에 \"") + label + "\"");
        if (found)
            click (r->sidebar(), b.getCentre());
    }, 0);
    addStep ({}, 200);
}

void UiSelfTest::addToastClosedWait()
{
    addStep ([this] {
        core.appStore().setPendingReviews (std::nullopt);
        if (auto* r = root())
        {
            // The pointers are gathered first because closeToast may change the list of toasts,
            // which would break a loop running over it.
            std::vector<Toast*> open;
            for (auto& t : r->toasts())
                open.push_back (t.get());
            for (auto* t : open)
                r->closeToast (t);
        }
    }, 0);
    addWait (utf8 ("토스트 닫힘"), [this] {
        auto* r = root();
        return r != nullptr && r->toasts().empty();
    }, 4000);
}

bool UiSelfTest::homeShownOutsideRoom() const
{
    auto* h = home();
    return ! inRoom() && h != nullptr && h->isShowing();
}

void UiSelfTest::addLeaveRoomSteps (const juce::String& waitName)
{
    addStep ([this] { leaveAnyRoom(); }, 0);
    addWait (waitName, [this] { return homeShownOutsideRoom(); }, 6000);
}

void UiSelfTest::addJoinPickedRoomSteps (const juce::String& waitName)
{
    addStep ([this] {
        const auto id = pickJoinableRoom (false, {});
        // With no room to join nothing is sent, and unless a room is already open the wait below
        // times out and reports it under waitName.
        if (id.isNotEmpty())
            if (auto* hc = core.homeController())
                hc->joinRoom (id, [] (auto) {});
    }, 0);
    addWait (waitName, [this] {
        auto* j = jam();
        return inRoom() && j != nullptr && j->isShowing();
    }, 6000);
}

//==============================================================================
juce::String UiSelfTest::className (const juce::Component& c)
{
    int status = 0;
    // typeid on a reference names the object's actual class. The demangled text is allocated with
    // malloc, so it is copied into a String and then freed; on failure it is null, which free
    // accepts, and the raw name is used.
    auto* raw = abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status);
    juce::String name = status == 0 && raw != nullptr ? juce::String (raw) : juce::String (typeid (c).name());
    std::free (raw);
    return name.replace ("ravu::ui::", "").replace ("juce::", "");
}

juce::StringArray UiSelfTest::profileInfoLabels (const ProfileModal& modal)
{
    juce::StringArray labels;
    for (const auto& row : modal.infoRows())
        labels.add (row.first);
    return labels;
}

juce::Component* UiSelfTest::findSettingsModal() const
{
    auto* e = editor();
    auto* dialog = e != nullptr ? e->settingsDialog() : nullptr;
    // The dialog counts only while it is a child of the editor, so one that exists but has been
    // taken out is treated as absent.
    return dialog != nullptr && dialog->getParentComponent() == e ? dialog : nullptr;
}

int UiSelfTest::storedJamPanelWidth (juce::PropertySet& prefs, bool isPlugin)
{
    // The plug-in and the application keep separate widths. A missing value and anything below 1
    // both come back as 0, meaning no stored width.
    const int w = prefs.getIntValue (isPlugin ? "jamPanelWidthPlugin" : "jamPanelWidthApp", 0);
    return w < 1 ? 0 : w;
}

// Adds to found without clearing it, so results from several parents can be gathered in one array.
void UiSelfTest::collectMeterBoxes (juce::Component& under, juce::Array<juce::Component*>& found)
{
    for (auto* child : under.getChildren())
    {
        if (dynamic_cast<MeterBox*> (child) != nullptr && child->isShowing() && child->getWidth() > 0)
            found.add (child);
        collectMeterBoxes (*child, found);
    }
}

namespace
{
bool isFace (juce::Colour c)
{
    // Each channel may be 3 away from 252, so 249 to 255 pass and pure white counts as the face
    // colour too.
    auto near = [] (juce::uint8 v) { return std::abs ((int) v - 252) <= 3; };
    return near (c.getRed()) && near (c.getGreen()) && near (c.getBlue());
}

juce::String hex (juce::Colour c) { return c.toDisplayString (false).toUpperCase(); }
} // namespace

juce::String UiSelfTest::checkMeterBoxPixels (juce::Component& box, float scale)
{
    if (box.getHeight() != 19 || box.getWidth() < 60)
        return checkMeterBoxImage ({}, box.getWidth(), box.getHeight(), scale);
    return checkMeterBoxImage (box.createComponentSnapshot (box.getLocalBounds(), true, scale), box.getWidth(), box.getHeight(), scale);
}

juce::String UiSelfTest::checkMeterBoxImage (const juce::Image& image, int width, int height, float scale)
{
    if (height != 19)
        return utf8 ("상자 높이 ") + juce::String (height) + utf8 (" (19 여야 함)");
    if (width < 60)
        return utf8 ("상자 폭 ") + juce::String (width);
    // The positions below are logical pixels times s, while w is the image's own width. At scale 2
    // the row is 15, the left margin covers x = 2 to 17 and the bar has to fill 18 to 35.
    const int s = juce::roundToInt (scale), y = (int) (scale * 7.5f), w = image.getWidth();
    // Starts one logical pixel in, so that the border column is not held against the face colour.
    // The right side is checked as a mirror image.
    for (int x = s; x < 9 * s; ++x)
        if (! isFace (image.getPixelAt (x, y)))
            return utf8 ("왼쪽 여백 x=") + juce::String (x) + utf8 (" 이 ") + hex (image.getPixelAt (x, y)) + utf8 (" (면 FCFCFC 여야 함)");
    for (int x = w - 9 * s; x < w - s; ++x)
        if (! isFace (image.getPixelAt (x, y)))
            return utf8 ("오른쪽 여백 x=") + juce::String (x) + utf8 (" 이 ") + hex (image.getPixelAt (x, y)) + utf8 (" (면 FCFCFC 여야 함)");
    for (int x = 9 * s; x < 18 * s; ++x)
        if (isFace (image.getPixelAt (x, y)))
            return utf8 ("막대가 여백 바로 뒤부터가 아님: x=") + juce::String (x) + utf8 (" 이 면 색");
    for (int x = w - 18 * s; x < w - 9 * s; ++x)
        if (isFace (image.getPixelAt (x, y)))
            return utf8 ("막대가 오른쪽 여백 바로 앞까지가 아님: x=") + juce::String (x) + utf8 (" 이 면 색");
    const auto top = image.getPixelAt (w / 2, 0);
    // Allows 6 either way of 235, so each channel of the top border may lie between 229 and 241.
    auto nearBorder = [] (juce::uint8 v) { return std::abs ((int) v - 235) <= 6; };
    if (! (nearBorder (top.getRed()) && nearBorder (top.getGreen()) && nearBorder (top.getBlue())))
        return utf8 ("위 테두리 ") + hex (top) + utf8 (" (EBEBEB 여야 함)");
    const auto face = image.getPixelAt (w / 2, 3 * s);
    if (! isFace (face))
        return utf8 ("면 ") + hex (face) + utf8 (" (FCFCFC 여야 함)");
    return {};
}

//==============================================================================
juce::String UiSelfTest::rectText (int x, int y, int w, int h)
{
    return juce::String (x) + "," + juce::String (y) + " " + juce::String (w) + "x" + juce::String (h);
}

juce::String UiSelfTest::boundsText (const juce::Rectangle<int>& r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " " + juce::String (r.getHeight());
}

juce::String UiSelfTest::screenPixelHex (int x, int y) { return winframe::screenPixelsHex (x, y, 1, 1).substring (0, 6); }

WinCaptionButtons* UiSelfTest::findWinCaptionButtons() const
{
    auto* r = root();
    auto* parent = r != nullptr ? r->getParentComponent() : nullptr;
    if (parent == nullptr)
        return nullptr;
    // The caption buttons are looked for beside the root view, among its parent's direct children,
    // not inside it.
    for (auto* child : parent->getChildren())
        if (auto* b = dynamic_cast<WinCaptionButtons*> (child))
            return b;
    return nullptr;
}

juce::Point<int> UiSelfTest::physicalPoint (juce::Component& c, juce::Point<int> p)
{
    const auto global = c.localPointToGlobal (p.toFloat());
    // Rounding comes last, so a fraction is not lost before scaling. On a primary display at 200
    // percent, the logical point 100, 50 becomes 200, 100.
    return juce::Desktop::getInstance().getDisplays().logicalToPhysical (global).roundToInt();
}

} // namespace ravu::ui
