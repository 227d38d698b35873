/*
 * Observes and drives the window as a separate X client would, next to the frame's own answers
 * about its state. The functions that read the screen or send input each open a connection for the
 * one call and close it on return, so they share no state. Those that send input end with a sync,
 * which returns once the server has handled the requests; the program's own event loop must still
 * run before the window reacts. Logical bounds from the framework are scaled to physical pixels
 * before they are reported.
 */
#include "ui/window/WindowProbes.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>

namespace ravu::winframe
{
namespace
{

/** A connection of its own to the display the program runs on, closed (and so flushed) when it goes. */
struct Connection
{
    // The display is null when no server can be reached, so each user checks it before anything
    // else.
    Connection() : display (XOpenDisplay (nullptr)) {}
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    // Needs an open display, because the macro reads through the pointer.
    Window root() const { return DefaultRootWindow (display); }

    Display* display;
};

// The scale of the display that holds the window, or 1 when none is found. The window must not be
// null.
float scaleOf (juce::Component* window)
{
    if (const auto* d = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds()))
        return (float) d->scale;
    return 1.0f;
}

juce::Rectangle<int> physical (juce::Rectangle<int> r, float scale)
{
    // Scales in floating point and rounds once at the end: a width of 333 at 1.25 is 416.25 and
    // becomes 416.
    return (r.toFloat() * scale).toNearestInt();
}

Window nativeWindow (juce::Component* window)
{
    // A null window and one without a peer both give None, which callers test before they send or
    // query anything.
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    return peer != nullptr ? (Window) (juce::pointer_sized_int) peer->getNativeHandle() : None;
}

/** How far a channel's mask is shifted, for reading pixels of any true-colour visual. */
int shiftOf (unsigned long mask)
{
    // A mask of 0xFF00 gives 8. A zero mask gives 0, where the loop would otherwise never end.
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

void key (Display* display, KeySym sym, bool down)
{
    // The server is given a key, not a symbol: the current keyboard layout decides which key
    // carries the symbol, and a modifier has to be pressed separately.
    XTestFakeKeyEvent (display, XKeysymToKeycode (display, sym), down ? True : False, CurrentTime);
}

/** Presses and releases the key, with Shift held around it when asked. */
void tap (Display* display, KeySym sym, bool shifted)
{
    if (shifted)
        key (display, XK_Shift_L, true);
    key (display, sym, true);
    key (display, sym, false);
    if (shifted)
        key (display, XK_Shift_L, false);
}

} // namespace

Probe probe (juce::Component* window)
{
    Probe p;
    // Without a peer there is nothing to measure, so the snapshot keeps its defaults.
    if (window == nullptr || window->getPeer() == nullptr)
        return p;
    const float scale = scaleOf (window);
    p.installed = isInstalledOn (window);
    p.fullscreen = isFullscreen (window);
    p.maximised = isMaximised (window);
    p.foreground = isForeground (window);
    p.window = physical (window->getScreenBounds(), scale);
    p.client = p.window; // the whole window is client area
    if (const auto* d = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds()))
    {
        p.monitor = physical (d->totalArea, scale);
        p.work = physical (d->userArea, scale);
        // 96 is the DPI at scale 1, so a scale of 1.5 reads as 144.
        p.dpi = juce::roundToInt (96.0 * d->scale);
    }
    p.border = juce::roundToInt ((float) resizeBorder (window) * scale);
    if (p.installed)
    {
        // The counters are asked for without naming a window, so they are copied only for one that
        // has the frame; others keep zeros.
        const auto counters = frameCounters();
        p.frameNotifications = counters.frameNotifications;
        p.stateChanges = counters.stateChanges;
        p.frameExtensionResult = 0;
    }
    // Both rectangles were scaled by the same factor and rounded the same way, so they can be
    // compared exactly.
    if (p.maximised && ! p.fullscreen)
        p.maximisedFitsWorkArea = p.window == p.work ? 1 : 0;
    p.system = juce::SystemStats::getOperatingSystemName();
    return p;
}

