#pragma once

#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** A row that answers someone's request: their avatar at the left, "거절" and "수락" at the
    right, inset from the row's sides; the row that derives from it draws the texts between
    and wires the buttons. Message thread only. */
class AnswerRow : public juce::Component
{
public:
    AnswerRow (const juce::String& userId, int sideInset);

    Avatar avatar { 32.0f, 16.0f };
    Button declineButton { ButtonVariant::chip, juce::String::fromUTF8 ("거절") };
    Button acceptButton { ButtonVariant::chipAccent, juce::String::fromUTF8 ("수락") };

    void resized() override;

private:
    const int inset;
};

} // namespace ravu::ui
