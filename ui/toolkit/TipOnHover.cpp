/*
 * Ties one target's mouse events to a Tip that several such listeners may share; the target must
 * outlive this object, whose destructor still uses it.
 */
#include "ui/toolkit/TipOnHover.h"

namespace ravu::ui
{

TipOnHover::TipOnHover (Tip& t, juce::Component& o, juce::Component& tg, const juce::String& tx, int p)
    : tip (t), owner (o), target (tg), text (tx), placement (p)
{
    target.addMouseListener (this, false);
}

TipOnHover::~TipOnHover()
{
    target.removeMouseListener (this);
}

void TipOnHover::mouseEnter (const juce::MouseEvent&)
{
    if (target.isShowing())
        tip.show (owner, target, text, placement);
}

void TipOnHover::hideOwnTip()
{
    // Another target may have taken over the shared tip by now, and its tip must stay up.
    if (tip.currentTarget() == &target)
        tip.hide();
}

void TipOnHover::mouseExit (const juce::MouseEvent&) { hideOwnTip(); }
void TipOnHover::mouseDown (const juce::MouseEvent&) { hideOwnTip(); }

} // namespace ravu::ui
