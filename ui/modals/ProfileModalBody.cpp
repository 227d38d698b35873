/*
 * Works out the texts and geometry of the profile dialog's body, then paints it and places its
 * children. The rows from infoRows feed bodyLayout, which stacks rows, social links, review box
 * and block hint from top to bottom with a running cursor. Body::paint and Body::resized both read
 * that layout, so drawn labels and child components line up. Several gaps are measured from glyph
 * outlines instead of text boxes, which makes the spacing look even. A change to a row's font,
 * origin or 26 px step has to be made in the layout and in the painting alike.
 */
#include "ui/modals/ProfileModal.h"

#include "core/base/IsoTime.h"
#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "core/model/Social.h"
#include "ui/modals/DialogTexts.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace social = core::social;

namespace
{
using core::text::utf8;

juce::String blockHint() { return utf8 ("친구를 먼저 삭제해야 차단할 수 있어요"); }

// Rounds to the nearest integer, with ties going to the even one under the default rounding mode:
// 2.5 gives 2 and 3.5 gives 4.
int roundEven (float v) { return (int) std::nearbyint (v); }

/** The glyph outlines of the text laid out on one line, shortened to the area, justified in it. */
juce::Rectangle<float> textInkBounds (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                                      juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), true);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);
    juce::Path path;
    glyphs.createPath (path);
    return path.getBounds();
}

// Uses the font and the 100 by 17 box in which Body::paint draws row labels, so the result matches
// what is on screen.
juce::Rectangle<float> labelInk (const juce::String& text, float y)
{
    return textInkBounds (theme::font (400, 13.0f), text, { 18.0f, y, 100.0f, 17.0f }, juce::Justification::centredLeft);
}
} // namespace

// The first matching case wins: no profile, the user's own profile, a friend, a received request,
// a member of the shared room, and last the note that friends alone see the status. A received
// request therefore hides the fact that both are in the same room.
juce::String ProfileModal::statusText() const
{
    if (! profile)
        return {};
    const auto& state = core->appStore().state();
    const auto& current = state.currentRoom;
    if (isMe())
    {
        if (! current)
            return utf8 ("온라인");
        return inRoomContext == 1 ? utf8 ("이 방에서 합주 중") : current->title + utf8 ("에서 합주 중");
    }
    const auto rel = profile->relation;
    if (rel == "friend")
    {
        // A friend without a status counts as offline, and so does a status other than in_room or
        // online.
        const auto status = profile->status.value_or ("offline");
        if (status == "in_room")
        {
            // The friend is known to be in a room but its details are absent, so no title can be
            // named.
            if (! profile->room)
                return utf8 ("다른 방에서 합주 중");
            if (current && current->id == profile->room->id)
                return utf8 ("이 방에서 합주 중");
            return profile->room->title + utf8 ("에서 합주 중");
        }
        return status == "online" ? utf8 ("온라인") : utf8 ("오프라인");
    }
    if (rel == "request_received")
        return utf8 ("나에게 친구 요청을 보냈어요");
    if (inRoomContext == 1 && current)
        for (const auto& member : current->members)
            if (member.user.id == user.id)
                return utf8 ("이 방에서 합주 중") + (member.isHost ? utf8 (" · 방장") : juce::String());
    return utf8 ("친구만 상태를 볼 수 있어요");
}

juce::String ProfileModal::lastSeenText() const
{
    if (! profile || profile->relation != "friend" || profile->status.value_or ("offline") != "offline" || ! profile->lastSeenAt)
        return {};
    return relativeTimeText (core::parseIsoTime (*profile->lastSeenAt), now());
}

// Gives the rows in display order: part, status and, when lastSeenText has something to say, the
// last visit. Part comes from user, so it is available before the profile has loaded.
std::vector<std::pair<juce::String, juce::String>> ProfileModal::infoRows() const
{
    std::vector<std::pair<juce::String, juce::String>> rows;
    rows.emplace_back (utf8 ("파트"), partLabel (user.part.value_or ("other")));
    rows.emplace_back (utf8 ("상태"), statusText());
    if (const auto seen = lastSeenText(); seen.isNotEmpty())
        rows.emplace_back (utf8 ("마지막 접속"), seen);
    return rows;
}

// Returns the outline of the label, not of the whole row, and an empty rectangle for an index out
// of range. Index 2 is measured at y 136, which is 84 + 2 * 26.
juce::Rectangle<float> ProfileModal::infoRowBounds (int index) const
{
    const auto rows = infoRows();
    if (index < 0 || index >= (int) rows.size())
        return {};
    return labelInk (rows[(size_t) index].first, 84.0f + 26.0f * (float) index);
}

