// The framework's display connection and its lock are needed here: hints written on a connection
// of our own could reach the server before the framework's and be overwritten by them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/window/WindowManagerHints.h"

#include "ui/toolkit/Logo.h"
#include "ui/toolkit/Palette.h"

#include <vector>

namespace ravu::winframe
{
namespace
{

// Both fields stay zero when the window has no peer or the framework has no display, so callers
// need to test only the display.
struct Target
{
    ::Display* display = nullptr;
    ::Window window = 0;
};

// Looks the handle up anew on every call instead of keeping it, because a component can be given a
// new peer, and with it a new native window.
Target targetOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (peer == nullptr || display == nullptr)
        return {};
    return { display, (::Window) (juce::pointer_sized_int) peer->getNativeHandle() };
}

/** The mark drawn square at the size, as _NET_WM_ICON holds it: width, height, then ARGB rows. */
void appendIcon (std::vector<unsigned long>& data, int size)
{
    // The image starts cleared, so whatever the mark doesn't cover stays fully transparent in the
    // icon.
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        // The graphics context ends with this block, before the pixels are read, so no drawing is
        // still pending in it.
        juce::Graphics g (image);
        ui::theme::drawLogo (g, { 0.0f, 0.0f, (float) size, (float) size }, (float) size, ui::palette::ink,
                             juce::Justification::centred, 1);
    }
    // Xlib takes 32-bit property data as an array of longs, even where a long has 64 bits, hence
    // the element type. Size 16 appends 2 + 256 = 258 elements, and the five sizes together 24074.
    data.push_back ((unsigned long) size);
    data.push_back ((unsigned long) size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            data.push_back ((unsigned long) image.getPixelAt (x, y).getARGB());
}

} // namespace

// Opening the connection can fail and leave the reader null. Both write methods then return
// without doing anything.
WindowManagerHints::WindowManagerHints (juce::Component& w) : window (w), reader (XOpenDisplay (nullptr))
{
    // A lost server must not end the process from this connection either: the program's own
    // shutdown is under way (the framework's handler stopped its message loop).
    if (reader != nullptr)
        XSetIOErrorExitHandler (reader, [] (::Display*, void*) {}, nullptr);
}

WindowManagerHints::~WindowManagerHints()
{
    if (reader != nullptr)
        XCloseDisplay (reader);
}

// Reads the hints from the server first and writes only on a difference, so repeated calls cost a
// round trip but cause no needless property change.
void WindowManagerHints::writeSizeLimits()
{
    const auto target = targetOf (window);
    auto* constrainer = window.getPeer() != nullptr ? window.getPeer()->getConstrainer() : nullptr;
    if (target.display == nullptr || reader == nullptr || constrainer == nullptr)
        return;

    // The constrainer counts in logical units and the hints in physical pixels: at a factor of 1.5
    // a minimum of 400 becomes 600. The lower bound of 1 keeps a zero limit out of the hints.
    const auto factor = window.getPeer()->getPlatformScaleFactor();
    const auto scaled = [factor] (int size) { return juce::jmax (1, juce::roundToInt (factor * size)); };
    const int minWidth = scaled (constrainer->getMinimumWidth()), minHeight = scaled (constrainer->getMinimumHeight());
    const int maxWidth = scaled (constrainer->getMaximumWidth()), maxHeight = scaled (constrainer->getMaximumHeight());

    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    long supplied = 0;
    // Without readable hints the flags are cleared, so the limits count as missing and no other
    // field is passed on as valid.
    if (XGetWMNormalHints (reader, target.window, hints, &supplied) == 0)
        hints->flags = 0;
    // A size field means something only when its flag is set, so the flags are tested before the
    // values.
    const bool current = (hints->flags & PMinSize) != 0 && (hints->flags & PMaxSize) != 0 && hints->min_width == minWidth
                         && hints->min_height == minHeight && hints->max_width == maxWidth && hints->max_height == maxHeight;
    if (! current)
    {
        // Adding the flags to those just read keeps the framework's other hints, such as the
        // position, in the structure that is written back whole.
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = minWidth;
        hints->min_height = minHeight;
        hints->max_width = maxWidth;
        hints->max_height = maxHeight;
        // The lock guards the framework's connection only, so it is taken after the reads. The
        // flush sends the request now instead of leaving it in the buffer until the connection is
        // next used.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSetWMNormalHints (target.display, target.window, hints);
        XFlush (target.display);
    }
    XFree (hints);
}

void WindowManagerHints::writeIdentity()
{
    const auto target = targetOf (window);
    if (target.display == nullptr || reader == nullptr)
        return;

    std::vector<unsigned long> icon;
    for (const int size : iconSizes)
        appendIcon (icon, size);
    // Kept in a local because the UTF-8 pointer passed below points into this string.
    const juce::String name = window.getName();

    // Atoms are the server's: those interned here serve the framework's connection as well.
    const Atom iconProperty = XInternAtom (reader, "_NET_WM_ICON", False), nameProperty = XInternAtom (reader, "_NET_WM_NAME", False),
               utf8String = XInternAtom (reader, "UTF8_STRING", False), typeProperty = XInternAtom (reader, "_NET_WM_WINDOW_TYPE", False),
               normal = XInternAtom (reader, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    std::vector<Atom> types { normal };
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // The length of 32 counts 32-bit units, so at most 32 atoms are read.
    if (XGetWindowProperty (reader, target.window, typeProperty, 0, 32, False, XA_ATOM, &actualType, &format, &count, &left, &data) == Success
        && data != nullptr)
    {
        const auto* own = reinterpret_cast<const Atom*> (data);
        // A missing property has format 0 and adds nothing. Skipping the normal type keeps it from
        // being listed twice, so a second call writes the same list again.
        for (unsigned long i = 0; format == 32 && i < count; ++i)
            if (own[i] != normal)
                types.push_back (own[i]);
    }
    if (data != nullptr)
        XFree (data);

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* d = target.display;
    // The last argument counts elements of the given format: longs for the icon and the types,
    // bytes for the name, whose terminating zero is left out.
    XChangeProperty (d, target.window, iconProperty, XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (icon.data()), (int) icon.size());
    XChangeProperty (d, target.window, nameProperty, utf8String, 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (name.toRawUTF8()), (int) name.getNumBytesAsUTF8());
    XChangeProperty (d, target.window, typeProperty, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (types.data()), (int) types.size());
    XFlush (d);
}

} // namespace ravu::winframe
