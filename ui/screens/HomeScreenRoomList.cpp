/*
 * Draws the lobby's public rooms as cards, the message that replaces them when there are none, and
 * the header's filter button. A room enters a card through setRoom, which copies it and derives
 * the full state, ping value and button text; paint and the join click then work from that copy.
 * The cards reach the viewer's id, latency figures and pending requests through the owning screen,
 * so they depend on it for their whole life. Vertical positions in RoomCard::paint must agree with
 * heightFor in the header, since the card does not size itself.
 */
#include "ui/screens/HomeScreen.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PaintTrace.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/Tag.h"

#include <set>

namespace ravu::ui
{

using core::text::utf8;

// One counter shared by all cards, raised on every card paint.
int HomeScreen::RoomCard::paintCount = 0;

HomeScreen::RoomList::RoomList (HomeScreen& o) : owner (o) {}

// Destroys the cards from last to first while the list is still intact; the vector's own
// destructor promises no particular order.
HomeScreen::RoomList::~RoomList()
{
    while (! cards.empty())
        cards.pop_back();
}

void HomeScreen::RoomList::paint (juce::Graphics& g)
{
    paintTrace (*this, g, "RoomList");
    g.fillAll (palette::canvas);
    if (! cards.empty())
        return;
    // The filter is blamed only when the store does hold public rooms. With a filter set but no
    // rooms at all, the plain "no open rooms" text is shown.
    const bool filtered = ! owner.filter().isEmpty() && ! owner.getCore().appStore().state().publicRooms.empty();
    const auto titleText = filtered ? utf8 ("필터에 맞는 방이 없어요") : utf8 ("지금 열린 공개 방이 없어요");
    const auto hint = filtered ? utf8 ("필터를 바꾸거나 초기화해 보세요") : utf8 ("직접 방을 열면 다른 사람들이 찾아 들어올 수 있어요");
    // The visible part of the list: the viewport shows only its top.
    const auto* port = findParentComponentOfClass<juce::Viewport>();
    const int visibleHeight = port != nullptr ? port->getViewHeight() : getHeight();
    const int w = std::max (0, getWidth() - 36), h = std::max (0, visibleHeight - 36);
    // Centres the two lines in the visible height, not the full component. A 436 px view gives h =
    // 400 and cy = 218: the title spans 190 to 209 and the hint starts at 218.
    const int cy = h / 2 + 18;
    theme::drawTextEllipsized (g, titleText, theme::font (600, 15.0f), palette::ink,
                               juce::Rectangle<int> (18, cy - 28, w, 19).toFloat(), juce::Justification::centred);
    theme::drawTextEllipsized (g, hint, theme::font (400, 13.0f), palette::inkSecondary,
                               juce::Rectangle<int> (18, cy, w, 17).toFloat(), juce::Justification::centred);
}

HomeScreen::RoomCard::RoomCard (HomeScreen& o, bool animateIn) : owner (o)
{
    fade.current = 1.0f;
    fade.target = 1.0f;
    // The callback captures this, which is fine because the card owns the attachment; being
    // declared after fade, it is also destroyed before it.
    vblank = std::make_unique<juce::VBlankAttachment> (this, [this] {
        if (fade.update (nowMs()))
            applyOpacity();
    });
    if (animateIn)
    {
        fade.current = 0.0f;
        fade.setTarget (1.0f, 300.0, nowMs());
    }
    addAndMakeVisible (pingBadge);
    addAndMakeVisible (actionButton);
    pingBadge.setInterceptsMouseClicks (false, false);
    pingBadge.setTitle (utf8 ("핑"));
    // Reads the room at click time, so a card reused through setRoom joins the room it currently
    // shows.
    actionButton.onClick = [this] { owner.joinFromCard (room); };
    applyOpacity();
}

HomeScreen::RoomCard::~RoomCard() = default;

// Combines both sources of transparency, so a fade tick and a change of the full state cannot
// overwrite each other. A full card halfway through its fade gets 0.45 * 0.5 = 0.225.
void HomeScreen::RoomCard::applyOpacity()
{
    setAlpha ((full ? 0.45f : 1.0f) * fade.current);
}

// Lays the text out in the font and width that paint uses and counts distinct baselines, rounded
// so that glyphs on one line count once. Empty text gives 1 and a five-line text gives 2.
int HomeScreen::RoomCard::descriptionLines (const juce::String& description, int columnWidth)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (theme::font (400, 12.0f), description, 0.0f, 0.0f, (float) (columnWidth - 36),
                             juce::Justification::topLeft);
    std::set<int> baselines;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        baselines.insert (juce::roundToInt (glyphs.getGlyph (i).getBaselineY()));
    return juce::jlimit (1, 2, (int) baselines.size());
}