ProfileModal::BodyLayout ProfileModal::bodyLayout() const
{
    BodyLayout l;
    const auto rows = infoRows();
    const int n = juce::jmax ((int) rows.size(), 1);
    l.infoTop = 84;
    // Top of the last row: two rows give 110 and three give 136. The cursor then starts at that
    // row's bottom, 127 or 153.
    l.lastRowY = 58 + 26 * n;
    int cursor = l.lastRowY + 17;

    const auto labelOf = [&rows] (size_t i, const char* fallback) { return i < rows.size() ? rows[i].first : utf8 (fallback); };
    const auto a = labelInk (labelOf (0, "파트"), 84.0f);
    const auto b = labelInk (labelOf (1, "상태"), 110.0f);
    const auto c = labelInk (rows.empty() ? utf8 ("상태") : rows.back().first, (float) l.lastRowY);
    // The visible gap between the first two labels, from the bottom of one outline to the top of
    // the next. The sections below reuse it to keep the same rhythm.
    l.rowGap = b.getY() - a.getBottom();
    const float lastBottom = c.getBottom();

    const bool links = ! socialButtons.empty();
    if (links)
    {
        l.snsY = roundEven (lastBottom + l.rowGap);
        cursor = l.snsY + 22;
    }
    const bool reviews = reviewBox.isVisible();
    if (reviews)
    {
        // Without links the box starts 12 px under the rows, at 139 when there are two. The height
        // is asked for a width of 304, which equals the w - 36 of resized in a body 340 px wide.
        l.reviewY = cursor + (links ? roundEven (l.rowGap) : 12);
        cursor = l.reviewY + reviewBox.heightForWidth (304);
    }
    const bool hint = profile && profile->relation == "friend" && ! isMe();
    if (hint)
    {
        const auto h = textInkBounds (theme::font (400, 12.0f), blockHint(), { 0.0f, 0.0f, 304.0f, 15.0f },
                                      juce::Justification::centredLeft).getY();
        // Directly under the links, the blank space above the hint's glyphs is subtracted so that
        // the visible gap equals rowGap.
        l.hintY = links && ! reviews ? roundEven ((float) cursor + l.rowGap - h) : cursor + 9;
        cursor = l.hintY + 15;
    }
    // When the links come last, the blank space under the last row label's glyphs is added to the
    // 18 px margin. Otherwise the margin is 18: two rows with nothing below give 127 + 18 = 145.
    l.height = links && ! reviews && ! hint ? cursor + roundEven ((float) l.lastRowY + 17.0f - lastBottom + 18.0f) : cursor + 18;
    return l;
}

std::vector<core::SocialLink> ProfileModal::socialLinks() const
{
    if (! profile || ! profile->socialLinks)
        return {};
    return social::sanitizeLinks (*profile->socialLinks);
}

void ProfileModal::syncSocialButtons()
{
    const auto links = socialLinks();
    // The sizes are compared first because std::equal walks the buttons by the length of links and
    // would otherwise run past their end. An unchanged list keeps its existing button components.
    const bool same = links.size() == socialButtons.size()
                      && std::equal (links.begin(), links.end(), socialButtons.begin(), [] (const auto& link, const auto& button)
                                     { return social::platformId ((social::Platform) button->platform) == link.platform
                                              && button->handle == link.handle; });
    if (same)
        return;
    socialButtons.clear();
    for (const auto& link : links)
    {
        const auto platform = social::platformFromId (link.platform);
        // Handles come from another user's record: only one the platform accepts gets a button.
        if (! platform || social::checkHandle (*platform, link.handle) != social::HandleCheck::ok)
            continue;
        auto button = std::make_unique<SocialLinkButton> ((int) *platform, link.handle);
        body.addAndMakeVisible (*button);
        socialButtons.push_back (std::move (button));
    }
}

// Body ---------------------------------------------------------------------------------------

juce::Rectangle<int> ProfileModal::Body::nameBounds() const
{
    // Adds up the width of everything that follows the name, so that the name is shortened before
    // those items are pushed out. The widths and gaps must agree with those in resized.
    int trailing = 0;
    if (owner.isNewcomer())
        trailing += (int) std::ceil (sproutMarkBox().getWidth() * 16.0f / 24.0f) + 3;
    if (owner.friendTag.isVisible())
        trailing += owner.friendTag.preferredWidth() + 6;
    for (auto* b : { &owner.unfriendButton, &owner.blockButton, &owner.unblockButton })
        if (b->isVisible())
            trailing += b->preferredWidth() + 6;
    const auto nameWidth = (int) std::ceil (theme::stringWidth (theme::font (600, 16.0f), core::displayName (owner.user))) + 2;
    // The 96 is the 78 px left edge plus an 18 px right margin. In a body 340 px wide with 60 px
    // trailing, the name gets at most 184; it never gets less than 20.
    return { 78, 24, juce::jmax (20, juce::jmin (getWidth() - trailing - 96, nameWidth)), 19 };
}

