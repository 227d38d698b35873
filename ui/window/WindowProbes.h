#pragma once

#include "ui/window/WinFrame.h"

#include <vector>

/** The self-test's view of the frameless window from outside: snapshots of its state, screen
    pixels, hit-test answers and real mouse and keyboard input (XTest on X11). Coordinates are
    physical screen pixels; keys are X key symbols. Message thread only; the input functions act
    on the real display. */
namespace ravu::winframe
{

/** A snapshot of a window. Frame details of other systems read 0 here. */
struct Probe
{
    bool installed = false, maximised = false, foreground = false;
    juce::Rectangle<int> window, client, monitor, work;
    int dpi = 0;
    int border = 0;
    int nonClientSizeCalcs = 0, systemMenuOpenings = 0, maximiseButtonClicks = 0, frameNotifications = 0,
        suppressedCaptionRedraws = 0;
    Insets frameInsets;
    bool fullscreen = false, windows11 = false, needsTopBorder = false;
    Insets resizeInsets;
    int snapStep = 1;
    int frameExtensionResult = 1;
    int win10BorderPaints = 0;
    int stateChanges = 0;
    /** -1 unless maximised and not fullscreen; then 1 when the window is exactly its monitor's work area. */
    int maximisedFitsWorkArea = -1;
    juce::String system;
};

/** The desktop compositor's view of a window: nothing of it exists here, every field reads 0
    but the attribute result, which reads 1 for a window that is not the frameless one. */
struct DwmProbe
{
    bool compositionEnabled = false, nonClientRendering = false;
    juce::Rectangle<int> extendedFrame;
    int style = 0, extendedStyle = 0, classStyle = 0;
    int colourisation = 0, colourPrevalence = 0, buildNumber = 0;
    juce::uint32 borderColour = 0;
    int attributeResult = 1;
};

Probe probe (juce::Component* window);
DwmProbe dwmProbe (juce::Component* window);

/** The frame's hit-test answer (a HitCode) for the screen point. */
int hitTestAt (juce::Component* window, int x, int y);

/** The screen's pixels in the rectangle, row by row as opaque ARGB; empty when a size is not
    positive or the rectangle leaves the screen. */
std::vector<juce::uint32> readScreenPixels (int x, int y, int width, int height);
/** The same pixels as "RRGGBB " one after another. */
juce::String screenPixelsHex (int x, int y, int width, int height);

/** Moves the real pointer to the point, then presses, releases or both (in that order) the left
    button; with neither it only moves. */
void sendMouse (int x, int y, bool down, bool up);
/** Moves the real pointer to the point and clicks the left button twice, well within the
    double-click time. */
void sendDoubleClick (int x, int y);
/** Presses and releases the key, with Shift held around it when asked. */
void sendKey (unsigned long keySym, bool shifted = false);
/** Types printable ASCII text as real keys, with Shift held where a US keyboard needs it. */
void sendText (const juce::String& text);
constexpr unsigned long f11Key = 0xFFC8; // the key symbol of F11
/** Alt+Space, which opens a window's menu where the window manager has one. */
void sendAltSpace();
void sendEscape();
/** Delivers a key press straight to the window, whatever has the keyboard focus. */
void postKeyDown (juce::Component* window, unsigned long keySym);

/** The parts of the window covered by windows above it in the stacking order. */
std::vector<juce::Rectangle<int>> windowsAbove (juce::Component* window);
/** Paints the window's pending changes at once. */
void redrawNow (juce::Component* window);

/** The system's logical DPI override; X11 has none, so nothing changes and the answer is
    0x80000000, "cannot be read". */
int setDpiOverride (int value, bool readOnly);

} // namespace ravu::winframe
