/*
 * Turns the store's sanction notices, friend requests, notifications and invitations into a column
 * of row components, and routes a press in a row to the home controller or to the owner's
 * callbacks. A change in one of those lists runs rebuild(), which deletes the rows, creates new
 * ones, lays them out and then tells the owner through onContentChanged. Because a rebuild can
 * delete a button in the middle of its own press, the rows hand their actions to post(), which
 * runs them from the message loop. contentHeight() and resized() both take heights from
 * rowHeight(), so the size the owner asks for matches the layout.
 */
#include "ui/app/NotificationList.h"

#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"
#include "core/model/DisplayName.h"
#include "core/model/NotificationFeed.h"
#include "core/model/ReviewItems.h"
#include "engine/app/RavuCore.h"
#include "ui/app/SanctionRow.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;

// Holds both text lines of a plain row: the subtitle starts at 26 and is 16 high, so it ends at
// 42.
constexpr int rowHeightPlain = 44;
// The avatar or icon circle covers 18 to 50, which leaves a gap of 9 before the text.
constexpr int textStart = 59;
// Stands in for the list's width in contentHeight() while the list has none, so the height can be
// asked before the first layout.
constexpr int fallbackWidth = 340;

// Shared by info(), which measures the report sentence, and paint(), which draws it; with
// different fonts the name would be cut at the wrong place.
juce::Font titleFont() { return theme::font (600, 13.0f); }
} // namespace

// The list ------------------------------------------------------------------------------------

NotificationList::NotificationList (core::RavuCore& c) : core (c)
{
    core.appStore().addListener (this);
    // The owner's callbacks are not set yet, so this first build reports to nobody.
    rebuild();
}

NotificationList::~NotificationList()
{
    // Unsubscribing first means no store change can start a rebuild while the rows are going.
    core.appStore().removeListener (this);
    rows.clear();
}

void NotificationList::post (std::function<void()> action)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The action is moved into the message, not kept in the list, so it may delete the list while
    // it runs. If the list goes before the message arrives, the action is dropped; that is why
    // callers may capture the list by reference, but not a row.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<NotificationList> (this), action = std::move (action)]
    {
        if (safe != nullptr && action)
            action();
    });
}

void NotificationList::storeChanged (core::AppStore::Change change)
{
    using C = core::AppStore;
    // Only these lists feed the rows. Other changes are ignored, since a rebuild replaces every
    // row component.
    if (change == C::friendRequests || change == C::invites || change == C::sanctionNotices || change == C::notifications)
        rebuild();
}

void NotificationList::rebuild()
{
    // Deleting a row also removes it from this component's children.
    rows.clear();
    const auto& state = core.appStore().state();
    // The order of these calls is the order on screen, from top to bottom.
    const auto adopt = [this] (std::unique_ptr<juce::Component> row)
    {
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    };

    for (const auto& notice : state.sanctionNotices)
        adopt (std::make_unique<SanctionRow> (*this, notice));

    // A feed entry holds an index, not the data. The flag says which list it points into, so the
    // lookups below must use the same two lists that were passed in here.
    for (const auto& entry : core::buildNotificationFeed (state.friendRequests, state.notifications))
    {
        if (! entry.isServerNotification)
        {
            const auto& request = state.friendRequests[(size_t) entry.index];
            auto row = std::make_unique<Row> (*this, Row::Kind::friendRequest, request.id, request.from);
            row->title = core::displayName (request.from);
            // A sender without a part gets the label of "other".
            row->subtitle = utf8 ("친구 요청 · ") + partLabel (request.from.part.value_or ("other"));
            adopt (std::move (row));
            continue;
        }
        const auto& n = state.notifications[(size_t) entry.index];
        if (n.type == "praise_milestone")
        {
            // A praise notice names nobody, so the row gets an empty person; a missing count is
            // shown as 0.
            auto row = std::make_unique<Row> (*this, Row::Kind::praise, n.id, core::UserPublic {});
            row->title = core::review::praiseMilestoneText (n.count.value_or (0));
            row->subtitle = core::review::praiseWhereText();
            adopt (std::move (row));
        }
        else if (n.user.has_value())
        {
            // Whatever its type, another notification that names a user becomes a report row. One
            // without a user gets no row at all.
            auto row = std::make_unique<Row> (*this, Row::Kind::report, n.id, *n.user);
            row->title = core::review::reportActionedText (*n.user);
            row->subtitle = core::review::reportThanksText();
            adopt (std::move (row));
        }
    }

    for (const auto& invite : state.invites)
    {
        auto row = std::make_unique<Row> (*this, Row::Kind::invitation, invite.id, invite.from);
        row->title = core::displayName (invite.from) + utf8 ("님이 초대했어요");
        row->subtitle = invite.room.title;
        adopt (std::move (row));
    }

    // The list's own bounds have not changed, so JUCE would not call this by itself and the new
    // rows would stay without a size.
    resized();
    repaint();
    // Comes last, so the owner can read contentHeight() of the finished rows in the callback.
    if (onContentChanged)
        onContentChanged();
}

