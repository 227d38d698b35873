/*
 * Paints and measures the framework's widgets with the program's palette, fonts and icons. The
 * constructor sets the default colours, and the framework then calls the overrides whenever it
 * lays out or paints a widget. Combo boxes and their lists work as a pair: the list's options
 * carry the box as target component, through which the item methods find its icons again. The
 * methods that measure and those that draw share fonts and margins, so a change to one needs the
 * same change in the other.
 */
#include "ui/toolkit/LookAndFeel.h"

#include "ui/toolkit/AlertSound.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

constexpr float comboCorner = 6.0f;
constexpr float menuCorner = 6.0f;
constexpr float highlightCorner = 4.0f;
constexpr int iconSide = 16;

/** The combo box's icon interface when it shows item icons, else null. */
ComboItemIcons* itemIconsOf (juce::Component* component)
{
    // The cast gives null for a null component too, so the menu methods can pass the target
    // component of a menu that has none.
    auto* icons = dynamic_cast<ComboItemIcons*> (component);
    return icons != nullptr && icons->hasItemIcons() ? icons : nullptr;
}

// The path of a one-pixel outline, moved in by half a pixel so that the stroke fills whole pixels
// and is not clipped at the edge. A 100 x 30 widget gives a path from 0.5 to 99.5 across, whose
// stroke covers 0 to 100. Sizes below one pixel give an empty extent, not a negative one.
juce::Rectangle<float> insetOutline (float width, float height)
{
    return { 0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f) };
}

} // namespace

LookAndFeel::LookAndFeel()
{
    using namespace palette;
    // The popup background has to stay non-opaque: the framework makes the menu window opaque when
    // this colour is, and the corners outside the rounded panel would then no longer show what
    // lies behind. The white panel itself comes from drawPopupMenuBackground.
    const std::pair<int, juce::Colour> colours[] = {
        { juce::ResizableWindow::backgroundColourId, juce::Colours::white },
        { juce::Label::textColourId, ink },
        { juce::TextEditor::backgroundColourId, juce::Colours::transparentWhite },
        { juce::TextEditor::textColourId, ink },
        { juce::TextEditor::highlightColourId, accent.withAlpha (0.45f) },
        { juce::TextEditor::highlightedTextColourId, ink },
        { juce::TextEditor::outlineColourId, juce::Colours::transparentBlack },
        { juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack },
        { juce::TextEditor::shadowColourId, juce::Colours::transparentBlack },
        { juce::CaretComponent::caretColourId, ink },
        { juce::ComboBox::backgroundColourId, juce::Colours::white },
        { juce::ComboBox::textColourId, ink },
        { juce::ComboBox::outlineColourId, line },
        { juce::ComboBox::arrowColourId, inkSecondary },
        { juce::PopupMenu::backgroundColourId, juce::Colours::transparentWhite },
        { juce::PopupMenu::textColourId, ink },
        { juce::PopupMenu::highlightedBackgroundColourId, fill },
        { juce::PopupMenu::highlightedTextColourId, ink },
        { juce::ScrollBar::thumbColourId, lineStrong },
        { juce::ScrollBar::trackColourId, juce::Colours::transparentBlack },
        { juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack },
        { juce::TooltipWindow::backgroundColourId, ink },
        { juce::TooltipWindow::textColourId, juce::Colours::white },
        { juce::TooltipWindow::outlineColourId, ink },
    };
    for (const auto& [id, colour] : colours)
        setColour (id, colour);
}

// Only the default sans-serif name and "Pretendard" are mapped to the program's faces, and a
// font's bold flag selects between just two weights. Any other name, or a missing Fonts instance
// or face, falls through to the framework's lookup.
juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();
    if (name == juce::Font::getDefaultSansSerifFontName() || name == "Pretendard")
        if (auto* fonts = theme::Fonts::instance())
            if (auto face = fonts->typefaceFor (font.isBold() ? theme::weightBold : theme::weightRegular))
                return face;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void LookAndFeel::playAlertSound()
{
    alertsound::play();
}

juce::MouseCursor LookAndFeel::getMouseCursorFor (juce::Component& component)
{
    auto cursor = juce::LookAndFeel_V4::getMouseCursorFor (component);
    // A disabled component loses only the pointing hand, which would promise a click; other
    // cursors stay. isEnabled() is also false when a parent is disabled.
    if (cursor == juce::MouseCursor::PointingHandCursor && ! component.isEnabled())
        return juce::MouseCursor::NormalCursor;
    return cursor;
}

