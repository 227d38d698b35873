/*
 * Drives the chat bar with typed text, key presses and inserted text, and reads the result from
 * the session's entries and the panel's layout. A step usually checks what the step before it sent
 * and then prepares the next input, so a message and its check lie in neighbouring steps. All
 * steps share one room, one session and one input field, which fixes their order: the numbered
 * methods run as 1, 2, 3, 4, 9, 8, 5, 7, 6. chatStep10 is no step but builds text of an exact byte
 * size. The count taken before the refused message passes between two steps through a shared
 * pointer.
 */
#include "ui/selftest/ChatInputTests.h"
#include "ui/selftest/StepColours.h"

#include "core/base/Text.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/TrackedDigits.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
juce::String num (int v) { return juce::String (v); }
const char* const jamText = "합주 화면";

// The limit counts UTF-8 bytes, not characters: a Korean syllable takes 3, an ASCII letter 1.
int bytesOf (const juce::String& text) { return (int) text.getNumBytesAsUTF8(); }
const juce::KeyPress shiftEnter (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0);

/** The counter's ink: the darkest opaque pixel of its area, drawn at scale 2; transparent without one. */
juce::Colour counterInk (ChatPanel& chat)
{
    const auto area = chat.counterArea();
    if (area.isEmpty())
        return {};
    // Scale 2 gives the thin strokes of the digits more fully covered pixels, whose colour is the
    // true ink.
    const auto image = chat.createComponentSnapshot (area, true, 2.0f);
    // Smoothed edges blend towards the lighter background, so the darkest pixel comes closest to
    // the ink. The transparent start value means that nothing has been found yet.
    juce::Colour darkest;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y);
                c.getAlpha() > 200 && (darkest.isTransparent() || c.getPerceivedBrightness() < darkest.getPerceivedBrightness()))
                darkest = c;
    return darkest;
}

// The counter is grey up to the limit and red above it.
bool greyInk (juce::Colour c) { return c.getAlpha() > 200 && coloursNear (c, stepcolour::grey, 12); }
// The transparent colour that counterInk gives without a counter fails the alpha test, so a
// missing counter is neither grey nor red.
bool redInk (juce::Colour c) { return c.getAlpha() > 200 && coloursNear (c, stepcolour::red, 12); }

/** What a failed counter check adds: the ink it found. */
juce::String inkNote (bool ok, juce::Colour ink) { return ok ? juce::String() : " (#" + ink.toDisplayString (true) + ")"; }

/** The counter is as wide as its text, the byte count and " / 1000", takes. */
bool counterFitsText (ChatPanel& chat)
{
    // Built from the input itself and not from counterText, so the width is compared with an
    // independent value. The measured width is rounded up to whole pixels: 70.3 would need 71.
    const auto text = juce::String (bytesOf (chat.input.getText())) + " / 1000";
    return chat.counterArea().getWidth() == (int) std::ceil (measureTracked (theme::font (400, 12.0f), text));
}

// The chat list shows its newest entry: its bottom reaches the content's end.
bool listAtEnd (juce::Viewport& list)
{
    // Allows 4 pixels of slack. With content 500 high and a list of 200, a view position of 296 or
    // more counts as the end. A list without content does not.
    auto* content = list.getViewedComponent();
    return content != nullptr && list.getViewPositionY() + list.getHeight() >= content->getHeight() - 4;
}
} // namespace

int ChatInputTests::chatInputAreaHeight() const
{
    // 0 without a room screen, which equals none of the heights the steps expect.
    auto* j = jam();
    if (j == nullptr)
        return 0;
    // All that lies under the message list, less one pixel: a chat area of 600 with the list
    // ending at 555 gives 44.
    return j->chatArea().getHeight() - j->chatPanel().viewport.getBottom() - 1;
}

juce::String ChatInputTests::chatStep10 (int bytes)
{
    // Fills up with 3-byte syllables, then tops up with single bytes. For 1000 that is 333
    // syllables (999 bytes) and one "a"; for 1001 two of them; for 900 exactly 300 syllables and
    // none.
    juce::String text;
    for (int i = 0; i + 3 <= bytes; i += 3)
        text << utf8 ("가");
    while (bytesOf (text) < bytes)
        text << "a";
    return text;
}

juce::String ChatInputTests::newestChatText() const
{
    // Empty without a session or entries; the test must come first, since back() on an empty
    // container is undefined.
    auto* session = core.jamSession();
    if (session == nullptr || session->chat().entries.empty())
        return {};
    return session->chat().entries.back().text;
}

