/*
 * Registers itself as a global mouse listener on the desktop between attach and detach, with
 * attached keeping repeated calls from registering or removing it twice.
 */
#include "ui/toolkit/OutsidePress.h"

namespace ravu::ui
{

OutsidePress::OutsidePress (juce::Component& o, std::function<void()> callback)
    : owner (o), onOutside (std::move (callback))
{
}

OutsidePress::~OutsidePress()
{
    detach();
}

void OutsidePress::attach()
{
    if (! attached)
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    attached = true;
}

void OutsidePress::detach()
{
    if (attached)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    attached = false;
}

void OutsidePress::mouseDown (const juce::MouseEvent& e)
{
    // The owner needs its own test, since isParentOf is false for the component itself.
    if (attached && e.eventComponent != &owner && ! owner.isParentOf (e.eventComponent))
        onOutside();
}

} // namespace ravu::ui