void LookAndFeel::fillResizableWindowBackground (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                                juce::ResizableWindow& window)
{
    juce::LookAndFeel_V4::fillResizableWindowBackground (g, w, h, border, window);
    // Has to follow the base call, whose background would otherwise cover the scrim.
    ModalBase::paintScrimOverFrame (g, window);
}

void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    // The framework passes a size of 0 when there is no thumb to show.
    if (thumbSize < 1)
        return;
    g.setColour (palette::lineStrong);
    // Bars carrying this property get a thumb 4 pixels wide against the right edge; other vertical
    // bars inset it by 2 on both sides. At the default width of 8 both thumbs are 4 wide, at x + 4
    // and x + 2. A bar without the property reads as false.
    if (isScrollbarVertical && (bool) scrollbar.getProperties()["ravuChatBar"])
        g.fillRoundedRectangle ((float) (x + width - 4), (float) thumbStartPosition, 4.0f, (float) thumbSize, 2.0f);
    else if (isScrollbarVertical)
        g.fillRoundedRectangle ((float) (x + 2), (float) thumbStartPosition, (float) (width - 4), (float) thumbSize, 3.0f);
    else
        g.fillRoundedRectangle ((float) thumbStartPosition, (float) (y + 2), (float) thumbSize, (float) (height - 4), 3.0f);
}

juce::CaretComponent* LookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The caller takes ownership of the caret.
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    caret->setColour (juce::CaretComponent::caretColourId, palette::ink);
    return caret;
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (enabled ? juce::Colours::white : palette::fill);
    g.fillRoundedRectangle (bounds, comboCorner);

    // Passing true also counts focus held by a child, such as the box's own text label while it is
    // edited.
    const bool focused = box.isPopupActive() || box.hasKeyboardFocus (true);
    g.setColour (enabled && focused ? palette::inkTertiary : palette::line);
    g.drawRoundedRectangle (insetOutline ((float) width, (float) height), comboCorner, 1.0f);

    // The 12-pixel chevron spans width - 24 to width - 12; positionComboBoxText keeps the label
    // clear of it.
    drawIcon (g, Icon::chevronDownSmall, { (float) (width - 24), (float) height / 2.0f - 6.0f, 12.0f, 12.0f },
              enabled ? palette::inkSecondary : palette::inkTertiary);

    // Id 0 means that nothing is selected, so there is no item whose icon could be drawn.
    if (auto* icons = itemIconsOf (&box); icons != nullptr && box.getSelectedId() > 0)
        icons->drawItemIcon (g, box.getSelectedId(),
                             { 9.0f, (float) (height - iconSide) / 2.0f, (float) iconSide, (float) iconSide });
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return theme::font (theme::weightRegular, theme::sizeBody);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // With icons, the label starts 8 pixels after the icon that drawComboBox puts at 9 to 25. The
    // 28 taken off on the right ends it 4 pixels before the chevron: in a box 200 wide the label
    // spans 33 to 172 and the chevron starts at 176.
    const int left = itemIconsOf (&box) != nullptr ? 33 : 12;
    label.setBounds (left, 0, box.getWidth() - left - 28, box.getHeight());
    // The label's default border would shift the text away from the left edge computed above.
    label.setBorderSize ({});
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, box.isEnabled() ? palette::ink : palette::inkTertiary);
}

void LookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (palette::inkTertiary);
    g.setFont (getComboBoxFont (box));
    // Uses the label's bounds so that the placeholder sits exactly where a selected item's text
    // would.
    g.drawText (box.getTextWhenNothingSelected(), label.getBounds(), juce::Justification::centredLeft, true);
}

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto screen = box.getScreenBounds();
    // Grows the target by 4 pixels above and below, which leaves a gap between box and list. A box
    // from y 100 to 132 gives a target from 96 to 136, so a list opening downwards starts at 136.
    screen = { screen.getX(), screen.getY() - 4, juce::jmax (0, screen.getWidth()), juce::jmax (0, screen.getHeight() + 8) };
    // The area is set after the base call because the base sets the target component, which resets
    // the area to the box's plain bounds.
    auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label).withTargetScreenArea (screen);
    // Casts directly instead of using itemIconsOf, so the least width applies even while the box
    // shows no icons. The base has already set the box's width as the minimum; it is only ever
    // raised here, and 0 changes nothing.
    if (auto* icons = dynamic_cast<ComboItemIcons*> (&box); icons != nullptr && box.getWidth() < icons->popupMinWidth())
        options = options.withMinimumWidth (icons->popupMinWidth());
    return options;
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, menuCorner);
    g.setColour (palette::line);
    g.drawRoundedRectangle (insetOutline ((float) width, (float) height), menuCorner, 1.0f);
}

void LookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                                const juce::PopupMenu::Item& item, const juce::PopupMenu::Options& options)
{
    if (item.isSeparator)
    {
        g.setColour (palette::line);
        g.fillRect (area.getX() + 12, area.getY() + area.getHeight() / 2, juce::jmax (0, area.getWidth() - 24), 1);
        return;
    }

    // Disabled items get no highlight under the pointer.
    if (isHighlighted && item.isEnabled)
    {
        g.setColour (palette::fill);
        g.fillRoundedRectangle ((float) (area.getX() + 4), (float) area.getY(), (float) (area.getWidth() - 8),
                                (float) area.getHeight(), highlightCorner);
    }

    auto text = juce::Rectangle<int> (area.getX() + 8, area.getY(), juce::jmax (0, area.getWidth() - 16), area.getHeight());
    if (auto* icons = itemIconsOf (options.getTargetComponent()))
    {
        icons->drawItemIcon (g, item.itemID, { (float) (area.getX() + 8), (float) (area.getY() + (area.getHeight() - iconSide) / 2),
                                               (float) iconSide, (float) iconSide });
        // The icon takes 8 to 24 from the row's left edge, so the text starts at 32 and keeps the
        // same 8-pixel right margin as a row without icons.
        text = { area.getX() + 32, area.getY(), juce::jmax (0, area.getWidth() - 40), area.getHeight() };
    }

    g.setColour (item.isEnabled ? palette::ink : palette::inkTertiary);
    // The heavier weight is the only sign of a ticked item; no tick is drawn.
    g.setFont (theme::font (item.isTicked ? theme::weightSemibold : theme::weightRegular, theme::sizeBody));
    g.drawText (item.text, text, juce::Justification::centredLeft, true);
}

void LookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int,
                                                        int& idealWidth, int& idealHeight,
                                                        const juce::PopupMenu::Options& options)
{
    if (isSeparator)
    {
        // Nine pixels high puts the separator's line on the middle row, as 9 / 2 is 4.
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    idealHeight = 30;
    // Measured in the weight of ticked items, so that ticking one does not outgrow the row. Text
    // 60.2 wide gives 61 + 24 = 85, or 109 with icons; after the margins of
    // drawPopupMenuItemWithOptions both leave 69 for the text.
    idealWidth = (int) std::ceil (theme::font (theme::weightSemibold, theme::sizeBody).getStringWidthFloat (text)) + 24
               + (itemIconsOf (options.getTargetComponent()) != nullptr ? 24 : 0);
}

void LookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    g.setColour (juce::Colours::white);
    // Covers the items scrolled beneath the arrow but stops 4 pixels short of each side, leaving
    // the panel's outline visible.
    g.fillRect (4, 0, width - 8, height);
    drawIcon (g, Icon::chevronDownSmall, { (float) width / 2.0f - 6.0f, (float) height / 2.0f - 6.0f, 12.0f, 12.0f },
              palette::inkSecondary, isScrollUpArrow ? juce::MathConstants<float>::pi : 0.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return theme::font (theme::weightRegular, theme::sizeBody);
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    constexpr int tipHeight = 20;
    // The 14 extra pixels leave 7 on each side of the centred text.
    const int width = (int) std::ceil (theme::font (theme::weightMedium, theme::sizeSmall).getStringWidthFloat (tipText)) + 14;
    // The inner jmax keeps the upper limit from falling below the lower one when the tip is wider
    // than the parent; the tip then starts at the parent's left edge and is cut to its width.
    const int x = juce::jlimit (parentArea.getX(), parentArea.getX() + juce::jmax (parentArea.getWidth() - width, 0),
                                screenPos.x - width / 2);
    // Places the tip above the pointer: at a pointer y of 100 it spans 68 to 88, leaving 12 pixels
    // free. Near the parent's top edge it is pushed down instead.
    const int y = juce::jlimit (parentArea.getY(), parentArea.getY() + juce::jmax (parentArea.getHeight() - tipHeight, 0),
                                screenPos.y - 32);
    return { x, y, juce::jmin (width, parentArea.getWidth()), juce::jmin (tipHeight, parentArea.getHeight()) };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (palette::ink);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
    g.setColour (juce::Colours::white);
    // Must stay the font that getTooltipBounds measures with, as the text is drawn without an
    // ellipsis.
    g.setFont (theme::font (theme::weightMedium, theme::sizeSmall));
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
}

} // namespace ravu::ui
