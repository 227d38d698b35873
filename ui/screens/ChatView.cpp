/*
 * Turns the channel's entries into placed items, paints them and answers the mouse. layoutItems is
 * the entry point: it compares the channel's entries with the stored items, reuses or rebuilds
 * each text layout, gives every item its place and returns the content height. Painting, link
 * lookup and the resend area read only those stored items, so layoutItems has to run again after
 * the entries or the width change. Item coordinates are the component's own, with y growing from
 * one item to the next, and paint relies on that order. Links travel through the layout as colour
 * tags, which linkAt and drawLinkUnderlines read back.
 */
#include "ui/screens/ChatView.h"

#include "ui/screens/MemberName.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

using Entry = core::ChatChannel::Entry;

// One string for both measuring and drawing: resendArea takes its width for the click area and
// paintStatus for the text, so the two stay aligned.
const juce::String& resendText()
{
    static const auto text = juce::String::fromUTF8 ("다시 보내기");
    return text;
}

// Decides both whether the resend link is drawn and whether it can be clicked. A message that
// failed for another reason still shows the failure text, but without the link.
bool canResend (const Entry& e)
{
    return e.state == core::ChatChannel::Failed
        && (e.failReason == core::ChatChannel::OtherFailure || e.failReason == core::ChatChannel::RateLimited);
}

/** Which entry an item shows; sameLook tells whether its drawing would change. */
juce::String keyOf (const Entry& e)
{
    return juce::String ((int) e.kind) + "|" + e.id + "|" + e.clientId + "|" + juce::String (e.time);
}

// Leaves out kind, ids and time, because both callers compare those separately, through the key or
// field by field. userId counts because the avatar is drawn from it.
bool sameLook (const Entry& a, const Entry& b)
{
    return a.text == b.text && a.state == b.state && a.failReason == b.failReason && a.displayName == b.displayName
        && a.userId == b.userId;
}

juce::String normalised (const juce::String& text)
{
    // The pair has to be replaced first: with the single \r handled first, "a\r\nb" would get two
    // line breaks instead of one.
    return text.replace ("\r\n", "\n").replace ("\r", "\n");
}

} // namespace

ChatView::ChatView (core::ChatChannel& c, std::function<juce::String (const juce::String&)> name)
    : channel (c), memberName (std::move (name))
{
}

// Link indices count characters of the text passed in, before wrapping. The wrapped text is kept
// beside the layout because drawChatEmoji needs it at paint time.
void ChatView::layoutText (Item& item, const juce::String& text, float width, juce::Colour colour, float size,
                           juce::Justification justification, float maxWidth, bool withLinks)
{
    item.links = withLinks ? findChatLinks (text) : std::vector<ChatLink>();
    item.layout = chatTextLayout (text, width, colour, size, 400, item.links, justification, maxWidth, &item.wrapped);
    ++built;
}

// A notice with a user id is built from the name as it is now, so a changed name gives a different
// text and the item is laid out again. Without a user id, or without a name function, the entry's
// own text is used.
juce::String ChatView::shownText (const Entry& entry) const
{
    if (entry.kind == core::ChatChannel::OlderHistoryMarker)
        return juce::String::fromUTF8 ("최근 대화 50개까지 보여요");
    if (entry.kind == core::ChatChannel::Notice)
        return chatTimeText (entry.time) + juce::String::fromUTF8 (" · ")
             + (entry.userId.isNotEmpty() && memberName ? memberName (entry.userId) + juce::String::fromUTF8 ("님이 입장했어요")
                                                        : normalised (entry.text));
    return normalised (entry.text);
}

bool ChatView::unchanged (const Item& item, const Entry& entry, int w) const
{
    // A message's shown text follows from its text, which sameLook compares; a notice's also
    // from the member's name.
    const bool named = entry.kind == core::ChatChannel::Notice || entry.kind == core::ChatChannel::OlderHistoryMarker;
    const auto& e = item.entry;
    // The cheap comparisons come first, so the shown text is built only for a notice or history
    // note that matches in everything else.
    return item.width == w && e.kind == entry.kind && e.id == entry.id && e.clientId == entry.clientId
        && e.time == entry.time && sameLook (e, entry)
        && (! named || item.shown == shownText (entry));
}

