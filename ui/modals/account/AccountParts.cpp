/*
 * Gives the account sections their shared pieces: a box that leaves its content to callbacks, row
 * and text helpers, and access to the signed-in user and the clock. A section fills the box's
 * callbacks, and the box calls them when JUCE paints or resizes it.
 */
#include "ui/modals/account/AccountParts.h"

#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui::account
{
using namespace theme;

void AccountBox::paint (juce::Graphics& g)
{
    if (framed)
    {
        const auto r = getLocalBounds().toFloat();
        if (! danger)
        {
            g.setColour (palette::canvas);
            g.fillRoundedRectangle (r, 6.0f);
        }
        g.setColour (danger ? palette::dangerLine : palette::line);
        drawRoundedRectSnapped (g, *this, r, 6.0f);
    }
    // Runs after the fill and frame, so the section's content lies on top of them.
    if (onPaint)
        onPaint (g);
}

void AccountBox::resized()
{
    if (onResized)
        onResized();
}

void addButtonRow (SettingsModal::Page& page, SettingsModal::Row& row, Button& button)
{
    attachRow (page, row, &button, button.preferredWidth(), 19);
}

void drawLine (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Rectangle<int> area, int weight, float size)
{
    drawTextEllipsized (g, text, font (weight, size), colour, area.toFloat(), juce::Justification::centredLeft);
}

const core::Me* signedIn (core::RavuCore& core)
{
    const auto& me = core.appStore().state().me;
    // Points into the store's state, so read it at once and don't keep it across a state change.
    return me.has_value() ? &*me : nullptr;
}

juce::String idText (core::RavuCore& core)
{
    const auto* me = signedIn (core);
    // With nobody signed in this is a bare "@".
    return "@" + (me != nullptr ? me->username : juce::String());
}

int64_t nowMs (core::RavuCore& core) { return core.scheduler().now(); }

void layoutButtonRow (const std::vector<juce::Component*>& items, juce::Rectangle<int> area, int gap)
{
    // Works from the right edge backwards. With a right edge of 288, a gap of 9 and widths 60 and
    // 40, the last item starts at 248 and the first at 179. Hidden items take neither width nor
    // gap.
    int right = area.getRight();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        auto* c = *it;
        if (c == nullptr || ! c->isVisible())
            continue;
        auto* button = dynamic_cast<Button*> (c);
        const int w = button != nullptr ? button->preferredWidth() : c->getWidth();
        // A component that has no height yet gets the chip height of 19, and none becomes taller
        // than the area.
        const int h = juce::jmin (c->getHeight() < 1 ? 19 : c->getHeight(), area.getHeight());
        c->setBounds (right - w, area.getY() + (area.getHeight() - h) / 2, w, h);
        right -= w + gap;
    }
}

} // namespace ravu::ui::account
