/*
 * Holds six characters and a caret, and turns keys, pastes and clicks into edits of them. Typed
 * and pasted characters go through mapKey, and user edits end in changed, which clears the error,
 * restarts the blink and calls onChange. setCode and clear are the program's way in and do not
 * call onChange. The vblank callback drives the blink.
 */
#include "ui/toolkit/OtpInput.h"

#include "core/model/Rules.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Tween.h"

namespace ravu::ui
{
namespace
{

// A blank marks an unfilled cell, so getCode can trim trailing ones away.
constexpr juce::juce_wchar emptyCell = ' ';
constexpr double blinkMs = 530.0;
constexpr juce::juce_wchar koreanV = 0x314D; // the V key in the Korean two-set layout

struct JamoKey
{
    juce::juce_wchar jamo;
    char key;
};

/** The Korean two-set layout: each compatibility jamo and the Latin letter on its key. */
constexpr JamoKey twoSetKeys[] = {
    { 0x3142, 'Q' }, { 0x3148, 'W' }, { 0x3137, 'E' }, { 0x3131, 'R' }, { 0x3145, 'T' }, { 0x315B, 'Y' },
    { 0x3155, 'U' }, { 0x3151, 'I' }, { 0x3150, 'O' }, { 0x3154, 'P' }, { 0x3141, 'A' }, { 0x3134, 'S' },
    { 0x3147, 'D' }, { 0x3139, 'F' }, { 0x314E, 'G' }, { 0x3157, 'H' }, { 0x3153, 'J' }, { 0x314F, 'K' },
    { 0x3163, 'L' }, { 0x314B, 'Z' }, { 0x314C, 'X' }, { 0x314A, 'C' }, { 0x314D, 'V' }, { 0x3160, 'B' },
    { 0x315C, 'N' }, { 0x3161, 'M' }, { 0x3143, 'Q' }, { 0x3149, 'W' }, { 0x3138, 'E' }, { 0x3132, 'R' },
    { 0x3146, 'T' }, { 0x3152, 'O' }, { 0x3156, 'P' },
};

struct CellSize
{
    int width, height, gap;
};

// Indexed by the constructor's size; the rows come to 304, 270 and 246 pixels wide.
constexpr CellSize cellSizes[] = { { 44, 52, 8 }, { 40, 48, 6 }, { 36, 44, 6 } };

} // namespace

// vblank is the last member, so it is destroyed first and cannot call blink on members already
// gone.
OtpInput::OtpInput (int k, int size)
    : kind (k), vblank (this, [this] { blink (nowMs()); })
{
    const auto& s = cellSizes[juce::jlimit (0, 2, size)];
    cellWidth = s.width;
    cellHeight = s.height;
    gap = s.gap;
    cells.fill (emptyCell);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
}

// Jamo are translated before the kind is checked, so a jamo typed into a digit field becomes a
// letter and is refused.
juce::juce_wchar OtpInput::mapKey (juce::juce_wchar c, int kind)
{
    for (const auto& k : twoSetKeys)
        if (k.jamo == c)
        {
            c = (juce::juce_wchar) k.key;
            break;
        }
    c = juce::CharacterFunctions::toUpperCase (c);
    if (kind == 1)
        return c >= '0' && c <= '9' ? c : 0;
    return core::rules::isRoomCodeChar (c) ? c : 0;
}

juce::String OtpInput::getCode() const
{
    juce::String code;
    for (auto c : cells)
        code += juce::String::charToString (c);
    // Only trailing blanks go; a gap stays as a space, so cells 1, 2, blank, 4 give "12 4". Ask
    // isComplete before using the code.
    return code.trimEnd();
}

bool OtpInput::isComplete() const
{
    return std::find (cells.begin(), cells.end(), emptyCell) == cells.end();
}

// Stores the text as given, without mapKey, so callers pass characters that already fit the kind.
// Three characters put the caret on cell 3, the first empty one; six leave it on cell 5.
void OtpInput::setCode (const juce::String& text)
{
    for (int i = 0; i < 6; ++i)
        cells[(size_t) i] = i < text.length() ? text[i] : emptyCell;
    caret = juce::jmin (text.length(), 5);
    repaint();
}

void OtpInput::clear()
{
    cells.fill (emptyCell);
    error = false;
    caret = 0;
    repaint();
}

void OtpInput::setError (bool e)
{
    if (e == error)
        return;
    error = e;
    repaint();
}

void OtpInput::focusFirst()
{
    caret = 0;
    grabKeyboardFocus();
    repaint();
}

void OtpInput::blink (double now)
{
    // changed resets lastBlink too, so the caret stays solid for 530 ms after an edit.
    if (! hasKeyboardFocus (false) || now - lastBlink <= blinkMs)
        return;
    caretVisible = ! caretVisible;
    lastBlink = now;
    repaint();
}

// onChange runs last, so a handler sees the finished edit and may call setError without having it
// cleared again.
void OtpInput::changed()
{
    error = false;
    caretVisible = true;
    lastBlink = nowMs();
    repaint();
    if (onChange)
        onChange();
}

// Replaces the whole code from the first cell, wherever the caret is: "12-34 56" in a digit field
// gives 123456. Text with nothing acceptable leaves the cells alone and calls nothing.
void OtpInput::pasteText (const juce::String& text)
{
    juce::String collected;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && collected.length() < 6;)
        if (const auto c = mapKey (p.getAndAdvance(), kind))
            collected += juce::String::charToString (c);
    if (collected.isEmpty())
        return;
    setCode (collected);
    changed();
}

