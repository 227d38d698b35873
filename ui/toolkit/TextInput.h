#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** The program's text field: a framework text editor in a rounded frame with focus and error
    outlines, a placeholder, an optional fixed prefix, limits in characters and in UTF-8 bytes, an
    optional transform of typed and pasted text, and callbacks for change, Return, Escape and loss
    of focus. Escape without an onEscape reaches the nearest modal around it. Setters called by the
    program never call back. Message thread only. */
class TextInput : public juce::Component,
                  private juce::TextEditor::Listener
{
public:
    /** The text editor inside; it remembers when an input-method composition closed and turns
        Shift+Return into a line break where its input asks for that. */
    class Editor : public juce::TextEditor
    {
    public:
        explicit Editor (TextInput& owner) : owner (owner) {}
        void setTemporaryUnderlining (const juce::Array<juce::Range<int>>& regions) override;
        bool keyPressed (const juce::KeyPress& key) override;
        bool composing = false;
        juce::uint32 compositionEndedAt = 0;

    private:
        TextInput& owner;
    };

    TextInput (const juce::String& placeholder, bool multiLine);
    ~TextInput() override;

    std::function<juce::String (const juce::String&)> transform;
    std::function<void()> onChange, onReturn, onEscape, onFocusLost;
    bool newLineOnShiftEnter = false;

    void setText (const juce::String& text, bool notify);
    juce::String getText() const { return editor.getText(); }
    void setPlaceholder (const juce::String& text);
    void setPrefix (const juce::String& text);
    const juce::String& getPrefix() const { return prefix; }
    void setError (bool error);
    bool hasError() const { return error; }
    void setPassword (bool password);
    void setMaxLength (int characters);
    void setMaxBytes (int bytes);
    void setFont (float size, int weight);
    void setReadOnly (bool readOnly);
    void setBare (bool bare);
    void grabFocus();
    void setLineHeight (float px);
    int contentHeight() const;
    void setChatStyle (bool chat);
    /** True while a composition is open or closed less than 60 ms ago: a Return then belongs to it. */
    bool isImeComposing() const;
    Editor& getEditor() { return editor; }

    /** What of newInput fits when it replaces the selection of current: at most maxLength
        characters and maxBytes UTF-8 bytes in all (0 = no limit); never splits a character. */
    static juce::String limitInput (const juce::String& current, const juce::String& selected, const juce::String& newInput,
                                    int maxLength, int maxBytes);

    void paint (juce::Graphics& g) override;
    /** Draws the colour emoji into the space that the emoji-aware font leaves for them. */
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void installFilter();
    void updateLineLayout();
    void updateChatIndents();

    Editor editor { *this };
    juce::String placeholder, prefix;
    bool error = false;
    const bool multiLine;
    bool bare = false, chatStyle = false;
    float lineHeight = 0.0f;
    int topIndent = 0;
    int maxLength = 0, maxBytes = 0;
    float fontSize = 13.0f;
    int fontWeight = 400;
    bool quiet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInput)
};

} // namespace ravu::ui
