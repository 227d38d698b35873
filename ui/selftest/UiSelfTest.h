#pragma once

#include "ui/app/RavuEditor.h"
#include "ui/toolkit/WinCaptionButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

namespace ravu::ui
{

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
        void (UiSelfTest::*build)();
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

    void buildSteps();
    void addStep (std::function<void()> action, int delayMs);
    void addWait (const juce::String& name, std::function<bool()> until, int timeoutMs);
    void addWaitOr (const juce::String& name, std::function<bool()> until, int timeoutMs, std::function<void()> onTimeout);
    void addSection (const juce::String& title);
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
    void hover (juce::Component& c, juce::Point<int> p = centre());
    void click (juce::Component& c, juce::Point<int> p = centre());
    void doubleClick (juce::Component& c, juce::Point<int> p = centre());
    void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to, int moves);
    bool pressKey (const juce::KeyPress& key);
    void typeText (const juce::String& text);

    // Finders and texts.
    static juce::Button* findButtonByText (juce::Component& parent, const juce::String& text);
    static juce::Button* findFirstButton (juce::Component& parent);
    /** The component itself or the first of its descendants that is a T, depth first. */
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
    void addMinimizeRoomSteps();
    void addClickSidebarItem (const juce::String& label);
    void addToastClosedWait();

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
    static void appendNarrowAudioControls (juce::String& text, juce::Component& container, const juce::String& label);
    int savedCardHeight = 0;

    // Window helpers.
    static juce::String rectText (int x, int y, int w, int h);
    static juce::String rectText (juce::Rectangle<int> r) { return rectText (r.getX(), r.getY(), r.getWidth(), r.getHeight()); }
    static juce::String boundsText (const juce::Rectangle<int>& r);
    static juce::String screenPixelHex (int x, int y);
    WinCaptionButtons* findWinCaptionButtons() const;
    static juce::Point<int> physicalPoint (juce::Component& c, juce::Point<int> p);

    // Groups.
    void addChromeTests();
    void addWinChromeTests();
    void addLeaveTests();
    void addMinimizeTests();
    void addResizeTests();
    void addChatTests();
    void addAooDropTests();
    void addRoomsTests();
    void addModalHeaderTests();
    void addCodeInputTests();
    void addUpdateNoticeTests();
    void addFriendAddTests();
    /** The user name of a seeded user who can be sent a friend request (empty without the fake). */
    juce::String pickFriendCandidate();
    void addCapacityTests();
    void addLatencyTests();
    void addProfileFooterTests();
    void addPhotoTests();
    juce::String avatarFriendId; // the photo group's friend with a photo

    // Room helpers the room groups share.
    void clickLeaveButton();
    bool atHome() const;
    bool roomScreenShown() const;
    /** The audio dock when the room screen and the dock are there; else the missing ones are reported. */
    AudioDock* expectRoomAndDock();
    bool hasToastTitled (const juce::String& title) const;
    void clickRoomCard (juce::Component& card);
    void addOverlayTests();
    void addDockTests();
    void addShortcutTests();

    int scratchInt = 0;
    juce::String scratchText1, scratchText2;

private:
    struct Minimize;
    void leaveStep1();
    void leaveStep2();
    void leaveStep3();
    void leaveStep4();
    void leaveStep5();
    void minimizeStep1 (Minimize&);
    void minimizeStep2();
    void minimizeStep3();
    void minimizeStep4();
    juce::Component* minimizeStep5 (Minimize&);
    void minimizeStep6 (Minimize&);
    bool minimizeStep7();
    void minimizeStep8 (Minimize&);
    void addEnterHostRoomSteps (std::shared_ptr<juce::String> target);
    int resizeStep1 (bool isPlugin, int requested) const;
    void resizeStep2 (int d, bool isPlugin);
    void resizeStep3 (bool isPlugin);
    void resizeStep4 (int d, bool isPlugin);
    void resizeStep5 (int d);
    int chatInputAreaHeight() const;
    static juce::String chatStep10 (int bytes);
    void chatStep1();
    void chatStep2();
    void chatStep3();
    void chatStep4();
    void chatStep5();
    void chatStep6();
    void chatStep7 (int countBefore);
    void chatStep8();
    void chatStep9();
    juce::String newestChatText() const;
    void pressReturn();
    void aooDropStep1 (const std::pair<juce::String, int>& saved);
    void roomsStep1 (core::Room& kept);
    juce::Component* roomsStep2 (const juce::String& roomId) const;
    struct WinChrome;
    void winChromeStep1 (WinChrome&);
    void winChromeStep2 (WinChrome&);
    void winChromeStep3 (WinChrome&);
    void winChromeStep4 (WinChrome&);
    void winChromeStep5 (WinChrome&);
    void winChromeStep6 (WinChrome&);
    void winChromeStep7 (WinChrome&);
    void winChromeStep8 (WinChrome&);
    void winChromeStep9 (WinChrome&);

    struct Shortcuts;
    void shortcutsStep1 (Shortcuts&);
    void shortcutsStep2();
    void shortcutsStep3 (Shortcuts&, const juce::String& label, bool sendFlips, bool muteFlips, float masterChange);
    void shortcutsStep4();
    void shortcutsStep5 (Shortcuts&);
    struct Overlay;
    bool overlayStep1();
    void overlayStep2 (juce::Component* layer, const juce::String& label);
    void overlayStep3();
    void overlayStep4 (Overlay&);
    void overlayStep5 (Overlay&, const juce::String& label);
    Toast* overlayStep6();
    void overlayStep7 (Overlay&);
    void overlayStep8 (Overlay&);
    void overlayStep9 (Overlay&);

    struct Dock;
    void dockStep1 (Dock&);
    void dockStep2 (Dock&);
    void dockStep3 (Dock&);
    void dockStep4();
    void dockStep5 (Dock&);
    void dockStep6 (Dock&);
    void dockStep7 (Dock&);
    void dockStep8();
    void dockStep9 (Dock&);
    void dockStep10 (const juce::String& label);
    void dockStep11();
    void dockStep12 (Dock&);
    void dockStep13 (const juce::String& label);
    void dockStep14 (Dock&);
    void dockStep15();
    void dockStep16();
    int homeListBottomGap() const;
    void printRepaintCounts (Dock&, const juce::String& label);
    juce::String describeDockCards() const;
    static void describeDockCard (juce::String& text, juce::Component& card, juce::Component& meterBox, const juce::String& label);
    void addShortcutKeyStep (std::shared_ptr<Shortcuts>, const juce::KeyPress& key);
    void addShortcutEffectCheck (std::shared_ptr<Shortcuts>, const juce::String& label, bool sendFlips, bool muteFlips, float masterChange);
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiSelfTest)
};

} // namespace ravu::ui
