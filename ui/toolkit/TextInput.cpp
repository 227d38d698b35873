/*
 * Wraps the framework's text editor in a box with a placeholder, an optional prefix, input limits
 * and emoji drawing. Typed or pasted text passes through the filter, which applies the owner's
 * transform and the limits; the change handler then transforms the whole text and calls onChange.
 * The quiet flag makes that handler skip both. Layout and painting share the prefix width, the top
 * indent and the editor's bounds, so they must change together. The box and placeholder are
 * painted beneath the editor, the emoji above it.
 */
#include "ui/toolkit/TextInput.h"

#include "ui/toolkit/Emoji.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

constexpr juce::uint32 imeReturnGuardMs = 60;
constexpr int caretWidth = 2; // the framework caret's width

// The byte count of one code point: 1 for "a", 3 for a Hangul syllable, 4 for most emoji.
int utf8Length (juce::juce_wchar c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

int utf8Bytes (const juce::String& s)
{
    return (int) s.getNumBytesAsUTF8();
}

/** The editor's input filter: the owner's transform, then the limits. */
class Filter : public juce::TextEditor::InputFilter
{
public:
    // The limits are copied and fixed, so a changed limit needs a new filter.
    Filter (int length, int bytes, std::function<juce::String (const juce::String&)> apply)
        : maxLength (length), maxBytes (bytes), transform (std::move (apply)) {}

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override
    {
        return TextInput::limitInput (editor.getText(), editor.getHighlightedText(), transform (newInput), maxLength, maxBytes);
    }

private:
    const int maxLength, maxBytes;
    std::function<juce::String (const juce::String&)> transform;
};

} // namespace

bool TextInput::Editor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Handled before the base class, which would report Return to the listener instead of breaking
    // the line.
    if (owner.newLineOnShiftEnter && owner.multiLine && key.getKeyCode() == juce::KeyPress::returnKey
        && mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        // The line break goes through the input filter like typed text, so it counts towards the
        // limits and is dropped when there is no room.
        insertTextAtCaret ("\n");
        return true;
    }
    // A printable character with Ctrl is a shortcut, not text: the display reports Ctrl+, as ",".
    // What the editor does not bind to such a key goes on to the window.
    if (mods.isCtrlDown() && ! mods.isAltDown() && key.getTextCharacter() >= ' ' && ! isReadOnly())
        return juce::TextEditorKeyMapper<juce::TextEditor>::invokeKeyFunction (*this, key);
    // Ctrl with Alt also ends up here, because keyboards with AltGr type characters that way.
    return juce::TextEditor::keyPressed (key);
}

// The framework passes the underlined ranges while an input method composes and an empty list when
// it is done. Only the change from composing to not composing stamps the time, which
// isImeComposing reads.
void TextInput::Editor::setTemporaryUnderlining (const juce::Array<juce::Range<int>>& regions)
{
    const bool wasComposing = composing;
    composing = ! regions.isEmpty();
    if (wasComposing && ! composing)
        compositionEndedAt = juce::Time::getMillisecondCounter();
    juce::TextEditor::setTemporaryUnderlining (regions);
}

// Cuts new input to the room left, by characters first and then by bytes; a limit of 0 or less is
// off.
juce::String TextInput::limitInput (const juce::String& current, const juce::String& selected, const juce::String& newInput,
                                    int maxLength, int maxBytes)
{
    auto t = newInput;
    if (maxLength > 0)
    {
        // The selection is about to be replaced, so its length counts as free: with a limit of 10,
        // 8 characters present and 3 of them selected, 5 more fit.
        const int room = maxLength - (current.length() - selected.length());
        if (room < 1)
            return {};
        if (room < t.length())
            t = t.substring (0, room);
    }
    if (maxBytes > 0)
    {
        int byteRoom = maxBytes - (utf8Bytes (current) - utf8Bytes (selected));
        if (byteRoom <= 0)
            return {};
        int kept = 0;
        // Counts whole characters while spending bytes, so no character is split. With 4 bytes
        // left, two Hangul syllables of 3 bytes each are cut to one.
        for (auto p = t.getCharPointer(); ! p.isEmpty(); ++kept)
        {
            const int n = utf8Length (p.getAndAdvance());
            if (n > byteRoom)
                break;
            byteRoom -= n;
        }
        t = t.substring (0, kept);
    }
    return t;
}

