#include "ui/modals/ReviewWidgets.h"

#include "core/model/ReviewItems.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/TrackedDigits.h"

namespace ravu::ui
{
namespace review = core::review;

namespace
{
constexpr int maxPicks = 3;

juce::String countLabel (int count) { return juce::String (count) + juce::String::fromUTF8 ("명"); }

std::vector<core::ReviewItemCount> knownCounts (const std::optional<std::vector<core::ReviewItemCount>>& counts)
{
    return counts ? review::knownItemCounts (*counts) : std::vector<core::ReviewItemCount> {};
}

juce::StringArray keysOf (const std::vector<const review::Item*>& items)
{
    juce::StringArray keys;
    for (auto* item : items)
        keys.add (item->key);
    return keys;
}

void drawItemIcon (juce::Graphics& g, const juce::String& key, juce::Rectangle<float> area, juce::Colour colour)
{
    if (auto icon = reviewTagIcon (key))
        drawIcon (g, *icon, area, colour);
}
} // namespace

// ReviewBox ----------------------------------------------------------------------------------

ReviewBox::Info::Info()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (review::receivedTitle() + juce::String::fromUTF8 (" 자세히 보기"));
}

void ReviewBox::Info::mouseEnter (const juce::MouseEvent&) { hover = true; repaint(); }
void ReviewBox::Info::mouseExit (const juce::MouseEvent&) { hover = false; repaint(); }

void ReviewBox::Info::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && contains (e.getPosition()) && onClick)
        onClick();
}

void ReviewBox::Info::paint (juce::Graphics& g)
{
    const auto iconArea = getLocalBounds().toFloat().withSizeKeepingCentre (14.0f, 14.0f);
    if (open || hover)
    {
        g.setColour (palette::line);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
        drawIcon (g, Icon::info, iconArea, palette::ink);
        return;
    }
    drawIcon (g, Icon::info, iconArea, palette::inkTertiary);
}

ReviewBox::ReviewBox()
{
    addChildComponent (info);
    info.onClick = [this] { if (onInfo) onInfo(); };
}

void ReviewBox::setSummary (const core::ReviewSummary& summary, bool isMe)
{
    text = review::summarySentence (summary.summary.value_or (juce::StringArray {}));
    muted = text.isEmpty();
    if (muted)
        text = review::noTopItemsText();
    details = ! knownCounts (summary.praise).empty() || (isMe && ! knownCounts (summary.negative).empty());
    info.setVisible (details);
    resized();
    repaint();
}

void ReviewBox::setInfoOpen (bool open)
{
    if (info.open == open)
        return;
    info.open = open;
    info.repaint();
}

int ReviewBox::heightForWidth (int width) const
{
    const auto h = theme::textLayoutHeight (text, theme::font (400, 13.0f), (float) juce::jmax (width - 24, 1), 19.5f);
    return (int) std::ceil (h) + 40;
}

void ReviewBox::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    g.setColour (palette::fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    theme::drawTextEllipsized (g, review::receivedTitle(), theme::font (500, 12.0f), palette::inkSecondary,
                               { 12.0f, 9.0f, (float) (w - 48), 18.0f }, juce::Justification::centredLeft);
    theme::drawTextLayout (g, text, theme::font (400, 13.0f), muted ? palette::inkSecondary : palette::ink,
                           { 12.0f, 30.0f, (float) juce::jmax (w - 24, 1), (float) getHeight() }, 19.5f,
                           juce::Justification::topLeft);
}

void ReviewBox::resized()
{
    info.setBounds (getWidth() - 27, 9, 18, 18);
}

// ReviewInfoPopover --------------------------------------------------------------------------

ReviewInfoPopover::ReviewInfoPopover (const core::ReviewSummary& summary, bool isMe)
    : praise (knownCounts (summary.praise)),
      negative (isMe ? knownCounts (summary.negative) : std::vector<core::ReviewItemCount> {})
{
    setTitle (review::receivedTitle());
    setInterceptsMouseClicks (true, false);
}

int ReviewInfoPopover::preferredHeight() const
{
    const int p = (int) praise.size(), n = (int) negative.size();
    if (p > 0 && n > 0)
        return 27 * (p + n) + 37;
    if (p > 0)
        return 27 * p + 15;
    if (n > 0)
        return 27 * n + 34;
    return 24;
}

