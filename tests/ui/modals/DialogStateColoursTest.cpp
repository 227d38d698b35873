/*
 * Checks the painted colours of dialog buttons in their states, from pixels and not from the
 * buttons' settings. A table gives each look a function that opens a dialog, an optional
 * preparation, the arming and pointer state, and three expected colours. One host and one room
 * serve the whole table, but each row builds a fresh dialog, so no text or armed state carries
 * over. The row's dialog is shown, prepared and settled, then armed, given its pointer state and
 * captured, in that order.
 */
#include "LobbyTesting.h"

#include "support/Utf8.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/JoinCodeModal.h"
#include "ui/modals/ManageMemberModal.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/ReportModal.h"
#include "ui/modals/RoomSettingsModal.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

/** A dialog made for a row and the button of it whose look the row reads. */
struct Opened
{
    // Owns the dialog; the button pointer leads into it and is valid only as long as it lives.
    // Moving an Opened keeps the pointer good, since the dialog itself stays where it is on the
    // heap.
    std::unique_ptr<juce::Component> dialog;
    Button* button = nullptr;
};

// The button's address is taken first: braces are evaluated from left to right, so the move would
// already have emptied the pointer. It also needs the concrete dialog type, which is lost in the
// result.
template <typename Dialog>
Opened opened (std::unique_ptr<Dialog> dialog, Button Dialog::* button)
{
    auto* b = &((*dialog).*button);
    return { std::move (dialog), b };
}

/** The colours the capture shows in a button's body: the fill beside the left edge, the border on
    that edge (both halfway down) and the text, the pixel inside that stands furthest from the fill.
    No glyph pixel of a 12 px text is covered whole, so the text's colour is met more loosely. */
struct Seen
{
    juce::Colour fill, border, text;
};

// For the text alone; fill and border use the default of pixelsDiffer.
constexpr int textTolerance = 16;

Seen seenIn (const juce::Image& image, juce::Rectangle<int> body)
{
    const int y = body.getCentreY();
    // Three pixels in from the edge lies past the border and, as the buttons are drawn, before the
    // text. The text colour starts out empty and is set by the scan.
    Seen seen { image.getPixelAt (body.getX() + 3, y), image.getPixelAt (body.getX(), y), {} };
    // Below any real distance, so the first pixel scanned is always taken, even on a button
    // without text.
    int furthest = -1;
    // Leaves the border out, which could otherwise stand further from the fill than a pale text
    // does.
    const auto inside = body.reduced (2);
    for (int py = inside.getY(); py < inside.getBottom(); ++py)
        for (int px = inside.getX(); px < inside.getRight(); ++px)
        {
            const auto c = image.getPixelAt (px, py);
            // The sum of the three channel differences, alpha left out. Text 1A1A1A on fill FFD8E4
            // gives 229 + 190 + 202 = 621, and a glyph pixel covered by half only about 310, so
            // the fullest pixel wins.
            const int d = std::abs (c.getRed() - seen.fill.getRed()) + std::abs (c.getGreen() - seen.fill.getGreen())
                        + std::abs (c.getBlue() - seen.fill.getBlue());
            if (d > furthest)
                furthest = d, seen.text = c;
        }
    return seen;
}

/** One look of one dialog's button: the dialog, what brings the look about, whether the row arms
    the button, the pointer's state over it, and the colours of that look. */
struct Look
{
    const char* name;
    // Opens a new dialog for the row; the core is passed in because the table is built before the
    // host exists.
    std::function<Opened (core::RavuCore&)> open;
    // May be empty, which means that the dialog is read as it opens.
    std::function<void (Opened&, test::UiHost&)> prepare;
    // Also the expected armed state at the end, so a row that should not arm is checked as well.
    bool arm;
    juce::Button::ButtonState pointer;
    // Colours as 0xAARRGGBB, the form that juce::Colour takes.
    juce::uint32 fill, border, text;
};

core::JamSession::Member someMember()
{
    core::JamSession::Member m;
    m.userId = "u-someone";
    m.displayName = u ("민지");
    return m;
}

// The pointer to member lets one function serve both the transfer and the kick button.
Opened manageMember (core::RavuCore& c, Button ManageMemberModal::* button)
{
    return opened (std::make_unique<ManageMemberModal> (c, someMember()), button);
}

Opened roomSettings (core::RavuCore& c, Button RoomSettingsModal::* button)
{
    return opened (std::make_unique<RoomSettingsModal> (c), button);
}

// The name has to differ from the room's own, as an unchanged form keeps the save button in its
// grey look. The cast to a reference throws if a row pairs this with another dialog.
void renameRoom (Opened& o, test::UiHost&)
{
    dynamic_cast<RoomSettingsModal&> (*o.dialog).nameInput.setText (u ("새 이름"), true);
}

