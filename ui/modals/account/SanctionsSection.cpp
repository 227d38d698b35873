/*
 * Loads the account's sanctions and draws them as rows whose height follows the wrapped reason
 * text. The answer to load() fills list.items and asks for a page layout, for which heightFor()
 * adds up the row heights, and paint() then walks down the same heights. sanctionLine() and
 * sanctionTagWidth() serve both measuring and drawing, so the two agree.
 */
#include "ui/modals/account/SanctionsSection.h"

#include "core/base/IsoTime.h"
#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/KoreanDate.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/SanctionTexts.h"

namespace ravu::ui::account
{
using namespace theme;
using core::text::utf8;

SanctionsSection::SanctionsSection (SettingsModal::Page& page, core::RavuCore& c) : list (c), owner (page.owner), core (c)
{
    attachRow (page, row, nullptr, 0, 19);
    row.setSub (list, [this] (int w) { return list.heightFor (w); });
    list.setVisible (true);
}

void SanctionsSection::load()
{
    if (auto* service = core.accountService())
        service->loadSanctions (core::whileAlive<std::vector<core::SanctionItem>> (
            alive, [this] (core::Result<std::vector<core::SanctionItem>> r) {
                list.loaded = true;
                list.items.clear();
                if (r.ok())
                    for (auto& item : *r.value)
                        if (item.status != "voided")
                            list.items.push_back (item);
                list.repaint();
                owner.layoutPage();
            }));
}

int SanctionsSection::List::rowHeight (const core::SanctionItem& item, int w) const
{
    juce::TextLayout layout;
    // The text starts 12 after the tag, at tag + 120, and ends 12 before the right edge, which
    // makes 132. With a width of 500 and a tag of 40 it gets 328 pixels, from 160 to 488. paint()
    // has to use the same width, or lines would wrap differently from the height reserved here.
    layout.createLayout (sanctionLine (item, now()), (float) juce::jmax (1, w - sanctionTagWidth (item) - 132));
    // At least one line of 19, plus 9 above and below: a text 38 high makes a row of 56.
    return juce::jmax (19, (int) std::ceil (layout.getHeight())) + 18;
}

int SanctionsSection::List::heightFor (int w) const
{
    if (items.empty())
        return 19;
    int h = 0;
    for (const auto& item : items)
        h += rowHeight (item, w);
    return h;
}

void SanctionsSection::List::paint (juce::Graphics& g)
{
    const int w = getWidth();
    if (items.empty())
    {
        if (loaded)
            drawLine (g, utf8 ("최근 1년 동안 받은 제재가 없어요"), palette::inkTertiary, getLocalBounds(), 400, 13.0f);
        return;
    }
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);
    const auto time = now();
    // Rows differ in height, so the top of each is the running sum of those before it.
    int t = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const int rh = rowHeight (item, w);
        if (i > 0)
        {
            g.setColour (palette::line);
            drawHLine (g, *this, 1.0f, (float) t, (float) (w - 2));
        }
        g.setColour (palette::inkSecondary);
        g.setFont (font (400, 12.0f));
        g.drawText (sanctionDate (item), dateX, t + 9, dateWidth, 19, juce::Justification::centredLeft, false);

        const int tag = sanctionTagWidth (item);
        // A kind other than these two, a new one included, is drawn in the red outlined style.
        const bool suspension = item.kind != "warning" && item.kind != "photo_removal";
        const juce::Rectangle<float> box (108.0f, (float) t + 10.5f, (float) tag, 16.0f);
        g.setColour (suspension ? palette::surface : palette::fill);
        g.fillRoundedRectangle (box, 3.0f);
        if (suspension)
        {
            g.setColour (palette::dangerLine);
            // Inset by half the line's width on each side, so the 1 pixel stroke stays inside the
            // filled tag.
            g.drawRoundedRectangle ({ 108.5f, (float) t + 11.0f, (float) juce::jmax (0, tag - 1), 15.0f }, 3.0f, 1.0f);
        }
        g.setColour (suspension ? palette::danger : palette::inkSecondary);
        g.setFont (font (500, 11.0f));
        g.drawText (sanctionKindLabel (item), box, juce::Justification::centred, false);

        const int lw = juce::jmax (1, w - tag - 132);
        juce::TextLayout layout;
        layout.createLayout (sanctionLine (item, time), (float) lw);
        layout.draw (g, juce::Rectangle<int> (tag + 120, t + 9, lw, rh - 18).toFloat());
        t += rh;
    }
}

// The label's width plus 8, which leaves about 4 on each side of the centred text.
int sanctionTagWidth (const core::SanctionItem& item)
{
    return (int) stringWidth (font (500, 11.0f), sanctionKindLabel (item)) + 8;
}

juce::AttributedString sanctionLine (const core::SanctionItem& item, juce::Time now)
{
    const auto reason = sanctionReasonLabel (item.reason);

    const auto body = font (400, 13.0f);
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    // The spacing is added to the font's own height, so it is what the font lacks to 19: a font 16
    // high gets 3.
    s.setLineSpacing (19.0f - body.getHeight());
    s.append (reason, body, palette::ink);
    // Stays empty for other statuses and for a scheduled sanction without a start time; then the
    // reason stands alone.
    juce::String suffix;
    if (item.status == "lifted")
        suffix = utf8 (" · 일찍 해제됨");
    else if (item.status == "scheduled" && item.startsAt.has_value())
        suffix = utf8 (" · 예정 (") + koreanDate (juce::Time (core::parseIsoTime (*item.startsAt)), now) + utf8 ("부터)");
    if (suffix.isNotEmpty())
        s.append (suffix, body, palette::inkSecondary);
    return s;
}

} // namespace ravu::ui::account