juce::StringArray ReviewInfoPopover::describeRows() const
{
    juce::StringArray rows;
    const auto describe = [&rows] (const core::ReviewItemCount& c) { rows.add (review::itemLabel (c.item) + "|" + countLabel (c.count)); };
    for (const auto& c : praise)
        describe (c);
    if (! negative.empty())
    {
        rows.add ("#" + review::sectionTitle (true));
        for (const auto& c : negative)
            describe (c);
    }
    return rows;
}

void ReviewInfoPopover::paintRow (juce::Graphics& g, const core::ReviewItemCount& row, float x, float y, float w)
{
    drawItemIcon (g, row.item, { x, y + 1.0f, 16.0f, 16.0f }, palette::inkSecondary);
    const auto countFont = theme::font (400, 12.0f);
    const auto count = countLabel (row.count);
    const auto countWidth = measureTracked (countFont, count);
    g.setColour (palette::inkSecondary);
    drawTracked (g, countFont, count, x + w - countWidth, (int) y, 18);
    theme::drawTextEllipsized (g, review::itemLabel (row.item), theme::font (400, 13.0f), palette::ink,
                               { x + 25.0f, y, w - std::ceil (countWidth) - 34.0f, 18.0f }, juce::Justification::centredLeft);
}

void ReviewInfoPopover::paint (juce::Graphics& g)
{
    drawDefaultSurface (g);
    const auto inner = surfaceArea().toFloat();
    const float x = inner.getX() + 12.0f, w = inner.getWidth() - 24.0f;
    float y = inner.getY() + 12.0f;
    for (const auto& row : praise)
    {
        paintRow (g, row, x, y, w);
        y += 27.0f;
    }
    if (negative.empty())
        return;
    if (! praise.empty())
        y += 3.0f;
    g.setColour (palette::ink);
    g.setFont (theme::font (600, 12.0f));
    g.drawText (review::sectionTitle (true), juce::Rectangle<float> (x, y, w, 15.0f), juce::Justification::centredLeft, false);
    y += 19.0f;
    for (const auto& row : negative)
    {
        paintRow (g, row, x, y, w);
        y += 27.0f;
    }
}

// ReviewPickPopover --------------------------------------------------------------------------

ReviewPickPopover::ReviewPickPopover (const core::ReviewState& state)
    : picks (review::picksFromReview (state.mine, state.canPickWelcomesNewcomers)),
      positive (keysOf (review::itemsFor (false, state.canPickWelcomesNewcomers))),
      negativeRows (keysOf (review::itemsFor (true, state.canPickWelcomesNewcomers)))
{
    addAndMakeVisible (done);
    done.onPress = [this] { submit(); };
}

int ReviewPickPopover::preferredHeight() const
{
    return 161 + 32 * (positive.size() + negativeRows.size()) + (error.isNotEmpty() ? 30 : 0);
}

void ReviewPickPopover::setSending (bool shouldSend)
{
    sending = shouldSend;
    done.setEnabled (! sending);
    done.setButtonText (sending ? juce::String::fromUTF8 ("보내는 중…") : juce::String::fromUTF8 ("완료"));
    resized();
    repaint();
}

void ReviewPickPopover::setError (const juce::String& text)
{
    if (text == error)
        return;
    error = text;
    // The line grows or shrinks the form; its bottom edge, where the done button sits, stays where
    // the owner had it, so that a second click on the button lands on it.
    const bool placed = getParentComponent() != nullptr && getHeight() > 0;
    const int bottom = getBottom();
    if (onLayoutChange)
        onLayoutChange();
    if (placed && getBottom() != bottom && bottom - getHeight() >= 8 - SurfaceShadow::margin())
        setTopLeftPosition (getX(), bottom - getHeight());
    repaint();
}

void ReviewPickPopover::clearError()
{
    if (error.isNotEmpty())
        setError ({});
}

void ReviewPickPopover::toggleTag (const juce::String& key)
{
    // A key no row offers (the newcomer item where it may not be picked) is never picked.
    if (sending || ! hasTag (key))
        return;
    review::togglePick (picks, key);
    clearError();
    repaint();
}

