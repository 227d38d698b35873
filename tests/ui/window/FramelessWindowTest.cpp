#include "XServer.h"
#include "engine/MessagePump.h"

#include "ui/toolkit/WinCaptionButtons.h"
#include "ui/window/QueuedEventWake.h"
#include "ui/window/WindowManagerHints.h"
#include "ui/window/WindowProbes.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <dlfcn.h>

namespace
{
int displaysOpened = 0;
}

// Counts the X connections this process opens; the framework's own connection is opened through
// its own symbol table and is not counted.
extern "C" Display* XOpenDisplay (_Xconst char* name)
{
    using Open = Display* (*) (_Xconst char*);
    static const auto real = reinterpret_cast<Open> (dlsym (RTLD_NEXT, "XOpenDisplay"));
    ++displaysOpened;
    return real (name);
}

namespace ravu::winframe
{
namespace
{

using test::pumpMessagesUntil;

/** Red content under a 40-pixel caption strip with the drawn caption buttons at its right. */
struct Content : juce::Component
{
    Content()
    {
        addAndMakeVisible (buttons);
        setWantsKeyboardFocus (true);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    void resized() override { buttons.placeWithin (getLocalBounds().removeFromTop (51)); }

    ui::WinCaptionButtons buttons;
};

/** A frameless window on the test's display with openbox managing it. */
struct FramelessFixture : ::testing::Test
{
    FramelessFixture()
    {
        window.setContentNonOwned (&content, false);
        window.setBounds (start);
        window.addToDesktop();
        window.setVisible (true);
        Hooks hooks;
        hooks.hitTest = [this] (int x, int y)
        {
            const auto local = window.getLocalPoint (nullptr, juce::Point<int> (x, y));
            const bool onButtons = content.buttons.getScreenBounds().contains (x, y);
            return local.y < 40 && ! onButtons ? Region::caption : Region::client;
        };
        hooks.onFrameChanged = [this] { ++frameChanges; };
        installed = install (&window, std::move (hooks));
        content.buttons.onClose = [this] { ++closeClicks; };
        // Mapped, placed and painted: the red content is on the screen. The window manager may
        // place a window its own way as it maps it; the window is then put back.
        // A window mapped while the window manager is still starting can stay unmapped: it is
        // shown again.
        auto nextTry = juce::Time::getMillisecondCounter() + 500;
        shown = pumpMessagesUntil ([this, &nextTry]
        {
            if (window.isShowing() && window.getScreenBounds() != start)
                window.setBounds (start);
            if (screenPixelsHex (start.getCentreX(), start.getCentreY(), 1, 1) == "FF0000 ")
                return probe (&window).window == start;
            if (juce::Time::getMillisecondCounter() > nextTry)
            {
                nextTry += 500;
                window.setVisible (false);
                window.setVisible (true);
                redrawNow (&window);
            }
            return false;
        }, 10000);
    }
    ~FramelessFixture() override
    {
        // A release still on its way would reach the next window as a button held down.
        pumpMessagesUntil ([] { return ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); }, 10000);
        uninstall();
    }

    /** The window manager starved by a loaded machine answers late: the limit is generous. */
    bool settlesAt (juce::Rectangle<int> bounds)
    {
        return pumpMessagesUntil ([&] { return window.getScreenBounds() == bounds; }, 30000);
    }

    void click (juce::Point<int> p)
    {
        sendMouse (p.x, p.y, true, true);
        pumpMessagesUntil ([] { return false; }, 100);
    }

    std::string whereItIs() const
    {
        return (window.getScreenBounds().toString() + " shows " + screenPixelsHex (start.getCentreX(), start.getCentreY(), 1, 1))
            .toStdString();
    }

    juce::Rectangle<int> screenArea (bool whole) const
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return whole ? display->totalArea : display->userArea;
    }

