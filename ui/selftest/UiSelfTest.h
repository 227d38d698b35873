#pragma once

#include "core/fake/FakeRavuServer.h"
#include "ui/app/RavuEditor.h"
#include "ui/toolkit/WinCaptionButtons.h"
#include "ui/window/MacFrame.h"
#include "ui/window/WindowProbes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

namespace ravu::ui
{
class Modal;
class ModalBase;
class Popover;
class ProfileModal;
class ReportModal;
class SettingsModal;
class Toggle;

/** Whether two colours' red, green and blue each differ by at most tolerance (alpha aside): a
    pixel read from a capture against the colour the screen should show. */
inline bool coloursNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** The program's built-in scripted UI self-test. Group builders, chosen by keyword, append steps
    up front; a 20 ms timer then runs one step per tick against the real interface and writes
    every section, pass, failure and remark as a line beginning "UITEST " on standard error.
    The signed-in root is reached through the editor on every use, as the editor remakes it on
    sign-in; steps guard it with expect. Message thread only; no threads, no locks. */
class UiSelfTest : public juce::Timer
{
public:
    struct Step
    {
        juce::String name;                 // printed when a wait times out
        std::function<void()> action;      // run once when an action step starts
        std::function<bool()> until;       // set: a wait step
        std::function<void()> onTimeout;   // run instead of a failure when a wait times out
        int delayMs = 150;
        int timeoutMs = 0;
    };

    /** One row of the keyword table: the keywords that name it, whether "all" runs it, and the
        builder (null while the group is not part of this build). */
    struct Group
    {
        const char* keywords[2]; // the second may be null
        bool underAll;
        void (*build) (UiSelfTest&);
    };
    static const std::vector<Group>& groups();
    /** Indices into groups() that a keyword selects, in table order. */
    static std::vector<size_t> groupsFor (const juce::String& keyword);

    UiSelfTest (core::RavuCore& core, RavuEditor* editor, const juce::String& keyword);
    /** The editor's maker: a built, running self-test that reports to finished. */
    static RavuEditor::SelfTestMaker maker();
    ~UiSelfTest() override;

    std::function<void (int failures)> onFinished;
    /** Monotonic milliseconds; tests may replace it. */
    std::function<juce::int64()> clock = [] { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); };
    /** Where the result lines go (standard error unless a test redirects them). */
    std::ostream* out;
    /** How many times its own limit a wait may take: the headroom a machine loaded several times
        over needs, times RAVU_TEST_TIME_FACTOR (a number of at least 1; 1 when unset). */
    double waitAllowance = defaultWaitAllowance();
    static double defaultWaitAllowance();
    /** RAVU_TEST_TIME_FACTOR, a number of at least 1 (1 when unset): what a check multiplies the
        most time it allows a measured span by. */
    static double timeFactor();

    void buildSteps();
    void addStep (std::function<void()> action, int delayMs);
    void addWait (const juce::String& name, std::function<bool()> until, int timeoutMs);
    void addWaitOr (const juce::String& name, std::function<bool()> until, int timeoutMs, std::function<void()> onTimeout);
    void addSection (const juce::String& title);
    /** Waits until windowAtRest(): the check of a state that an animation reaches comes after this,
        so it reads the end the animation came to rest at, never a value on the way. */
    void addRestWait (const juce::String& what);
    /** Whether nothing of the window moves: no sidebar, chat or audio card fold runs, the audio
        dock is not on its way between screens and no dialog opens or closes, each by its
        animator's own done state. */
    bool windowAtRest() const;
    /** Lets the animations started now run for ms and then holds them there, until
        releaseAnimations(): a check of a value on the way then reads it however late its step
        comes on a loaded machine. */
    void holdAnimationsAfter (double ms);
    void releaseAnimations();
    void check (bool ok, const juce::String& detail);
    bool expect (bool ok, const juce::String& what);
    void info (const juce::String& text);
    void finish();
    void timerCallback() override;

    const juce::String& getKeyword() const { return keyword; }
    int passedCount() const { return passed; }
    int failedCount() const { return failed; }
    size_t stepCount() const { return steps.size(); }
    bool isDone() const { return done; }