int NotificationList::rowHeight (const juce::Component& row, int width) const
{
    if (const auto* sanction = dynamic_cast<const SanctionRow*> (&row))
        return sanction->heightFor (width);
    return rowHeightPlain;
}

int NotificationList::contentHeight() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The empty text is 41 high with 6 above and 6 below, which makes 53.
    if (rows.empty())
        return 53;
    const int width = getWidth() > 0 ? getWidth() : fallbackWidth;
    // 6 above the first row and 6 below the last one. Three plain rows give 12 + 3 * 44 = 144.
    int total = 12;
    for (const auto& row : rows)
        total += rowHeight (*row, width);
    return total;
}

void NotificationList::resized()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    int y = 6;
    for (const auto& row : rows)
    {
        const int h = rowHeight (*row, getWidth());
        row->setBounds (0, y, getWidth(), h);
        y += h;
    }
}

void NotificationList::paint (juce::Graphics& g)
{
    if (rows.empty())
        theme::drawTextEllipsized (g, utf8 ("새 알림이 없어요"), theme::font (400, 13.0f), palette::inkTertiary,
                                   { 18.0f, 6.0f, (float) getWidth() - 36.0f, 41.0f }, juce::Justification::centredLeft);
}

int NotificationList::sanctionRowCount() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    int n = 0;
    for (const auto& row : rows)
        n += dynamic_cast<const SanctionRow*> (row.get()) != nullptr ? 1 : 0;
    return n;
}

juce::StringArray NotificationList::describeRows() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    juce::StringArray out;
    for (const auto& row : rows)
        if (const auto* plain = dynamic_cast<const Row*> (row.get()))
            out.add (plain->title);
        else
            out.add ("#sanction");
    return out;
}

bool NotificationList::pressRowAction (int n)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Only praise rows count, and n starts at 0. With a friend request and two praise rows, n = 1
    // passes the first praise row, drops to 0 and presses the second. A negative n matches
    // nothing.
    for (const auto& row : rows)
        if (const auto* plain = dynamic_cast<const Row*> (row.get()); plain != nullptr && plain->kind == Row::Kind::praise)
            if (n-- == 0)
            {
                plain->actionButton()->triggerClick();
                return true;
            }
    return false;
}

std::vector<NotificationList::RowInfo> NotificationList::rowInfos() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    std::vector<RowInfo> out;
    // Other kinds are left out because info() builds the report sentence whatever the row's kind
    // is.
    for (const auto& row : rows)
        if (const auto* plain = dynamic_cast<const Row*> (row.get()); plain != nullptr && plain->kind == Row::Kind::report)
            out.push_back (plain->info());
    return out;
}

// One row -------------------------------------------------------------------------------------

