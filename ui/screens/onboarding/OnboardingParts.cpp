/*
 * Holds the helpers the step views share: opening links, reaching the auth controller, filling a
 * note and building the two consent rows. They keep no state; the rows go to the caller as owned
 * pointers.
 */
#include "ui/screens/onboarding/OnboardingParts.h"

#include "ui/toolkit/OpenUrl.h"

namespace ravu::ui::onboarding
{

void open (const juce::String& address)
{
    openUrl (juce::URL::createWithoutParsing (address));
}

void openCommunity (core::RavuCore& core)
{
    const auto& url = core.appStore().state().discordUrl;
    open (url.isNotEmpty() ? url : juce::String (communityInvite));
}

core::AuthController& auth (core::RavuCore& core)
{
    // Needs a core whose controller exists, since the result is dereferenced unchecked.
    return *core.authController();
}

void showNote (Note& note, const juce::String& text, juce::Colour colour)
{
    note.setText (text);
    // Set on each call because a note can switch between colours, as the username note does
    // between success and danger.
    note.setStyle (400, 12.0f, colour);
    note.repaint();
    note.setVisible (text.isNotEmpty());
}

std::unique_ptr<CheckRow> makeAgreeRow()
{
    auto row = std::make_unique<CheckRow> (std::vector<CheckRow::Run> { { utf8 ("이용약관"), palette::ink, true },
                                                                        { utf8 ("과 "), palette::inkSecondary },
                                                                        { utf8 ("개인정보 처리방침"), palette::ink, true },
                                                                        { utf8 ("에 동의해요"), palette::inkSecondary } });
    // The numbers are positions in the list above, so reordering the runs means changing them. Run
    // 1, run 3 and -1 return false, which lets the row toggle its box.
    row->onRunClicked = [] (int run) {
        if (run == 0)
            open (termsPage);
        else if (run == 2)
            open (privacyPage);
        return run == 0 || run == 2;
    };
    return row;
}

std::unique_ptr<CheckRow> makeAgeRow()
{
    return std::make_unique<CheckRow> (std::vector<CheckRow::Run> { { utf8 ("만 14세 이상이에요"), palette::inkSecondary } });
}

void styleWrapped (Text& t, float lineHeight, juce::Justification j)
{
    t.lineHeight = lineHeight;
    t.justification = j;
    t.ellipsis = false;
}

} // namespace ravu::ui::onboarding