void HomeScreen::RoomCard::setRoom (const core::Room& r)
{
    room = r;
    const auto context = owner.filterContext();
    full = core::isRoomFullFor (room, context.myId);
    pingBadge.setPing (core::estimatedLatencyMs (room, context.myRttMs, context.latencyCoefficient));

    // Full takes precedence over the approval check. Without a home controller, a request counts
    // as not sent.
    juce::String text;
    if (full)
        text = utf8 ("가득 참");
    else if (! core::isApprovalRoom (room))
        text = utf8 ("바로 입장");
    else
    {
        auto* home = owner.getCore().homeController();
        text = home != nullptr && home->hasPendingJoinRequest (room) ? utf8 ("요청 보냄") : utf8 ("요청 보내기");
    }
    actionButton.setButtonText (text);
    // A card with a sent request stays enabled, so its clicks still reach joinFromCard; only the
    // cursor changes.
    actionButton.setEnabled (! full);
    actionButton.setMouseCursor (text == utf8 ("요청 보냄") ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    applyOpacity();
    // The button's width follows its text, so it must be placed again even when the card's size is
    // unchanged.
    resized();
    repaint();
}

void HomeScreen::RoomCard::resized()
{
    const int W = getWidth(), H = getHeight();
    pingBadge.setBounds (W - 66, 13, 48, 19);
    // The right edge stays 18 px from the card's edge; longer labels grow to the left.
    const int b = actionButton.preferredWidth();
    actionButton.setBounds (W - b - 18, H - 32, b, 19);
}

void HomeScreen::RoomCard::paint (juce::Graphics& g)
{
    ++paintCount;
    paintTrace (*this, g, "RoomCard");
    const int W = getWidth(), H = getHeight();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette::surface);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, *this, bounds, 6.0f);

    // The title ends at W - 75, 9 px before the ping badge at W - 66.
    theme::drawTextEllipsized (g, room.title, theme::emojiFont (600, 14.0f), palette::ink,
                               juce::Rectangle<int> (18, 13, W - 93, 19).toFloat(), juce::Justification::centredLeft);
    g.setColour (palette::inkSecondary);
    g.setFont (theme::font (400, 12.0f));
    g.drawFittedText (room.description, 18, 41, W - 36, 17 * lineCount, juce::Justification::topLeft, lineCount, 1.0f);

    const auto myId = owner.filterContext().myId;
    const auto nameFont = theme::emojiFont (400, 13.0f), partFont = theme::font (400, 13.0f), badgeFont = theme::font (500, 11.0f);
    // With two description lines the rows start at 84. For three members heightFor gives 182, so
    // the rows end at 144, just above the footer at 150.
    int y = 17 * lineCount + 50;
    for (const auto& member : room.members)
    {
        const auto name = core::displayName (member.user);
        const auto part = partLabel (member.user.part.value_or ("other"));
        // Either sign marks the host, and the host badge wins over the friend badge.
        const bool host = member.isHost || member.user.id == room.hostId;
        const auto badgeText = host ? utf8 ("방장") : member.isFriend ? utf8 ("친구") : juce::String();
        const int partW = (int) theme::stringWidth (partFont, part) + 1;
        const int badgeW = badgeText.isEmpty() ? 0 : (int) theme::stringWidth (badgeFont, badgeText) + 13;
        const int gap = badgeText.isEmpty() ? 0 : 5;
        // The name takes what the part and badge leave, but no more than its own width, so the
        // part follows short names closely. With W = 300, partW = 40 and a 20 px badge text, the
        // limit is 264 - 12 - 40 - 33 - 5 = 174; the pill then ends at 282, the right margin. The
        // 10 px minimum can push past that margin on very narrow cards.
        const int nameW = std::min (std::max (10, (W - 36) - 12 - partW - badgeW - gap), (int) theme::textBlockWidth (name, nameFont) + 1);
        theme::drawTextEllipsized (g, name, nameFont, palette::ink, juce::Rectangle<int> (18, y, nameW, 17).toFloat(),
                                   juce::Justification::centredLeft);
        g.setColour (palette::inkTertiary);
        g.fillEllipse ((float) nameW + 23.0f, (float) y + 7.5f, 2.0f, 2.0f);
        g.setColour (palette::inkSecondary);
        g.setFont (partFont);
        const int partX = nameW + 30;
        g.drawText (part, partX, y, partW, 17, juce::Justification::centredLeft, false);
        if (badgeText.isNotEmpty())
            drawPill (g, { (float) (partX + partW + 8), (float) y + 1.5f, theme::stringWidth (badgeFont, badgeText) + 10.0f, 15.0f },
                      badgeText, badgeFont);
        // Must match the 20 px per member in heightFor.
        y += 20;
    }

    g.setColour (palette::inkSecondary);
    g.setFont (theme::font (400, 12.0f));
    // Shows the room's own memberCount, which is separate from the number of member rows drawn
    // above.
    g.drawText (juce::String (room.memberCount) + " / " + juce::String (room.capacity), 18, H - 32, 80, 19,
                juce::Justification::centredLeft, false);
}

HomeScreen::FilterButton::FilterButton() : juce::Button ("filter")
{
    setComponentID ("filter");
    setTooltip (utf8 ("필터"));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void HomeScreen::FilterButton::setActive (bool on)
{
    if (on == active)
        return;
    active = on;
    repaint();
}

void HomeScreen::FilterButton::paintButton (juce::Graphics& g, bool over, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    if (over)
    {
        g.setColour (palette::fill);
        g.fillRoundedRectangle (bounds, 5.0f);
    }
    // An active filter keeps the dark icon without hover; the dot below tells the two states
    // apart.
    drawIcon (g, Icon::sliders, bounds.withSizeKeepingCentre (15.0f, 15.0f), over || active ? palette::ink : palette::inkTertiary);
    if (active)
    {
        g.setColour (palette::accent);
        g.fillEllipse (bounds.getRight() - 9.0f, 3.0f, 6.0f, 6.0f);
    }
}

} // namespace ravu::ui