    test::WindowManager manager;
    const juce::Rectangle<int> start { 100, 120, 600, 400 };
    Content content;
    juce::ResizableWindow window { "Ravu", juce::Colours::white, false };
    QueuedEventWake queueWake { window }; // as the program's window has
    bool installed = false, shown = false;
    int frameChanges = 0, closeClicks = 0;
};

TEST_F (FramelessFixture, InstallsOnAFramelessWindowAndProbesIt)
{
    ASSERT_TRUE (manager.ready());
    ASSERT_TRUE (installed);
    ASSERT_TRUE (shown) << whereItIs();
    const auto p = probe (&window);
    EXPECT_TRUE (p.installed);
    EXPECT_FALSE (p.maximised);
    EXPECT_FALSE (p.fullscreen);
    EXPECT_EQ (p.client, start);
    EXPECT_EQ (p.monitor, juce::Rectangle<int> (0, 0, 1280, 800));
    EXPECT_EQ (p.dpi, 96);
    EXPECT_EQ (p.maximisedFitsWorkArea, -1);
    EXPECT_EQ (p.frameExtensionResult, 0);
    EXPECT_FALSE (needsWin10TopBorder (&window));
    EXPECT_EQ (setDpiOverride (120, true), (int) 0x80000000u);

    // Caption, client and the resize band, as a non-client hit test answers them.
    EXPECT_EQ (hitTestAt (&window, 300, 140), hitCaption);
    EXPECT_EQ (hitTestAt (&window, 300, 300), hitClient);
    EXPECT_EQ (hitTestAt (&window, 300, 121), hitTop);
    EXPECT_EQ (hitTestAt (&window, 101, 121), hitTopLeft);
    EXPECT_EQ (hitTestAt (&window, 698, 300), hitRight);
    EXPECT_EQ (hitTestAt (&window, 690, 140), hitClient); // the caption buttons
    EXPECT_EQ (hitTestAt (&window, 50, 50), hitNowhere);

    // A window with a native title bar cannot be made frameless.
    juce::ResizableWindow native ("native", true);
    native.setUsingNativeTitleBar (true);
    native.setBounds (10, 10, 100, 100);
    EXPECT_FALSE (install (&native, {}));
    EXPECT_TRUE (isInstalledOn (&window));
}

TEST_F (FramelessFixture, ScreenPixelsAndSyntheticClicksReachTheWindow)
{
    ASSERT_TRUE (shown) << whereItIs();
    redrawNow (&window);
    EXPECT_TRUE (pumpMessagesUntil ([] { return screenPixelsHex (300, 300, 1, 1) == "FF0000 "; }, 10000))
        << screenPixelsHex (300, 300, 1, 1);
    EXPECT_EQ (readScreenPixels (300, 300, 2, 3).size(), 6u);
    EXPECT_TRUE (readScreenPixels (1279, 0, 2, 1).empty());
    EXPECT_TRUE (readScreenPixels (0, 0, 0, 5).empty());

    // The close button sits at the content's top right; its callback runs on a real click.
    const auto close = content.buttons.getScreenBounds().getCentre().translated (46, 0);
    click (close);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return closeClicks == 1; }, 10000));
    // Only moving the pointer presses nothing.
    sendMouse (close.x, close.y, false, false);
    pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_EQ (closeClicks, 1);
    EXPECT_TRUE (windowsAbove (&window).empty());
}

TEST_F (FramelessFixture, CaptionDragMovesTheWindow)
{
    ASSERT_TRUE (shown) << whereItIs();
    // Connections opened while the window handles the events, not by the synthetic input itself.
    int openedByTheWindow = 0;
    const auto pump = [&] (std::function<bool()> done, int ms)
    {
        const int before = displaysOpened;
        const bool reached = pumpMessagesUntil (std::move (done), ms);
        openedByTheWindow += displaysOpened - before;
        return reached;
    };
    sendMouse (300, 140, true, false);
    // The press is taken before the pointer moves on: the drag starts from where the pointer is then.
    pump ([] { return juce::ModifierKeys::currentModifiers.isLeftButtonDown(); }, 10000);
    // Each step waits for the window, as a hand would. A motion that reaches the window while the
    // window manager is still placing it from the last one may be dropped (the release puts the
    // window right); a hand that sees the window lag keeps moving, so the pointer goes a pixel
    // aside and back (the server reports no motion to where the pointer already is).
    for (int step = 1; step <= 5; ++step)
    {
        const auto target = start.getPosition() + juce::Point<int> (30, 20) * step;
        bool reached = false;
        for (int tries = 0; tries < 10 && ! reached; ++tries)
        {
            if (tries > 0)
                sendMouse (301 + 30 * step, 140 + 20 * step, false, false);
            sendMouse (300 + 30 * step, 140 + 20 * step, false, false);
            reached = pump ([&] { return window.getScreenPosition() == target; }, 1000);
        }
        EXPECT_TRUE (reached) << step << ": " << window.getScreenBounds().toString();
    }
    sendMouse (450, 240, false, true);
    EXPECT_TRUE (pump ([&] { return window.getScreenBounds() == start.translated (150, 100); }, 10000))
        << window.getScreenBounds().toString();
    EXPECT_EQ (openedByTheWindow, 0);

    // A drag that starts in the client area moves nothing.
    pumpMessagesUntil ([] { return false; }, 200);
    const auto moved = window.getScreenBounds();
    sendMouse (400, 400, true, false);
    sendMouse (500, 450, false, false);
    sendMouse (500, 450, false, true);
    pumpMessagesUntil ([] { return false; }, 200);
    EXPECT_EQ (window.getScreenBounds(), moved);
}

