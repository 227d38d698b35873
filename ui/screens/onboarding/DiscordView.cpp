/*
 * Builds the onboarding step that invites the user to the Discord community, just before the done
 * step. Both buttons lead on to that step; joining opens the community as well, and its outcome
 * isn't waited for. The card's height comes from layoutInWidth, which asks the title and the perks
 * box for their wrapped heights at the given width.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "ui/screens/onboarding/CardColumn.h"
#include "ui/screens/onboarding/OnboardingParts.h"
#include "ui/toolkit/DiscordButton.h"
#include "ui/toolkit/Icons.h"

#include <cmath>

namespace ravu::ui::onboarding
{
namespace
{

class DiscordView : public OnboardingScreen::StepView
{
public:
    explicit DiscordView (OnboardingScreen& s) : StepView (s)
    {
        addAndMakeVisible (title);
        addAndMakeVisible (perks);
        addAndMakeVisible (join);
        addAndMakeVisible (skip);
        // Moves on whether or not the user really joins, so this step can't hold up onboarding.
        join.onClick = [this] {
            openCommunity (screen.getCore());
            auth (screen.getCore()).showDone();
        };
        skip.onPress = [this] { auth (screen.getCore()).showDone(); };
    }

    int layoutInWidth (int w) override
    {
        CardColumn col (w);
        col.add (title, title.heightFor (w), 0);
        col.add (perks, perks.heightFor (w), CardColumn::groupGap);
        col.add (join, 40, CardColumn::groupGap);
        col.addLink (skip, skip.preferredWidth(), CardColumn::fieldGap);
        return col.bottom();
    }

private:
    // Measuring and painting walk the same items with the same font, line height and text width; a
    // change to one needs the other, or the text runs out of its box.
    struct Perks : public juce::Component
    {
        juce::StringArray items { utf8 ("같이 합주할 사람 찾기"), utf8 ("새 기능과 업데이트 소식 먼저 받기"), utf8 ("막히는 게 있으면 #문의하기에서 바로 물어보기") };

        int heightFor (int w) const
        {
            // 12 px above and below, and 9 between items. Three items of one 19.5 px line round up
            // to 20 each, so the box is 24 + 18 + 60 = 102 high.
            int d = 24 + 9 * (items.size() - 1);
            for (const auto& item : items)
                d += (int) std::ceil (theme::textBlockHeight (item, theme::font (400, 13.0f), (float) (w - 45), 19.5f));
            return d;
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (palette::canvas);
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);
            // The 45 are 33 px up to the text, past the tick, and 12 on the right.
            const float m = (float) getWidth() - 45.0f;
            float y = 12.0f;
            for (const auto& item : items)
            {
                drawIcon (g, Icon::checkSmall, { 12.0f, y + 3.0f, 12.0f, 12.0f }, palette::ink);
                const auto f = theme::font (400, 13.0f);
                const float v = theme::textBlockHeight (item, f, m, 19.5f);
                theme::drawTextBlock (g, item, f, palette::ink, { 33.0f, y, m, v }, 19.5f, juce::Justification::topLeft);
                // Rounded up per item as in heightFor: the tops are 12, 41 and 70, and the last
                // line ends at 90, 12 above the bottom.
                y += std::ceil (v) + 9.0f;
            }
        }
    };

    TitleBlock title { utf8 ("아 맞다! 하나만 더요"), utf8 ("디스코드에 같이 합주할 사람들이 모여 있어요. 들어오면 이런 걸 할 수 있어요") };
    Perks perks;
    DiscordButton join { utf8 ("디스코드 참여하기"), 40 };
    Button skip { ButtonVariant::link, utf8 ("이미 참여해 있어요") };
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeDiscordView (OnboardingScreen& screen)
{
    return std::make_unique<DiscordView> (screen);
}

} // namespace ravu::ui::onboarding
