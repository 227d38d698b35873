/*
 * Drives a text field through its inner editor, as a keyboard, a clipboard or an input method
 * would, and checks the resulting text, caret, callbacks and painted pixels. Most cases send key
 * presses or insert text at the caret, deliver the messages the framework has posted, and only
 * then read the result. The painting cases take a snapshot and compare or count pixels instead,
 * using the editor's own text boxes to know where to look. A shared fonts object is held for as
 * long as each field that is built.
 */
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/TextInput.h"

#include "support/Utf8.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace
{

namespace ui = ravu::ui;
using namespace ravu::test::keys;

using ravu::test::u;

// A limit of 0 means no limit. The selected text counts as already gone, because the input
// replaces it: ten characters with "345" selected leave room for three under a limit of 10, so
// "abcdef" becomes "abc". With a byte limit of 6, "ab" leaves four bytes, which hold one
// three-byte Hangul syllable but not two. Cutting stops at the first character that does not fit:
// after "a" and a refused emoji, the "z" is dropped too, although it would fit.
TEST (TextInputLimitTest, LengthAndByteLimitsNeverSplitACharacter)
{
    const struct
    {
        const char* current;
        const char* selected;
        const char* input;
        // Length counts whole characters, not bytes: under a limit of 5, "abc" still takes two
        // emoji of four bytes each.
        int maxLength, maxBytes;
        const char* result;
    } cases[] = {
        { "0123456789", "", "a", 10, 0, "" },
        { "0123456789", "345", "abcdef", 10, 0, "abc" },
        { "ab", "", "한국어", 0, 6, "한" },
        { "ab", "", "a\xF0\x9F\x8E\xB8z", 0, 6, "a" },       // the 4-byte emoji does not fit in 3 bytes
        { "ab", "", "\xF0\x9F\x8E\xB8z", 0, 6, "\xF0\x9F\x8E\xB8" },
        { "abcdef", "", "x", 0, 6, "" },
        { "abcdef", "ab", "한", 0, 6, "" },                   // 2 bytes free, Hangul needs 3
        { "abc", "", "\xF0\x9F\x8E\xB8\xF0\x9F\x8E\xB8\xF0\x9F\x8E\xB8", 5, 0, "\xF0\x9F\x8E\xB8\xF0\x9F\x8E\xB8" },
        { "", "", "hello", 0, 0, "hello" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::TextInput::limitInput (u (c.current), u (c.selected), u (c.input), c.maxLength, c.maxBytes),
                   u (c.result))
            << c.current << " / " << c.input;
}

// A single-line field with counters on its change and return callbacks. Callbacks may arrive
// through posted messages, so a test has to drain them before it reads a counter.
struct TextInputFixture : ::testing::Test
{
    // Declared before the field so that it is built first and destroyed last; the field has its
    // fonts for its whole life.
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::TextInput input { "Name", false };
    int changes = 0, returns = 0;

    void SetUp() override
    {
        input.setSize (200, 36);
        input.onChange = [this] { ++changes; };
        input.onReturn = [this] { ++returns; };
    }
    // Sends one key press for each character, not for each byte, with the character as both key
    // code and text. The messages are drained after the last one, so the counters are up to date
    // on return.
    void type (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            input.getEditor().keyPressed (juce::KeyPress ((int) c, {}, c));
        }
        ravu::test::drainMessages();
    }
};

// "f" and "g" arrive when the field already holds five characters and are refused. The change
// count is only bounded from below: one for each accepted character, with further notifications
// allowed.
TEST_F (TextInputFixture, TypedTextIsLimitedAndTransformedWithTheCaretKept)
{
    input.transform = [] (const juce::String& s) { return s.toUpperCase(); };
    input.setMaxLength (5);
    type ("abcdefg");
    EXPECT_EQ (input.getText(), "ABCDE");
    EXPECT_GE (changes, 5);

    input.getEditor().setCaretPosition (2);
    // Selecting "CD" in "ABCDE" frees two places, so "xyz" is cut to "xy", raised and put between
    // "AB" and "E". The caret belongs after the inserted part, at 2 + 2 = 4; a transform that
    // replaced the whole text and lost the caret would leave it elsewhere.
    input.getEditor().setHighlightedRegion ({ 2, 4 });
    input.getEditor().insertTextAtCaret ("xyz"); // what a paste does
    ravu::test::drainMessages();
    EXPECT_EQ (input.getText(), "ABXYE");
    EXPECT_EQ (input.getEditor().getCaretPosition(), 4);
}

/** Text typed into a fresh field, then keys, then optionally a paste at the caret; the whole text
    and the caret after them. The limited field holds five characters and raises what it gets. */
struct KeyCase
{
    bool limited;
    const char* typedFirst;
    std::vector<juce::KeyPress> keys;
    // An empty string skips the paste step.
    const char* pasted;
    const char* text;
    // Counted in characters, so it is 1 after a single Hangul syllable of three bytes.
    int caret;
};

// Runs each row in a field of its own, in a fixed order: type, press the keys, paste, drain,
// compare. In the row that pastes "xyz12345", "abc" leaves two places and Home puts the caret at
// 0, so "XY" lands in front and the caret ends at 2. In the last row Backspace frees one place,
// which only the "x" of "xyz" can take.
TEST (TextInputKeyTableTest, KeysAndPastesEditTheTextAndMoveTheCaret)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    const KeyCase cases[] = {
        { false, "a", { backspace }, "", "", 0 },
        { false, "abc", { backspace }, "", "ab", 2 },
        { false, "abc", { left, backspace }, "", "ac", 1 },
        { false, "abc", { home, backspace }, "", "abc", 0 },
        { false, "abc", { home, del }, "", "bc", 0 },
        { false, "abc", { left, del }, "", "ab", 2 },
        { false, "abc", { del }, "", "abc", 3 },
        { false, "\xED\x95\x9C\xEA\xB5\xAD", { backspace }, "", "\xED\x95\x9C", 1 }, // a Hangul syllable goes whole
        { false, "abc", { left, left, right }, "", "abc", 2 },
        { false, "abc", { left, left, left, left }, "", "abc", 0 },
        { false, "abc", { right }, "", "abc", 3 },
        { false, "abc", { home }, "", "abc", 0 },
        { false, "abc", { home, end }, "", "abc", 3 },
        { false, "abc", { home, typed ('x') }, "", "xabc", 1 },
        { false, "abc", { left }, "xy", "abxyc", 4 },
        { true, "abc", { left, typed ('x') }, "", "ABXC", 3 },
        { true, "abcde", { typed ('f') }, "", "ABCDE", 5 },                // refused at the limit
        { true, "abcde", { home, typed ('f') }, "", "ABCDE", 0 },
        { true, "abc", { home }, "xyz12345", "XYABC", 2 },                 // an over-long paste is cut to the room left
        { true, "abcde", { backspace }, "xyz", "ABCDX", 5 },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // A fresh field for each row keeps text, caret, limit and transform of one row out of the
        // next.
        ui::TextInput input ("Name", false);
        input.setSize (200, 36);
        if (c.limited)
        {
            input.setMaxLength (5);
            input.transform = [] (const juce::String& s) { return s.toUpperCase(); };
        }
        auto& editor = input.getEditor();
        for (auto ch : u (c.typedFirst))
            editor.keyPressed (typed (ch));
        for (const auto& k : c.keys)
            editor.keyPressed (k);
        if (*c.pasted != 0)
            editor.insertTextAtCaret (c.pasted); // what Ctrl+V does with the clipboard's text
        // Drained once, after all the edits of the row, so the keys and the paste follow each
        // other while earlier notifications may still be waiting.
        ravu::test::drainMessages();
        EXPECT_EQ (input.getText(), u (c.text)) << "row " << i;
        EXPECT_EQ (editor.getCaretPosition(), c.caret) << "row " << i;
    }
}