// Fills what depends on the entry and the width, but not the position; placeItem has to follow,
// since it takes the text height from the layout made here. The entry is copied, so painting does
// not reach back into the channel's list.
void ChatView::layoutItem (Item& item, const Entry& entry, const juce::String& shown, int w)
{
    item.entry = entry;
    item.width = w;
    item.shown = shown;
    item.sender = entry.kind == core::ChatChannel::Other ? shownMemberName (entry.displayName) : juce::String();
    switch (entry.kind)
    {
        // The divider has no text layout; its label is drawn directly in paintItem and its height
        // is fixed in placeItem.
        case core::ChatChannel::JoinedMarker: break;
        case core::ChatChannel::OlderHistoryMarker:
        case core::ChatChannel::Notice:
            layoutText (item, shown, (float) (w - 4), palette::inkTertiary, 12.0f, juce::Justification::centredTop, 0.0f, false);
            break;
        case core::ChatChannel::Other:
        {
            // The 39 px are the 30 px avatar and a 9 px gap. A component 500 px wide has w = 464
            // and so 425 px for the text; a very narrow one still gets 1 px.
            const float t = (float) juce::jmax (1, w - 39);
            layoutText (item, shown, t, palette::ink, 15.0f, juce::Justification::topLeft, t + 64.0f, true);
            break;
        }
        case core::ChatChannel::Own:
        {
            // A bubble takes up to three quarters of the width, held between 220 and 420 px but
            // never more than w, and 24 px of that is padding. For w = 464 that is 348 px and text
            // wrapped at 324; for w = 200 the lower limit of 220 is cut back to 200 and the text
            // wraps at 176.
            const int m = juce::jlimit (220, 420, juce::roundToInt (w * 0.75));
            const float wrap = (float) (juce::jmin (m, w) - 24);
            layoutText (item, shown, wrap, palette::ink, 15.0f, juce::Justification::topLeft,
                        (float) (juce::jmin (m, w) + 40), true);
            break;
        }
    }
}

// Sets only positions, so an item that has merely moved goes through here without a new text
// layout. item.end already includes the 14 px gap to the next item.
void ChatView::placeItem (Item& item, int y, int w)
{
    ++placed;
    const auto& entry = item.entry;
    const int t = (int) std::ceil (item.layout.getHeight());
    switch (entry.kind)
    {
        case core::ChatChannel::JoinedMarker:
            item.bounds = { 18, y, w, 16 };
            item.end = y + 30;
            break;
        case core::ChatChannel::OlderHistoryMarker:
        case core::ChatChannel::Notice:
            item.bounds = { 18, y, w, t };
            item.textArea = item.bounds.toFloat().withWidth ((float) (w - 4));
            item.end = y + t + 14;
            break;
        case core::ChatChannel::Other:
        {
            const int tw = juce::jmax (1, w - 39);
            item.bounds = { 57, y, tw, t + 19 };
            item.textArea = { 57.0f, (float) (y + 19), (float) tw, (float) juce::jmax (0, t) };
            // The avatar sets the smallest height: a text 10 px high needs 29 px with the 19 px
            // name strip, so 30 is used and the next item cannot run into the picture.
            item.end = y + juce::jmax (30, t + 19) + 14;
            break;
        }
        case core::ChatChannel::Own:
        {
            float widest = 0.0f;
            for (int li = 0; li < item.layout.getNumLines(); ++li)
                widest = juce::jmax (widest, item.layout.getLine (li).getLineBoundsX().getLength());
            // The bubble shrinks to its widest line, with one spare pixel after rounding up. Its
            // right edge is always w + 18: with w = 464 and b = 100 it starts at 358 and is 124
            // wide, ending at 482, which is 18 px inside a 500 px component.
            const int b = (int) std::ceil (widest) + 1;
            const int c = t + 16;
            item.bounds = { w - b - 6, y, b + 24, c };
            item.textArea = { (float) (w - b + 6), (float) (y + 8), (float) b, (float) (c - 16) };
            const bool failed = entry.state == core::ChatChannel::Failed;
            // An empty rectangle means there is no status line, and resendArea tests for that. A
            // failed message adds 20 px to its end: 4 px of space and 16 px of text.
            item.status = failed ? juce::Rectangle<int> (18, y + c + 4, w, 16) : juce::Rectangle<int>();
            item.end = y + c + (failed ? 34 : 14);
            break;
        }
    }
}

