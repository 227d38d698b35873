// The review group: the newcomer sprout on member rows and profiles, review summaries and their
// tag counts, rating a member once the five minutes together are reached, the recent members in
// the settings, praise notices, the newcomer state as reviews come and are published, the prompt
// after leaving a room, and the own profile from the sidebar's profile menu.
#include "ui/selftest/reviews/ReviewTests.h"

namespace ravu::ui::reviews
{

void ReviewTests::build (UiSelfTest& t)
{
    auto reviews = std::make_shared<ReviewTests> (t);
    if (reviews->core.configuration().isPlugin)
    {
        t.addStep ([&t] { t.info (utf8 ("reviews: 플러그인이라 건너뜀")); }, 0);
        return;
    }
    reviews->addReviewRoomSetupSteps();
    reviews->addSproutDrawingSteps();
    reviews->addSproutRowSteps();
    reviews->addReviewSummarySteps();
    reviews->addReviewPickSteps();
    reviews->addOwnReviewsSteps();
    reviews->addRecentMembersReviewSteps();
    reviews->addPraiseNoticeSteps();
    reviews->addNewcomerStateSteps();
    reviews->addReviewPromptSteps();
    reviews->addProfileMenuOwnProfileSteps();
}

void ReviewTests::captureReviewsPng (const juce::String& name)
{
    auto* r = root();
    auto* top = r != nullptr ? r->getTopLevelComponent() : nullptr;
    if (top != nullptr && juce::SystemStats::getEnvironmentVariable ("RAVU_UICAPS", {}).isNotEmpty())
        UiSelfTest::writeCapturePng (top->createComponentSnapshot (top->getLocalBounds(), true, 2.0f), "reviews-" + name);
}

} // namespace ravu::ui::reviews