TEST_F (TextInputFixture, ProgramSetTextCallsNeitherTransformNorOnChange)
{
    int transforms = 0;
    // Returns the text unchanged, so a call would show in the counter alone and not in the text.
    input.transform = [&] (const juce::String& s) { ++transforms; return s; };
    input.setText ("quiet", false);
    EXPECT_EQ (input.getText(), "quiet");
    EXPECT_EQ (transforms, 0);
    EXPECT_EQ (changes, 0);
}

TEST_F (TextInputFixture, ReturnCallsOnReturn)
{
    input.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ravu::test::drainMessages();
    EXPECT_EQ (returns, 1);
}

/** A modal that counts the Escape presses reaching it. */
struct CountingModal : ui::ModalBase
{
    int escapes = 0;
    juce::Rectangle<int> cardBounds() const override { return getLocalBounds(); }
    void paintCard (juce::Graphics&) override {}
    // Adds one for Escape and nothing for other keys. It answers true for every key, so none
    // travels on past the modal.
    bool keyPressed (const juce::KeyPress& key) override
    {
        escapes += key == juce::KeyPress::escapeKey;
        return true;
    }
};

// The field sits two levels deep, in a plain card inside the modal, so the key has to climb
// through a component that ignores it. The card and the modal are locals and are destroyed before
// the fixture's field; a component lets go of its children when it is destroyed, so the field ends
// up without a parent.
TEST_F (TextInputFixture, EscapeWithoutItsOwnHandlerReachesTheEnclosingModal)
{
    CountingModal modal;
    juce::Component card;
    modal.addAndMakeVisible (card);
    card.addAndMakeVisible (input);
    input.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ravu::test::drainMessages();
    EXPECT_EQ (modal.escapes, 1);

    int own = 0;
    // Once the field has a handler of its own the key stops there: the handler's count rises to 1
    // and the modal's stays at the 1 from before.
    input.onEscape = [&] { ++own; };
    input.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ravu::test::drainMessages();
    EXPECT_EQ (own, 1);
    EXPECT_EQ (modal.escapes, 1);
}

