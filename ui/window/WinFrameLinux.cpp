/*
 * Runs the one frameless window: moves it on caption drags, switches its maximised and fullscreen
 * states and answers hit tests. install() fills the process-wide FrameState and creates a
 * FrameWatcher, whose mouse, key, component and frame-tick callbacks act on the window and lead to
 * updateState(). That compares the window with what was last seen and posts a merged notification
 * to the onFrameChanged hook. Minimise, maximise, restore and close go through post() and run
 * later on the message loop, while setFullscreen() and restoreFromMaximised() act at once.
 */
#include "ui/window/WinFrame.h"

#include "ui/toolkit/FrameTicker.h"
#include "ui/window/WindowManagerHints.h"

namespace ravu::winframe
{
namespace
{

juce::ResizableWindow* resizable (juce::Component* window)
{
    return dynamic_cast<juce::ResizableWindow*> (window);
}

// The framework works in logical coordinates, the hooks and hit codes in physical pixels; this
// factor converts between them, and is 1 when no display is found.
float displayScale (juce::Point<int> logicalPoint)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (logicalPoint))
        return (float) display->scale;
    return 1.0f;
}

// The framework's "full screen" flag means maximised here. Real fullscreen is kiosk mode and is
// tracked in FrameState::fullscreen.
bool peerMaximised (juce::Component* window)
{
    if (auto* r = resizable (window))
        return r->isFullScreen();
    auto* peer = window->getPeer();
    return peer != nullptr && peer->isFullScreen();
}

void setPeerMaximised (juce::Component* window, bool maximised)
{
    if (auto* r = resizable (window))
        r->setFullScreen (maximised);
    else if (auto* peer = window->getPeer())
        peer->setFullScreen (maximised);
}

bool minimised (juce::Component* window)
{
    auto* peer = window->getPeer();
    return peer != nullptr && peer->isMinimised();
}

/** Watches the frameless window: caption drags and double clicks, F11, the geometry lock, the
    size limits in the window manager's hints, and changes of state and activation, which it
    reports once per burst. The display tells the framework of no minimising and of no activation
    without a focused component, so the watcher looks ten times a second, on the window's frame
    ticks rather than a timer of its own. */
class FrameWatcher : public juce::MouseListener,
                     public juce::KeyListener,
                     public juce::ComponentListener
{
public:
    explicit FrameWatcher (juce::Component& w)
        : window (&w), hints (w), frameTick (std::make_unique<ui::FrameTicker> (w, 100, [this] { updateState(); }))
    {
        // The true argument subscribes to nested children as well, so presses on components inside
        // the window also reach mouseDown().
        window->addMouseListener (this, true);
        window->addKeyListener (this);
        window->addComponentListener (this);
    }

    ~FrameWatcher() override
    {
        // The SafePointer is null once the window is deleted, and then there is nothing left to
        // unsubscribe from.
        if (window != nullptr)
        {
            window->removeMouseListener (this);
            window->removeKeyListener (this);
            window->removeComponentListener (this);
        }
    }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override
    {
        // Motion that reached the window while it moved may have been dropped; the release puts
        // the window where the pointer let go.
        mouseDrag (e);
        dragging = false;
    }
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    bool keyStateChanged (bool, juce::Component*) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    // The ticker is attached to the window, so it goes before the window does; the watcher itself
    // stays until uninstall() or the next install().
    void componentBeingDeleted (juce::Component&) override { frameTick.reset(); }

    void updateState();
    void scheduleNotification();

    juce::Component::SafePointer<juce::Component> window;
    WindowManagerHints hints;
    bool locked = false;
    juce::Rectangle<int> lockedBounds;

private:
    static juce::Point<int> pointerNow();

    std::unique_ptr<ui::FrameTicker> frameTick;

    bool dragging = false;
    juce::Point<int> dragStartMouse, dragStartWindow;
    bool f11Held = false;
    bool wasActive = false;
    bool restoringLock = false;
};

/** The process-wide frameless state: the one installed window and what it reports. */
struct FrameState
{
    juce::Component* window = nullptr;
    Hooks hooks;
    std::unique_ptr<FrameWatcher> watcher;
    bool fullscreen = false;
    bool maximisedBeforeFullscreen = false;
    bool notificationPending = false;
    // 0 normal, 1 maximised, 2 fullscreen, 3 minimised. The initial -1 matches none of them, so
    // the first updateState() after an install counts as a change and notifies.
    int stateCode = -1;
    FrameCounters counters;
};