TEST_F (FramelessFixture, BordersResizeTheWindow)
{
    ASSERT_TRUE (shown) << whereItIs();
    const int border = probe (&window).border;
    ASSERT_GT (border, 0);
    const int edgeX = start.getRight() - 2, y = start.getCentreY();
    EXPECT_EQ (hitTestAt (&window, edgeX, y), hitRight);
    sendMouse (edgeX, y, true, false);
    for (int step = 1; step <= 4; ++step) // each step waits for the window, as a hand would
    {
        sendMouse (edgeX + 25 * step, y, false, false);
        pumpMessagesUntil ([&] { return window.getWidth() == start.getWidth() + 25 * step; }, 10000);
    }
    sendMouse (edgeX + 100, y, false, true);
    EXPECT_TRUE (settlesAt (start.withWidth (start.getWidth() + 100))) << window.getScreenBounds().toString();
}

TEST_F (FramelessFixture, MaximiseFillsTheWorkAreaAndRestoreReturns)
{
    ASSERT_TRUE (shown) << whereItIs();
    const int changesBefore = probe (&window).stateChanges;
    toggleMaximise (&window);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return isMaximised (&window); }, 10000));
    ASSERT_TRUE (settlesAt (screenArea (false)));
    auto p = probe (&window);
    EXPECT_TRUE (p.maximised);
    EXPECT_EQ (p.maximisedFitsWorkArea, 1);
    EXPECT_GT (p.stateChanges, changesBefore);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return frameChanges > 0; }, 30000));

    toggleMaximise (&window);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! isMaximised (&window); }, 10000));
    ASSERT_TRUE (settlesAt (start));

    // A double click on the caption maximises as well; restoring silently hides the window.
    sendMouse (300, 140, false, false);
    pumpMessagesUntil ([] { return false; }, 100);
    sendDoubleClick (300, 140);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return isMaximised (&window); }, 10000));
    ASSERT_TRUE (settlesAt (screenArea (false)));
    EXPECT_TRUE (restoreFromMaximised (&window));
    EXPECT_FALSE (window.isVisible());
    // Hidden, the window is no longer the window manager's to place: only its size is its own.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return window.getBounds().getWidth() == start.getWidth()
                                                     && window.getBounds().getHeight() == start.getHeight(); }, 10000));
    EXPECT_FALSE (isMaximised (&window));
    EXPECT_FALSE (restoreFromMaximised (&window));
}

