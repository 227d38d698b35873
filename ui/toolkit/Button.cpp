#include "ui/toolkit/Button.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

constexpr int confirmMs = 3000;
const juce::Colour clearWhite = juce::Colours::white.withAlpha (0.0f);

bool isTextLike (ButtonVariant v)
{
    return v == ButtonVariant::text || v == ButtonVariant::link || v == ButtonVariant::linkUnderline;
}

} // namespace

Button::Button (ButtonVariant v, const juce::String& text)
    : juce::Button (text), variant (v), restoreText (text)
{
    setButtonText (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

Button::Metrics Button::metrics (ButtonVariant v)
{
    static constexpr Metrics table[] = {
        { 32, 12, 6.0f, 13.0f }, { 32, 12, 6.0f, 13.0f }, { 32, 12, 6.0f, 13.0f }, { 40, 12, 6.0f, 13.0f },
        { 40, 12, 6.0f, 13.0f }, { 32, 12, 6.0f, 13.0f }, { 19, 6, 5.0f, 12.0f },  { 19, 8, 5.0f, 12.0f },
        { 19, 6, 5.0f, 12.0f },  { 19, 0, 0.0f, 13.0f },  { 17, 0, 0.0f, 12.0f },  { 17, 0, 0.0f, 12.0f },
        { 32, 12, 6.0f, 13.0f },
    };
    const auto i = (int) v;
    return i >= 0 && i < (int) std::size (table) ? table[i] : Metrics { 32, 12, 6.0f, 13.0f };
}

bool Button::isDimmed() const
{
    return inert || ! isEnabled();
}

Button::Colours Button::colours() const
{
    using namespace palette;
    const bool dim = isDimmed();
    const auto dimText = [dim] (juce::Colour normal) { return dim ? inkTertiary : normal; };

    switch ((int) variant)
    {
        case 0: case 3:
            return dim ? Colours { fill, line, inkTertiary, 600 } : Colours { accent, accent, ink, 600 };
        case 1:
            return armed ? Colours { danger, danger, surface, 600 } : Colours { surface, line, dimText (ink), 600 };
        case 2:
            return { clearWhite, line, dimText (inkSecondary), 500 };
        case 4:
            return { surface, line, dimText (inkSecondary), 600 };
        case 5:
            return armed ? Colours { danger, danger, surface, 600 } : Colours { surface, dangerLine, danger, 600 };
        case 6:
            if (armed && confirmAccent) return { accent, accent, ink, 400 };
            if (armed) return { danger, danger, surface, 400 };
            if (on) return { accent, accent, ink, 400 };
            if (pending) return { accentSoft, accent, ink, 400 };
            if (dim && greyWhenDisabled) return { fill, line, inkTertiary, 400 };
            return { canvas, track, dim ? inkTertiary : inkSecondary, 400 };
        case 7:
            return dim ? Colours { fill, track, inkTertiary, 500 } : Colours { accent, accent, ink, 500 };
        case 8:
            if (dim) return { fill, track, inkTertiary, 400 };
            return armed ? Colours { danger, danger, surface, 400 } : Colours { canvas, track, danger, 400 };
        case 9: case 10:
            return { clearWhite, clearWhite, dimText (inkSecondary), 500 };
        case 11:
            return { clearWhite, clearWhite, dimText (ink), 500 };
        case 12:
            if (dim && greyWhenDisabled) return { fill, line, inkTertiary, 600 };
            if (pending && ! dim) return { fill, line, ink, 600 };
            return { surface, line, dimText (inkSecondary), 600 };
        default:
            return { juce::Colours::transparentBlack, juce::Colours::transparentBlack, juce::Colours::transparentBlack, 400 };
    }
}

Button::Colours Button::paintedColours (bool highlighted) const
{
    auto c = colours();
    if (! highlighted || isDimmed() || armed)
        return c;
    switch ((int) variant)
    {
        case 0: case 3: c.fill = c.border = palette::accentPressed; break;
        case 1: case 2: c.fill = palette::fill; break;
        case 4: case 12: c.fill = palette::fill; c.text = palette::ink; break;
        case 6: if (! on && ! pending) c.text = palette::ink; break;
        case 9: case 10: c.text = palette::ink; break;
        default: break;
    }
    return c;
}

void Button::setVariant (ButtonVariant v)
{
    variant = v;
    repaint();
}

void Button::setOn (bool v)
{
    if (v != on) { on = v; repaint(); }
}

void Button::setPending (bool v)
{
    if (v != pending) { pending = v; repaint(); }
}

void Button::setInert (bool v)
{
    if (v == inert)
        return;
    inert = v;
    setMouseCursor (inert ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void Button::setConfirm (const juce::String& prompt, bool accent)
{
    confirm = true;
    confirmText = prompt;
    confirmAccent = accent;
    restoreText = getButtonText();
}

void Button::showTemporaryText (const juce::String& text, int ms)
{
    if (armed)
        return;
    if (! showingTemporary)
    {
        restoreText = getButtonText();
        showingTemporary = true;
    }
    startTimer (ms);
    if (getButtonText() == text)
        return;
    setButtonText (text);
    repaint();
    if (onLabelChange)
        onLabelChange();
}

void Button::disarm()
{
    if (! armed)
        return;
    armed = false;
    stopTimer();
    outside.detach();
    setButtonText (restoreText);
    repaint();
    if (onLabelChange)
        onLabelChange();
}

void Button::clicked()
{
    if (inert && ! clickableWhenInert)
        return;
    if (confirm && ! armed)
    {
        // A temporary text ends here: the prompt's timer would otherwise end it and leave the
        // button armed with the temporary text as the text to come back to.
        if (showingTemporary)
        {
            showingTemporary = false;
            setButtonText (restoreText);
        }
        restoreText = getButtonText();
        armed = true;
        setButtonText (confirmText);
        startTimer (confirmMs);
        outside.attach();
        repaint();
        if (onLabelChange)
            onLabelChange();
        return;
    }
    if (armed)
        disarm();
    if (onPress)
        onPress();
}

void Button::timerCallback()
{
    if (! showingTemporary)
    {
        disarm();
        return;
    }
    showingTemporary = false;
    stopTimer();
    setButtonText (restoreText);
    repaint();
    if (onLabelChange)
        onLabelChange();
}

int Button::preferredWidth() const
{
    if (fixedWidth > 0)
        return fixedWidth;
    const auto m = metrics (variant);
    const auto textWidth = theme::stringWidth (theme::font (colours().weight, m.fontSize), getButtonText());
    return 2 * m.padding + (int) std::ceil (textWidth) + (isTextLike (variant) ? 1 : 2)
         + (icon >= 0 ? (int) std::ceil (iconSize + iconGap) : 0);
}

void Button::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto m = metrics (variant);
    const auto c = paintedColours (highlighted);
    auto body = getLocalBounds().toFloat();
    if (! isTextLike (variant))
    {
        body = body.withSizeKeepingCentre (body.getWidth(), (float) juce::jmin (getHeight(), m.height));
        g.setColour (c.fill);
        g.fillRoundedRectangle (body, m.radius);
        g.setColour (c.border);
        g.drawRoundedRectangle (body.getX() + 0.5f, body.getY() + 0.5f, juce::jmax (body.getWidth() - 1.0f, 0.0f),
                                juce::jmax (body.getHeight() - 1.0f, 0.0f), m.radius, 1.0f);
    }

    const auto font = theme::font (c.weight, m.fontSize);
    const auto text = getButtonText();
    const auto w = theme::stringWidth (font, text);
    g.setFont (font);
    g.setColour (c.text);
    if (icon < 0)
        g.drawText (text, body.toNearestInt(), juce::Justification::centred, false);
    else
    {
        const auto x0 = std::round (body.getCentreX() - (iconSize + iconGap + w) / 2.0f);
        drawIcon (g, (Icon) icon, { x0, body.getCentreY() - iconSize / 2.0f, iconSize, iconSize }, c.text, 0.0f);
        g.drawText (text, juce::Rectangle<float> (x0 + iconSize + iconGap, body.getY(), w + 2.0f, body.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    if (variant == ButtonVariant::linkUnderline)
    {
        const auto y = std::round (body.getY() + body.getHeight() / 2.0f + font.getAscent() / 2.0f - 0.2f * font.getDescent() + 2.0f);
        g.fillRect (body.getCentreX() - w / 2.0f, y, w, 1.0f);
    }
}

} // namespace ravu::ui