FrameState& state()
{
    static FrameState s;
    return s;
}

bool installed (juce::Component* window)
{
    // The raw window pointer can outlast its component. The watcher's SafePointer is what tells
    // whether the window still exists.
    auto& s = state();
    return window != nullptr && s.window == window && s.watcher != nullptr && s.watcher->window != nullptr;
}

/** The caption answer of the hook for a point in logical screen coordinates. */
Region regionAt (juce::Point<int> screen)
{
    const auto& hook = state().hooks.hitTest;
    if (! hook)
        return Region::client;
    // At scale 1.5 the logical point (100, 50) reaches the hook as (150, 75).
    const float scale = displayScale (screen);
    return hook (juce::roundToInt ((float) screen.x * scale), juce::roundToInt ((float) screen.y * scale));
}

void FrameWatcher::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the resize border are left to the framework's border component, which would
    // otherwise compete with a caption drag.
    dragging = false;
    if (window == nullptr || ! e.mods.isLeftButtonDown() || state().fullscreen
        || dynamic_cast<juce::ResizableBorderComponent*> (e.eventComponent) != nullptr)
        return;
    const auto screen = e.getScreenPosition();
    if (regionAt (screen) != Region::caption)
        return;
    // Tested before the maximised check below, so a double click can also bring a maximised window
    // back. The lock is checked later, when the posted command runs.
    if (e.getNumberOfClicks() >= 2)
    {
        toggleMaximise (window);
        return;
    }
    if (locked || peerMaximised (window))
        return;
    dragging = true;
    dragStartMouse = pointerNow();
    dragStartWindow = window->getPosition();
}

juce::Point<int> FrameWatcher::pointerNow()
{
    // Asked of the display server over the framework's own connection, in the windows' measure:
    // an event's position is relative to its window, which is stale while the window moves.
    return juce::Desktop::getMousePosition();
}

void FrameWatcher::mouseDrag (const juce::MouseEvent&)
{
    // Computed from the start of the drag rather than step by step, so dropped motion adds no
    // error. A window from (200, 100) with the pointer going from (250, 110) to (300, 130) lands
    // at (250, 120).
    if (dragging && window != nullptr)
        window->setTopLeftPosition (dragStartWindow + pointerNow() - dragStartMouse);
}

bool FrameWatcher::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::F11Key)
        return false;
    if (! f11Held) // a key held down repeats; it toggles once
    {
        f11Held = true;
        setFullscreen (window, ! state().fullscreen);
    }
    // Repeats are consumed too, so a held F11 does not pass on to other key handlers.
    return true;
}

bool FrameWatcher::keyStateChanged (bool, juce::Component*)
{
    // Releasing the key re-arms the toggle; answering false lets other listeners see the change as
    // well.
    if (! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::F11Key))
        f11Held = false;
    return false;
}

void FrameWatcher::componentMovedOrResized (juce::Component& c, bool, bool)
{
    // setBounds() can report back here. The flag stops the nested call from trying again when the
    // window still does not have the locked bounds.
    if (locked && ! restoringLock && c.getBounds() != lockedBounds)
    {
        const juce::ScopedValueSetter<bool> restoring (restoringLock, true);
        c.setBounds (lockedBounds);
    }
    updateState();
}

void FrameWatcher::updateState()
{
    if (window == nullptr)
    {
        // The window went without uninstalling: forget it, keep the hooks until the next install.
        state().window = nullptr;
        return;
    }
    // The framework drops the size limits at each move and as it first paints a new window.
    hints.writeSizeLimits();
    auto& s = state();
    // The order sets which state wins: a maximised window that is minimised reports 3, and a
    // fullscreen one reports 2 whatever its peer says.
    const int code = s.fullscreen ? 2 : minimised (window) ? 3 : peerMaximised (window) ? 1 : 0;
    const bool active = isForeground (window);
    // A change of state and of activation in the same look share one notification; wasActive is
    // updated either way.
    if (code != s.stateCode)
    {
        s.stateCode = code;
        ++s.counters.stateChanges;
        scheduleNotification();
    }
    else if (active != wasActive)
    {
        scheduleNotification();
    }
    wasActive = active;
}