// Works in two parts: a leading run of unchanged items stays as it is, and everything after it is
// placed again, with old layouts taken over where the key, width and look still match.
int ChatView::layoutItems (int width)
{
    const int w = width - 36;
    const auto& entries = channel.entries;

    // The items ahead of the first change keep their layout and their place.
    size_t kept = 0;
    while (kept < items.size() && kept < entries.size() && unchanged (items[kept], entries[kept], w))
        ++kept;

    // The rest are placed again; one whose entry moved (history inserted before it) keeps its layout.
    std::vector<Item> rest (std::make_move_iterator (items.begin() + (std::ptrdiff_t) kept), std::make_move_iterator (items.end()));
    items.resize (kept);
    // Maps each old item's key to its index in rest. emplace keeps the first index when two items
    // share a key.
    std::unordered_map<juce::String, size_t> previous;
    previous.reserve (rest.size());
    for (size_t k = 0; k < rest.size(); ++k)
        previous.emplace (rest[k].key, k);

    // Continues below the last kept item, or 12 px from the top when none was kept.
    int y = items.empty() ? 12 : items.back().end;
    for (size_t i = kept; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto shown = shownText (entry);
        Item item;
        item.key = keyOf (entry);
        const auto found = previous.find (item.key);
        // Kind, ids and time are part of the key, so only the width, the shown text and the look
        // are left to compare. An item taken over here brings its old y, which placeItem then
        // replaces.
        if (found != previous.end() && rest[found->second].width == w && rest[found->second].shown == shown
            && sameLook (rest[found->second].entry, entry))
            item = std::move (rest[found->second]);
        else
            layoutItem (item, entry, shown, w);

        placeItem (item, y, w);
        y = item.end;
        items.push_back (std::move (item));
    }
    // The last item's end includes its 14 px gap; taking 2 off leaves 12 px at the bottom, the
    // same as at the top. With content ending at 100, end is 114 and the height 112.
    return items.empty() ? 10 : y - 2;
}

juce::Rectangle<int> ChatView::resendArea (const Item& item) const
{
    if (! canResend (item.entry) || item.status.isEmpty())
        return {};
    // Repeats the right-aligned arithmetic of paintStatus; font, text and the 2 px margin have to
    // change in both places or the click area leaves the drawn words.
    const int b = (int) theme::stringWidth (theme::font (400, 12.0f), resendText());
    return { item.status.getRight() - b - 2, item.status.getY(), b + 2, 16 };
}

juce::String ChatView::linkAt (juce::Point<float> p) const
{
    for (const auto& item : items)
    {
        if (item.links.empty() || ! item.bounds.toFloat().contains (p))
            continue;
        for (int li = 0; li < item.layout.getNumLines(); ++li)
        {
            const auto& line = item.layout.getLine (li);
            // lineOrigin.y is the line's baseline relative to the text area, so the line covers
            // the ascent above it and the descent below it.
            const float base = item.textArea.getY() + line.lineOrigin.y;
            if (p.y < base - line.ascent || p.y > base + line.descent)
                continue;
            for (const auto* run : line.runs)
            {
                // The run's colour carries the link's index. A link wrapped over two lines has
                // runs on both with the same tag, so a click on either part gives the whole link.
                const int tag = linkTagOf (run->colour);
                if (tag < 0 || tag >= (int) item.links.size() || tag >= maxTaggedLinks)
                    continue;
                const auto range = run->getRunBoundsX() + item.textArea.getX() + line.lineOrigin.x;
                // The text is cut from the unwrapped message with the same line-break replacement
                // as at layout time. The link indices count in that text, and no line break added
                // by wrapping gets into the link.
                if (range.contains (p.x))
                    return item.entry.text.replace ("\r\n", "\n").replace ("\r", "\n")
                               .substring (item.links[(size_t) tag].start, item.links[(size_t) tag].end);
            }
        }
        // The point is inside this item but on no link; item bounds do not overlap, so no later
        // item can match.
        return {};
    }
    return {};
}