DwmProbe dwmProbe (juce::Component* window)
{
    DwmProbe p;
    if (isInstalledOn (window))
        p.attributeResult = 0;
    return p;
}

int hitTestAt (juce::Component* window, int x, int y)
{
    return hitTestCode (window, x, y);
}

std::vector<juce::uint32> readScreenPixels (int x, int y, int width, int height)
{
    std::vector<juce::uint32> pixels;
    const Connection c;
    if (c.display == nullptr || width <= 0 || height <= 0)
        return pixels;
    const juce::Rectangle<int> screen (DisplayWidth (c.display, DefaultScreen (c.display)),
                                       DisplayHeight (c.display, DefaultScreen (c.display)));
    // XGetImage raises an X error for an area outside the screen, so the rectangle is checked
    // first. On a screen 1920 wide, x = 1900 with width 20 passes and width 21 does not.
    if (! screen.contains (juce::Rectangle<int> (x, y, width, height)))
        return pixels;

    // XDestroyImage is a macro and cannot be given to the smart pointer directly.
    struct ImageDeleter
    {
        void operator() (XImage* i) const { XDestroyImage (i); }
    };
    std::unique_ptr<XImage, ImageDeleter> image (
        XGetImage (c.display, c.root(), x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap));
    if (image == nullptr)
        return pixels;
    const int rs = shiftOf (image->red_mask), gs = shiftOf (image->green_mask), bs = shiftOf (image->blue_mask);
    pixels.reserve ((size_t) width * (size_t) height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const unsigned long v = XGetPixel (image.get(), column, row);
            // With a red mask of 0xFF0000 the pixel 0x123456 gives 0x12. The three channels are
            // then put together as 0xFF123456, whatever order the visual stores them in.
            const auto channel = [v] (unsigned long mask, int shift) { return (juce::uint32) ((v & mask) >> shift) & 0xFF; };
            pixels.push_back (0xFF000000u | (channel (image->red_mask, rs) << 16) | (channel (image->green_mask, gs) << 8)
                              | channel (image->blue_mask, bs));
        }
    return pixels;
}

juce::String screenPixelsHex (int x, int y, int width, int height)
{
    juce::String text;
    // The mask drops the alpha and the padding restores leading zeros, so 0xFF0A0B0C becomes
    // "0A0B0C ". A failed read gives an empty text.
    for (const auto pixel : readScreenPixels (x, y, width, height))
        text << juce::String::toHexString ((int) (pixel & 0xFFFFFF)).paddedLeft ('0', 6).toUpperCase() << " ";
    return text;
}

void sendMouse (int x, int y, bool down, bool up)
{
    const Connection c;
    if (c.display == nullptr)
        return;
    // The screen number -1 means the one the pointer is on. The motion goes first because a button
    // event happens wherever the pointer is.
    XTestFakeMotionEvent (c.display, -1, x, y, CurrentTime);
    if (down)
        XTestFakeButtonEvent (c.display, Button1, True, CurrentTime);
    if (up)
        XTestFakeButtonEvent (c.display, Button1, False, CurrentTime);
    XSync (c.display, False);
}

void sendDoubleClick (int x, int y)
{
    const Connection c;
    if (c.display == nullptr)
        return;
    // Both clicks in one request stream: the server stamps them together, however late a busy
    // machine lets the sender run between them.
    XTestFakeMotionEvent (c.display, -1, x, y, CurrentTime);
    for (int click = 0; click < 2; ++click)
    {
        XTestFakeButtonEvent (c.display, Button1, True, CurrentTime);
        XTestFakeButtonEvent (c.display, Button1, False, CurrentTime);
    }
    XSync (c.display, False);
}

void sendKey (unsigned long keySym, bool shifted)
{
    const Connection c;
    if (c.display == nullptr)
        return;
    tap (c.display, keySym, shifted);
    XSync (c.display, False);
}