void FrameWatcher::scheduleNotification()
{
    auto& s = state();
    if (s.notificationPending)
        return;
    s.notificationPending = true;
    juce::MessageManager::callAsync ([]
    {
        auto& st = state();
        ++st.counters.frameNotifications;
        // Cleared before the hook runs, so a change made inside the hook can post another
        // notification. The hook is looked up at this moment, so after an uninstall nothing is
        // called.
        st.notificationPending = false;
        if (st.window != nullptr && st.hooks.onFrameChanged)
            st.hooks.onFrameChanged();
    });
}

/** Runs a window command on the message loop, after whatever posted it has finished. */
void post (juce::Component* window, std::function<void (juce::Component*)> command)
{
    if (window == nullptr)
        return;
    // The SafePointer drops the command when the window is deleted before the message loop reaches
    // it.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (window), command]
    {
        if (auto* w = safe.getComponent())
            command (w);
    });
}

} // namespace

bool install (juce::Component* window, Hooks hooks)
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0)
        return false;

    auto& s = state();
    // Installing again on the same window swaps the hooks and keeps its fullscreen state, lock and
    // counters.
    if (installed (window))
    {
        s.hooks = std::move (hooks);
        return true;
    }
    uninstall();

    // The reset also zeroes the counters. Window and hooks must be set before the watcher's first
    // updateState(), which reads this state.
    s = {};
    s.window = window;
    s.hooks = std::move (hooks);
    if (auto* r = resizable (window))
    {
        r->setDraggable (false); // the caption hit test decides what drags
        r->setResizable (true, false);
    }
    s.watcher = std::make_unique<FrameWatcher> (*window);
    s.watcher->updateState();
    s.watcher->hints.writeIdentity();
    return true;
}

void uninstall()
{
    auto& s = state();
    // The hooks go first, so leaving fullscreen below calls nothing back. The watcher goes after
    // that step, because setFullscreen() does nothing without it.
    s.hooks = {};
    if (s.window != nullptr && installed (s.window) && s.fullscreen)
        setFullscreen (s.window, false);
    s.watcher.reset();
    s.window = nullptr;
}

bool isInstalledOn (juce::Component* window)
{
    return installed (window);
}

bool isMaximised (juce::Component* window)
{
    return window != nullptr && ! isFullscreen (window) && peerMaximised (window);
}

bool isForeground (juce::Component* window)
{
    if (window == nullptr)
        return false;
    // Focus in any window of the process counts, so a dialog of the program leaves the main window
    // active. The argument is just tested for null.
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (juce::ComponentPeer::getPeer (i)->isFocused())
            return true;
    return false;
}

void setFullscreen (juce::Component* window, bool fullscreen)
{
    auto& s = state();
    if (! installed (window) || s.fullscreen == fullscreen || s.watcher->locked)
        return;
    auto& desktop = juce::Desktop::getInstance();
    if (fullscreen)
    {
        // Remembered before the maximised state is dropped, since leaving fullscreen decides by it
        // whether to maximise again.
        s.maximisedBeforeFullscreen = peerMaximised (window);
        if (minimised (window))
            window->getPeer()->setMinimised (false);
        if (s.maximisedBeforeFullscreen)
            setPeerMaximised (window, false);
        // Set before the kiosk call, so an updateState() triggered by the resize already sees
        // fullscreen.
        s.fullscreen = true;
        desktop.setKioskModeComponent (window, false);
    }
    else
    {
        s.fullscreen = false;
        desktop.setKioskModeComponent (nullptr, false);
        if (s.maximisedBeforeFullscreen)
            setPeerMaximised (window, true);
    }
    s.watcher->updateState();
}

bool isFullscreen (juce::Component* window)
{
    return installed (window) && state().fullscreen;
}

bool needsWin10TopBorder (juce::Component*)
{
    return false;
}

bool clientSize (juce::Component* window, int& width, int& height)
{
    if (window == nullptr || window->getPeer() == nullptr)
        return false;
    // The display under the window's centre decides the scale when the window spans two displays.
    const float scale = displayScale (window->getScreenBounds().getCentre());
    width = juce::roundToInt ((float) window->getWidth() * scale);
    height = juce::roundToInt ((float) window->getHeight() * scale);
    return true;
}

Insets frameInsets (juce::Component*)
{
    return {};
}