void ReviewPickPopover::submit()
{
    if (! sending && onSubmit)
        onSubmit (review::ratingForPicks (picks), picks);
}

bool ReviewPickPopover::hasTag (const juce::String& key) const
{
    return positive.contains (key) || negativeRows.contains (key);
}

juce::String ReviewPickPopover::countText() const
{
    return juce::String (picks.size()) + " / " + juce::String (maxPicks);
}

std::vector<ReviewPickPopover::RowBox> ReviewPickPopover::rowBounds() const
{
    std::vector<RowBox> rows;
    const auto inner = surfaceArea();
    int y = inner.getY() + 42;
    for (const auto* section : { &positive, &negativeRows })
    {
        y += 19;
        for (const auto& key : *section)
        {
            rows.push_back ({ key, { inner.getX() + 6, y, inner.getWidth() - 12, 32 } });
            y += 32;
        }
        y += 12;
    }
    return rows;
}

juce::String ReviewPickPopover::tagAt (juce::Point<int> p) const
{
    for (const auto& row : rowBounds())
        if (row.bounds.contains (p))
            return row.key;
    return {};
}

void ReviewPickPopover::mouseMove (const juce::MouseEvent& e)
{
    const auto key = tagAt (e.getPosition());
    if (key != hovered)
    {
        hovered = key;
        repaint();
    }
    const bool pointing = key.isNotEmpty() && review::canPick (picks, key);
    setMouseCursor (pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void ReviewPickPopover::mouseExit (const juce::MouseEvent&)
{
    if (hovered.isEmpty())
        return;
    hovered = {};
    repaint();
}

void ReviewPickPopover::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    const auto key = tagAt (e.getPosition());
    if (key.isNotEmpty())
        toggleTag (key);
}

void ReviewPickPopover::paint (juce::Graphics& g)
{
    drawDefaultSurface (g);
    const auto inner = surfaceArea();
    const float x = (float) inner.getX() + 12.0f, e = (float) inner.getWidth() - 24.0f;
    const auto small = theme::font (400, 12.0f);
    const auto y0 = (float) inner.getY() + 12.0f;
    const auto counter = countText();
    const auto counterWidth = measureTracked (small, counter);
    theme::drawTextEllipsized (g, review::pickLimitHint(), small, palette::inkSecondary,
                               { x, y0, e - std::ceil (counterWidth) - 9.0f, 18.0f }, juce::Justification::centredLeft);
    g.setColour (palette::inkSecondary);
    drawTracked (g, small, counter, x + e - counterWidth, (int) y0, 18);

    const auto rows = rowBounds();
    size_t index = 0;
    float lastBottom = (float) inner.getY() + 42.0f;
    for (const bool negativeSide : { false, true })
    {
        const auto count = (size_t) (negativeSide ? negativeRows.size() : positive.size());
        const float titleY = index < rows.size() ? (float) rows[index].bounds.getY() - 19.0f : lastBottom + 12.0f;
        g.setColour (palette::ink);
        g.setFont (theme::font (600, 12.0f));
        g.drawText (review::sectionTitle (negativeSide), juce::Rectangle<float> (x, titleY, e, 15.0f),
                    juce::Justification::centredLeft, false);
        for (size_t i = 0; i < count; ++i, ++index)
        {
            const auto& row = rows[index];
            const bool picked = picks.contains (row.key);
            const bool enabled = review::canPick (picks, row.key);
            const auto top = (float) row.bounds.getY();
            if (enabled && row.key == hovered)
            {
                g.setColour (palette::rowHover);
                g.fillRoundedRectangle (row.bounds.toFloat(), 6.0f);
            }
            drawItemIcon (g, row.key, { x, top + 8.0f, 16.0f, 16.0f },
                          picked ? palette::ink : enabled ? palette::inkSecondary : palette::lineStrong);
            theme::drawTextEllipsized (g, review::itemLabel (row.key), theme::font (400, 13.0f),
                                       enabled ? palette::ink : palette::inkTertiary, { x + 25.0f, top, e - 50.0f, 32.0f },
                                       juce::Justification::centredLeft);
            const juce::Rectangle<float> box (x + e - 16.0f, top + 8.0f, 16.0f, 16.0f);
            g.setColour (picked ? palette::accent : enabled ? palette::surface : palette::fill);
            g.fillRoundedRectangle (box, 4.0f);
            g.setColour (picked ? palette::accent : enabled ? palette::lineStrong : palette::line);
            g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);
            if (picked)
                drawIcon (g, Icon::checkSmall, { box.getX() + 3.0f, box.getY() + 3.0f, 10.0f, 10.0f }, palette::ink);
            lastBottom = (float) row.bounds.getBottom();
        }
    }

    float separatorY = lastBottom + 12.0f;
    if (error.isNotEmpty())
    {
        theme::drawTextEllipsized (g, error, small, palette::danger, { x, lastBottom + 12.0f, e, 18.0f },
                                   juce::Justification::centredLeft);
        separatorY = lastBottom + 42.0f;
    }
    g.setColour (palette::line);
    g.fillRect ((float) inner.getX(), separatorY, (float) inner.getWidth(), 1.0f);
}

