/*
 * Runs the chat card's sending, layout and notices. Return or the button leads to sendChat, and an
 * accepted message empties the input. Each edit passes through inputChanged and relayout to
 * layoutChatCard, which sizes the input box and gives the list the remaining height. A change in
 * the channel lays out the messages anew, while a mere change of the card's height reuses
 * laidOutHeight. The timer serves only to take a notice down.
 */
#include "ui/screens/ChatPanel.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/TrackedDigits.h"

namespace ravu::ui
{
namespace
{

constexpr int maxBytes = core::ChatChannel::maxMessageBytes;
constexpr int counterFrom = 900;
constexpr int noticeMs = 4000;
// Time after an accepted send in which a short leftover of the sent text is taken out of the input
// again.
constexpr juce::uint32 echoWindowMs = 299;

juce::String counterFor (int bytes)
{
    return juce::String (bytes) + " / " + juce::String (maxBytes);
}

} // namespace

ChatPanel::ChatPanel (core::ChatChannel& c, std::function<juce::String (const juce::String&)> memberName)
    : view (c, std::move (memberName)), channel (c)
{
    // The viewport must not delete the view, which is a member of this panel.
    viewport.setViewedComponent (&view, false);
    viewport.setScrollBarsShown (true, false);
    input.setBare (true);
    input.setFont (14.0f, 400);
    input.setLineHeight (20.0f);
    input.newLineOnShiftEnter = true;
    input.setChatStyle (true);
    input.onReturn = [this] { sendChat(); };
    input.onChange = [this] { inputChanged(); };
    sendButton.onPress = [this] { sendChat(); };
    addAndMakeVisible (viewport);
    addAndMakeVisible (input);
    addAndMakeVisible (sendButton);
    addAndMakeVisible (decor);
    channel.addListener (this);
}

ChatPanel::~ChatPanel()
{
    stopTimer();
    channel.removeListener (this);
}

// The layout runs before the callback, so the owner reads a current lineCount there. The method
// resized skips the callback, so an owner that resizes the panel from it does not start a loop.
void ChatPanel::relayout()
{
    layoutChatCard (getWidth(), getHeight());
    if (onLayoutChanged)
        onLayoutChanged();
    repaint();
}

void ChatPanel::sendChat()
{
    // CRLF is replaced before the lone CR, otherwise one line break would become two. The limit
    // counts UTF-8 bytes of the trimmed text, so a Hangul syllable takes 3.
    const auto text = input.getText().replace ("\r\n", "\n").replace ("\r", "\n").trim();
    if (text.isEmpty() || (int) text.getNumBytesAsUTF8() > maxBytes)
        return;
    // A message the channel does not accept stays in the input, so the user can try again.
    if (channel.send (text) == core::ChatChannel::Accepted)
    {
        lastSent = text;
        lastSentAt = juce::Time::getMillisecondCounter();
        input.setText ({}, false);
        lines = 1;
        notice.clear();
        stickToBottom = true;
        updateChatLayout();
    }
    relayout();
}

void ChatPanel::inputChanged()
{
    const auto text = input.getText();
    // After "안녕" is sent, a "녕" that turns up alone within 299 ms is removed. Clearing lastSent
    // limits this to once per send, and the unsigned subtraction stays right when the millisecond
    // counter wraps.
    if (lastSent.isNotEmpty() && juce::Time::getMillisecondCounter() - lastSentAt <= echoWindowMs
        && text.isNotEmpty() && text.length() <= 2 && lastSent.endsWith (text))
    {
        lastSent.clear();
        input.setText ({}, false);
    }
    notice.clear();
    relayout();
}

void ChatPanel::sendFailed (const core::ChatChannel::Entry& entry, const core::ApiError&)
{
    if (entry.failReason != core::ChatChannel::RateLimited)
        return;
    notice = juce::String::fromUTF8 ("너무 빨리 보내고 있어요. 잠시 뒤에 다시 보내 주세요");
    relayout();
    // Starting a running timer restarts its countdown. An edit may clear the notice earlier; the
    // timer then finds it empty and only lays out again.
    startTimer (noticeMs);
}

void ChatPanel::timerCallback()
{
    stopTimer();
    notice.clear();
    relayout();
}

bool ChatPanel::atBottom() const
{
    // Four pixels of slack: with a 1000 px view in a 400 px viewport, positions from 596 on count
    // as the bottom. A view no taller than the viewport always does.
    return viewport.getViewPositionY() + viewport.getHeight() >= view.getHeight() - 4;
}

void ChatPanel::updateChatLayout()
{
    // Must be read before the view's height changes, since a list that has just grown would no
    // longer count as being at the bottom.
    stickToBottom = atBottom();
    const int usable = viewport.getWidth() - (viewport.isVerticalScrollBarShown() ? viewport.getScrollBarThickness() : 0);
    if (usable < 1)
        return;
    laidOutHeight = view.layoutItems (usable);
    view.setSize (usable, juce::jmax (viewport.getHeight(), laidOutHeight));
    if (stickToBottom)
        viewport.setViewPosition (0, juce::jmax (0, view.getHeight() - viewport.getHeight()));
    view.repaint();
}

// Avoids wrapping all messages again when only the viewport's height changed, as it does when the
// input gains a line. A new width, or a laidOutHeight still at -1, needs the full layout.
void ChatPanel::refitChatList()
{
    const int usable = viewport.getWidth() - (viewport.isVerticalScrollBarShown() ? viewport.getScrollBarThickness() : 0);
    if (usable > 0 && usable == view.getWidth() && laidOutHeight >= 0)
    {
        const bool bottom = atBottom();
        view.setSize (usable, juce::jmax (viewport.getHeight(), laidOutHeight));
        if (bottom)
            viewport.setViewPosition (0, juce::jmax (0, view.getHeight() - viewport.getHeight()));
        return;
    }
    updateChatLayout();
}

void ChatPanel::layoutChatCard (int w, int h)
{
    // Read before the viewport shrinks; refitChatList already sees the new height and could take a
    // list at the bottom for one scrolled up.
    const bool wasAtBottom = atBottom();
    const int bytes = (int) input.getText().getNumBytesAsUTF8();
    // The line count sets the box height, but is known only once the input has its width. A
    // changed count therefore takes a second pass, and the limit of two ends any swing between
    // counts.
    for (int pass = 0; pass < 2; ++pass)
    {
        const juce::Rectangle<int> area (0, 0, w, h);
        const int shownLines = juce::jlimit (1, 3, lines);
        const int box = juce::jmin (area.getHeight(), shownLines * 20 + 24);
        const int listHeight = area.getHeight() - box;
        // One pixel stays free below the viewport for the rule that Decor draws.
        viewport.setBounds (area.getX(), area.getY(), area.getWidth(), juce::jmax (0, listHeight - 1));
        const int textHeight = juce::jmax (0, box - 24);
        int e = juce::jmax (0, area.getWidth() - 36);
        const int sw = sendButton.preferredWidth();
        // Keeps the button level with the last text line: in a card 400 high its top is 368 for
        // one line (356 + 20 - 8) and for three (316 + 60 - 8).
        sendButton.setBounds (area.getX() + 18 + e - sw, area.getY() + listHeight + textHeight - 8, sw, 20);
        // The remaining text width is handed out from the right: a 300 px card starts with 264, a
        // 30 px button leaves 226 and a 70 px counter 148. The jmin keeps it from going below 0.
        e -= juce::jmin (e, sw + 8);
        counter = {};
        if (bytes > counterFrom - 1)
        {
            const int t = (int) std::ceil (measureTracked (theme::font (400, 12.0f), counterFor (bytes)));
            counter = { area.getX() + 18 + e - t, sendButton.getY(), t, 20 };
            e -= juce::jmin (e, t + 8);
        }
        const int indent = input.getEditor().getTopIndent();
        input.setBounds (area.getX() + 18, area.getY() + listHeight + 12 - indent, e, indent + shownLines * 20);
        // Rounds up to whole 20 px lines: a height of 40 gives 2 and 41 gives 3. Longer text keeps
        // the box at three.
        const int next = juce::jlimit (1, 3, (input.contentHeight() + 19) / 20);
        if (next == lines)
            break;
        lines = next;
    }
    refitChatList();
    if (wasAtBottom && viewport.getHeight() < view.getHeight())
        viewport.setViewPosition (0, view.getHeight() - viewport.getHeight());
    decor.setBounds (0, 0, w, h);
    decor.toFront (false);
    decor.repaint();
}

void ChatPanel::resized()
{
    layoutChatCard (getWidth(), getHeight());
}

void ChatPanel::fadeChatContent (bool visible, float alpha)
{
    for (auto* c : std::initializer_list<juce::Component*> { &viewport, &input, &sendButton })
    {
        c->setVisible (visible);
        c->setAlpha (alpha);
    }
    // The layer is only faded, not hidden; its paint returns early while the input is invisible.
    decor.setAlpha (alpha);
}

juce::String ChatPanel::counterText() const
{
    return counter.isEmpty() ? juce::String() : counterFor ((int) input.getText().getNumBytesAsUTF8());
}

void ChatPanel::setChatDraft (const juce::String& text)
{
    input.setText (text, true);
    input.grabFocus();
    input.getEditor().moveCaretToEnd();
    inputChanged();
}

void ChatPanel::Decor::paint (juce::Graphics& g)
{
    auto& o = owner;
    if (! o.input.isVisible())
        return;
    if (o.viewport.isVisible())
    {
        g.setColour (palette::line);
        g.fillRect (o.viewport.getX(), o.viewport.getBottom(), o.viewport.getWidth(), 1);
    }
    const auto f = theme::font (400, 12.0f);
    if (! o.counter.isEmpty())
    {
        const int bytes = (int) o.input.getText().getNumBytesAsUTF8();
        g.setColour (bytes <= maxBytes ? palette::inkSecondary : palette::danger);
        drawTracked (g, f, o.counterText(), (float) o.counter.getX(), o.counter.getY(), o.counter.getHeight());
    }
    if (o.notice.isNotEmpty())
        theme::drawTextEllipsized (g, o.notice, f, palette::inkSecondary,
                                   juce::Rectangle<int> (o.input.getX(), o.input.getY() - 18, o.input.getWidth(), 14).toFloat(),
                                   juce::Justification::centredLeft);
}

} // namespace ravu::ui
