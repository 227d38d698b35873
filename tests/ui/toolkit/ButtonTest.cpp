/*
 * Drives the toolkit's buttons with simulated clicks and checks their text, colours, tooltips and
 * callbacks. Most button behaviour here is a small state machine: a click arms a confirm button,
 * and a second click or the timer returns it to idle. The tests call timerCallback() directly in
 * place of waiting, so no message loop has to run. The fixture records presses and label changes,
 * which lets a test check the order of the texts as well as the last one.
 */
#include "ui/toolkit/Button.h"
#include "ui/toolkit/ConfirmIconButton.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/MuteButton.h"
#include "ui/toolkit/OutsidePress.h"
#include "ui/toolkit/Palette.h"

#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace
{

namespace ui = ravu::ui;
namespace palette = ravu::ui::palette;
using ravu::test::click;

struct ButtonFixture : ::testing::Test
{
    // Declared before the button, so the shared fonts are loaded before it is built and outlive
    // it.
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Button button { ui::ButtonVariant::danger, "Delete" };
    std::vector<juce::String> labels;
    int presses = 0;

    void SetUp() override
    {
        button.setBounds (0, 0, 100, 32);
        button.setVisible (true);
        button.onPress = [this] { ++presses; };
        // Reads the text back from the button, so the list holds what the button shows at the
        // moment of the callback.
        button.onLabelChange = [this] { labels.push_back (button.getButtonText()); };
    }
};

TEST_F (ButtonFixture, ConfirmArmsOnTheFirstClickAndRunsOnTheSecond)
{
    button.setConfirm ("Sure?", false);
    click (button, { 10, 10 });
    EXPECT_TRUE (button.isArmed());
    EXPECT_EQ (button.getButtonText(), "Sure?");
    EXPECT_EQ (presses, 0);
    // The argument asks for the hover look. An armed button gives its plain danger fill even then.
    EXPECT_EQ (button.paintedColours (true).fill, palette::danger) << "no hover look while armed";

    click (button, { 10, 10 });
    EXPECT_FALSE (button.isArmed());
    EXPECT_EQ (button.getButtonText(), "Delete");
    EXPECT_EQ (presses, 1);
    // The first click adds the prompt and the second puts the old label back, so one full confirm
    // makes two label changes and one press.
    EXPECT_EQ (labels, (std::vector<juce::String> { "Sure?", "Delete" }));
}

TEST_F (ButtonFixture, ConfirmTimesOutWithoutRunning)
{
    button.setConfirm ("Sure?", false);
    click (button, { 10, 10 });
    // Does what the timer would do when it runs out: the button goes back to idle without a press.
    button.timerCallback(); // the 3 s timer firing
    EXPECT_FALSE (button.isArmed());
    EXPECT_EQ (button.getButtonText(), "Delete");
    EXPECT_EQ (presses, 0);
}

TEST_F (ButtonFixture, TemporaryTextRestoresTheFirstRememberedText)
{
    button.showTemporaryText ("Copied", 2000);
    // The second text arrives while the first still shows. The button must go on remembering
    // "Delete"; if it remembered "Copied" here, the timer would restore that.
    button.showTemporaryText ("Copied again", 2000);
    EXPECT_EQ (button.getButtonText(), "Copied again");
    button.timerCallback();
    EXPECT_EQ (button.getButtonText(), "Delete");
    EXPECT_EQ (labels, (std::vector<juce::String> { "Copied", "Copied again", "Delete" }));

    button.setConfirm ("Sure?", false);
    click (button, { 10, 10 });
    button.showTemporaryText ("Ignored", 2000);
    EXPECT_EQ (button.getButtonText(), "Sure?") << "a temporary text never replaces the prompt";
}

TEST_F (ButtonFixture, ArmingEndsATemporaryText)
{
    button.setConfirm ("Sure?", false);
    button.showTemporaryText ("Saved", 2000);
    // The click comes while "Saved" is showing. The prompt replaces it, and the later timeout must
    // restore "Delete", the text from before both.
    click (button, { 10, 10 });
    EXPECT_EQ (button.getButtonText(), "Sure?");
    button.timerCallback();
    EXPECT_FALSE (button.isArmed());
    EXPECT_EQ (button.getButtonText(), "Delete");
}

TEST_F (ButtonFixture, InertButtonsIgnoreClicksUnlessClickable)
{
    button.setInert (true);
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    click (button, { 10, 10 });
    EXPECT_EQ (presses, 0);
    // An inert button drops clicks by default; this flag lets them through while the button stays
    // inert.
    button.clickableWhenInert = true;
    click (button, { 10, 10 });
    EXPECT_EQ (presses, 1);
}

TEST (ButtonLookTest, ColoursFollowVariantAndState)
{
    ui::Button b (ui::ButtonVariant::primary, "OK");
    EXPECT_EQ (b.paintedColours (false).fill, palette::accent);
    EXPECT_EQ (b.paintedColours (true).fill, palette::accentPressed);
    b.setEnabled (false);
    EXPECT_EQ (b.paintedColours (true).fill, palette::fill) << "no hover look when dimmed";

    ui::Button danger (ui::ButtonVariant::danger, "X");
    danger.setEnabled (false);
    EXPECT_EQ (danger.colours().text, palette::danger) << "the danger variant keeps its red text when disabled";

    ui::Button chip (ui::ButtonVariant::chip, "C");
    chip.setPending (true);
    EXPECT_EQ (chip.paintedColours (true).text, palette::ink);
    EXPECT_EQ (chip.colours().fill, palette::accentSoft);

    // A value outside the enum must still give a usable look: a transparent fill, weight 400,
    // height 32 and padding 12.
    ui::Button odd ((ui::ButtonVariant) 42, "?");
    EXPECT_EQ (odd.colours().fill, juce::Colours::transparentBlack);
    EXPECT_EQ (odd.colours().weight, 400);
    const auto m = ui::Button::metrics ((ui::ButtonVariant) 42);
    EXPECT_EQ (m.height, 32);
    EXPECT_EQ (m.padding, 12);
}

TEST (ButtonLookTest, PreferredWidthIsTheFixedWidthOrTheTextsWidth)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::Button b (ui::ButtonVariant::secondary, "Save");
    // Rounded up, so a fraction of a pixel in the text's width does not cut off the last letter.
    const auto textWidth = (int) std::ceil (ui::theme::stringWidth (ui::theme::font (600, 13.0f), "Save"));
    EXPECT_EQ (b.preferredWidth(), 24 + textWidth + 2);
    b.icon = (int) ui::Icon::plus;
    // The icon adds 14 to the 24 + text + 2 of a plain button. A fixed width replaces the whole
    // sum, icon included.
    EXPECT_EQ (b.preferredWidth(), 24 + textWidth + 2 + 14);
    b.fixedWidth = 77;
    EXPECT_EQ (b.preferredWidth(), 77);
}