// Shift+Return adds a line break and leaves the return callback alone, while plain Return calls
// it. The caret is moved to the end first, since the expected "a\n" needs the break after the
// letter.
TEST (TextInputChatTest, ShiftReturnInsertsALineBreakOnlyWithoutCtrlOrAlt)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::TextInput chat ("Message", true);
    chat.setSize (200, 60);
    chat.setChatStyle (true);
    chat.newLineOnShiftEnter = true;
    int returns = 0;
    chat.onReturn = [&] { ++returns; };
    chat.setText ("a", false);
    chat.getEditor().moveCaretToEnd();

    auto& editor = chat.getEditor();
    const auto press = [&] (juce::ModifierKeys mods)
    {
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, mods, 0));
        ravu::test::drainMessages();
    };
    press (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (chat.getText(), "a\n");
    EXPECT_EQ (returns, 0);
    press ({});
    EXPECT_EQ (returns, 1);
    press (juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier));
    // The text was not compared after the plain Return, so this also shows that the plain Return
    // added no line break.
    EXPECT_EQ (chat.getText(), "a\n") << "with Ctrl held the editor gets the key and inserts nothing";
}

// The display reports a printable key pressed with Ctrl with its character (Ctrl+, as ","): such a
// key is no text, so the settings shortcut in a field types nothing and goes on to the window,
// while the editing keys bound to Ctrl keep working and a character without Ctrl is typed.
TEST (TextInputCtrlTest, ACharacterWithCtrlIsNotTypedButPassedOn)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const struct
    {
        const char* what;
        juce::KeyPress key;
        // What the editor answers to the key: false means it did not take it, which lets the key
        // go on to the parents.
        bool used;
        juce::juce_wchar typedAfter; // 0: nothing
        const char* text;
    } cases[] = {
        { "Ctrl+,", juce::KeyPress (',', ctrl, ','), false, 0, "ab" },
        { "Ctrl+1", juce::KeyPress ('1', ctrl, '1'), false, 0, "ab" },
        { "Ctrl+Shift+/", juce::KeyPress ('?', ctrl | juce::ModifierKeys::shiftModifier, '?'), false, 0, "ab" },
        { "Ctrl+A, then x over the selection", juce::KeyPress ('a', ctrl, 'a'), true, 'x', "x" },
        { ",", juce::KeyPress (',', {}, ','), true, 0, "ab," },
        { "AltGr (Ctrl+Alt)+q", juce::KeyPress ('q', ctrl | juce::ModifierKeys::altModifier, '@'), true, 0, "ab@" },
    };
    for (const auto& c : cases)
    {
        ui::TextInput input ("Name", false);
        input.setSize (200, 36);
        input.setText ("ab", false);
        auto& editor = input.getEditor();
        editor.moveCaretToEnd();
        EXPECT_EQ (editor.keyPressed (c.key), c.used) << c.what;
        if (c.typedAfter != 0)
            editor.keyPressed (typed (c.typedAfter));
        ravu::test::drainMessages();
        EXPECT_EQ (input.getText(), u (c.text)) << c.what;
    }
}