TextInput::TextInput (const juce::String& placeholderText, bool isMultiLine)
    : placeholder (placeholderText), multiLine (isMultiLine)
{
    addAndMakeVisible (editor);
    editor.setMultiLine (multiLine, true);
    // Return is reported to textEditorReturnKeyPressed even in a multi-line editor.
    editor.setReturnKeyStartsNewLine (false);
    editor.setScrollbarsShown (multiLine);
    // With no border or indents the editor's bounds are the text area, which the placeholder and
    // prefix positions rely on.
    editor.setBorder ({});
    editor.setIndents (0, 0);
    editor.setJustification (multiLine ? juce::Justification::topLeft : juce::Justification::centredLeft);
    // The editor paints no box of its own, so the one drawn by paint shows through.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha (0.0f));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, palette::ink);
    editor.setColour (juce::TextEditor::highlightColourId, palette::accent.withAlpha (0.45f));
    editor.setColour (juce::CaretComponent::caretColourId, palette::ink);
    editor.addListener (this);
    installFilter();
    setFont (13.0f, 400);
}

TextInput::~TextInput()
{
    editor.removeListener (this);
}

void TextInput::installFilter()
{
    // The editor owns the filter and deletes the former one. The lambda looks up transform at each
    // call, so a transform assigned later works without a new filter.
    editor.setInputFilter (new Filter (maxLength, maxBytes, [this] (const juce::String& s) { return transform ? transform (s) : s; }), true);
}

void TextInput::setText (const juce::String& text, bool notify)
{
    // Restores the former value instead of clearing it, so a call made while quiet is already set
    // does not end that state.
    const bool wasQuiet = quiet;
    quiet = ! notify;
    editor.setText (text, notify);
    quiet = wasQuiet;
}

void TextInput::setPlaceholder (const juce::String& text)
{
    placeholder = text;
    repaint();
}

void TextInput::setPrefix (const juce::String& text)
{
    prefix = text;
    // The prefix width decides where the editor starts, so the layout has to run again.
    resized();
    repaint();
}

void TextInput::setError (bool e)
{
    if (e == error)
        return;
    error = e;
    repaint();
}

void TextInput::setPassword (bool password)
{
    // Character 0 turns masking off and shows the text itself.
    editor.setPasswordCharacter (password ? (juce::juce_wchar) 0x2022 : 0);
}

// Text already in the editor is not shortened; the limit applies to input from now on.
void TextInput::setMaxLength (int n)
{
    maxLength = n;
    installFilter();
}

void TextInput::setMaxBytes (int n)
{
    maxBytes = n;
    installFilter();
}

void TextInput::setFont (float size, int weight)
{
    fontSize = size;
    fontWeight = weight;
    const auto f = theme::emojiFont (weight, size);
    // This covers text inserted later, and the next call covers the text already there.
    editor.setFont (f);
    editor.applyFontToAllText (f);
    // The line spacing is a ratio to the font height, so a new font needs it recalculated.
    updateLineLayout();
    repaint();
}

void TextInput::setReadOnly (bool readOnly)
{
    editor.setReadOnly (readOnly);
}

void TextInput::setBare (bool b)
{
    bare = b;
    resized();
    repaint();
}

void TextInput::grabFocus()
{
    editor.grabKeyboardFocus();
}

void TextInput::setLineHeight (float px)
{
    lineHeight = px;
    updateLineLayout();
    resized();
}

void TextInput::updateLineLayout()
{
    if (lineHeight <= 0.0f)
        return;
    const auto h = editor.getFont().getHeight();
    // Line height 21 with a font 15 high gives a spacing of 1.4 and a top indent of 3, half the
    // extra space. A line height below the font's gives 1 and 0, so lines never overlap.
    editor.setLineSpacing (juce::jmax (lineHeight / h, 1.0f));
    topIndent = juce::jmax ((int) std::round ((lineHeight - h) * 0.5f), 0);
    editor.setIndents (0, topIndent);
    repaint();
}

int TextInput::contentHeight() const
{
    if (editor.isEmpty())
        return 0;
    // The top indent is subtracted so that the result covers the lines alone.
    return juce::jmax (editor.getTextHeight() - topIndent, 0);
}

