#pragma once

#include "engine/app/RavuCore.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Button.h"

#include <functional>
#include <vector>

namespace ravu::ui::account
{

/** The expandable box under an account row: its controls are its children; framed, it has a
    frame in the line colour, or in the danger line colour without the canvas fill. */
class AccountBox : public juce::Component
{
public:
    std::function<void (juce::Graphics&)> onPaint;
    std::function<void()> onResized;
    bool danger = false, framed = false;

    void paint (juce::Graphics& g) override;
    void resized() override;
};

/** A chip-sized button's place in its row: its preferred width by 19. */
void addButtonRow (SettingsModal::Page& page, SettingsModal::Row& row, Button& button);

/** One line of text, ellipsized, centred vertically in the area. */
void drawLine (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Rectangle<int> area, int weight = 400,
               float size = 12.0f);

/** The signed-in user's record, or null. */
const core::Me* signedIn (core::RavuCore& core);

/** "@" and the signed-in user's name. */
juce::String idText (core::RavuCore& core);

/** The core's wall clock, the one the service's times are given in: ms since 1970. */
int64_t nowMs (core::RavuCore& core);

/** Places the visible components right-aligned in the area, the last one rightmost, each in its
    preferred width (a toolkit button) or its current width, centred vertically. */
void layoutButtonRow (const std::vector<juce::Component*>& items, juce::Rectangle<int> area, int gap);

} // namespace ravu::ui::account
