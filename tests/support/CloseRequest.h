#pragma once

#include <X11/Xlib.h>

namespace ravu::test
{

/** Sends what a window manager sends when the user closes the window: WM_PROTOCOLS with
    WM_DELETE_WINDOW, the two atoms as the caller's connection named them. */
inline void sendCloseRequest (Display* display, Window window, Atom protocols, Atom deleteWindow)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) deleteWindow;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
}

} // namespace ravu::test
