/*
 * Sets up and places the avatar and the two answer buttons, leaving button actions to the deriving
 * row.
 */
#include "ui/modals/AnswerRow.h"

namespace ravu::ui
{

AnswerRow::AnswerRow (const juce::String& userId, int sideInset) : inset (sideInset)
{
    avatar.setUserId (userId);
    avatar.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (avatar);
    addAndMakeVisible (declineButton);
    addAndMakeVisible (acceptButton);
}

// Works inwards from the right, since the decline button's place depends on the accept button's
// width. In a row 47 high, the avatar starts at 7 and the buttons at 14.
void AnswerRow::resized()
{
    const auto inner = getLocalBounds().reduced (inset, 0);
    avatar.setBounds (inner.getX(), (getHeight() - 32) / 2, 32, 32);
    const int aw = acceptButton.preferredWidth(), dw = declineButton.preferredWidth();
    acceptButton.setBounds (inner.getRight() - aw, (getHeight() - 19) / 2, aw, 19);
    declineButton.setBounds (acceptButton.getX() - 9 - dw, (getHeight() - 19) / 2, dw, 19);
}

} // namespace ravu::ui
