#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The frameless main window: the whole window is the program's client area, the program draws
    its caption strip and buttons and answers which points are caption (dragged to move the
    window, double-clicked to maximise). The operations take the top-level window component and do
    nothing, or answer false or 0, for null. On X11 the window is created without the native title
    bar, resizes through the framework's border component, maximises through its peer and goes
    fullscreen in kiosk mode; the details of other systems' frames do nothing here. Only one
    window at a time is frameless. Message thread only. */
namespace ravu::winframe
{

/** What a point that is not on a resize border is: the program's, the drag area, or the place of
    the program's maximise button. */
enum class Region
{
    client = 0,
    caption = 1,
    maximiseButton = 2
};

struct Hooks
{
    /** Screen coordinates in physical pixels. */
    std::function<Region (int x, int y)> hitTest;
    /** Called asynchronously, at most once per burst, when the window's state, activation or
        display changed. */
    std::function<void()> onFrameChanged;
    /** The frame's own state of the maximise button: 0 none, 1 hovered, 2 pressed. */
    std::function<void (int state)> onMaximiseButtonState;
};

struct Insets
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

/** Makes the window frameless; false (the hooks dropped) for a window that is not on the desktop
    or has a native title bar. Installing on a second window takes the first one back. */
bool install (juce::Component* window, Hooks hooks);
void uninstall();
bool isInstalledOn (juce::Component* window);

bool isMaximised (juce::Component* window);
/** This process has the keyboard focus in one of its windows. */
bool isForeground (juce::Component* window);
/** Enters or leaves fullscreen; the bounds (and a maximised state) come back on leaving. */
void setFullscreen (juce::Component* window, bool fullscreen);
bool isFullscreen (juce::Component* window);
/** A frame detail of another system: always false here. */
bool needsWin10TopBorder (juce::Component* window);
/** The client area's size in physical pixels. */
bool clientSize (juce::Component* window, int& width, int& height);
/** The distances between the window's rectangle and its client area: none here. */
Insets frameInsets (juce::Component* window);
/** While locked, the frameless window keeps its position and size. */
void setGeometryLocked (juce::Component* window, bool locked);
/** Leaves the maximised state and hides the window (the caller shows it again); false when the
    window is not maximised. */
bool restoreFromMaximised (juce::Component* window);

/** Posted to the message loop, as a window command would be. */
void minimise (juce::Component* window);
void toggleMaximise (juce::Component* window);
void restore (juce::Component* window);
void close (juce::Component* window);

/** The system build that other systems' frame rules depend on: 0 here. */
int windowsBuildNumber();

/** Counters and results of the frameless state, for the window probes. */
struct FrameCounters
{
    int frameNotifications = 0;
    int stateChanges = 0;
};
FrameCounters frameCounters();

/** The caption hit test for a screen point in physical pixels, in the answers of a window
    system's non-client hit test (see HitCode). */
int hitTestCode (juce::Component* window, int x, int y);

/** The answers of hitTestCode. */
enum HitCode
{
    hitNowhere = 0,
    hitClient = 1,
    hitCaption = 2,
    hitMaxButton = 9,
    hitLeft = 10,
    hitRight = 11,
    hitTop = 12,
    hitTopLeft = 13,
    hitTopRight = 14,
    hitBottom = 15,
    hitBottomLeft = 16,
    hitBottomRight = 17
};

/** The width of the border band that resizes the window, in physical pixels. */
int resizeBorder (juce::Component* window);

} // namespace ravu::winframe