void ChatView::drawLinkUnderlines (juce::Graphics& g, const Item& item) const
{
    // The thickness follows the 15 px message font and is at least 1 px. The line starts two
    // thicknesses below the baseline, so 2 px below it at the smallest thickness.
    const float u = juce::jmax (1.0f, 0.3f * theme::font (400, 15.0f).getDescent());
    for (int li = 0; li < item.layout.getNumLines(); ++li)
    {
        const auto& line = item.layout.getLine (li);
        for (const auto* run : line.runs)
        {
            if (linkTagOf (run->colour) < 0 || run->glyphs.isEmpty())
                continue;
            const auto range = run->getRunBoundsX();
            g.setColour (run->colour);
            g.fillRect (item.textArea.getX() + line.lineOrigin.x + range.getStart(),
                        item.textArea.getY() + line.lineOrigin.y + 2.0f * u, range.getLength(), u);
        }
    }
}

void ChatView::paintStatus (juce::Graphics& g, const Item& item) const
{
    const auto f = theme::font (400, 12.0f);
    const bool link = canResend (item.entry);
    const auto text = juce::String::fromUTF8 (link ? "보내지 못했어요 · " : "보내지 못했어요");
    const float a = theme::stringWidth (f, text);
    const float b = link ? theme::stringWidth (f, resendText()) : 0.0f;
    // Both parts are right-aligned as one piece. With a right edge of 482, a = 100 and b = 60, the
    // failure text starts at 320 and the link at 420, where resendArea starts too.
    const float x = (float) item.status.getRight() - a - b - 2.0f;
    const float y = (float) item.status.getY();
    g.setFont (f);
    g.setColour (palette::danger);
    g.drawText (text, juce::Rectangle<float> (x, y, a + 1.0f, 16.0f), juce::Justification::centredLeft, false);
    if (! link)
        return;
    g.setColour (palette::ink);
    g.drawText (resendText(), juce::Rectangle<float> (x + a, y, b + 2.0f, 16.0f), juce::Justification::centredLeft, false);
    g.fillRect (x + a, y + 14.0f, b, 1.0f);
}

