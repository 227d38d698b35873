#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/OtpInput.h"

#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace
{

namespace ui = ravu::ui;
using namespace ravu::test::keys;

TEST (OtpKeyMapTest, JamoBecomeTheirKeysAndEachKindAcceptsItsCharacters)
{
    // A result of 0 means the character is refused. 0x3142 and its doubled form 0x3143 sit on the
    // same key, so both give Q. 0x3150 sits on the O key and is refused like the letter itself,
    // and a composed syllable such as 0xAC00 belongs to no single key.
    const struct { juce::juce_wchar typed; int kind; juce::juce_wchar result; } cases[] = {
        { 0x3142, 0, 'Q' }, { 0x3148, 0, 'W' }, { 0x3137, 0, 'E' }, { 0x3143, 0, 'Q' }, { 0x3156, 0, 'P' },
        { 0x3161, 0, 'M' }, { 0x314D, 0, 'V' }, { 'a', 0, 'A' },    { '2', 0, '2' },    { '9', 0, '9' },
        { '0', 0, 0 },      { '1', 0, 0 },      { 'i', 0, 0 },      { 'O', 0, 0 },      { 0x3151, 0, 0 }, // ㅑ is the I key
        { 0x3150, 0, 0 },   { ' ', 0, 0 },      { '-', 0, 0 },      { 0xAC00, 0, 0 },
        { '0', 1, '0' },    { '7', 1, '7' },    { 'a', 1, 0 },      { 0x3142, 1, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::OtpInput::mapKey (c.typed, c.kind), c.result) << (int) c.typed << " kind " << c.kind;
}

struct OtpFixture : ::testing::Test
{
    // Declared before the field, so the shared fonts exist before it is built and outlive it.
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::OtpInput field { 0, 0 };
    int changes = 0, submits = 0;
    juce::String rejected;

    void SetUp() override
    {
        // The click test computes its cell positions from this width of 320.
        field.setSize (320, 52);
        field.onChange = [this] { ++changes; };
        field.onSubmit = [this] { ++submits; };
        field.onReject = [this] (juce::juce_wchar c) { rejected += juce::String::charToString (c); };
    }
    // Expects the key to be consumed even when the character is refused, so a refused character
    // does not travel on to another key handler.
    void type (juce::juce_wchar c) { EXPECT_TRUE (field.keyPressed (juce::KeyPress ((int) c, {}, c))); }
    void key (int code) { field.keyPressed (juce::KeyPress (code)); }
};

TEST_F (OtpFixture, KoreanLayoutTypingFillsLatinCells)
{
    for (auto c : { (juce::juce_wchar) 0x3142, (juce::juce_wchar) 0x3148, (juce::juce_wchar) 0x3137,
                    (juce::juce_wchar) '2', (juce::juce_wchar) '3', (juce::juce_wchar) '4' })
        type (c);
    EXPECT_EQ (field.getCode(), "QWE234");
    EXPECT_TRUE (field.isComplete());
    // Six characters leave the caret on the last cell, index 5, not past it. That is why the next
    // character replaces the 4.
    EXPECT_EQ (field.getCaret(), 5);
    type ('Z');
    EXPECT_EQ (field.getCode(), "QWE23Z") << "the last cell is replaced";
    // Six typed characters and one replacement, each reported once.
    EXPECT_EQ (changes, 7);
    key (juce::KeyPress::returnKey);
    EXPECT_EQ (submits, 1);
}

TEST_F (OtpFixture, RefusedCharactersReachOnRejectUpperCasedExceptWhiteSpace)
{
    type ('0');
    type ('i');
    type (' ');
    type ('o');
    // The space is refused too but leaves no trace here, and the lower-case i and o arrive as
    // capitals.
    EXPECT_EQ (rejected, "0IO");
    EXPECT_EQ (field.getCode(), "");
    EXPECT_EQ (changes, 0);
}

TEST_F (OtpFixture, BackspaceInAnEmptyFirstCellStillReportsTheEdit)
{
    // The code is empty before and after, so onChange counts edits attempted with backspace, not
    // differences in the code.
    key (juce::KeyPress::backspaceKey);
    EXPECT_EQ (changes, 1);
}

/** Characters typed into a fresh field, then keys; the whole code (empty cells inside it as
    spaces) and the caret after them, and whether the field took the last key. */
struct KeyCase
{
    int kind;
    const char* typedFirst;
    std::vector<juce::KeyPress> keys;
    const char* code;
    int caret;
    // False in the home and end rows: the field leaves those keys to others.
    bool taken = true;
};

TEST (OtpKeyTableTest, KeysEditTheCellsAndMoveTheCaret)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    // Backspace empties a filled cell and stays; on an empty cell it steps back and empties that
    // one. After 123456 the caret is 5, two lefts bring it to 3, and the first backspace removes
    // the 4, giving "123 56". The second finds cell 3 empty, moves to 2 and removes the 3, giving
    // "12  56". Delete empties the cell at the caret without moving. Empty cells after the last
    // filled one do not appear in the code.
    const KeyCase cases[] = {
        { 1, "1", { backspace }, "", 0 },
        { 1, "12", { backspace }, "1", 1 },
        { 1, "", { backspace }, "", 0 },
        { 1, "123456", { backspace }, "12345", 5 },                        // the last cell is filled: only it empties
        { 1, "123456", { backspace, backspace }, "1234", 4 },
        { 1, "123456", { left, left, backspace }, "123 56", 3 },
        { 1, "123456", { left, left, backspace, backspace }, "12  56", 2 },
        { 1, "123", { left, left, left, backspace }, " 23", 0 },
        { 1, "123", { left, left, left, del }, " 23", 0 },
        { 1, "123", { left, left, del }, "1 3", 1 },
        { 1, "123456", { del }, "12345", 5 },
        { 1, "12", { del }, "12", 2 },
        { 1, "12", { left, left, left }, "12", 0 },
        { 1, "123456", { right }, "123456", 5 },
        { 1, "", { right, right, typed ('7') }, "  7", 3 },
        { 1, "123456", { left, left, left, typed ('9') }, "129456", 3 },
        { 1, "12", { home }, "12", 2, false },
        { 1, "12", { end }, "12", 2, false },
        { 1, "12", { typed ('a') }, "12", 2 },                              // refused, and consumed
        { 1, "12", { typed (0x3142) }, "12", 2 },
        { 0, "ab", { typed ('0') }, "AB", 2 },
        { 0, "ab", { backspace, typed ('z') }, "AZ", 2 },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        ui::OtpInput field (c.kind, 0);
        // The starting text must be taken in full, or the expected caret would describe a
        // different start.
        for (auto ch : juce::String (c.typedFirst))
            ASSERT_TRUE (field.keyPressed (typed (ch)));
        // Overwritten by each key, so the row's flag speaks for its last key.
        bool taken = false;
        for (const auto& k : c.keys)
            taken = field.keyPressed (k);
        EXPECT_EQ (field.getCode(), juce::String (c.code)) << "row " << i;
        EXPECT_EQ (field.getCaret(), c.caret) << "row " << i;
        EXPECT_EQ (taken, c.taken) << "row " << i;
    }
}

TEST (OtpKeyTableTest, APastedTextFillsFromTheFirstCellWithItsFirstSixAcceptableCharacters)
{
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    // In the last row kind 0 drops the dash, the 1 and the space, which leaves AB2CD9XYZ, cut to
    // AB2CD9. In the fourth row the caret stands at 2 before the paste, yet the text lands in
    // cells 0 and 1 and the old 7654 disappears.
    const struct { int kind; const char* typedFirst; int leftPresses; const char* pasted; const char* code; int caret; } cases[] = {
        { 1, "", 0, "123456", "123456", 5 },
        { 1, "", 0, "12a34-5 6789", "123456", 5 },      // letters and marks dropped, the rest cut at six
        { 1, "98", 0, "12", "12", 2 },
        { 1, "987654", 3, "12", "12", 2 },              // from the first cell whatever the caret; the rest empties
        { 1, "98", 0, "abc", "98", 2 },                 // nothing acceptable: nothing changes
        { 0, "", 0, "ab-12 cd9xyz", "AB2CD9", 5 },
    };
    for (const auto& c : cases)
    {
        ui::OtpInput field (c.kind, 0);
        for (auto ch : juce::String (c.typedFirst))
            field.keyPressed (typed (ch));
        for (int i = 0; i < c.leftPresses; ++i)
            field.keyPressed (left);
        field.pasteText (c.pasted);
        EXPECT_EQ (field.getCode(), juce::String (c.code)) << c.pasted;
        EXPECT_EQ (field.getCaret(), c.caret) << c.pasted;
    }
}

TEST_F (OtpFixture, PasteKeepsTheAcceptableCharactersAndGapsStayInTheCode)
{
    field.pasteText ("ab-12 cd9");
    EXPECT_EQ (field.getCode(), "AB2CD9");
    // A paste is one edit however many cells it fills, and one with nothing acceptable reports
    // none.
    EXPECT_EQ (changes, 1);
    field.pasteText ("---");
    EXPECT_EQ (field.getCode(), "AB2CD9");
    EXPECT_EQ (changes, 1);

    ui::OtpInput digits (1, 2);
    digits.setCode ("12");
    EXPECT_EQ (digits.getCode(), "12");
    EXPECT_EQ (digits.getCaret(), 2);
    // A space in the given code stands for an empty cell, so the 3 stays in the third cell.
    digits.setCode ("1 3");
    EXPECT_EQ (digits.getCode(), "1 3");
    EXPECT_FALSE (digits.isComplete());
    // Six cells of 36 and five gaps of 6: 216 + 30 = 246.
    EXPECT_EQ (digits.preferredWidth(), 6 * 36 + 5 * 6);
}

// Cell 0 spans 8 to 52 and cell 1 starts at 60, so the gap is split at 56: 55.9 picks cell 0 and
// 56.1 picks cell 1. The last row, x = 1, is more than half a gap left of the row of cells and
// expects the caret left at 5 by the click before it, so the order of the rows matters.
TEST_F (OtpFixture, AClickPicksTheCellUnderItWithHalfTheGapAround)
{
    // 320 px wide, cells of 44 with gaps of 8: the row starts at (320 - 304) / 2 = 8.
    const struct { float x; int caret; } cases[] = { { 60.0f, 1 }, { 8.0f + 44.0f + 3.9f, 0 }, { 8.0f + 44.0f + 4.1f, 1 },
                                                     { 300.0f, 5 }, { 1.0f, 5 } };
    for (const auto& c : cases)
    {
        field.mouseDown (ravu::test::mouseAt (field, { c.x, 20.0f }));
        EXPECT_EQ (field.getCaret(), c.caret) << c.x;
    }
    EXPECT_TRUE (field.isCaretVisible());
}

TEST_F (OtpFixture, AnEditClearsTheError)
{
    field.setError (true);
    type ('A');
    EXPECT_FALSE (field.hasError());
}

} // namespace
