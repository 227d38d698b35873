/*
 * Turns a sanction notice into strings once, in the constructor, then derives the geometry from
 * those strings whenever it is asked for. Measuring, link placement and painting go through
 * layoutFor, so the link lands under the drawn text as long as they use the same width. The link's
 * presence drives both the row height and the mouse handling.
 */
#include "ui/app/SanctionRow.h"

#include "core/base/Text.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/SanctionTexts.h"

#include <cmath>

namespace ravu::ui
{
namespace
{
using core::text::utf8;

constexpr float lineGap = 16.9f;
constexpr int textLeft = 59;

juce::Font linkFont() { return theme::font (500, 12.0f); }
} // namespace

NotificationList::SanctionRow::SanctionRow (NotificationList& owner, const core::SanctionItem& item)
    : notice (item), list (owner)
{
    const auto now = juce::Time::getCurrentTime();
    const bool voided = notice.status == "voided";
    noticeText = sanctionNoticeText (notice, now);
    // A notice that still stands gets an appeal link; a voided one gets a link only for a photo
    // removal. Other voided notices leave linkText empty, which makes linkBounds empty and the row
    // unclickable.
    if (! voided)
    {
        const auto& me = list.getCore().appStore().state().me;
        appealLink = sanctionAppealLink (notice, me ? me->username : juce::String(), now);
        linkText = utf8 ("이의 신청");
    }
    else if (notice.kind == "photo_removal")
        linkText = utf8 ("프로필 사진 올리기");
}

juce::TextLayout NotificationList::SanctionRow::layoutFor (int width) const
{
    juce::String detail;
    if (notice.kind == "photo_removal")
        detail = notice.status == "voided" ? utf8 (" · 지운 사진은 되돌아오지 않아요") : juce::String();
    else
        detail = utf8 (" · ") + sanctionReasonLabel (notice.reason);

    const auto bold = theme::font (600, 13.0f);
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    text.setJustification (juce::Justification::topLeft);
    // The spacing is what is added to the font's own height, so lines step by lineGap: a height of
    // 13 would add 3.9.
    text.setLineSpacing (lineGap - bold.getHeight());
    text.append (noticeText, bold, palette::ink);
    if (detail.isNotEmpty())
        text.append (detail, theme::font (400, 13.0f), palette::inkSecondary);

    juce::TextLayout layout;
    // 77 is the 59 px left edge plus an 18 px right margin, so a 300 px row wraps at 223. The
    // floor of 1 keeps the width positive before the row has a size.
    layout.createLayout (text, (float) juce::jmax (1, width - 77));
    return layout;
}

int NotificationList::SanctionRow::textHeight (int width) const
{
    return (int) std::ceil (layoutFor (width).getHeight());
}

int NotificationList::SanctionRow::heightFor (int width) const
{
    const int t = textHeight (width);
    // The link starts at t + 9 and is 16 tall, which leaves 6 px below it within t + 31. A 34 px
    // text gives 65 with a link and 46 without.
    return linkText.isNotEmpty() ? juce::jmax (44, t + 31) : juce::jmax (44, t + 12);
}

Icon NotificationList::SanctionRow::icon() const
{
    // Tested before the status, so a voided photo removal keeps the picture icon instead of the
    // check.
    if (notice.kind == "photo_removal")
        return Icon::image;
    if (notice.status == "voided")
        return Icon::check;
    return notice.kind == "warning" ? Icon::warning : Icon::lock;
}

juce::Rectangle<int> NotificationList::SanctionRow::linkBounds() const
{
    if (linkText.isEmpty())
        return {};
    const int width = (int) std::ceil (theme::stringWidth (linkFont(), linkText));
    return { textLeft, textHeight (getWidth()) + 9, width + 1, 16 };
}

void NotificationList::SanctionRow::paint (juce::Graphics& g)
{
    g.setColour (palette::surface);
    g.fillEllipse (18.0f, 6.0f, 32.0f, 32.0f);
    g.setColour (palette::line);
    g.drawEllipse (18.5f, 6.5f, 31.0f, 31.0f, 1.0f);
    drawIcon (g, icon(), { 26.0f, 14.0f, 16.0f, 16.0f }, palette::inkSecondary);

    const auto layout = layoutFor (getWidth());
    layout.draw (g, { (float) textLeft, 6.0f, layout.getWidth(), layout.getHeight() });

    if (const auto link = linkBounds(); ! link.isEmpty())
    {
        theme::drawTextEllipsized (g, linkText, linkFont(), palette::ink, link.toFloat(), juce::Justification::centredLeft);
        g.setColour (palette::ink);
        g.fillRect ((float) link.getX(), (float) link.getY() + 14.0f, (float) link.getWidth() - 1.0f, 1.0f);
    }
}

void NotificationList::SanctionRow::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (linkBounds().contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void NotificationList::SanctionRow::mouseUp (const juce::MouseEvent& e)
{
    const auto link = linkBounds();
    // Press and release must both fall inside the link without a drag.
    if (e.mouseWasDraggedSinceMouseDown() || ! link.contains (e.getMouseDownPosition()) || ! link.contains (e.getPosition()))
        return;
    if (appealLink.isNotEmpty())
        openUrl (juce::URL::createWithoutParsing (appealLink));
    else if (notice.kind == "photo_removal")
        // A copy is called: opening the settings closes the popover, which deletes this list.
        list.post ([&owner = list] { if (auto upload = owner.onUploadPhoto) upload(); });
}

} // namespace ravu::ui