    // Window and accessors. root() is null while the editor shows no signed-in root.
    RavuEditor* editor() const { return editorRef.getComponent(); }
    AppRoot* root() const;
    juce::ComponentPeer* peer() const;
    HomeScreen* home() const;
    JamScreen* jam() const;
    bool inRoom() const;
    juce::String currentRoomId() const;

    // Synthetic input through the window's peer; the real pointer follows every mouse event.
    static juce::Point<int> centre() { return { std::numeric_limits<int>::min(), 0 }; }
    juce::Point<float> toRootPoint (juce::Component& c, juce::Point<int> p = centre()) const;
    void sendMouse (juce::Point<float> windowPoint, int modifierFlags);
    /** Moves the synthetic event clock on a second, so that the next press starts a gesture of
        its own rather than a double click of the last one. */
    void startGesture() { eventTime += 1000; }
    void hover (juce::Component& c, juce::Point<int> p = centre());
    void click (juce::Component& c, juce::Point<int> p = centre());
    void doubleClick (juce::Component& c, juce::Point<int> p = centre());
    void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to, int moves);
    bool pressKey (const juce::KeyPress& key);
    void typeText (const juce::String& text);

    // Real input through the display (XTest): the X server and the window manager stand between
    // it and the program, so every step that sends it waits for what it must have caused.
    /** A real left click at the point (the centre when none is given) of the component. */
    static void clickOnDisplay (juce::Component* c, juce::Point<int> local = { -1, -1 });
    /** True while the component, or one inside it, holds the keyboard focus of the window that
        holds the display's input focus: where typed keys arrive. */
    static bool holdsKeyboard (juce::Component* c);
    /** Clicks the component (found anew each time, at where's point when given) on the display
        until done() holds; waits under the name. A click is repeated only once the framework has
        seen the last one come and go (or long after it was sent) and a second has passed. */
    void addClickOnDisplayUntil (const juce::String& name, std::function<juce::Component*()> target, std::function<bool()> done,
                                 std::function<juce::Point<int> (juce::Component&)> where = {});
    /** Clicks the component on the display until it holds the keyboard, then types the text
        (asked for then) and waits under the name until arrived() holds. */
    void addTypeOnDisplay (const juce::String& name, std::function<juce::Component*()> target, std::function<juce::String()> text,
                           std::function<bool()> arrived, std::function<juce::Point<int> (juce::Component&)> where = {});

    // Finders and texts.
    static juce::Button* findButtonByText (juce::Component& parent, const juce::String& text);
    static juce::Button* findFirstButton (juce::Component& parent);
    /** The first descendant, depth first, whose tooltip is the text, shown or not. */
    static juce::Component* findByTooltip (juce::Component& under, const juce::String& tip);
    /** The component itself or the first of its descendants, depth first, that is a T. */
    template <typename T>
    static T* findOfType (juce::Component* c)
    {
        if (c == nullptr)
            return nullptr;
        if (auto* t = dynamic_cast<T*> (c))
            return t;
        for (auto* child : c->getChildren())
            if (auto* t = findOfType<T> (child))
                return t;
        return nullptr;
    }
    juce::String describeFocus() const;
    juce::String pickJoinableRoom (bool withOther, const juce::StringArray& exclude, core::UserPublic* other = nullptr);
    juce::StringArray usedRoomIds;

    // Shared step sequences.
    void addEnterRoomSteps (bool isPublic);
    /** Leaves the current room, when there is one. */
    void leaveAnyRoom();
    void addClickSidebarItem (const juce::String& label);
    void addToastClosedWait();
    /** Leaves the current room, if any, then waits for the home screen outside any room. */
    void addLeaveRoomSteps (const juce::String& waitName);
    /** Joins a room pickJoinableRoom finds, then waits for its room screen. */
    void addJoinPickedRoomSteps (const juce::String& waitName);
    bool homeShownOutsideRoom() const;

    // Helpers the step bodies share.
    static juce::String className (const juce::Component& c);
    juce::Component* findSettingsModal() const;
    static int storedJamPanelWidth (juce::PropertySet& prefs, bool isPlugin);
    static void collectMeterBoxes (juce::Component& under, juce::Array<juce::Component*>& out);
    static juce::String checkMeterBoxPixels (juce::Component& box, float scale);
    static juce::String checkMeterBoxImage (const juce::Image& image, int width, int height, float scale);

    // Checks of modals and of narrow audio controls that several groups share.
    void checkModalHeader (juce::Component* modal, const juce::String& what, bool hasClose);
    void clickModalClose (juce::Component* modal, bool useClose);
    static juce::String describeChildrenOutside (juce::Component& parent);
    juce::String describeNarrowAudioControls (JamScreen& screen) const;
    /** Checks the lines of the open dialog, printing its own failure when none is open. */
    void modalLinesCheck (const juce::String& name, bool rightSide, int expectedLines);
    static void appendNarrowAudioControls (juce::String& text, juce::Component& container, const juce::String& label);

    /** Waits under the name until the dialog modal() finds is showing and done with its open
        animation: the place and look checks need the dialog at rest. */
    void addModalOpenedWait (const juce::String& name, std::function<juce::Component*()> modal);

    // Window helpers.
    static juce::String rectText (int x, int y, int w, int h);
    static juce::String rectText (juce::Rectangle<int> r) { return rectText (r.getX(), r.getY(), r.getWidth(), r.getHeight()); }
    static juce::String boundsText (const juce::Rectangle<int>& r);
    static juce::String screenPixelHex (int x, int y);
    WinCaptionButtons* findWinCaptionButtons() const;
    static juce::Point<int> physicalPoint (juce::Component& c, juce::Point<int> p);

    // Groups.
    /** The labels of a profile's info rows, in row order. */
    static juce::StringArray profileInfoLabels (const ProfileModal& modal);

    // The real main window, which the window groups share.
    /** A top-level window that only fills itself with its colour. */
    struct PlainWindow : juce::Component
    {
        explicit PlainWindow (juce::Colour c) : colour (c) {}
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        juce::Colour colour;
    };
    /** Covers the primary display with a white window just behind the main window, which comes
        to the front; false, and no window, without a primary display. */
    bool placeBackdrop (std::unique_ptr<PlainWindow>& backdrop);
    /** The main window while the root view has a peer, else null. */
    juce::Component* mainWindow() const;
    /** The smallest perceived brightness (299 R + 587 G + 114 B) / 1000 of "RRGGBB" pixels
        separated by blanks; 255 for none. */
    static int darkestLuma (const juce::String& pixels);

    /** What one window capture compares: the client area read from the screen and the program's
        own drawing of it, both in physical pixels, and the notes on differing pixels. */
    struct WindowCapture
    {
        winframe::Probe probe;
        std::vector<juce::uint32> screen;
        int width = 0, height = 0;
        juce::Image app;
        juce::StringArray notes;
    };
    static bool pixelDiffers (const WindowCapture& capture, int x, int y);
    static void noteEdgeDifference (WindowCapture& capture, const char* where, int x, int y);
    /** Measures the main window in its present state against the monitor, the work area, the
        frame and the program's drawing, prints what it found and keeps a picture when
        RAVU_WINCAPS names a folder; false with the failures joined by "; ". */
    static bool captureWindowStates (juce::Component& content, const juce::String& label, const juce::String& fileStem,
                                     juce::String& failures);
    /** Screen pixels a capture neither compares nor counts; empty for none. */
    static juce::Rectangle<int> captureSkipRect;
    /** A window check made right after start: how many ran, whether one failed and why. */
    static int startupWindowChecks, startupWindowFailed;
    static juce::String startupWindowFailure;
    static juce::String macRectText (juce::Rectangle<double> r);
    static juce::String describeMacChrome (const macframe::Caps& caps);


    // Room helpers the room groups share.
    void clickLeaveButton();
    bool atHome() const;
    bool roomScreenShown() const;
    bool hasToastTitled (const juce::String& title) const;
    void clickRoomCard (juce::Component& card);

    /** Where the desktop shell fakes the system microphone permission for the self-test, and
        counts what the program asked of it. One per process; empty hooks in the plug-in. */
    struct MicPermissionHooks
    {
        /** From now on the system reports status; a prompt answers allowed when allowWhenAsked,
            else denied. The counters restart and the check runs as at start-up. */
        std::function<void (int status, bool allowWhenAsked)> fakeStatus;
        /** The system reports status and the check runs as when the program comes back to front. */
        std::function<void (int status)> returnWithStatus;
        int promptCount = 0, reopenCount = 0, systemSettingsCount = 0;
    };
    static MicPermissionHooks& micPermissionHooks();

    // Sidebar helpers the sidebar groups share.
    /** Waits for a public room to join directly, then joins it. */
    void addJoinOpenRoomSteps();
    /** Folds or unfolds the sidebar and waits, under the name, for its end width. */
    void addSidebarWidthSteps (bool collapse, const juce::String& name);
    /** Pixels darker than 0.75 perceived brightness in the square of half side 10 x scale around
        the point, in logical pixels (divided by the scale squared). */
    static int countDarkPixels (const juce::Image& image, float x, float y, float scale);
    // The room sidebar group's sequences.

    // The sidebar group's sequences.
    void addGoHomeSteps();

    /** Writes the image as name.png into the folder the variable names, making the folder when
        it is missing; false, and nothing written, when the variable is unset or the write fails. */
    static bool writeCapturePng (const juce::Image& image, const juce::String& name, const char* folderVariable = "RAVU_UICAPS");

    /** The notification list's popover: the room screen's while it shows one, else the lobby's;
        null when neither is open. */
    Popover* notificationPanel() const;



    juce::String describeDockCards() const;
    static void describeDockCard (juce::String& text, juce::Component& card, juce::Component& meterBox, const juce::String& label);
    MemberRowProbe memberRowOf (const juce::String& userId) const;
    bool selfMonitorSetting();
    bool sendMuted();