NotificationList::Row::Row (NotificationList& owner, Kind k, const juce::String& id, const core::UserPublic& who)
    : kind (k), recordId (id), person (who), list (owner)
{
    // With true the row also hears its children's mouse events, so moving on or off a button
    // refreshes the hover colour. mouseUp() has to sort those events out again.
    addMouseListener (this, true);
    auto* home = list.getCore().homeController();

    if (kind == Kind::friendRequest || kind == Kind::invitation)
    {
        avatar = std::make_unique<Avatar> (32.0f, 16.0f);
        avatar->setUserId (person.id);
        // Clicks on the picture fall through to the row, so they too open the profile of a friend
        // request's sender.
        avatar->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*avatar);

        decline = std::make_unique<Button> (ButtonVariant::chip, utf8 ("거절"));
        second = std::make_unique<Button> (ButtonVariant::chipAccent, kind == Kind::friendRequest ? utf8 ("수락") : utf8 ("입장"));
        addAndMakeVisible (*decline);
        addAndMakeVisible (*second);
    }
    else if (kind == Kind::praise)
    {
        second = std::make_unique<Button> (ButtonVariant::chipAccent, utf8 ("보기"));
        addAndMakeVisible (*second);
    }

    if (kind == Kind::friendRequest)
    {
        // Posted like every answer: the store drops the request at once, which rebuilds the list
        // and would delete this button and the running function with it.
        second->onPress = [this, home, id] { list.post ([home, id] { home->acceptFriendRequest (id, [] (core::Result<core::Done>) {}); }); };
        // The posted part holds copies of home and id and not the row, which a rebuild may have
        // deleted by the time it runs.
        decline->onPress = [this, home, id] { list.post ([home, id] { home->declineFriendRequest (id, [] (core::Result<core::Done>) {}); }); };
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    else if (kind == Kind::invitation)
    {
        second->onPress = [this, id]
        {
            // The list is taken by reference because post() runs this only while the list exists.
            list.post ([&l = list, id]
            {
                // An owner that sets onAcceptInvite takes over the whole join; without it the
                // invitation is accepted directly and the result is ignored.
                if (l.onAcceptInvite)
                    l.onAcceptInvite (id);
                else
                    l.getCore().homeController()->acceptInvite (id, [] (core::Result<core::JoinResult>) {});
            });
        };
        decline->onPress = [this, id] { list.post ([&l = list, id] { l.getCore().homeController()->dismissInvite (id); }); };
    }
    else if (kind == Kind::praise)
        second->onPress = [this]
        {
            list.post ([&l = list]
            {
                // Read when the action runs, not when the row was made, so the profile is the
                // current one. Without a signed-in user nothing opens.
                const auto& me = l.getCore().appStore().state().me;
                if (l.onOpenProfile && me.has_value())
                    l.onOpenProfile ({ me->id, me->username, me->nickname, me->part, me->photoVersion });
            });
        };
}

void NotificationList::Row::resized()
{
    const int w = getWidth(), h = getHeight();
    if (avatar != nullptr)
        avatar->setBounds (18, (h - 32) / 2, 32, 32);
    // Buttons are placed from the right edge inwards. In a row 340 wide with two buttons of 40,
    // the second one covers 282 to 322 and decline covers 233 to 273, with 9 between them.
    int right = w - 18;
    for (auto* b : { second.get(), decline.get() })
        if (b != nullptr)
        {
            const int bw = b->preferredWidth();
            b->setBounds (right - bw, (h - 19) / 2, bw, 19);
            right -= bw + 9;
        }
}

float NotificationList::Row::textEnd() const
{
    if (kind == Kind::report)
        return (float) getWidth() - 18.0f;
    // Decline is the left one of a pair. Its position comes from resized(), so the result is valid
    // only after the row has been laid out.
    const auto* leftmost = decline != nullptr ? decline.get() : second.get();
    return leftmost != nullptr ? (float) leftmost->getX() - 9.0f : (float) getWidth() - 18.0f;
}

