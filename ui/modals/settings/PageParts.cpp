#include "ui/modals/settings/PageParts.h"

#include "engine/app/RavuCore.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui::settings
{
using namespace theme;

void Box::paint (juce::Graphics& g)
{
    if (framed)
    {
        g.setColour (palette::accentSoft);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
        g.setColour (palette::accentLine);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 6.0f, 1.0f);
    }
    if (paintFunction)
        paintFunction (g);
}

void Box::resized()
{
    if (layoutFunction)
        layoutFunction();
}

void paintNotice (juce::Graphics& g, const juce::String& title, int width)
{
    drawTextEllipsized (g, title, font (600, 13.0f), palette::ink, juce::Rectangle<int> (12, 12, width - 24, 17).toFloat(),
                        juce::Justification::centredLeft);
}

void showNotSaved (SettingsModal& dialog)
{
    const auto [title, body] = SettingsModal::notSavedText();
    dialog.showToast (title, body, 6000);
}

void changeJamPrefs (Page& page, const std::function<void (core::JamSession&)>& change)
{
    auto* jam = page.owner.core.jamSession();
    if (jam == nullptr)
        return;
    change (*jam);
    // The control keeps the choice: the session plays it now, shows it at the next opening and
    // writes it at its next save that works.
    if (! jam->prefsSaved())
        showNotSaved (page.owner);
}

} // namespace ravu::ui::settings