TEST (OutsidePressTest, APressOutsideTheOwnerAndItsChildrenFires)
{
    juce::Component parent, owner, child, other;
    parent.addAndMakeVisible (owner);
    parent.addAndMakeVisible (other);
    owner.addAndMakeVisible (child);
    int fired = 0;
    ui::OutsidePress outside (owner, [&] { ++fired; });
    outside.attach();
    // The handler is called directly with events made for chosen components. A press on the child
    // counts as inside, although the child is not the owner itself.
    outside.mouseDown (ravu::test::mouseAt (child, { 1, 1 }));
    outside.mouseDown (ravu::test::mouseAt (owner, { 1, 1 }));
    EXPECT_EQ (fired, 0);
    outside.mouseDown (ravu::test::mouseAt (other, { 1, 1 }));
    EXPECT_EQ (fired, 1);
    outside.detach();
    // After detach() the same press that fired before is ignored, even when the handler is called
    // by hand.
    outside.mouseDown (ravu::test::mouseAt (other, { 1, 1 }));
    EXPECT_EQ (fired, 1);
}

TEST (ConfirmIconButtonTest, ArmsThenRunsAndRestoresItsTooltip)
{
    ui::ConfirmIconButton b (ui::Icon::logOut);
    b.setBounds (0, 0, 32, 32);
    b.setVisible (true);
    b.setIdleTooltip ("Leave");
    int presses = 0, armChanges = 0;
    b.onPress = [&] { ++presses; };
    b.onArmChange = [&] { ++armChanges; };
    click (b, { 5, 5 });
    EXPECT_TRUE (b.isArmed());
    // The tooltip is cleared while the button is armed and comes back once it is idle.
    EXPECT_TRUE (b.getTooltip().isEmpty());
    click (b, { 5, 5 });
    EXPECT_EQ (presses, 1);
    EXPECT_EQ (b.getTooltip(), "Leave");
    click (b, { 5, 5 });
    b.timerCallback();
    EXPECT_FALSE (b.isArmed());
    EXPECT_EQ (presses, 1);
    // Arming and leaving the armed state both count: armed, run, armed again, timed out.
    EXPECT_EQ (armChanges, 4);
}

TEST (MuteButtonTest, StateTooltipAndTitleFollowMuted)
{
    ui::MuteButton b;
    // The tooltip names what the next click does, not the present state: "mute" while sound is on,
    // "unmute" once muted. The title, which screen readers use, follows it.
    EXPECT_EQ (b.getTooltip(), juce::String::fromUTF8 ("음소거"));
    b.setMuted (true);
    EXPECT_TRUE (b.getToggleState());
    EXPECT_EQ (b.getTooltip(), juce::String::fromUTF8 ("음소거 해제"));
    EXPECT_EQ (b.getTitle(), juce::String::fromUTF8 ("음소거 해제"));
}

} // namespace
