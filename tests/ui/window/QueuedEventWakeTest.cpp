// The framework's display connection and its lock are needed here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

// Before the X headers, whose macros would rename its words.
#include <gtest/gtest.h>

#include "engine/MessagePump.h"
#include "support/CloseRequest.h"
#include "ui/window/QueuedEventWake.h"

#include <optional>

namespace ravu::winframe
{
namespace
{

using test::pumpMessagesUntil;

struct ClosableWindow : juce::DocumentWindow
{
    ClosableWindow() : juce::DocumentWindow ("queue", juce::Colours::white, 0, true) {}
    void closeButtonPressed() override { ++closeRequests; }
    int closeRequests = 0;
};

/** A connection of the test's own that sends what a window manager sends when the user closes
    a window. It names the protocol's atoms before the framework connects, since the framework
    only takes atoms that exist. */
struct WindowManagerStandIn
{
    WindowManagerStandIn()
        : display (XOpenDisplay (nullptr)),
          protocols (display != nullptr ? XInternAtom (display, "WM_PROTOCOLS", False) : 0),
          deleteWindow (display != nullptr ? XInternAtom (display, "WM_DELETE_WINDOW", False) : 0)
    {
    }
    ~WindowManagerStandIn()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void askToClose (Window window) const
    {
        test::sendCloseRequest (display, window, protocols, deleteWindow);
        XSync (display, False);
    }

    Display* display;
    Atom protocols, deleteWindow;
};

/** A round trip of the framework's connection, as a paint waiting for its completion makes: an
    event that came meanwhile moves into the library's queue and the socket has nothing left to read. */
void roundTrip()
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync (juce::XWindowSystem::getInstance()->getDisplay(), False);
}

// No window manager runs here: once the window is shown, nothing else happens on the display.
TEST (QueuedEventWake, AnEventReadIntoTheQueueByARoundTripIsStillHandled)
{
    const WindowManagerStandIn manager;
    ASSERT_NE (manager.display, nullptr);
    ClosableWindow window;
    window.setBounds (100, 100, 300, 200);
    window.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.isShowing(); }, 10000));
    pumpMessagesUntil ([] { return false; }, 300);

    // Once alone, once with a listener of the window's frame tick that makes a round trip each
    // tick after the wake has looked (listeners are told newest first, so it is attached first).
    for (const bool roundTripsEachTick : { false, true })
    {
        SCOPED_TRACE (roundTripsEachTick ? "a round trip on each tick" : "one round trip");
        std::optional<juce::VBlankAttachment> roundTrips;
        if (roundTripsEachTick)
            roundTrips.emplace (&window, roundTrip);
        const QueuedEventWake wake (window);
        const int before = window.closeRequests;

        manager.askToClose ((Window) (juce::pointer_sized_int) window.getPeer()->getNativeHandle());
        roundTrip();

        EXPECT_TRUE (pumpMessagesUntil ([&] { return window.closeRequests == before + 1; }, 10000));
    }
}

} // namespace
} // namespace ravu::winframe