// Finds the placeholder by painting the field with and without it: whatever both pictures share,
// such as the frame, cancels out, and the leftmost differing column is where the first glyph
// begins.
TEST (TextInputPlaceholderTest, TheCaretStandsAGapBeforeThePlaceholder)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    for (const bool multiLine : { false, true })
    {
        ui::TextInput input (u ("예: 준호"), multiLine);
        input.setSize (200, multiLine ? 80 : 36);
        const auto withPlaceholder = ravu::test::snapshot (input);
        input.setPlaceholder ({});
        const auto without = ravu::test::snapshot (input);
        // Starts at the picture's width, which no column reaches, so it keeps that value when the
        // pictures are equal and the first expectation below then fails.
        int left = withPlaceholder.getWidth();
        for (int y = 0; y < without.getHeight(); ++y)
            for (int x = 0; x < without.getWidth(); ++x)
                if (withPlaceholder.getPixelAt (x, y) != without.getPixelAt (x, y))
                    left = std::min (left, x);
        auto& editor = input.getEditor();
        // The caret rectangle is relative to the editor and the picture to the whole field, hence
        // the editor's offset. With the caret at column 10 of the picture, its right edge is 12
        // and the first glyph may begin at 14 at the earliest.
        const int caretRight = editor.getX() + editor.getCaretRectangle().getX() + 2; // the framework's caret is 2 px wide
        EXPECT_LT (left, withPlaceholder.getWidth()) << multiLine;
        EXPECT_GE (left, caretRight + 2) << multiLine << ": a gap of at least a caret's width before the first glyph";
    }
}

/** A pixel of an emoji's colours rather than of the greys of text, caret and frame. */
bool isColourful (juce::Colour c)
{
    // Greys have equal channels and give 0; (200, 60, 60) gives 140 and counts. Red and green need
    // no comparison of their own: if they differ by more than 80, at least one of them is more
    // than 40 away from blue.
    return std::abs (c.getRed() - c.getBlue()) > 40 || std::abs (c.getGreen() - c.getBlue()) > 40;
}

TEST (TextInputEmojiTest, EmojiShowInColourAndPasswordsShowNone)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::TextInput input ("", false);
    input.setSize (120, 36);
    input.setText (u ("a \xF0\x9F\x8E\xB8"), false);
    // Takes a new snapshot on every call, so the same count serves before and after the switch to
    // password display.
    const auto colourful = [&]
    {
        const auto image = ravu::test::snapshot (input);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += isColourful (image.getPixelAt (x, y));
        return n;
    };
    EXPECT_GT (colourful(), 20);
    input.setPassword (true);
    EXPECT_EQ (colourful(), 0);
}