Opened joinCode (core::RavuCore& c)
{
    return opened (std::make_unique<JoinCodeModal> (c), &JoinCodeModal::joinButton);
}

// Goes in key by key, as from a keyboard; the sixth character completes the code and turns the
// join button on.
void typeFullCode (Opened& o, test::UiHost&)
{
    for (auto ch : juce::String ("FULL23"))
        dynamic_cast<JoinCodeModal&> (*o.dialog).codeInput.keyPressed (juce::KeyPress ((int) ch, {}, ch));
}

Opened createRoom (core::RavuCore& c)
{
    return opened (std::make_unique<CreateRoomModal> (c), &CreateRoomModal::createButton);
}

void nameNewRoom (Opened& o, test::UiHost&)
{
    dynamic_cast<CreateRoomModal&> (*o.dialog).titleInput.setText (u ("저녁 합주"), true);
}

Opened reportUser (core::RavuCore& c)
{
    core::UserProfile target;
    target.user.id = "u-someone";
    target.user.username = "someone";
    return opened (std::make_unique<ReportModal> (c, target), &ReportModal::submitButton);
}

// The reason is chosen from code, so the change callback is called by hand to make the form react.
// The first id offered is used, whatever it is.
void pickFirstReason (Opened& o, test::UiHost&)
{
    auto& report = dynamic_cast<ReportModal&> (*o.dialog);
    report.reasonChoice.setSelectedId (report.getReasonIds()[0]);
    report.reasonChoice.onChange();
}

// Only the id is filled in; the rest of the profile has to come from the fake, which is why the
// rows using it wait in awaitProfile.
Opened friendsProfile (core::RavuCore& c)
{
    core::UserPublic seedFriend;
    seedFriend.id = "u_seed_01";
    return opened (std::make_unique<ProfileModal> (&c, seedFriend, 0), &ProfileModal::unfriendButton);
}

// The unfriend button shows only once the profile is loaded as a friend's. A failure here ends
// this helper and not the row.
void awaitProfile (Opened& o, test::UiHost& host)
{
    auto& profile = dynamic_cast<ProfileModal&> (*o.dialog);
    ASSERT_TRUE (host.settle ([&] { return profile.isLoaded() && profile.unfriendButton.isVisible(); }));
}