NotificationList::RowInfo NotificationList::Row::info() const
{
    RowInfo r;
    r.prefix = core::review::reportActionedPrefix();
    r.suffix = core::review::reportActionedSuffix();
    r.name = core::displayName (person);
    r.textStart = (float) textStart;
    r.textEnd = textEnd();
    const auto font = titleFont();
    const float prefixWidth = theme::textBlockWidth (r.prefix, font);
    const float suffixWidth = theme::textBlockWidth (r.suffix, font);
    r.prefixX = r.textStart;
    r.nameX = r.prefixX + prefixWidth;
    // The name gives way so that prefix and suffix stay whole. With text from 59 to 322, a prefix
    // of 30 and a suffix of 100, a name of 200 is cut to 133 and the suffix starts at 222. The
    // lower limit keeps the width from going negative in a narrow row.
    r.nameWidth = juce::jlimit (0.0f, theme::textBlockWidth (r.name, font), r.textEnd - r.textStart - prefixWidth - suffixWidth);
    r.suffixX = r.nameX + r.nameWidth;
    for (auto* b : { second.get(), decline.get() })
        r.visibleButtons += b != nullptr && b->isVisible() ? 1 : 0;
    return r;
}

void NotificationList::Row::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Passing true counts the buttons as part of the row, so the highlight stays while the pointer
    // is on one of them.
    if (kind != Kind::report && isMouseOver (true))
    {
        g.setColour (palette::rowHover);
        g.fillRoundedRectangle (9.0f, 0.0f, w - 18.0f, h, 6.0f);
    }
    // These kinds have no avatar, so a circle with an icon takes its place. The outline is inset
    // by half a pixel, which keeps its 1 px line within the filled circle.
    if (kind == Kind::praise || kind == Kind::report)
    {
        g.setColour (palette::surface);
        g.fillEllipse (18.0f, h / 2.0f - 16.0f, 32.0f, 32.0f);
        g.setColour (palette::line);
        g.drawEllipse (18.5f, h / 2.0f - 15.5f, 31.0f, 31.0f, 1.0f);
        drawIcon (g, kind == Kind::praise ? Icon::smile : Icon::flag, { 26.0f, h / 2.0f - 8.0f, 16.0f, 16.0f }, palette::ink);
    }

    const float end = textEnd();
    const auto font = titleFont();
    if (kind == Kind::report)
    {
        // Painting uses the same numbers that rowInfos() reports, so the self-test sees the
        // positions really drawn.
        const auto i = info();
        theme::drawTextEllipsized (g, i.prefix, font, palette::ink, { i.prefixX, 6.0f, i.nameX - i.prefixX + 1.0f, 17.0f },
                                   juce::Justification::centredLeft);
        theme::drawTextEllipsized (g, i.name, font, palette::ink, { i.nameX, 6.0f, i.nameWidth + 0.5f, 17.0f },
                                   juce::Justification::centredLeft);
        theme::drawTextEllipsized (g, i.suffix, font, palette::ink, { i.suffixX, 6.0f, end - i.suffixX + 1.0f, 17.0f },
                                   juce::Justification::centredLeft);
    }
    else
        theme::drawTextEllipsized (g, title, font, palette::ink, { (float) textStart, 6.0f, end - (float) textStart, 17.0f },
                                   juce::Justification::centredLeft);
    theme::drawTextEllipsized (g, subtitle, theme::font (400, 12.0f), palette::inkSecondary,
                               { (float) textStart, 26.0f, end - (float) textStart, 16.0f }, juce::Justification::centredLeft);
}

void NotificationList::Row::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void NotificationList::Row::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void NotificationList::Row::mouseUp (const juce::MouseEvent& e)
{
    // Only a friend request opens a profile, and only for an undragged release on the row itself.
    // Releases on its buttons arrive here too and are told apart by originalComponent.
    if (kind != Kind::friendRequest || e.originalComponent != this || e.mouseWasDraggedSinceMouseDown()
        || ! getLocalBounds().contains (e.getPosition()))
        return;
    // A copy is called: showing the profile may close the popover, which deletes this list.
    list.post ([&l = list, who = person] { if (auto open = l.onOpenProfile) open (who); });
}

} // namespace ravu::ui
