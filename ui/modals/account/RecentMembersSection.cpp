/*
 * Loads the recent members into a list of 54 pixel rows and opens a profile or a review form from
 * a row. load() starts a request and loaded() stores its answer; changes to the list's items,
 * state or openId are followed by syncRows(), which brings the row buttons and the timer into
 * line. The form lives in reviewLayer above the dialog, picker points into it and list.openId
 * names the member it is for, so these three are set and cleared together.
 */
#include "ui/modals/account/RecentMembersSection.h"

#include "core/model/DisplayName.h"
#include "core/model/ReviewItems.h"
#include "core/base/IsoTime.h"
#include "ui/modals/ProfileLauncher.h"
#include "ui/modals/ReviewWidgets.h"
#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/TrackedDigits.h"

namespace ravu::ui::account
{
using namespace theme;
using core::text::utf8;

RecentMembersSection::RecentMembersSection (SettingsModal::Page& page, core::RavuCore& c) : owner (page.owner), core (c)
{
    attachRow (page, row, nullptr, 0, 19);
    row.setSub (list, [this] (int) { return list.heightFor(); });
    list.setVisible (true);
}

// Answers are cut off first, then the form goes. Both happen in the body, while `list` still
// exists, because closePopover() may call its syncRows().
RecentMembersSection::~RecentMembersSection()
{
    alive.end();
    closePopover();
}

void RecentMembersSection::load()
{
    closePopover();
    list.state = 0;
    list.syncRows();
    list.slow = false;
    list.hovered = -1;
    list.resized();
    list.repaint();
    owner.layoutPage();

    // Each load takes its own number, and both the delayed call and the answer compare it. With
    // loads 4 and 5 on their way, the answer to 4 is dropped whichever comes first.
    const int current = ++generation;
    // The loading text waits 300 ms, so a quick answer never makes it flash.
    delayed.after (300, [this, token = alive.token(), current] {
        if (token.alive() && current == generation && list.state == 0)
        {
            list.slow = true;
            list.repaint();
        }
    });
    if (auto* service = account())
        service->loadRecentMembers (core::whileAlive<std::vector<core::RecentMember>> (
            alive, [this, current] (core::Result<std::vector<core::RecentMember>> r) {
                if (current == generation)
                    loaded (std::move (r));
            }));
}

void RecentMembersSection::loaded (core::Result<std::vector<core::RecentMember>> r)
{
    // The ago texts are measured from this moment and not from the time of painting, so a repaint
    // for a hover doesn't change them.
    list.loadedAt = nowMs (core);
    list.state = r.ok() ? 2 : 1;
    list.items = r.ok() ? std::move (*r.value) : std::vector<core::RecentMember>();
    list.syncRows();
    // The list's height depends on the answer: three members need 162 pixels, while a failed or
    // empty list needs one line of 19.
    owner.layoutPage();
}

void RecentMembersSection::openProfile (const core::UserPublic& user)
{
    auto& launcher = owner.profileLauncher();
    // The launcher is reached through the dialog and doesn't belong to this section, so the
    // callback checks the token before it touches `this`.
    launcher.onReportWindowExpired = [this, token = alive.token()] {
        if (token.alive())
            load();
    };
    launcher.openProfile (user);
}

// Opens the review form for a row, or closes it when it is already open for that member. A form
// open for another member is closed first, so there is one at a time.
void RecentMembersSection::togglePopover (int index)
{
    if (index < 0 || index >= (int) list.items.size())
        return;
    // The reference stays valid across closePopover(), which changes openId and the buttons but
    // leaves items alone.
    const auto& item = list.items[(size_t) index];
    if (reviewLayer != nullptr && list.openId == item.user.id)
        return closePopover();
    closePopover();
    if (! item.myReview.has_value())
        return;
    // The button's look can lag behind the clock, so the state is worked out again at the press,
    // and the form opens just for the two states that allow a review.
    const auto state = core::review::buttonState (*item.myReview, nowMs (core));
    if (state != core::review::ButtonState::review && state != core::review::ButtonState::edit)
        return;

    auto popover = std::make_unique<ReviewPickPopover> (*item.myReview);
    picker = popover.get();
    // Copied, because the callbacks below can run after a reload has replaced items.
    const auto userId = item.user.id;
    picker->onSubmit = [this, userId] (const juce::String& rating, const juce::StringArray& items) {
        if (picker == nullptr || account() == nullptr)
            return;
        picker->setSending (true);
        account()->review (userId, rating, items,
                           core::whileAlive<core::ReviewState> (alive, [this, userId, from = juce::Component::SafePointer<ReviewPickPopover> (picker)] (core::Result<core::ReviewState> r) {
                               reviewDone (userId, from.getComponent(), std::move (r));
                           }));
    };
    picker->onLayoutChange = [this] { positionPopover(); };
    reviewLayer = std::make_unique<ReviewLayer> (std::move (popover));
    reviewLayer->onDismiss = [this] { closePopover(); };
    list.openId = userId;
    owner.addAndMakeVisible (*reviewLayer);
    list.syncRows();
    // Placing comes after the steps above: it finds the row by openId, converts coordinates
    // through the dialog and uses the button width that syncRows() has just set.
    positionPopover();
    reviewLayer->toFront (false);
}

// Clears picker before deleting the layer that owns the form it points to. With nothing open the
// call changes nothing, so callers needn't check.
void RecentMembersSection::closePopover()
{
    picker = nullptr;
    reviewLayer.reset();
    if (list.openId.isNotEmpty())
    {
        list.openId = {};
        list.syncRows();
    }
}

void RecentMembersSection::positionPopover()
{
    if (reviewLayer == nullptr || picker == nullptr)
        return;
    // The layer covers the whole dialog, while the button's bounds are in its own coordinates,
    // hence the conversion with getLocalArea() before the form is placed by it.
    reviewLayer->setBounds (owner.getLocalBounds());
    for (size_t i = 0; i < list.items.size() && i < list.rateButtons.size(); ++i)
        if (list.items[i].user.id == list.openId)
        {
            auto& button = *list.rateButtons[i];
            const auto anchor = reviewLayer->getLocalArea (&button, button.getLocalBounds());
            reviewLayer->placePopover (anchor, 288, picker->preferredHeight(), false, 6);
        }
}

void RecentMembersSection::reviewDone (const juce::String& userId, const ReviewPickPopover* from, core::Result<core::ReviewState> r)
{
    // A form closed and opened again while this answer was on its way keeps to its own answer.
    if (picker != from)
        from = nullptr;
    if (r.ok())
    {
        // The new review is stored even when the form that sent it has gone, since the service has
        // accepted it.
        for (auto& item : list.items)
            if (item.user.id == userId)
                item.myReview = *r.value;
        if (from != nullptr)
            closePopover();
        // Needed besides closePopover(), which skips syncRows() when no form is open and isn't
        // called at all when the sending form is gone.
        list.syncRows();
        owner.showToast (core::review::submittedText(), {}, 6000);
        return;
    }
    // A failure that closes also reloads the list, whichever form is open by now. Other failures
    // are shown just in the form that sent the review.
    const auto failure = reviewFailureFor (r.error.code);
    if (failure.closes)
    {
        closePopover();
        load();
    }
    else if (from != nullptr)
    {
        // A `from` that is still set here equals picker, so picker isn't null.
        picker->setSending (false);
        picker->setError (failure.text);
    }
}

juce::StringArray RecentMembersSection::describe() const
{
    if (list.state == 0)
        return { "loading" };
    if (list.state == 1)
        return { "failed" };
    if (list.items.empty())
        return { "empty" };
    juce::StringArray out;
    for (const auto& item : list.items)
        out.add (core::displayName (item.user) + "|" + recentAgoText (item.lastTogetherAt, list.loadedAt));
    return out;
}

//==============================================================================
RecentMembersSection::List::List (RecentMembersSection& s) : section (s)
{
    addChildComponent (retry);
    retry.onPress = [this] { section.load(); };
}

// Turns a point into a row number, or -1 outside the rows. With two rows, y 53 gives 0, y 54 gives
// 1, and y 108 gives 2, which is past the end and becomes -1. Negative y is refused beforehand
// because -10 / 54 rounds to 0.
int RecentMembersSection::List::rowAt (juce::Point<int> p) const
{
    if (state != 2 || p.x < 0 || p.x >= getWidth() || p.y < 0)
        return -1;
    const int i = p.y / 54;
    return i < (int) items.size() ? i : -1;
}

void RecentMembersSection::List::syncRows()
{
    // Buttons are added but never removed. Each captures its row number and not a member, so it
    // serves whoever stands in that row after a reload; the loop below hides the surplus ones.
    while (rateButtons.size() < items.size())
    {
        const int index = (int) rateButtons.size();
        auto button = std::make_unique<Button> (ButtonVariant::chip, utf8 ("평가하기"));
        button->onPress = [this, index] { section.togglePopover (index); };
        addChildComponent (*button);
        rateButtons.push_back (std::move (button));
    }
    // Keeps the state each button was last set up for, which timerCallback() compares with the
    // current one.
    buttonStates.assign (items.size(), 0);
    const auto now = nowMs (section.core);
    bool waiting = false;
    for (size_t j = 0; j < rateButtons.size(); ++j)
    {
        auto& button = *rateButtons[j];
        if (state == 2 && j < items.size() && items[j].myReview.has_value())
        {
            const auto& review = *items[j].myReview;
            buttonStates[j] = (int) core::review::buttonState (review, now);
            button.setVisible (applyReviewButtonState (button, review, now, openId == items[j].user.id));
            waiting = waiting || now < core::review::availableAt (review);
        }
        else
            button.setVisible (false);
    }
    // The timer is needed just while some review has yet to become available. The first syncRows()
    // that finds none waiting stops it.
    if (waiting)
        startTimer (1000);
    else
        stopTimer();
    // A button's label may have changed above, and its width and position follow from the label.
    resized();
    repaint();
}

void RecentMembersSection::List::resized()
{
    // Measures the sentence that paint() draws for a failed load, so the button lands 9 pixels
    // behind it. Text and font have to stay the same in both places.
    retry.setBounds ((int) stringWidth (font (400, 13.0f), utf8 ("목록을 불러오지 못했어요")) + 9, 0, retry.preferredWidth(), 19);
    retry.setVisible (state == 1);
    for (size_t i = 0; i < rateButtons.size(); ++i)
    {
        auto& b = *rateButtons[i];
        // A button 19 high leaves 35 of the row's 54 pixels, split into 18 above and 17 below.
        b.setBounds (getWidth() - b.preferredWidth() - 12, 54 * (int) i + 18, b.preferredWidth(), 19);
    }
}

void RecentMembersSection::List::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    auto oneLine = [&] (const char* text, juce::Colour colour) { drawLine (g, utf8 (text), colour, bounds, 400, 13.0f); };
    if (state == 0)
    {
        if (slow)
            oneLine ("불러오는 중…", palette::inkTertiary);
        return;
    }
    if (state == 1)
        return oneLine ("목록을 불러오지 못했어요", palette::inkSecondary);
    if (items.empty())
        return oneLine ("최근 24시간 동안 함께한 멤버가 없어요", palette::inkTertiary);