TEST_F (FramelessFixture, F11TogglesFullscreen)
{
    ASSERT_TRUE (shown) << whereItIs();
    window.toFront (true); // asks the window manager for the keyboard
    ASSERT_TRUE (pumpMessagesUntil ([this] { return isForeground (&window); }, 30000));
    content.grabKeyboardFocus();
    sendKey (XK_F11);
    ASSERT_TRUE (settlesAt (screenArea (true)));
    EXPECT_TRUE (isFullscreen (&window));
    const auto p = probe (&window);
    EXPECT_TRUE (p.fullscreen);
    EXPECT_FALSE (p.needsTopBorder);
    EXPECT_EQ (p.maximisedFitsWorkArea, -1);
    EXPECT_EQ (hitTestAt (&window, 5, 5), hitClient);

    sendKey (XK_F11);
    ASSERT_TRUE (settlesAt (start));
    EXPECT_FALSE (isFullscreen (&window));

    // A restore in fullscreen only leaves fullscreen; maximising from there maximises.
    setFullscreen (&window, true);
    restore (&window);
    ASSERT_TRUE (settlesAt (start));
    // Leaving fullscreen as a quit does, after entering it a second time, still returns to the
    // window from before, the size stored for the next start.
    sendKey (XK_F11);
    ASSERT_TRUE (settlesAt (screenArea (true)));
    setFullscreen (&window, false);
    ASSERT_TRUE (settlesAt (start));
    EXPECT_FALSE (isFullscreen (&window));
    setFullscreen (&window, true);
    toggleMaximise (&window);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return isMaximised (&window); }, 30000));
    EXPECT_FALSE (isFullscreen (&window));
    EXPECT_TRUE (settlesAt (screenArea (false)));

    // Fullscreen from maximised leaves back to maximised.
    setFullscreen (&window, true);
    ASSERT_TRUE (settlesAt (screenArea (true)));
    setFullscreen (&window, false);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return isMaximised (&window); }, 30000));
    EXPECT_TRUE (settlesAt (screenArea (false)));
}

TEST_F (FramelessFixture, LockedGeometryRefusesChanges)
{
    ASSERT_TRUE (shown) << whereItIs();
    setGeometryLocked (&window, true);
    window.setBounds (start.translated (40, 40));
    toggleMaximise (&window);
    pumpMessagesUntil ([] { return false; }, 200);
    EXPECT_EQ (window.getBounds(), start);
    setGeometryLocked (&window, false);
    window.setBounds (start.translated (40, 40));
    EXPECT_TRUE (settlesAt (start.translated (40, 40)));
}

/** What xprop, as a user would run it, says of the window's properties. */
juce::String xprop (juce::Component& window)
{
    const auto id = "0x" + juce::String::toHexString ((juce::pointer_sized_int) window.getPeer()->getNativeHandle());
    juce::ChildProcess xprop;
    if (! xprop.start (juce::StringArray { "xprop", "-id", id, "WM_NORMAL_HINTS", "_NET_WM_NAME", "_NET_WM_WINDOW_TYPE", "_NET_WM_ICON" }))
        return {};
    return xprop.readAllProcessOutput();
}

TEST_F (FramelessFixture, TheWindowManagerReadsTheSizeLimitsIconNameAndType)
{
    ASSERT_TRUE (manager.ready());
    ASSERT_TRUE (shown) << whereItIs();
    window.setResizeLimits (500, 300, 2000, 1500);
    // The framework drops the limits from the size hints whenever the window moves or resizes.
    const auto moved = start.translated (20, 10).withSize (640, 420);
    window.setBounds (moved);
    ASSERT_TRUE (settlesAt (moved)) << whereItIs();

    const auto said = xprop (window);
    EXPECT_TRUE (said.contains ("program specified minimum size: 500 by 300")) << said.substring (0, 600);
    EXPECT_TRUE (said.contains ("program specified maximum size: 2000 by 1500")) << said.substring (0, 600);
    EXPECT_TRUE (said.contains ("_NET_WM_NAME(UTF8_STRING) = \"Ravu\"")) << said.substring (0, 600);
    EXPECT_TRUE (said.contains ("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL")) << said.substring (0, 600);
    for (const int size : WindowManagerHints::iconSizes)
    {
        const auto heading = "Icon (" + juce::String (size) + " x " + juce::String (size) + "):";
        ASSERT_TRUE (said.contains (heading)) << heading;
        // The mark is drawn: xprop's picture of the icon is not all blank.
        const auto picture = said.fromFirstOccurrenceOf (heading, false, false).upToFirstOccurrenceOf ("Icon (", false, false);
        EXPECT_TRUE (picture.removeCharacters (" \t\r\n").isNotEmpty()) << heading;
    }

    // A resize the window manager is asked for from outside, as a tiling manager or xdotool
    // would, stops at the smallest size.
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    XResizeWindow (display, (::Window) (juce::pointer_sized_int) window.getPeer()->getNativeHandle(), 200, 100);
    XCloseDisplay (display);
    EXPECT_TRUE (settlesAt (moved.withSize (500, 300))) << whereItIs();
}

} // namespace
} // namespace ravu::winframe