void sendText (const juce::String& text)
{
    const Connection c;
    if (c.display == nullptr)
        return;
    for (auto ch : text)
    {
        // "A" is sent as the key of "a" with Shift held. "!" keeps its own symbol, which leads to
        // the key that carries it, and needs Shift as well.
        const bool shifted = juce::CharacterFunctions::isUpperCase (ch) || juce::String ("~!@#$%^&*()_+{}|:\"<>?").containsChar (ch);
        tap (c.display, (KeySym) juce::CharacterFunctions::toLowerCase (ch), shifted); // a printable ASCII key's symbol is its code
    }
    XSync (c.display, False);
}

void sendAltSpace()
{
    const Connection c;
    if (c.display == nullptr)
        return;
    // Alt goes down first and up last, so the space counts as Alt+Space both when pressed and when
    // released.
    key (c.display, XK_Alt_L, true);
    key (c.display, XK_space, true);
    key (c.display, XK_space, false);
    key (c.display, XK_Alt_L, false);
    XSync (c.display, False);
}

void sendEscape()
{
    sendKey (XK_Escape);
}

// Uses XSendEvent instead of XTest, so the event bypasses the focus and the real keyboard state.
// Only the press is sent, with no release after it.
void postKeyDown (juce::Component* window, unsigned long keySym)
{
    const auto target = nativeWindow (window);
    const Connection c;
    if (c.display == nullptr || target == None)
        return;
    // Zeroing the event leaves its modifier state empty, so the key arrives without Shift, Ctrl or
    // Alt.
    XEvent event {};
    event.xkey.type = KeyPress;
    event.xkey.display = c.display;
    event.xkey.window = target;
    event.xkey.root = c.root();
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode (c.display, keySym);
    // Propagation is on: if no client listens for key presses on this window, the event moves up
    // to its ancestors.
    XSendEvent (c.display, target, True, KeyPressMask, &event);
    XSync (c.display, False);
}

std::vector<juce::Rectangle<int>> windowsAbove (juce::Component* window)
{
    std::vector<juce::Rectangle<int>> covered;
    auto own = nativeWindow (window);
    const Connection c;
    if (c.display == nullptr || own == None)
        return covered;

    // The stacking order is among the root's children: find the one that holds the window.
    Window rootReturn = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    // A window manager may have put the window inside a frame of its own. The loop climbs until
    // the parent is the root; a window directly below the root ends it on the first pass.
    for (Window w = own;; w = parent)
    {
        if (! XQueryTree (c.display, w, &rootReturn, &parent, &children, &count))
            return covered;
        // Only the parent matters while climbing, so the list of children is freed at every level.
        if (children != nullptr)
            XFree (children);
        if (parent == rootReturn || parent == None)
        {
            own = w;
            break;
        }
    }
    XWindowAttributes ownAttributes;
    if (! XGetWindowAttributes (c.display, own, &ownAttributes) || ! XQueryTree (c.display, c.root(), &rootReturn, &parent, &children, &count))
        return covered;
    const juce::Rectangle<int> ownArea (ownAttributes.x, ownAttributes.y, ownAttributes.width, ownAttributes.height);
    bool above = false;
    // XQueryTree lists the children from bottom to top, so whatever follows the window's own entry
    // lies above it.
    for (unsigned int i = 0; i < count; ++i)
    {
        if (children[i] == own)
        {
            above = true;
            continue;
        }
        XWindowAttributes a;
        // A window may have closed since the list was made, and an unmapped one covers nothing;
        // both are passed over.
        if (! above || ! XGetWindowAttributes (c.display, children[i], &a) || a.map_state != IsViewable)
            continue;
        // The position is the outer corner of the border but the size leaves the border out: a
        // width of 100 with a border of 2 covers 104 pixels.
        const auto overlap = ownArea.getIntersection ({ a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width });
        if (! overlap.isEmpty())
            covered.push_back (overlap);
    }
    if (children != nullptr)
        XFree (children);
    return covered;
}

void redrawNow (juce::Component* window)
{
    if (window == nullptr)
        return;
    // Marks the whole component as changed, so the peer has something to paint even if nothing was
    // pending.
    window->repaint();
    if (auto* peer = window->getPeer())
        peer->performAnyPendingRepaintsNow();
}

int setDpiOverride (int, bool)
{
    return (int) 0x80000000u;
}

} // namespace ravu::winframe