    const int w = getWidth();
    {
        // The clip makes the hover fill follow the rounded corners in the first and last rows. It
        // ends with this block, so the outline below is drawn unclipped.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (bounds.toFloat(), 6.0f);
        g.reduceClipRegion (clip);
        if (hovered >= 0)
        {
            g.setColour (palette::rowHover);
            g.fillRect (0, 54 * hovered, w, 54);
        }
    }
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, *this, bounds.toFloat(), 6.0f);

    const auto small = font (400, 12.0f);
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const int t = 54 * (int) i;
        if (i > 0)
        {
            g.setColour (palette::line);
            drawHLine (g, *this, 1.0f, (float) t, (float) (w - 2));
        }
        Avatar::drawFor (g, { 12.0f, (float) t + 11.0f, 32.0f, 32.0f }, item.user.id, 1.0f, false);
        // Text starts at 53 and keeps 12 free at the right, hence 65. In a list 500 wide that
        // leaves 435, and a visible button 60 wide takes 69 more, which gives 366.
        int a = w - 65;
        if (i < rateButtons.size() && rateButtons[i]->isVisible())
            a -= rateButtons[i]->preferredWidth() + 9;
        drawLine (g, core::displayName (item.user), palette::ink, { 53, t + 9, a, 17 }, 600, 13.0f);

        const int y = t + 29;
        const auto ago = recentAgoText (item.lastTogetherAt, loadedAt);
        float x = 53.0f;
        if (item.room.title.isNotEmpty())
        {
            // The title gives way so that the ago text still fits: with 300 to share and an ago
            // text 60 wide, it gets at most 227. The added 1 makes up for the fraction lost in the
            // cast. A title of 100 thus takes 101, which puts the dot at 159 and the ago text at
            // 166.
            const int w1 = juce::jmax (0, juce::jmin (a - (int) measureTracked (small, ago) - 13, (int) stringWidth (small, item.room.title) + 1));
            drawLine (g, item.room.title, palette::inkSecondary, { 53, y, w1, 16 });
            g.setColour (palette::inkTertiary);
            g.fillEllipse ((float) (w1 + 58), (float) (y + 7), 2.0f, 2.0f);
            x = (float) (w1 + 65);
        }
        g.setColour (palette::inkSecondary);
        g.setFont (small);
        drawTracked (g, small, ago, x, y, 16);
    }
}

