/*
 * Shows one member with their part and sends either a host transfer or a kick through the room
 * controller. Both actions ignore the answer and then ask the owner to close on a later message.
 * The member is a copy, so the dialog keeps working if the room's list changes underneath it.
 * Layout runs from the name's width to the two chips placed after it.
 */
#include "ui/modals/ManageMemberModal.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

ManageMemberModal::ManageMemberModal (core::RavuCore& c, const core::JamSession::Member& m)
    : Modal (juce::String::fromUTF8 ("멤버 관리"), 340), core (c), member (m)
{
    avatar.setUserId (member.userId);
    transferButton.setConfirm (juce::String::fromUTF8 ("한 번 더 누르면 넘겨요"), true);
    // The confirm label has a different width, so the chips are laid out again whenever it
    // changes.
    transferButton.onLabelChange = [this] { body.resized(); body.repaint(); };
    transferButton.onPress = [this] {
        if (auto* rooms = core.roomController())
            rooms->transferHost (member.userId, [] (auto) {});
        closeSoon();
    };
    kickButton.onPress = [this] {
        if (auto* rooms = core.roomController())
            rooms->kick (member.userId, [] (auto) {});
        closeSoon();
    };
    body.addAndMakeVisible (avatar);
    body.addAndMakeVisible (transferButton);
    body.addAndMakeVisible (kickButton);
    setContent (&body, 84);
}

ManageMemberModal::~ManageMemberModal() = default;

// Closing may destroy this dialog and the button whose onPress is still running, so it waits for a
// later message. The SafePointer covers a dialog that goes away before then.
void ManageMemberModal::closeSoon()
{
    juce::Component::SafePointer<ManageMemberModal> self (this);
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr && self->onClose)
            self->onClose();
    });
}

void ManageMemberModal::Body::resized()
{
    owner.avatar.setBounds (18, 18, 48, 48);
    const int n = (int) std::ceil (theme::stringWidth (theme::emojiFont (600, 16.0f), owner.member.displayName));
    // 86 is the name's left edge, 78, plus a gap of 8. A 60 px name puts the chips at 146; one of
    // 200 px stops at 204, and paint then cuts the name to 120 px.
    const int x = juce::jmin (n + 86, 204);
    owner.transferButton.setBounds (x, 24, owner.transferButton.preferredWidth(), 19);
    owner.kickButton.setBounds (owner.transferButton.getRight() + 6, 24, owner.kickButton.preferredWidth(), 19);
}

void ManageMemberModal::Body::paint (juce::Graphics& g)
{
    const int w = getWidth();
    theme::drawTextEllipsized (g, owner.member.displayName, theme::emojiFont (600, 16.0f), palette::ink,
                               juce::Rectangle<int> (78, 24, juce::jmax (0, owner.transferButton.getX() - 84), 19).toFloat(),
                               juce::Justification::centredLeft);
    const auto part = owner.member.part.isNotEmpty() ? owner.member.part : juce::String ("other");
    theme::drawTextEllipsized (g, partLabel (part), theme::font (400, 12.0f), palette::inkTertiary,
                               juce::Rectangle<int> (78, 46, juce::jmax (0, w - 96), 15).toFloat(), juce::Justification::centredLeft);
}

} // namespace ravu::ui
