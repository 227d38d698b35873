/*
 * Keeps a running bottom edge from which reserve gives every part its top, so the order of calls
 * is the order down the card.
 */
#include "ui/screens/onboarding/CardColumn.h"

namespace ravu::ui::onboarding
{

void CardColumn::add (juce::Component& part, int h, int gap)
{
    part.setBounds (0, reserve (h, gap), w, h);
}

void CardColumn::addCentred (juce::Component& part, int width, int h, int gap)
{
    part.setBounds ((w - width) / 2, reserve (h, gap), width, h);
}

void CardColumn::addNote (juce::Component& note, int gap)
{
    add (note, 15, gap);
}

int CardColumn::reserve (int h, int gap)
{
    // With y at 40, a gap of 18 and h of 32, the top is 58 and the new bottom 90.
    const int top = y + gap;
    y = top + h;
    return top;
}

} // namespace ravu::ui::onboarding