void RecentMembersSection::List::mouseMove (const juce::MouseEvent& e)
{
    const int index = rowAt (e.getPosition());
    // Repaints when the pointer enters another row, not at each move within one.
    if (index != hovered)
    {
        hovered = index;
        repaint();
    }
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void RecentMembersSection::List::mouseExit (const juce::MouseEvent&)
{
    if (hovered >= 0)
    {
        hovered = -1;
        repaint();
    }
}

void RecentMembersSection::List::mouseUp (const juce::MouseEvent& e)
{
    const int index = rowAt (e.getPosition());
    // A drag that ends on a row is not a click and opens nothing. Presses on a row's button go to
    // the button, so they don't open the profile as well.
    if (e.mouseWasClicked() && index >= 0)
        section.openProfile (items[(size_t) index].user);
}

// Does the full syncRows() when a button's state differs from the stored one. One difference is
// enough, because that call updates all rows, so the loop ends there.
void RecentMembersSection::List::timerCallback()
{
    const auto now = nowMs (section.core);
    for (size_t i = 0; i < items.size() && i < buttonStates.size(); ++i)
        if (items[i].myReview.has_value() && (int) core::review::buttonState (*items[i].myReview, now) != buttonStates[i])
            return syncRows();
}

juce::String recentAgoText (const std::optional<juce::String>& isoTime, int64_t now)
{
    if (! isoTime.has_value())
        return utf8 ("지금");
    // Whole minutes, with the rest dropped: 59 seconds give 0, and a time ahead of the clock gives
    // 0 or less, so both read as just now. 90 minutes become 1 hour, and 1500 minutes would be 25
    // hours but show as 23.
    const auto minutes = (now - core::parseIsoTime (*isoTime)) / 60000;
    if (minutes <= 0)
        return utf8 ("방금");
    if (minutes < 60)
        return juce::String (minutes) + utf8 ("분 전");
    return juce::String (juce::jmin ((int64_t) 23, minutes / 60)) + utf8 ("시간 전");
}

} // namespace ravu::ui::account
