#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace ravu::ui
{

/** The six-cell code field for verification codes (kind 1, digits) and room codes (any other
    kind). Korean two-set jamo are read as the Latin letter on the same key, so a room code can be
    typed with the Korean layout active; pasting keeps the acceptable characters. Message thread only. */
class OtpInput : public juce::Component
{
public:
    OtpInput (int kind, int size);

    std::function<void()> onChange, onSubmit;
    std::function<void (juce::juce_wchar)> onReject;

    juce::String getCode() const;
    bool isComplete() const;
    void setCode (const juce::String& text);
    void clear();
    void setError (bool error);
    bool hasError() const { return error; }
    void focusFirst();
    int getCaret() const { return caret; }
    bool isCaretVisible() const { return caretVisible; }
    int preferredWidth() const { return 6 * cellWidth + 5 * gap; }
    int preferredHeight() const { return cellHeight; }

    /** The accepted upper-case character for a typed one, or 0 when the kind refuses it. */
    static juce::juce_wchar mapKey (juce::juce_wchar c, int kind);
    /** One caret blink step at the time of the high-resolution counter (only while focused). */
    void blink (double nowMs);
    /** What Ctrl+V does with the clipboard's text: its first six acceptable characters. */
    void pasteText (const juce::String& text);

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void paint (juce::Graphics& g) override;

private:
    juce::Rectangle<float> cellBounds (int i) const;
    void changed();

    const int kind;
    int cellWidth, cellHeight, gap;
    std::array<juce::juce_wchar, 6> cells;
    int caret = 0;
    bool error = false, caretVisible = true;
    double lastBlink = 0.0;
    juce::VBlankAttachment vblank;
};

} // namespace ravu::ui
