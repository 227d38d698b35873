/*
 * Paints a short text on a small rounded fill in the middle of the component. The setters repaint
 * when they change the text, while level is a plain field read in paint, so changing it alone does
 * not redraw the badge.
 */
#include "ui/toolkit/PingBadge.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

PingBadge::PingBadge()
    : text (juce::String::fromUTF8 ("—"))
{
    setInterceptsMouseClicks (false, false);
}

void PingBadge::setPing (std::optional<int> ms)
{
    text = ms ? juce::String (*ms) + "ms" : juce::String::fromUTF8 ("—");
    repaint();
}

void PingBadge::setText (const juce::String& word)
{
    // Unchanged text costs no repaint.
    if (word == text)
        return;
    text = word;
    repaint();
}

void PingBadge::setTooltip (const juce::String& tip)
{
    if (tip == getTooltip())
        return;
    juce::SettableTooltipClient::setTooltip (tip);
    // A component that ignores the mouse never shows its tooltip, so clicks are intercepted
    // exactly while there is a tip.
    setInterceptsMouseClicks (tip.isNotEmpty(), false);
}

void PingBadge::paint (juce::Graphics& g)
{
    struct Look
    {
        const juce::Colour* fill;
        const juce::Colour* text;
    };
    // Addresses are kept rather than colours, so each paint reads the palette's current values
    // although the table is built once.
    static const Look looks[] = { { &palette::fill, &palette::inkSecondary },
                                  { &palette::warnSoft, &palette::warnInk },
                                  { &palette::dangerTint, &palette::danger } };
    // A level outside 0..2 is drawn as normal.
    const auto& look = looks[level >= 0 && level <= 2 ? level : 0];
    const auto c = getLocalBounds().toFloat().getCentre();
    const juce::Rectangle<float> badge (c.x - 24.0f, c.y - 9.5f, 48.0f, 19.0f);
    g.setColour (*look.fill);
    g.fillRoundedRectangle (badge, 5.0f);
    g.setColour (*look.text);
    g.setFont (theme::font (400, 12.0f));
    g.drawText (text, badge, juce::Justification::centred, false);
}

} // namespace ravu::ui