void ChatInputTests::pressReturn() { pressKey (juce::KeyPress (juce::KeyPress::returnKey)); }

void ChatInputTests::build (UiSelfTest& t) { std::make_shared<ChatInputTests> (t)->addSteps(); }

void ChatInputTests::addSteps()
{
    // Shared because the steps that write and read it run after this function has returned.
    auto countBefore = std::make_shared<int> (0);
    addSection (utf8 ("7 채팅 입력"));
    addChatLineSteps();
    addChatByteLimitSteps (countBefore);
    addChatReceivedSteps (countBefore);
}

void ChatInputTests::setChatInput (const juce::String& text)
{
    if (auto* j = jam(); expect (j != nullptr, utf8 (jamText)))
        j->chatPanel().input.setText (text, true);
}

/** The bar grows with Shift+Enter up to three lines, Enter sends, and blanks, empty lines and
    pasted line ends are cleaned as the rules say. */
void ChatInputTests::addChatLineSteps()
{
    t.addEnterRoomSteps (false);
    t.addToastClosedWait();
    step ([this] { chatStep1(); }, 300);
    step ([this] { typeText (utf8 ("첫 줄")); }, 150);
    step ([this] { pressKey (shiftEnter); }, 150);
    step ([this] { typeText (utf8 ("둘째 줄")); }, 300);
    step ([this] { chatStep2(); }, 150);
    step ([this] {
        // Adds three lines to the two already there; five lines are needed to pass the bar's limit
        // of three.
        for (auto* line : { "셋째", "넷째", "다섯째" })
        {
            pressKey (shiftEnter);
            typeText (utf8 (line));
        }
    }, 400);
    // The order matters more than the numbers: chatStep4 checks the message chatStep3 sends,
    // chatStep9 that of chatStep4, and chatStep8 that of chatStep9.
    step ([this] { chatStep3(); }, 300);
    step ([this] { chatStep4(); }, 300);
    step ([this] { chatStep9(); }, 300);
    step ([this] { chatStep8(); }, 300);
}

/** The byte counter from 900 bytes, grey up to 1000 and red past it, and no sending above 1000. */
void ChatInputTests::addChatByteLimitSteps (std::shared_ptr<int> countBefore)
{
    step ([this] {
        // This is the message sent at the end of chatStep8, so this step has to follow it
        // directly.
        check (newestChatText() == utf8 ("붙여넣은\n글"), utf8 ("붙여넣은 글도 같은 규칙 (CRLF → 줄바꿈)"));
        setChatInput (chatStep10 (899));
    }, 300);
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 (jamText)))
            return;
        // One byte below the threshold the counter takes no space at all; the next step sets 900,
        // the first value that shows it.
        check (j->chatPanel().counterArea().isEmpty(), utf8 ("899 바이트: 숫자 없음"));
        setChatInput (chatStep10 (900));
    }, 300);
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 (jamText)))
            return;
        const auto counter = j->chatPanel().counterArea(), send = j->chatPanel().sendButton.getBounds();
        // The counter ends 8 pixels left of the send button and shares its bottom edge, which
        // keeps it on the last line when the bar has several.
        check (j->chatPanel().counterText() == "900 / 1000" && ! counter.isEmpty() && counter.getRight() + 8 == send.getX()
                   && counter.getBottom() == send.getBottom(),
               utf8 ("900 바이트: \"900 / 1000\" (전송 왼쪽 8, 마지막 줄)"));
        const auto ink = counterInk (j->chatPanel());
        const bool ok = counterFitsText (j->chatPanel()) && greyInk (ink);
        check (ok, utf8 ("900 바이트: 글자 폭대로, 회색 숫자 #767676") + inkNote (ok, ink));
        setChatInput (chatStep10 (1000));
    }, 300);
    step ([this] {
        auto* j = jam();
        if (! expect (j != nullptr, utf8 (jamText)))
            return;
        const auto ink = counterInk (j->chatPanel());
        // 1000 is still allowed, so it must be grey; chatStep5 then checks that this text really
        // went out.
        const bool ok = j->chatPanel().counterText() == "1000 / 1000" && counterFitsText (j->chatPanel()) && greyInk (ink);
        check (ok, utf8 ("1000 바이트: \"1000 / 1000\" 회색 숫자 #767676") + inkNote (ok, ink));
        pressReturn();
    }, 300);
    step ([this] { chatStep5(); }, 300);
    step ([this, countBefore] {
        auto* j = jam();
        auto* session = core.jamSession();
        if (! expect (j != nullptr && session != nullptr, utf8 (jamText)))
            return;
        auto& chat = j->chatPanel();
        check (bytesOf (chat.input.getText()) >= 1001 && ! chat.counterArea().isEmpty(), utf8 ("1001 바이트: 빨간 숫자"));
        const auto ink = counterInk (chat);
        const bool ok = counterFitsText (chat) && redInk (ink);
        check (ok, utf8 ("1001 바이트: 글자 폭대로, 숫자 #D92D20") + inkNote (ok, ink));
        *countBefore = (int) session->chat().entries.size();
        // Both ways of sending are tried on the text that is too long. The count is stored just
        // before, so that a message sent by either shows up as a difference.
        pressReturn();
        click (chat.sendButton);
    }, 300);
}