void ChatView::paintItem (juce::Graphics& g, const Item& item) const
{
    ++painted;
    const auto& e = item.entry;
    const auto drawText = [&] {
        item.layout.draw (g, item.textArea);
        // The emoji font size has to equal the size layoutItem used for the kind, 15 for messages
        // and 12 for the rest, or the emoji would not fit the places left for them.
        drawChatEmoji (g, item.layout, item.wrapped, theme::emojiFont (400, e.kind == core::ChatChannel::Own
                                                                                || e.kind == core::ChatChannel::Other ? 15.0f : 12.0f),
                       item.textArea);
    };
    switch (e.kind)
    {
        case core::ChatChannel::JoinedMarker:
        {
            const auto f = theme::font (500, 12.0f);
            const auto label = juce::String::fromUTF8 ("여기부터 참여");
            const float w = theme::stringWidth (f, label);
            const auto r = item.bounds.toFloat();
            const float left = r.getCentreX() - w * 0.5f, mid = (float) (item.bounds.getY() + item.bounds.getHeight() / 2);
            g.setColour (palette::line);
            // The two lines stop 9 px short of the label on either side; jmax turns a negative
            // length into 0 when the label is wider than the row.
            g.fillRect (r.getX(), mid, juce::jmax (0.0f, left - 9.0f - r.getX()), 1.0f);
            g.fillRect (left + w + 9.0f, mid, juce::jmax (0.0f, r.getRight() - left - w - 9.0f), 1.0f);
            g.setColour (palette::inkSecondary);
            g.setFont (f);
            g.drawText (label, r, juce::Justification::centred, false);
            break;
        }
        case core::ChatChannel::OlderHistoryMarker:
        case core::ChatChannel::Notice:
            drawText();
            break;
        case core::ChatChannel::Other:
        {
            Avatar::drawFor (g, { (float) item.bounds.getX() - 39.0f, (float) item.bounds.getY(), 30.0f, 30.0f }, e.userId, 1.0f, false);
            theme::drawTextEllipsized (g, item.sender, theme::emojiFont (600, 13.0f), palette::inkSecondary,
                                       item.bounds.toFloat().withHeight (16.0f), juce::Justification::centredLeft);
            drawText();
            drawLinkUnderlines (g, item);
            break;
        }
        case core::ChatChannel::Own:
        {
            const auto r = item.bounds.toFloat();
            juce::Path bubble;
            bubble.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 10.0f, 10.0f, true, true, true, false);
            g.setColour (palette::accentSoft);
            g.fillPath (bubble);
            juce::Path corner;
            corner.addRoundedRectangle (r.getRight() - 10.0f, r.getBottom() - 10.0f, 10.0f, 10.0f, 2.0f, 2.0f, false, false, false, true);
            g.fillPath (corner);
            drawText();
            drawLinkUnderlines (g, item);
            if (e.state == core::ChatChannel::Failed)
                paintStatus (g, item);
            break;
        }
    }
}

void ChatView::paint (juce::Graphics& g)
{
    if (items.empty())
    {
        // The hint stays away only while a first history load is running, so it does not flash up
        // before the messages arrive.
        if (channel.historyLoaded || ! channel.historyLoading)
            theme::drawTextEllipsized (g, juce::String::fromUTF8 ("방 멤버끼리만 보이는 채팅이에요"), theme::font (400, 12.0f),
                                       palette::inkTertiary, getLocalBounds().reduced (18, 0).toFloat(),
                                       juce::Justification::centred);
        return;
    }
    const auto clip = g.getClipBounds();
    // Items are in y order: start at the first one whose extent (status line included) reaches the clip.
    auto first = std::lower_bound (items.begin(), items.end(), clip.getY(), [] (const Item& item, int top) {
        // The 14 px of slack also cover an avatar that reaches below a short message: bounds are
        // at least 19 px high there and the avatar 30. An item without a status line has a status
        // bottom of 0, which jmax ignores.
        return juce::jmax (item.bounds.getBottom(), item.status.getBottom()) + 14 < top;
    });
    // Stops at the first item that starts below the clip; y order means the rest are below it too.
    for (auto it = first; it != items.end() && it->bounds.getY() <= clip.getBottom(); ++it)
        paintItem (g, *it);
}

void ChatView::mouseMove (const juce::MouseEvent& e)
{
    bool hand = linkAt (e.position).isNotEmpty();
    for (const auto& item : items)
        hand = hand || resendArea (item).contains (e.getPosition());
    setMouseCursor (hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

// The resend link is tested before message links and ends the handling, so one release gives one
// retry and never opens a link as well.
void ChatView::mouseUp (const juce::MouseEvent& e)
{
    for (const auto& item : items)
        if (resendArea (item).contains (e.getPosition()))
        {
            channel.retry (item.entry.clientId);
            return;
        }
    // The end of a drag or a context-menu click does not open a link.
    if (e.mouseWasDraggedSinceMouseDown() || e.mods.isPopupMenu())
        return;
    const auto link = linkAt (e.position);
    // createWithoutParsing keeps the address as linkUrl made it, without splitting query
    // parameters off.
    if (link.isNotEmpty())
        openUrl (juce::URL::createWithoutParsing (linkUrl (link)));
}

} // namespace ravu::ui
