/*
 * Sends typed, number pad and pasted characters to code fields and compares the code each one
 * holds afterwards. Two fields placed on the root screen, one for room codes and one for digits,
 * first go through the sample table and then through the whole Korean key layout; the last step
 * repeats a short case in the real join window. A shared Fixture keeps the fields and the earlier
 * clipboard text from step to step. The last step puts that text back and destroys the fields, so
 * it has to stay at the end.
 */
#include "ui/selftest/CodeInputTests.h"

#include "core/base/Text.h"
#include "ui/toolkit/OtpInput.h"

namespace ravu::ui
{
using core::text::utf8;

namespace
{
// typed and keys take the same path and differ only in what the samples hold. pasted and
// pastedJamo differ in the character that comes with the shortcut.
enum class Send { typed, numberPad, keys, pasted, pastedJamo };

void sendKeys (OtpInput& input, const juce::String& chars)
{
    // Calls the field's key handler directly, so the result does not depend on which component has
    // the keyboard focus.
    for (auto c : chars)
        input.keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
}

void sendNumberPad (OtpInput& input, const juce::String& digits)
{
    // Takes digits only, since the key code is the offset from '0': "7" becomes numberPad0 + 7.
    // The key code differs from that of the upper row while the character is the same.
    for (auto c : digits)
        input.keyPressed (juce::KeyPress (juce::KeyPress::numberPad0 + (int) (c - '0'), juce::ModifierKeys(), c));
}

void sendPaste (OtpInput& input, const juce::String& text, juce::juce_wchar character)
{
    // The clipboard is filled before the shortcut is sent, because the field reads it while
    // handling the key.
    juce::SystemClipboard::copyTextToClipboard (text);
    input.clear();
    // The key code stays V while the character may be a jamo, as happens when the Korean layout is
    // active. A field that looked only at the character would miss the paste.
    input.keyPressed (juce::KeyPress ('V', juce::ModifierKeys::ctrlModifier, character));
}

// One row of the table: digits picks the field, send the way in, and expected is the whole code
// the field must hold afterwards.
struct Sample
{
    bool digits;
    Send send;
    const char* text;
    const char* expected;
    const char* label;
};

// The jamo below are the Korean two-set keys of A, B, C and D; U+314D is V's.
const Sample samples[] {
    { false, Send::typed, "234567", "234567", "방 코드: 위 숫자 줄 2~7" },
    { false, Send::typed, "0189", "89", "방 코드: 0·1 은 무시 (서버가 만들지 않는 글자)" },
    { false, Send::typed, "abcxyz", "ABCXYZ", "방 코드: 영문 소문자 → 대문자" },
    { false, Send::typed, "oiab", "AB", "방 코드: O·I 는 무시" },
    { false, Send::numberPad, "234589", "234589", "방 코드: 숫자 키패드" },
    { false, Send::numberPad, "0123", "23", "방 코드: 숫자 키패드 0·1 은 무시" },
    { false, Send::keys, "ㅁㅠ2ㅊ9ㅇ", "AB2C9D", "방 코드: 한글 자판 (ㅁㅠ2ㅊ9ㅇ → AB2C9D)" },
    { false, Send::pasted, "ab2-cd3", "AB2CD3", "방 코드: 붙여넣기 6자리 한 번에 (소문자·- 섞임)" },
    { false, Send::pasted, " k7m 9pq \n", "K7M9PQ", "방 코드: 붙여넣기 (빈칸·줄바꿈 섞임)" },
    { false, Send::pastedJamo, "AB2CD3", "AB2CD3", "방 코드: 한글 자판에서 붙여넣기 (ㅍ 로 들어온 V)" },
    { false, Send::pasted, "A0B1C2D3E4", "ABC2D3", "방 코드: 붙여넣은 글에 0·1 이 있으면 빼고 앞에서 6자리" },
    { true, Send::typed, "012345", "012345", "숫자 칸: 위 숫자 줄 0~5" },
    { true, Send::typed, "678901", "678901", "숫자 칸: 위 숫자 줄 6~9·0·1" },
    { true, Send::numberPad, "019283", "019283", "숫자 칸: 숫자 키패드 (0·1 포함)" },
    { true, Send::typed, "1a2b3c", "123", "숫자 칸: 영문은 무시" },
    { true, Send::keys, "1ㅁ00", "100", "숫자 칸: 한글 자판 상태의 숫자 (자모는 무시)" },
    { true, Send::pasted, "123 456", "123456", "숫자 칸: 붙여넣기 (빈칸 섞임)" },
    { true, Send::pastedJamo, "000111", "000111", "숫자 칸: 한글 자판에서 붙여넣기 0·1" },
};

// The whole Korean two-set layout: each jamo with the Latin letter on its key, the shifted ones
// last. The room-code cells take the letter, except I and O, which no room code holds.
const char* const twoSetLayout[][2] {
    { "ㅂ", "Q" }, { "ㅈ", "W" }, { "ㄷ", "E" }, { "ㄱ", "R" }, { "ㅅ", "T" }, { "ㅛ", "Y" }, { "ㅕ", "U" },
    { "ㅑ", "I" }, { "ㅐ", "O" }, { "ㅔ", "P" }, { "ㅁ", "A" }, { "ㄴ", "S" }, { "ㅇ", "D" }, { "ㄹ", "F" },
    { "ㅎ", "G" }, { "ㅗ", "H" }, { "ㅓ", "J" }, { "ㅏ", "K" }, { "ㅣ", "L" }, { "ㅋ", "Z" }, { "ㅌ", "X" },
    { "ㅊ", "C" }, { "ㅍ", "V" }, { "ㅠ", "B" }, { "ㅜ", "N" }, { "ㅡ", "M" }, { "ㅃ", "Q" }, { "ㅉ", "W" },
    { "ㄸ", "E" }, { "ㄲ", "R" }, { "ㅆ", "T" }, { "ㅒ", "O" }, { "ㅖ", "P" },
};

/** The jamo of the layout whose key the input reads otherwise than its rule: each as
    "jamo→read/wanted", joined by blanks; empty when every one holds. */
juce::String twoSetLayoutProblems (OtpInput& roomCode, OtpInput& digits)
{
    juce::String problems;
    for (auto& [jamo, letter] : twoSetLayout)
    {
        const auto key = utf8 (jamo), latin = juce::String (letter);
        const auto wanted = latin == "I" || latin == "O" ? juce::String() : latin;
        roomCode.clear();
        sendKeys (roomCode, key);
        // The same jamo goes to the digit field, where it must leave nothing behind. Whatever it
        // does leave is added to the report after a "+".
        digits.clear();
        sendKeys (digits, key);
        if (roomCode.getCode() != wanted || digits.getCode().isNotEmpty())
            problems << key << utf8 ("→") << roomCode.getCode() << "/" << wanted << (digits.getCode().isNotEmpty() ? "+" + digits.getCode() : "") << " ";
    }
    return problems;
}

} // namespace

void CodeInputTests::build (UiSelfTest& t) { std::make_shared<CodeInputTests> (t)->addSteps(); }

void CodeInputTests::addSteps()
{
    // Held by a shared pointer that the steps copy, so the fields outlive this function and last
    // until the final step.
    struct Fixture
    {
        std::unique_ptr<OtpInput> roomCodeInput, digitInput;
        juce::String savedClipboard;
    };
    auto fixture = std::make_shared<Fixture>();

    addSection (utf8 ("코드 입력 칸"));

    step ([this, fixture] {
        fixture->roomCodeInput = std::make_unique<OtpInput> (0, 1);
        fixture->digitInput = std::make_unique<OtpInput> (1, 0);
        // Without a root screen the fields still exist, merely unplaced, so the next step can use
        // them either way.
        if (auto* r = root())
        {
            const auto place = [r] (OtpInput& input, int y) {
                r->addAndMakeVisible (input);
                input.setBounds (20, y, input.preferredWidth(), input.preferredHeight());
                // Brought to the front so that the app's own screens do not cover the fields.
                input.toFront (false);
            };
            place (*fixture->roomCodeInput, 20);
            place (*fixture->digitInput, 100);
        }
        // Has to be read before the first paste sample overwrites the clipboard.
        fixture->savedClipboard = juce::SystemClipboard::getTextFromClipboard();
    }, 100);

    step ([this, fixture] {
        for (auto& s : samples)
        {
            auto& input = s.digits ? *fixture->digitInput : *fixture->roomCodeInput;
            // Each sample starts from empty cells; characters left from the one before would shift
            // or crowd out the new ones.
            input.clear();
            const auto text = utf8 (s.text);
            switch (s.send)
            {
                case Send::typed:
                // The label names the intent only: for both, every character of the text is sent
                // as one key press.
                case Send::keys: sendKeys (input, text); break;
                case Send::numberPad: sendNumberPad (input, text); break;
                case Send::pasted: sendPaste (input, text, 'v'); break;
                case Send::pastedJamo: sendPaste (input, text, (juce::juce_wchar) 0x314D); break;
            }
            const auto code = input.getCode();
            const auto label = utf8 (s.label);
            const auto expected = utf8 (s.expected);
            info ("codeinput " + label + ": " + code);
            check (code == expected, label + " (" + code + utf8 (" / 기대 ") + expected + ")");
        }
        // Runs after the table on the same two fields, which is possible because it clears them
        // before each key.
        const auto layout = twoSetLayoutProblems (*fixture->roomCodeInput, *fixture->digitInput);
        check (layout.isEmpty(), utf8 ("한글 자판 33키 모두: 방 코드는 그 키의 영문 (I·O 는 무시), 숫자 칸은 무시 (") + layout + ")");
    }, 0);

    step ([this] {
        if (auto* h = home(); expect (h != nullptr, utf8 ("홈 화면")))
            h->openJoinCodeModal();
    }, 0);
    t.addModalOpenedWait (utf8 ("코드로 입장 창 열림"), [this]() -> juce::Component* {
        auto* h = home();
        return h != nullptr ? h->openModal() : nullptr;
    });

    step ([this, fixture] {
        auto* h = home();
        auto* input = h != nullptr ? UiSelfTest::findOfType<OtpInput> (h->openModal()) : nullptr;
        check (input != nullptr, utf8 ("코드로 입장 창의 6칸"));
        if (input != nullptr)
        {
            input->clear();
            // 0 and 1 are dropped and the letters raised, which leaves AB23. That fills four of
            // the six cells, so the code stays incomplete.
            sendKeys (*input, "a01b23");
            const auto code = input->getCode();
            check (code == "AB23", utf8 ("코드로 입장 창: a01b23 → AB23 (") + code + ")");
            input->clear();
        }
        if (h != nullptr)
            h->closeModals();
        // Puts back the text saved in the first step, whether or not the join window was found.
        juce::SystemClipboard::copyTextToClipboard (fixture->savedClipboard);
        // Deleting a component also takes it out of its parent, so the root screen keeps no trace
        // of the two fields.
        fixture->roomCodeInput = nullptr;
        fixture->digitInput = nullptr;
    }, 300);
}

} // namespace ravu::ui