/** Received multi-line messages and long words break as they should. */
void ChatInputTests::addChatReceivedSteps (std::shared_ptr<int> countBefore)
{
    // The pointer is read inside the step. Read while the steps are being queued, it would still
    // give 0.
    step ([this, countBefore] { chatStep7 (*countBefore); }, 300);
    step ([this] {
        auto* j = jam();
        auto* session = core.jamSession();
        if (! expect (j != nullptr && session != nullptr, utf8 (jamText)))
            return;
        // Checks the three-line notice that chatStep7 posted.
        check (j->lastChatLineCount() == 3, utf8 ("받은 여러 줄 메시지도 줄바꿈대로"));
        // 200 letters without a blank leave no word gap to break at, so the line has to be cut
        // inside the word.
        session->chat().send (juce::String::repeatedString ("A", 200));
    }, 300);
    step ([this] { chatStep6(); }, 300);
    step ([this] {
        // The text here is the long word from chatStep6's notice, so it covers the received side,
        // while that method checks the sent one.
        if (auto* j = jam(); expect (j != nullptr, utf8 (jamText)))
            check (j->lastChatLineCount() > 1, utf8 ("받은 긴 단어도 끊김"));
    }, 150);
}

void ChatInputTests::chatStep1()
{
    auto* j = jam();
    auto* session = core.jamSession();
    if (! expect (j != nullptr && session != nullptr, utf8 (jamText)))
        return;
    // Fills the list beyond its visible height. With only a few messages, listAtEnd would hold
    // whatever the scroll position.
    for (int i = 1; i <= 40; ++i)
        session->chat().send (utf8 ("채우기 ") + num (i));
    const int h = chatInputAreaHeight();
    check (h == 44 && j->chatPanel().lineCount() == 1, utf8 ("처음: 한 줄 44 (") + num (h) + ")");
    // The steps that follow type into the bar, so it is clicked first.
    click (j->chatPanel().input);
}

void ChatInputTests::chatStep2()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& chat = j->chatPanel();
    const int h = chatInputAreaHeight();
    check (chat.input.getText() == utf8 ("첫 줄\n둘째 줄"), utf8 ("Shift+Enter: 줄바꿈 (보내지 않음)"));
    // Each further line adds 20 to the 44 of a single line, giving 64 for two and 84 for three.
    check (chat.lineCount() == 2 && h == 64, utf8 ("두 줄 64 (") + num (h) + ")");
    const auto send = chat.sendButton.getBounds();
    // The button keeps the height of one line and stays at the bottom, so it does not grow or
    // centre itself with the input.
    check (send.getBottom() == chat.input.getBottom() && send.getHeight() == 20, utf8 ("전송: 마지막 줄에 맞춤 (아래 정렬)"));
    // The growing bar takes height from the list, which must scroll along or the newest message
    // would slip out of view.
    check (listAtEnd (chat.viewport), utf8 ("입력이 늘어도 최신 메시지는 아래에"));
}

