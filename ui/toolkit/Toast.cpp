/*
 * Lays out and paints a notification card. The measuring methods take a card width rather than
 * reading the bounds, so an owner can ask for the height before it sizes the toast. The same
 * methods then serve resized and paint, which keeps the text clear of the buttons. Button presses
 * are passed on to callbacks that are looked up at the time of the press, so they can be assigned
 * after construction.
 */
#include "ui/toolkit/Toast.h"

#include "core/base/Text.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <cmath>

namespace ravu::ui
{
namespace
{
constexpr int buttonHeight = 19;
constexpr int closeSize = 19;
constexpr int textLeft = 18;

// Shared by measuring and drawing; different fonts would make the wrapped body overflow or
// underfill its height.
juce::Font bodyFont() { return theme::font (400, 12.0f); }
} // namespace

Toast::Toast (const juce::String& titleText, const juce::String& bodyText, const juce::String& actionText)
    : title (titleText), body (bodyText)
{
    if (actionText.isNotEmpty())
    {
        actionButton = std::make_unique<Button> (ButtonVariant::chipAccent, actionText);
        actionButton->onPress = [this] { if (onAction) onAction(); };
        addAndMakeVisible (*actionButton);
    }
    closeButton.setTooltip (core::text::utf8 ("닫기"));
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (closeButton);
    const int m = SurfaceShadow::margin();
    // Comes after the buttons exist, because the size change calls resized, which places them. The
    // negative origin puts the shadow margin outside the parent's top left corner.
    setBounds (-m, -m, cardWidth + 2 * m, 60 + 2 * m);
}

Toast::~Toast() = default;

void Toast::addSecondaryButton (const juce::String& text)
{
    secondaryButton = std::make_unique<Button> (ButtonVariant::chip, text);
    secondaryButton->onPress = [this] { if (onSecondary) onSecondary(); };
    addAndMakeVisible (*secondaryButton);
    // The toast's own bounds have not changed, so nothing else would trigger the layout.
    resized();
}

int Toast::buttonsRight (int width) const
{
    // At width 280 with a close button the text buttons end at 280 - 12 - 19 - 9 = 240, without
    // one at 268.
    if (closeButton.isVisible())
        return width - 12 - closeSize - 9;
    return width - 12;
}

int Toast::textRight (int width) const
{
    if (actionButton == nullptr && secondaryButton == nullptr)
        return closeButton.isVisible() ? width - 40 : width - 21;

    // Walks left across the buttons with the same gaps as resized, so the two must change
    // together. At width 280 with the close button, an action button of 50 and a second one of 40
    // give 240 - 50 - 6 - 40 = 144, and the text ends 9 before that, at 135.
    int left = buttonsRight (width);
    if (actionButton != nullptr)
        left -= actionButton->preferredWidth();
    if (secondaryButton != nullptr)
        left -= (actionButton != nullptr ? (closeButton.isVisible() ? 6 : 9) : 0) + secondaryButton->preferredWidth();
    return left - 9;
}

float Toast::bodyHeight (int width) const
{
    if (! wraps())
        return 16.0f;
    return theme::textBlockHeight (body, bodyFont(), (float) juce::jmax (textRight (width) - textLeft, 1), 16.0f);
}

int Toast::heightFor (int width) const
{
    if (body.isEmpty() && actionButton == nullptr)
        return 41;
    if (! wraps() || body.isEmpty())
        return 60;
    // The 44 is the body's top at 32 plus 12 below it: a body 16 high gives just the minimum of
    // 60, one 48 high gives 92.
    return juce::jmax (60, (int) std::ceil (bodyHeight (width)) + 44);
}

void Toast::resized()
{
    const auto card = surfaceArea();
    // Only an accent card with a body pins the close button near the top; otherwise it is centred,
    // at 20 in a card 60 high.
    const int closeY = style == 1 && body.isNotEmpty() ? card.getY() + 11 : card.getY() + (card.getHeight() - closeSize) / 2;
    closeButton.setBounds (card.getRight() - 12 - closeSize, closeY, closeSize, closeSize);

    const int y = card.getY() + (card.getHeight() - buttonHeight) / 2;
    int right = card.getX() + buttonsRight (card.getWidth());
    if (actionButton != nullptr)
    {
        const int w = actionButton->preferredWidth();
        actionButton->setBounds (right - w, y, w, buttonHeight);
        right -= w + (closeButton.isVisible() ? 6 : 9);
    }
    if (secondaryButton != nullptr)
    {
        const int w = secondaryButton->preferredWidth();
        secondaryButton->setBounds (right - w, y, w, buttonHeight);
    }
}

void Toast::paint (juce::Graphics& g)
{
    drawSurface (g, style == 1 ? palette::accentSoft : palette::surface);

    const auto card = surfaceArea();
    const float x = (float) card.getX() + textLeft;
    const float width = (float) juce::jmax (textRight (card.getWidth()) - textLeft, 0);
    const float top = (float) card.getY();

    // Without a body the title is centred over the full card height; with one it takes a fixed
    // line, and the body starts at 32.
    const juce::Rectangle<float> titleArea = body.isEmpty() ? juce::Rectangle<float> (x, top, width, (float) card.getHeight())
                                                            : juce::Rectangle<float> (x, top + 12.0f, width, 17.0f);
    theme::drawTextEllipsized (g, title, theme::font (600, 13.0f), palette::ink, titleArea, juce::Justification::centredLeft);
    if (body.isEmpty())
        return;

    if (wraps())
        theme::drawTextBlock (g, body, bodyFont(), palette::inkSecondary,
                              { x, top + 32.0f, width, bodyHeight (card.getWidth()) }, 16.0f, juce::Justification::topLeft);
    else
        theme::drawTextEllipsized (g, body, bodyFont(), palette::inkSecondary, { x, top + 32.0f, width, 16.0f },
                                   juce::Justification::centredLeft);
}

} // namespace ravu::ui