private:
    void print (const juce::String& line);
    void advance();

    core::RavuCore& core;
    juce::Component::SafePointer<RavuEditor> editorRef;
    juce::String keyword;
    std::vector<Step> steps;
    size_t current = 0;
    int failed = 0, passed = 0;
    juce::int64 stepStartMs = 0;
    bool stepStarted = false, done = false;
    juce::String section;
    juce::int64 eventTime = 0;

    template <typename>
    friend struct GroupState;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiSelfTest)
};

/** The base of a group's class, which holds the group's state and its named sequences: each
    step and wait added through it holds the state until the runner is done with it. The step
    API the sequences use most is at hand here; the rest is reached through t. */
template <typename Self>
struct GroupState : std::enable_shared_from_this<Self>
{
    explicit GroupState (UiSelfTest& owner) : t (owner), core (owner.core) {}

    UiSelfTest& t;
    core::RavuCore& core;

    void step (std::function<void()> action, int delayMs)
    {
        t.addStep ([keep = this->shared_from_this(), action] {
            if (action)
                action();
        }, delayMs);
    }
    void wait (const juce::String& name, std::function<bool()> until, int timeoutMs)
    {
        t.addWait (name, [keep = this->shared_from_this(), until] { return until(); }, timeoutMs);
    }
    void waitOr (const juce::String& name, std::function<bool()> until, int timeoutMs, std::function<void()> onTimeout)
    {
        auto keep = this->shared_from_this();
        t.addWaitOr (name, [keep, until] { return until(); }, timeoutMs, [keep, onTimeout] { onTimeout(); });
    }

    void check (bool ok, const juce::String& detail) { t.check (ok, detail); }
    bool expect (bool ok, const juce::String& what) { return t.expect (ok, what); }
    void info (const juce::String& text) { t.info (text); }
    void addSection (const juce::String& title) { t.addSection (title); }
    AppRoot* root() const { return t.root(); }
    HomeScreen* home() const { return t.home(); }
    JamScreen* jam() const { return t.jam(); }
    bool inRoom() const { return t.inRoom(); }
    void click (juce::Component& c, juce::Point<int> p = UiSelfTest::centre()) { t.click (c, p); }
    void hover (juce::Component& c, juce::Point<int> p = UiSelfTest::centre()) { t.hover (c, p); }
    bool pressKey (const juce::KeyPress& key) { return t.pressKey (key); }
    void typeText (const juce::String& text) { t.typeText (text); }
};

} // namespace ravu::ui