void ReviewPickPopover::resized()
{
    const auto inner = surfaceArea();
    const auto w = done.preferredWidth();
    done.setBounds (inner.getRight() - 12 - w, inner.getBottom() - 44, w, 32);
}

// ReviewLayer --------------------------------------------------------------------------------

ReviewLayer::ReviewLayer (std::unique_ptr<juce::Component> owned) : popover (std::move (owned))
{
    setInterceptsMouseClicks (true, true);
    addAndMakeVisible (*popover);
}

void ReviewLayer::placePopover (juce::Rectangle<int> anchor, int w, int h, bool preferAbove, int gap)
{
    const int W = getWidth(), H = getHeight();
    int x = anchor.getRight() - w;
    x = x < 8 ? 8 : juce::jmin (x, juce::jmax (W - w - 8, 8));

    const int below = anchor.getBottom() + gap;
    const int above = anchor.getY() - h - gap;
    const int maxY = juce::jmax (H - h - 8, 8);
    const bool belowFits = below + h <= H - 8;
    const auto clampY = [maxY] (int v) { return v < 8 ? 8 : juce::jmin (v, maxY); };

    int y;
    if (preferAbove)
        y = clampY ((above >= 8 || ! belowFits) ? above : below);
    else if (belowFits)
        y = clampY (below);
    else if (above >= 8)
        y = juce::jmin (above, maxY);
    else
        y = clampY (below);

    const int m = SurfaceShadow::margin();
    popover->setBounds (x - m, y - m, juce::jmax (0, w + 2 * m), juce::jmax (0, h + 2 * m));
}

void ReviewLayer::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    // The owner's dismiss is told only while this layer, which the owner holds, still lives.
    juce::MessageManager::callAsync ([layer = juce::Component::SafePointer<ReviewLayer> (this)]
    {
        if (layer != nullptr && layer->onDismiss)
            layer->onDismiss();
    });
}

ReviewFailure reviewFailureFor (core::ErrorCode code)
{
    using core::ErrorCode;
    if (code == ErrorCode::suspended || code == ErrorCode::reviewTooShort || code == ErrorCode::reviewExpired
        || code == ErrorCode::reviewNotTogether)
        return { true, {} };
    return { false, code == ErrorCode::rateLimited ? juce::String::fromUTF8 ("평가를 너무 많이 했어요. 잠시 뒤에 다시 해 주세요")
                                                   : juce::String::fromUTF8 ("평가를 남기지 못했어요. 다시 시도해 주세요") };
}

// Review button ------------------------------------------------------------------------------

bool applyReviewButtonState (Button& button, const core::ReviewState& state, int64_t nowMs, bool active)
{
    const auto s = review::buttonState (state, nowMs);
    if (s == review::ButtonState::none)
    {
        button.setVisible (false);
        return false;
    }
    const bool locked = s == review::ButtonState::locked;
    button.setButtonText (review::buttonLabel (s, state.mine.has_value()));
    button.greyWhenDisabled = true;
    button.setInert (locked);
    const bool pending = active && ! locked;
    button.setPending (pending);
    button.setTooltip (! pending && locked ? review::unlockHint() : juce::String());
    return true;
}

} // namespace ravu::ui