void setGeometryLocked (juce::Component* window, bool locked)
{
    if (! installed (window))
        return;
    auto& watcher = *state().watcher;
    watcher.locked = locked;
    // Taken at each call, so locking again adopts the current bounds; after unlocking the value is
    // not used.
    watcher.lockedBounds = window->getBounds();
}

bool restoreFromMaximised (juce::Component* window)
{
    // isMaximised() is false in fullscreen, so a fullscreen window is neither restored nor hidden
    // here.
    if (! installed (window) || ! isMaximised (window))
        return false;
    // Restored before it is hidden: a window manager that lets go of a hidden window puts it
    // back where its frame was last.
    setPeerMaximised (window, false);
    window->setVisible (false);
    return true;
}

void minimise (juce::Component* window)
{
    post (window, [] (juce::Component* w)
    {
        if (auto* peer = w->getPeer())
            peer->setMinimised (true);
    });
}

void toggleMaximise (juce::Component* window)
{
    post (window, [] (juce::Component* w)
    {
        // Checked when the command runs, so a lock set after posting still holds.
        if (installed (w) && state().watcher->locked)
            return;
        if (isFullscreen (w))
        {
            // Leaving fullscreen for a maximised window; a restore would only leave fullscreen.
            setFullscreen (w, false);
            // Needed for a window that was not maximised before fullscreen, which setFullscreen()
            // would bring back at its normal size.
            setPeerMaximised (w, true);
            return;
        }
        setPeerMaximised (w, ! peerMaximised (w));
    });
}

void restore (juce::Component* window)
{
    // One step per call: a window that was maximised before fullscreen comes back maximised, and a
    // second call returns it to normal size. minimised() is true only with a peer, so the peer can
    // be used directly.
    post (window, [] (juce::Component* w)
    {
        if (isFullscreen (w))
            setFullscreen (w, false);
        else if (minimised (w))
            w->getPeer()->setMinimised (false);
        else if (peerMaximised (w))
            setPeerMaximised (w, false);
    });
}

void close (juce::Component* window)
{
    // Goes through the window's own close handler, which decides what closing means.
    post (window, [] (juce::Component* w) { w->userTriedToCloseWindow(); });
}

int windowsBuildNumber()
{
    return 0;
}

FrameCounters frameCounters()
{
    return state().counters;
}

int resizeBorder (juce::Component* window)
{
    auto* r = resizable (window);
    // The left thickness stands for the whole border; hitTestCode() applies it to all four sides.
    return r != nullptr && r->isResizable() ? r->getBorderThickness().getLeft() : 0;
}

int hitTestCode (juce::Component* window, int x, int y)
{
    if (window == nullptr || window->getPeer() == nullptr)
        return hitNowhere;
    const float scale = displayScale (window->getScreenBounds().getCentre());
    const auto r = (window->getScreenBounds().toFloat() * scale).toNearestInt();
    if (! r.contains (x, y))
        return hitNowhere;
    if (isFullscreen (window))
        return hitClient;
    // A maximised or minimised window has no resize band, so its edge points fall through to the
    // caption test.
    if (! peerMaximised (window) && ! minimised (window))
    {
        // Corners reach twice the border width along each edge, which makes them easier to grab.
        // With a border of 5 at scale 2, d is 10 and c is 20: a point 8 below the top and 15 from
        // the left gives hitTopLeft.
        const int d = juce::roundToInt ((float) resizeBorder (window) * scale), c = 2 * d;
        const bool nearLeft = x < r.getX() + c, nearRight = x >= r.getRight() - c;
        if (y < r.getY() + d)
            return nearLeft ? hitTopLeft : nearRight ? hitTopRight : hitTop;
        if (y >= r.getBottom() - d)
            return nearLeft ? hitBottomLeft : nearRight ? hitBottomRight : hitBottom;
        const bool nearTop = y < r.getY() + c, nearBottom = y >= r.getBottom() - c;
        if (x < r.getX() + d)
            return nearTop ? hitTopLeft : nearBottom ? hitBottomLeft : hitLeft;
        if (x >= r.getRight() - d)
            return nearTop ? hitTopRight : nearBottom ? hitBottomRight : hitRight;
    }
    if (! installed (window) || ! state().hooks.hitTest)
        return hitClient;
    // The point is passed on unscaled, because the hook also takes physical pixels.
    return state().hooks.hitTest (x, y) == Region::caption ? hitCaption : hitClient;
}

} // namespace ravu::winframe