void TextInput::setChatStyle (bool chat)
{
    chatStyle = chat;
    editor.setScrollBarThickness (chat ? 10 : 8);
    // The editor does not expose its viewport, so it is found among the children. The property
    // marks the scroll bar for whatever draws it.
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            viewport->getVerticalScrollBar().getProperties().set ("ravuChatBar", chat);
    updateChatIndents();
}

void TextInput::updateChatIndents()
{
    if (! chatStyle)
        return;
    bool scrolling = false;
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            scrolling = viewport->isVerticalScrollBarShown() && viewport->getVerticalScrollBar().isVisible();
    // The right border is 6 px while no scroll bar shows and 0 once one does. It is checked after
    // text changes, since those can make the bar appear or vanish.
    const juce::BorderSize<int> border (0, 0, 0, scrolling ? 0 : 6);
    // Setting a border lays the editor out again, so an equal one is skipped.
    if (editor.getBorder() != border)
        editor.setBorder (border);
}

bool TextInput::isImeComposing() const
{
    if (editor.composing)
        return true;
    // Stays true briefly after a composition ends, so a key arriving together with the commit can
    // still be recognised. Ended at 1000 ms, it is true at 1040 and false at 1060. A stamp of 0
    // means none has ended, and the unsigned subtraction survives the counter's wrap.
    return editor.compositionEndedAt != 0 && juce::Time::getMillisecondCounter() - editor.compositionEndedAt < imeReturnGuardMs;
}

void TextInput::textEditorTextChanged (juce::TextEditor&)
{
    // The filter saw only the inserted piece; here the transform sees the joined text, which may
    // need a change that the piece alone did not.
    if (! quiet && transform)
    {
        const auto text = editor.getText();
        const auto r = transform (text);
        if (r != text)
        {
            // Replacing the text moves the caret, so its index is saved and put back; the editor
            // limits it to the new length.
            const auto caret = editor.getCaretPosition();
            quiet = true;
            editor.setText (r, false);
            editor.setCaretPosition (caret);
            quiet = false;
        }
    }
    updateChatIndents();
    repaint();
    // Runs last, so the owner reads the transformed text.
    if (! quiet && onChange)
        onChange();
}

void TextInput::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (onReturn)
        onReturn();
}

// An onEscape handler takes the key over completely. Without one it is handed to the nearest
// enclosing ModalBase, and outside a modal nothing happens.
void TextInput::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (onEscape)
    {
        onEscape();
        return;
    }
    if (auto* modal = findParentComponentOfClass<ModalBase>())
        modal->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

void TextInput::textEditorFocusLost (juce::TextEditor&)
{
    if (onFocusLost)
        onFocusLost();
}

void TextInput::resized()
{
    const auto b = getLocalBounds();
    juce::Rectangle<int> r;
    // A bare input has no box, so the editor fills it; the others keep 12 px at each side.
    // Multi-line text without a line height also gets 8 px above and below, while with one the top
    // indent does that work.
    if (bare)
        r = b;
    else if (multiLine && lineHeight > 0.0f)
        r = { b.getX() + 12, b.getY(), b.getWidth() - 24, b.getHeight() };
    else if (multiLine)
        r = { b.getX() + 12, b.getY() + 8, b.getWidth() - 24, b.getHeight() - 16 };
    else
    {
        r = { b.getX() + 12, b.getY(), b.getWidth() - 24, b.getHeight() };
        if (prefix.isNotEmpty())
        {
            // Measured with the same plain font that paint uses and rounded up. In a 200 px input,
            // a prefix of 23.4 px takes 24, leaving the editor at x = 36 with width 152.
            const int w = juce::jmin ((int) std::ceil (theme::stringWidth (theme::font (fontWeight, fontSize), prefix)),
                                      juce::jmax (r.getWidth(), 0));
            r = r.withTrimmedLeft (w);
        }
    }
    // A very small input would give negative sizes, which are raised to 0.
    editor.setBounds (r.getX(), r.getY(), juce::jmax (r.getWidth(), 0), juce::jmax (r.getHeight(), 0));
}