TEST (DialogStateColours, EachLookOfADialogsButtonShowsItsColours)
{
    using B = juce::Button;
    // These bind the button, so that each fits the one argument Look::open takes.
    const auto transfer = [] (core::RavuCore& c) { return manageMember (c, &ManageMemberModal::transferButton); };
    const auto kick = [] (core::RavuCore& c) { return manageMember (c, &ManageMemberModal::kickButton); };
    const auto closeRoom = [] (core::RavuCore& c) { return roomSettings (c, &RoomSettingsModal::closeButton); };
    const auto save = [] (core::RavuCore& c) { return roomSettings (c, &RoomSettingsModal::saveButton); };
    // Grey looks stay the same under hover and press, and so do armed ones; the enabled pink
    // buttons darken from FFD8E4 to F5C2D2.
    const Look looks[] = {
        { "transfer host", transfer, {}, false, B::buttonNormal, 0xFFFCFCFC, 0xFFE0E0E0, 0xFF767676 },
        { "transfer host, hovered", transfer, {}, false, B::buttonOver, 0xFFFCFCFC, 0xFFE0E0E0, 0xFF1A1A1A },
        { "transfer host, armed", transfer, {}, true, B::buttonNormal, 0xFFFFD8E4, 0xFFFFD8E4, 0xFF1A1A1A },
        { "transfer host, armed and hovered", transfer, {}, true, B::buttonOver, 0xFFFFD8E4, 0xFFFFD8E4, 0xFF1A1A1A },
        { "remove member", kick, {}, false, B::buttonNormal, 0xFFFCFCFC, 0xFFE0E0E0, 0xFFD92D20 },
        { "remove member, hovered", kick, {}, false, B::buttonOver, 0xFFFCFCFC, 0xFFE0E0E0, 0xFFD92D20 },
        { "close room", closeRoom, {}, false, B::buttonNormal, 0xFFFFFFFF, 0xFFF2C4C0, 0xFFD92D20 },
        { "close room, hovered", closeRoom, {}, false, B::buttonOver, 0xFFFFFFFF, 0xFFF2C4C0, 0xFFD92D20 },
        { "close room, armed", closeRoom, {}, true, B::buttonNormal, 0xFFD92D20, 0xFFD92D20, 0xFFFFFFFF },
        { "save unchanged", save, {}, false, B::buttonNormal, 0xFFF5F5F5, 0xFFEBEBEB, 0xFFAAAAAA },
        { "save unchanged, hovered", save, {}, false, B::buttonOver, 0xFFF5F5F5, 0xFFEBEBEB, 0xFFAAAAAA },
        { "save renamed", save, renameRoom, false, B::buttonNormal, 0xFFFFD8E4, 0xFFFFD8E4, 0xFF1A1A1A },
        { "save renamed, hovered", save, renameRoom, false, B::buttonOver, 0xFFF5C2D2, 0xFFF5C2D2, 0xFF1A1A1A },
        { "join incomplete", joinCode, {}, false, B::buttonNormal, 0xFFF5F5F5, 0xFFEBEBEB, 0xFFAAAAAA },
        { "join incomplete, pressed", joinCode, {}, false, B::buttonDown, 0xFFF5F5F5, 0xFFEBEBEB, 0xFFAAAAAA },
        { "join complete", joinCode, typeFullCode, false, B::buttonNormal, 0xFFFFD8E4, 0xFFFFD8E4, 0xFF1A1A1A },
        { "join complete, pressed", joinCode, typeFullCode, false, B::buttonDown, 0xFFF5C2D2, 0xFFF5C2D2, 0xFF1A1A1A },
        { "create untitled", createRoom, {}, false, B::buttonNormal, 0xFFF5F5F5, 0xFFEBEBEB, 0xFFAAAAAA },
        { "create titled", createRoom, nameNewRoom, false, B::buttonNormal, 0xFFFFD8E4, 0xFFFFD8E4, 0xFF1A1A1A },
        { "unfriend", friendsProfile, awaitProfile, false, B::buttonNormal, 0xFFFCFCFC, 0xFFE0E0E0, 0xFFD92D20 },
        { "unfriend, armed", friendsProfile, awaitProfile, true, B::buttonNormal, 0xFFD92D20, 0xFFD92D20, 0xFFFFFFFF },
        { "unfriend, armed and hovered", friendsProfile, awaitProfile, true, B::buttonOver, 0xFFD92D20, 0xFFD92D20, 0xFFFFFFFF },
        { "report without a reason", reportUser, {}, false, B::buttonNormal, 0xFFF5F5F5, 0xFFEBEBEB, 0xFFAAAAAA },
        { "report without a reason, hovered", reportUser, {}, false, B::buttonOver, 0xFFF5F5F5, 0xFFEBEBEB, 0xFFAAAAAA },
        { "report with a reason", reportUser, pickFirstReason, false, B::buttonNormal, 0xFFFFD8E4, 0xFFFFD8E4, 0xFF1A1A1A },
        { "report with a reason, hovered", reportUser, pickFirstReason, false, B::buttonOver, 0xFFF5C2D2, 0xFFF5C2D2, 0xFF1A1A1A },
    };

    test::UiHost host;
    ASSERT_TRUE (host.ready());
    // The room settings dialog needs a current room; this title is also the one renameRoom departs
    // from.
    ASSERT_TRUE (host.enterOwnRoom (u ("색 확인")));
    for (const auto& look : looks)
    {
        auto o = look.open (host.core());
        ASSERT_TRUE (host.show (*o.dialog, 520, 720)) << look.name;
        if (look.prepare)
            look.prepare (o, host);
        host.settle();
        // The capture follows the arming at once: an armed button disarms itself after 3 s.
        if (look.arm)
            o.button->clicked();
        // Set last, after preparing, settling and clicking, so that nothing before the capture can
        // replace it.
        o.button->setState (look.pointer);
        // At scale 1 an image pixel is a dialog coordinate, so the bounds below can index the
        // image directly.
        const auto image = o.dialog->createComponentSnapshot (o.dialog->getLocalBounds(), true, 1.0f);
        // Asked after the capture: a button still armed now was armed while it was painted.
        ASSERT_EQ (o.button->isArmed(), look.arm) << look.name;

        const auto bounds = o.dialog->getLocalArea (o.button, o.button->getLocalBounds());
        // The component may be taller than the body it paints. With bounds of 40 px and a body of
        // 32, the reading starts 4 px lower, which keeps the dialog's background out of the text
        // scan.
        const auto body = bounds.withSizeKeepingCentre (bounds.getWidth(),
                                                        juce::jmin (bounds.getHeight(), Button::metrics (o.button->getVariant()).height));
        const auto seen = seenIn (image, body);
        EXPECT_FALSE (test::pixelsDiffer (seen.fill, juce::Colour (look.fill))) << look.name << ": fill " << seen.fill.toDisplayString (true);
        EXPECT_FALSE (test::pixelsDiffer (seen.border, juce::Colour (look.border))) << look.name << ": border " << seen.border.toDisplayString (true);
        EXPECT_FALSE (test::pixelsDiffer (seen.text, juce::Colour (look.text), textTolerance)) << look.name << ": text " << seen.text.toDisplayString (true);
    }
}

} // namespace
} // namespace ravu::ui