// Measures the name as shortened to its box, ellipsis included, so the mark follows the visible
// text and not the end of the box.
float ProfileModal::Body::nameEnd() const
{
    const auto box = nameBounds();
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (theme::font (600, 16.0f), core::displayName (owner.user), 0.0f, 0.0f, (float) box.getWidth(), true);
    return (float) box.getX() + glyphs.getBoundingBox (0, -1, false).getRight();
}

juce::Rectangle<float> ProfileModal::Body::sproutBounds() const
{
    return sproutMarkArea (nameEnd() + 3.0f, (float) nameBounds().getY() + 9.5f, 16.0f).image;
}

void ProfileModal::Body::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const auto name = nameBounds();
    theme::drawTextEllipsized (g, core::displayName (owner.user), theme::font (600, 16.0f), palette::ink, name.toFloat(),
                               juce::Justification::centredLeft);
    if (owner.isNewcomer())
        drawSproutMark (g, sproutBounds());
    theme::drawTextEllipsized (g, "@" + owner.user.username, theme::font (400, 12.0f), palette::inkTertiary,
                               juce::Rectangle<int> (name.getX(), 46, w - name.getX() - 18, 15).toFloat(),
                               juce::Justification::centredLeft);

    const auto rows = owner.infoRows();
    const auto rowFont = theme::font (400, 13.0f);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int y = 84 + 26 * (int) i;
        g.setFont (rowFont);
        g.setColour (palette::inkSecondary);
        g.drawText (rows[i].first, juce::Rectangle<int> (18, y, 100, 17), juce::Justification::centredLeft, false);
        theme::drawTextEllipsized (g, rows[i].second, rowFont, palette::ink, juce::Rectangle<int> (98, y, w - 116, 17).toFloat(),
                                   juce::Justification::centredRight);
    }

    const auto layout = owner.bodyLayout();
    if (layout.snsY >= 0)
    {
        g.setFont (rowFont);
        g.setColour (palette::inkSecondary);
        // The 2.5 px offset centres the 17 px label on the 22 px buttons.
        g.drawText ("SNS", juce::Rectangle<float> (18.0f, (float) layout.snsY + 2.5f, 100.0f, 17.0f), juce::Justification::centredLeft, false);
    }
    if (layout.hintY >= 0)
        theme::drawTextEllipsized (g, blockHint(), theme::font (400, 12.0f), palette::inkTertiary,
                                   juce::Rectangle<int> (18, layout.hintY, w - 36, 15).toFloat(), juce::Justification::centredLeft);
}

void ProfileModal::Body::resized()
{
    const int w = getWidth();
    owner.avatar.setBounds (18, 18, 48, 48);
    // What follows the name keeps its gap from the mark as drawn, not from the mark's image.
    const auto inkRight = sproutMarkArea (nameEnd() + 3.0f, (float) nameBounds().getY() + 9.5f, 16.0f).ink.getRight();
    int x = owner.isNewcomer() ? roundEven (inkRight + 6.0f) : nameBounds().getRight() + 6;
    if (owner.friendTag.isVisible())
    {
        owner.friendTag.setBounds (x, 25, owner.friendTag.preferredWidth(), 17);
        x += owner.friendTag.preferredWidth() + 6;
    }
    // Hidden buttons take no room, so the visible ones close up from left to right.
    for (auto* b : { &owner.unfriendButton, &owner.blockButton, &owner.unblockButton })
        if (b->isVisible())
        {
            b->setBounds (x, 24, b->preferredWidth(), 19);
            x += b->preferredWidth() + 6;
        }

    const auto layout = owner.bodyLayout();
    const bool reviews = owner.reviewBox.isVisible();
    // A hidden box gets no height and rests at lastRowY + 29, the place it would have without
    // links (17 + 12).
    owner.reviewBox.setBounds (18, layout.reviewY >= 0 ? layout.reviewY : layout.lastRowY + 29, w - 36,
                               reviews ? owner.reviewBox.heightForWidth (w - 36) : 0);

    // Runs backwards from the right edge so that the links still read in order. At width 340,
    // three buttons land at 244, 272 and 300, each 22 px wide with 6 px between.
    int bx = w - 40;
    for (auto it = owner.socialButtons.rbegin(); it != owner.socialButtons.rend(); ++it, bx -= 28)
        (*it)->setBounds (bx, layout.snsY, 22, 22);

    const int footerHeight = juce::jmin (getHeight(), 57);
    owner.footer.setBounds (0, getHeight() - footerHeight, w, footerHeight);
}

} // namespace ravu::ui
