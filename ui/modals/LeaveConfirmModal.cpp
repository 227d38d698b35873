/*
 * Asks for a second confirmation, then has the home controller leave the current room and carries
 * on with whatever the caller queued. The room title is copied once in the constructor, so the
 * text stays the same if the store's room changes while the dialog is open. One press starts one
 * request, and the busy flag ignores further presses until a failure clears it. Text height is
 * measured before the content is set, because the dialog's height depends on it.
 */
#include "ui/modals/LeaveConfirmModal.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "ui/modals/DialogTexts.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

using core::text::utf8;

// The 340 px dialog width less 18 px on each side. Paint subtracts the same 36 from the body's
// width, and the two must agree or the measured and drawn text would wrap differently.
constexpr int textWidth = 304;

} // namespace

LeaveConfirmModal::LeaveConfirmModal (core::RavuCore& c, bool creating)
    : Modal (utf8 (creating ? "지금 방에서 나가고 새 방을 만들까요?" : "지금 방에서 나가고 들어갈까요?"), 340),
      confirmButton (ButtonVariant::primary, utf8 (creating ? "나가고 만들기" : "나가고 들어가기")),
      core (c)
{
    showClose = false;
    if (const auto& room = core.appStore().state().currentRoom)
        roomTitle = room->title;

    body.addAndMakeVisible (footer);
    footer.setButtons ({ &cancelButton, &confirmButton });
    cancelButton.onPress = [this] { if (onClose) onClose(); };
    confirmButton.onPress = [this] { confirm(); };
    // 93 is 18 above the text, 18 below it and the 57 px footer, so a text of the minimum height
    // 20 gives a body of 113.
    setContent (&body, textHeight() + 93);
}

LeaveConfirmModal::~LeaveConfirmModal()
{
    alive.end();
}

juce::AttributedString LeaveConfirmModal::bodyText() const
{
    juce::AttributedString s;
    s.append (roomTitle, theme::font (600, 13.0f), palette::ink);
    s.append (utf8 ("에서 나가요."), theme::font (400, 13.0f), palette::inkSecondary);
    s.setLineSpacing (7.8f);
    s.setWordWrap (juce::AttributedString::byWord);
    return s;
}

int LeaveConfirmModal::textHeight() const
{
    juce::TextLayout layout;
    layout.createLayout (bodyText(), (float) textWidth);
    return std::max (20, (int) std::ceil (layout.getHeight()));
}

void LeaveConfirmModal::confirm()
{
    if (busy)
        return;
    auto* home = core.homeController();
    if (home == nullptr)
    {
        core::AppLog::write ("ui", "leave room: no home controller");
        return;
    }
    busy = true;
    confirmButton.setInert (true);
    footer.setMessage ({}, palette::danger);

    // The callback holds its own copy of onLeft, since the dialog may be destroyed before the
    // answer comes. The token has to be checked before any member is touched, while the copied
    // continuation runs without that check.
    home->leaveRoomThen ([this, token = alive.token(), then = onLeft] (core::Result<core::Done> done) {
        if (done.ok())
        {
            if (token.alive() && onClose)
                onClose();
            if (then)
                then();
            return;
        }
        if (! token.alive())
            return;
        busy = false;
        confirmButton.setInert (false);
        footer.setMessage (utf8 ("방에서 나가지 못했어요 · ") + errorText (done.error.code), palette::danger);
    });
}

void LeaveConfirmModal::Body::paint (juce::Graphics& g)
{
    juce::TextLayout layout;
    layout.createLayout (owner.bodyText(), (float) (getWidth() - 36));
    layout.draw (g, juce::Rectangle<float> (18.0f, 18.0f, (float) (getWidth() - 36), (float) owner.textHeight()));
}

void LeaveConfirmModal::Body::resized()
{
    owner.footer.setBounds (0, getHeight() - 57, getWidth(), 57);
}

} // namespace ravu::ui