// Amid Hangul, each cluster is drawn in colour within its own text box and nothing in colour
// lies outside the clusters' boxes.
TEST (TextInputEmojiTest, EachClusterOfAMixedTextIsDrawnInItsOwnBox)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::TextInput input ("", false);
    input.setSize (360, 36);
    input.setText (u ("가 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD 나\xE2\x9D\xA4다 1\xEF\xB8\x8F\xE2\x83\xA3 "
                      "\xF0\x9F\x87\xB0\xF0\x9F\x87\xB7\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 라"), false);
    // Positions count code points, not visible signs: the thumb and its skin tone take 2 and 3,
    // the keycap takes 9 to 11, and each flag is a pair. The end of a range is exclusive.
    const juce::Range<int> clusters[] = { { 2, 4 }, { 6, 7 }, { 9, 12 }, { 13, 15 }, { 15, 17 } }; // thumb, heart, keycap, two flags
    auto& editor = input.getEditor();
    std::vector<juce::Range<int>> columns;
    for (const auto& c : clusters)
    {
        // Moved by the editor's position, because the boxes are relative to the editor and the
        // pixels to the field.
        const auto box = editor.getTextBounds (c).getBounds().translated (editor.getX(), editor.getY());
        columns.push_back ({ box.getX(), box.getRight() });
    }

    const auto image = ravu::test::snapshot (input);
    std::vector<int> inside (columns.size());
    int outside = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (! isColourful (image.getPixelAt (x, y)))
                continue;
            // Only the column decides, whatever the height of the pixel. Ranges exclude their end,
            // so where the boxes of the two flags meet, the shared edge belongs to the right one.
            const auto column = std::find_if (columns.begin(), columns.end(), [x] (auto r) { return r.contains (x); });
            if (column == columns.end())
                ++outside;
            else
                ++inside[(size_t) (column - columns.begin())];
        }
    for (size_t i = 0; i < columns.size(); ++i)
        EXPECT_GT (inside[i], 20) << "cluster " << i << " at " << columns[i].getStart();
    EXPECT_EQ (outside, 0);
}

// A sign no emoji face has (a flat) is drawn as text in the text's colour, within its box; the
// editor itself draws nothing there.
TEST (TextInputEmojiTest, ASignNoEmojiFaceHasIsDrawnAsTextInItsBox)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::TextInput input ("", false);
    input.setSize (120, 36);
    input.setText (u ("B\xE2\x99\xAD"), false);
    auto& editor = input.getEditor();
    const auto box = editor.getTextBounds ({ 1, 2 }).getBounds().translated (editor.getX(), editor.getY());
    // Red sets the sign apart from the grey frame; the "B" turns red as well, but lies before the
    // box that is scanned.
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::red);

    // Strokes of a small sign are partly covered pixels: reddish on the white field.
    const auto image = ravu::test::snapshot (input);
    int inked = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Red blended over white keeps green and blue equal: a half-covered pixel is about
            // (255, 127, 127) and counts, while one covered by less than about a sixth is too
            // pale.
            inked += c.getRed() - c.getBlue() > 40 && c.getGreen() == c.getBlue();
        }
    EXPECT_GT (inked, 5);
}

// An underlined range marks an open composition and an empty list closes it. The field still
// reports composing for a short while after that; the end time is set back by hand instead of
// waiting, to check both sides of the boundary: 59 ms still counts, 60 ms no longer does.
TEST (TextInputImeTest, ReturnGuardLastsLessThanSixtyMilliseconds)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::TextInput input ("", false);
    auto& editor = input.getEditor();
    editor.setText (u ("한"), false);
    editor.setTemporaryUnderlining ({ juce::Range<int> (0, 1) });
    EXPECT_TRUE (input.isImeComposing());
    editor.setTemporaryUnderlining ({});
    EXPECT_TRUE (input.isImeComposing()) << "just closed";
    editor.compositionEndedAt = juce::Time::getMillisecondCounter() - 59;
    EXPECT_TRUE (input.isImeComposing());
    editor.compositionEndedAt = juce::Time::getMillisecondCounter() - 60;
    EXPECT_FALSE (input.isImeComposing());
}

} // namespace