// Returning true consumes the key; false lets a parent component have it.
bool OtpInput::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        if (onSubmit)
            onSubmit();
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        caret = juce::jlimit (0, 5, caret + (code == juce::KeyPress::leftKey ? -1 : 1));
        repaint();
        return true;
    }
    if (code == juce::KeyPress::backspaceKey)
    {
        // On a filled cell the caret stays put; on an empty one it steps back first. After three
        // typed characters the caret is on empty cell 3, so backspace clears cell 2 and stops
        // there.
        if (cells[(size_t) caret] == emptyCell && caret > 0)
            cells[(size_t) --caret] = emptyCell;
        else
            cells[(size_t) caret] = emptyCell;
        changed();
        return true;
    }
    if (code == juce::KeyPress::deleteKey)
    {
        cells[(size_t) caret] = emptyCell;
        changed();
        return true;
    }
    if (code == juce::KeyPress::tabKey || code == juce::KeyPress::escapeKey)
        return false; // focus moves and dialogs close above the field

    const auto typed = key.getTextCharacter();
    if (key.getModifiers().isCtrlDown())
    {
        // With the Korean layout active the V key can arrive as its jamo, so the key code and the
        // typed character are both tried.
        const bool isPaste = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code) == 'V' || typed == koreanV
                          || juce::CharacterFunctions::toUpperCase (typed) == 'V';
        if (! isPaste)
            return false;
        pasteText (juce::SystemClipboard::getTextFromClipboard());
        return true;
    }
    if (typed == 0)
        return false;
    // Typing overwrites the caret's cell. At cell 5 the caret stays, so another character replaces
    // the last one. A refused character is consumed as well, and onReject gets it as typed, a jamo
    // still a jamo.
    if (const auto c = mapKey (typed, kind))
    {
        cells[(size_t) caret] = c;
        if (caret < 5)
            ++caret;
        changed();
    }
    else if (onReject && ! juce::CharacterFunctions::isWhitespace (typed))
        onReject (juce::CharacterFunctions::toUpperCase (typed));
    return true;
}

juce::Rectangle<float> OtpInput::cellBounds (int i) const
{
    // The row is centred: at width 324 with the largest cells x0 is 10 and cell 2 starts at 114.
    const auto x0 = ((float) getWidth() - (float) preferredWidth()) * 0.5f;
    return { x0 + (float) (i * (cellWidth + gap)), 0.0f, (float) cellWidth, (float) cellHeight };
}

void OtpInput::mouseDown (const juce::MouseEvent& e)
{
    for (int i = 0; i < 6; ++i)
        if (cellBounds (i).expanded ((float) gap / 2.0f, 0.0f).contains (e.position))
            caret = i;
    grabKeyboardFocus();
    caretVisible = true;
    repaint();
}

void OtpInput::focusGained (FocusChangeType)
{
    caretVisible = true;
    repaint();
}

void OtpInput::focusLost (FocusChangeType)
{
    // paint asks for the focus itself, so a repaint is enough to remove the caret.
    repaint();
}

void OtpInput::paint (juce::Graphics& g)
{
    const bool focused = hasKeyboardFocus (false);
    const auto font = theme::font (600, 20.0f);
    g.setFont (font);
    for (int i = 0; i < 6; ++i)
    {
        const auto cell = cellBounds (i);
        const auto c = cells[(size_t) i];
        const bool filled = c != emptyCell;
        const bool caretHere = focused && caret == i;
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (cell, 6.0f);
        g.setColour (error ? palette::danger : filled || caretHere ? palette::inkTertiary : palette::line);
        g.drawRoundedRectangle (cell.reduced (0.5f), 6.0f, 1.0f);
        if (filled)
        {
            const auto glyph = juce::String::charToString (c);
            // On a filled cell the caret is a steady accent block behind the glyph; only the bar
            // in an empty cell blinks.
            if (caretHere)
            {
                g.setColour (palette::accent.withAlpha (0.45f));
                g.fillRect (cell.withSizeKeepingCentre (theme::stringWidth (font, glyph) + 2.0f, 24.0f));
            }
            g.setColour (palette::ink);
            g.drawText (glyph, cell, juce::Justification::centred, false);
        }
        else if (caretHere && caretVisible)
        {
            g.setColour (palette::ink);
            g.fillRect (cell.withSizeKeepingCentre (1.0f, 22.0f));
        }
    }
}

} // namespace ravu::ui