void TextInput::paint (juce::Graphics& g)
{
    if (! bare)
    {
        const auto box = getLocalBounds().toFloat();
        g.setColour (isEnabled() ? juce::Colours::white : palette::fill);
        g.fillRoundedRectangle (box, 6.0f);
        const bool focused = isEnabled() && (editor.hasKeyboardFocus (true));
        // An error outranks focus, and focus outranks the normal line.
        g.setColour (error ? palette::danger : focused ? palette::inkTertiary : palette::line);
        // Half a pixel inwards keeps the 1 px outline whole inside the bounds.
        g.drawRoundedRectangle (box.reduced (0.5f), 6.0f, 1.0f);
    }

    const auto plain = theme::font (fontWeight, fontSize);
    const auto e = editor.getBounds();
    if (prefix.isNotEmpty())
    {
        g.setColour (palette::inkTertiary);
        g.setFont (plain);
        // The editor starts right after the prefix's own width: its area is that width, so the
        // prefix is never cut (an area ending 2 px short of the editor would cut its last glyph).
        g.drawText (prefix, juce::Rectangle<int> (12, e.getY(), juce::jmax (e.getX() - 12, 0) + 1, e.getHeight()),
                    juce::Justification::centredLeft, false);
    }
    if (! editor.isEmpty() || placeholder.isEmpty())
        return;
    // The caret of an empty editor stands at its left edge, 2 px wide: the placeholder starts a
    // caret's width after it, so the two never touch.
    const auto area = e.withTrimmedLeft (2 * caretWidth);
    g.setColour (palette::inkTertiary);
    g.setFont (plain);
    // Each case follows the editor's own text position, including the top indent, so the first
    // typed character appears where the placeholder stood.
    if (multiLine && lineHeight > 0.0f)
        g.drawText (placeholder, juce::Rectangle<int> (area.getX(), area.getY() + topIndent, area.getWidth(), (int) std::ceil (editor.getFont().getHeight())),
                    juce::Justification::centredLeft, true);
    else if (multiLine)
        g.drawText (placeholder, juce::Rectangle<int> (area.getX(), area.getY(), area.getWidth(), (int) (fontSize * 1.5f)),
                    juce::Justification::topLeft, true);
    else
        g.drawText (placeholder, area, juce::Justification::centredLeft, true);
}

void TextInput::paintOverChildren (juce::Graphics& g)
{
    const auto text = editor.getText();
    // Masked text must not show its emoji. Equal byte and character counts mean pure ASCII, which
    // is the cheap way out for common text.
    if (editor.getPasswordCharacter() != 0 || text.getNumBytesAsUTF8() == (size_t) text.length())
        return;
    // Found in one pass over the text: this runs at each caret blink, and a pasted text may be long.
    const auto clusters = emoji::clustersOf (text);
    if (clusters.empty())
        return;
    const auto font = editor.getFont();
    juce::Graphics::ScopedSaveState state (g);
    // Keeps emoji that are scrolled out of the editor from being painted over the box or beyond
    // it.
    g.reduceClipRegion (editor.getBounds());
    g.setColour (editor.findColour (juce::TextEditor::textColourId));   // for a cluster no emoji face has
    for (const auto& cluster : clusters)
    {
        // The bounds are relative to the editor, so they are moved into this component's
        // coordinates.
        const auto box = editor.getTextBounds ({ cluster.begin, cluster.end }).getBounds().translated (editor.getX(), editor.getY()).toFloat();
        // The last argument is the baseline, found by going up from the bottom of the text box by
        // the font's descent.
        if (! box.isEmpty())
            emoji::drawCluster (g, cluster.text, font, box.getX(), box.getWidth(),
                                box.getBottom() - font.getDescent());
    }
}

void TextInput::enablementChanged()
{
    editor.setEnabled (isEnabled());
    // The box colour and the focus outline depend on the enabled state.
    repaint();
}

void TextInput::mouseDown (const juce::MouseEvent&)
{
    // The prefix is painted on this component, not in the editor, so a click on it has to pass the
    // focus on.
    if (isEnabled() && prefix.isNotEmpty())
        editor.grabKeyboardFocus();
}

void TextInput::focusOfChildComponentChanged (FocusChangeType)
{
    // The outline colour follows the editor's focus, which changes without this component being
    // repainted.
    repaint();
}

} // namespace ravu::ui
