#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ravu::ui
{

/** The window buttons in the program's own caption strip: drawn minimise, maximise and close
    buttons, or the place of the system's traffic lights. The editor creates the kind it needs,
    places it whenever it lays out its caption and tells it the window's state. Message thread
    only. */
class WindowChromeView : public juce::Component
{
public:
    /** Style 1 gives the drawn caption buttons; any other value the traffic-light place. */
    static std::unique_ptr<WindowChromeView> create (int style);

    virtual bool isWindowsStyle() const = 0;
    /** The width the caption strip keeps free for this view (0 when it needs none). */
    virtual int captionReserve() const = 0;
    virtual void setWindowState (bool maximisedOrFullscreen, bool windowActive) = 0;
    /** Sets the view's bounds inside the caption area. */
    virtual void placeWithin (juce::Rectangle<int> area) = 0;
    /** Whether to draw simulated traffic lights where the system draws none. */
    virtual void setSimulated (bool simulated) = 0;
};

} // namespace ravu::ui