void ChatInputTests::chatStep3()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& chat = j->chatPanel();
    const int h = chatInputAreaHeight();
    // Five lines have been typed, but the count stops at the three that fit: 44 + 2 * 20 = 84.
    check (chat.lineCount() == 3 && h == 84, utf8 ("세 줄 넘으면 84 에서 멈춤 (") + num (h) + ")");
    // The text editor's viewport is an inner child, so it is looked up by type among the children.
    juce::Viewport* scroll = nullptr;
    for (auto* child : chat.input.getEditor().getChildren())
        if (auto* v = dynamic_cast<juce::Viewport*> (child))
            scroll = v;
    // A view position above 0 means that the field has scrolled down from its first line, as it
    // must with the caret on the fifth.
    check (scroll != nullptr && scroll->isVerticalScrollBarShown() && scroll->getViewPositionY() > 0,
           utf8 ("칸 안에서 스크롤 (마지막 줄이 보임)"));
    if (scroll != nullptr)
    {
        auto& bar = scroll->getVerticalScrollBar();
        // A property that was never set converts to false, so a plain scroll bar fails here.
        check ((bool) bar.getProperties()["ravuChatBar"] && bar.getWidth() == 10
                   && chat.sendButton.getX() == chat.input.getRight() + 8,
               utf8 ("스크롤바: 4px 막대 + 글자와 8 (칸 10), 전송과 8"));
    }
    check (listAtEnd (chat.viewport), utf8 ("세 줄이어도 최신 메시지는 아래에"));
    pressReturn();
}

void ChatInputTests::chatStep4()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& chat = j->chatPanel();
    // The expected text joins the lines of three earlier typing steps, so a line break lost or a
    // message sent too early in any of them shows here.
    check (newestChatText() == utf8 ("첫 줄\n둘째 줄\n셋째\n넷째\n다섯째"), utf8 ("Enter: 보냄 (안쪽 줄바꿈 그대로)"));
    check (chat.input.getText().isEmpty() && chat.lineCount() == 1 && chatInputAreaHeight() == 44, utf8 ("보내면 다시 한 줄 44"));
    const int lines = j->lastChatLineCount();
    check (lines == 5, utf8 ("여러 줄 메시지가 줄바꿈대로 보임 (") + num (lines) + ")");
    // Blanks and empty lines surround a single word; chatStep9 expects only the word to be left.
    chat.input.setText (utf8 ("  \n  안녕  \n\n"), true);
    pressReturn();
}

void ChatInputTests::chatStep9()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    check (newestChatText() == utf8 ("안녕"), utf8 ("앞뒤 공백·빈 줄 지움"));
    // Outer empty lines are to go while the one between the words stays, so chatStep8 expects one
    // blank line inside the message.
    j->chatPanel().input.setText (utf8 ("\n\n위\n\n아래\n\n"), true);
    pressReturn();
}

void ChatInputTests::chatStep8()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    check (newestChatText() == utf8 ("위\n\n아래"), utf8 ("안쪽 빈 줄은 그대로"));
    // Inserted at the caret, as a paste does, but without touching the clipboard. The CRLF ends
    // must become plain line breaks, and the blanks at both ends must go.
    j->chatPanel().input.getEditor().insertTextAtCaret (utf8 ("\r\n  붙여넣은\r\n글  \r\n"));
    pressReturn();
}

void ChatInputTests::chatStep5()
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 (jamText)))
        return;
    auto& input = j->chatPanel().input;
    check (bytesOf (newestChatText()) == 1000 && input.getText().isEmpty(), utf8 ("1000 바이트: 보냄"));
    // One byte more than the message just accepted, the smallest text that must be refused.
    input.setText (chatStep10 (1001), true);
}

void ChatInputTests::chatStep7 (int countBefore)
{
    auto* j = jam();
    auto* session = core.jamSession();
    if (! expect (j != nullptr && session != nullptr, utf8 (jamText)))
        return;
    auto& input = j->chatPanel().input;
    // A refusal shows in two ways: no new entry since the count was taken, and the text still in
    // the field with its 1001 bytes for the user to shorten.
    check ((int) session->chat().entries.size() == countBefore && bytesOf (input.getText()) == 1001,
           utf8 ("1000 바이트를 넘으면 보내지 않음 (글은 그대로)"));
    // Clears the refused text so that it does not stay in the bar during the remaining steps.
    input.setText ({}, true);
    session->postMemberNotice ("u_left_preview", utf8 ("받은 첫 줄\n받은 둘째 줄\n받은 셋째 줄"));
}

void ChatInputTests::chatStep6()
{
    auto* j = jam();
    auto* session = core.jamSession();
    if (! expect (j != nullptr && session != nullptr, utf8 (jamText)))
        return;
    const int lines = j->lastChatLineCount();
    check (lines > 1, utf8 ("긴 단어는 줄 끝에서 끊김 (") + num (lines) + utf8 ("줄)"));
    session->postMemberNotice ("u_left_preview", utf8 ("받은긴단어") + juce::String::repeatedString ("B", 200));
}

} // namespace ravu::ui
