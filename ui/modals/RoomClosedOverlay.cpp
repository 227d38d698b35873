#include "ui/modals/RoomClosedOverlay.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

RoomClosedOverlay::RoomClosedOverlay()
{
    setOpaque (true);
    homeButton.onPress = [this] { if (onHome) onHome(); };
    addAndMakeVisible (homeButton);
}

void RoomClosedOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (palette::canvas);
    g.setColour (palette::ink);
    g.setFont (theme::font (600, 18.0f));
    g.drawText (juce::String::fromUTF8 ("방을 닫았어요"), 0, h / 2 - 54, w, 24, juce::Justification::centred, false);
    g.setColour (palette::inkSecondary);
    g.setFont (theme::font (400, 13.0f));
    g.drawText (juce::String::fromUTF8 ("멤버 모두 홈으로 돌아갔어요"), 0, h / 2 - 24, w, 20, juce::Justification::centred, false);
}

void RoomClosedOverlay::resized()
{
    const int bw = homeButton.preferredWidth();
    homeButton.setBounds ((getWidth() - bw) / 2, getHeight() / 2 + 14, bw, 32);
}

} // namespace ravu::ui
