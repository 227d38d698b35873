/*
 * Drives the chat panel over a real ChatChannel whose network calls are replaced by queues. Text
 * put in the input goes through sendChat() into posts, where its completion callback waits until
 * the test answers it. Messages from others enter through channel.messageReceived(). Tests call
 * updateChatLayout() before they look at the view's items, since that is what brings the items in
 * line with the channel's entries.
 */
#include "ui/screens/ChatPanel.h"

#include "support/ManualScheduler.h"
#include "support/Utf8.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/OpenUrl.h"

#include <gtest/gtest.h>

using namespace ravu;
using core::ChatChannel;

namespace
{

using ravu::test::u;

/** A chat panel over a channel of room "r1" whose posts wait in a queue until answered. */
struct ChatPanelFixture : ::testing::Test
{
    // Opening the room has to queue a list request before open() returns, because lists.front() on
    // an empty vector is undefined. Answering it with no messages gives an empty history. The size
    // gives the panel a width to wrap text in.
    ChatPanelFixture()
    {
        channel.open ("r1", "me");
        lists.front() (std::vector<core::ChatMessage>());
        panel.setSize (320, 480);
    }

    // Builds a message in the open room with a fresh id, sent by "me". Tests change sender.id to
    // "other" when it should come from another member. The time is the same for all of them, so
    // the id is what tells them apart.
    core::ChatMessage echo (const juce::String& text, const juce::String& clientId)
    {
        core::ChatMessage m;
        m.id = "m" + juce::String (++ids);
        m.roomId = "r1";
        m.sender.id = "me";
        m.text = text;
        m.clientId = clientId;
        m.sentAt = "2026-01-02T03:04:05Z";
        return m;
    }

    // Holds the shared fonts for the whole test; declared before the panel, it also outlives it.
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    test::ManualScheduler scheduler;
    std::vector<std::pair<juce::String, std::function<void (core::Result<core::ChatMessage>)>>> posts;
    std::vector<std::function<void (core::Result<std::vector<core::ChatMessage>>)>> lists;
    // The lambdas write to posts and lists, so both are declared above the channel and outlive it.
    // The panel refers to the channel and therefore comes after it.
    ChatChannel channel {
        scheduler,
        [this] (const juce::String&, const juce::String& text, const juce::String&, auto done) { posts.emplace_back (text, std::move (done)); },
        [this] (const juce::String&, const juce::String&, auto done) { lists.push_back (std::move (done)); }
    };
    ui::ChatPanel panel { channel, [] (const juce::String& id) { return "name-" + id; } };
    int ids = 0;
};

TEST_F (ChatPanelFixture, SendsUpToTheByteLimitAndShowsTheCounterFrom900)
{
    struct Case { int bytes; bool sent; bool counter; };
    // The counter starts at 900 bytes, and 1000 is the last size that is sent. At 1001 nothing is
    // posted and the text stays in the input.
    const Case cases[] = { { 899, true, false }, { 900, true, true }, { 1000, true, true }, { 1001, false, true } };
    for (const auto& c : cases)
    {
        // "가" is three bytes: fill with it and top up with ASCII.
        const auto text = juce::String::repeatedString (u ("가"), c.bytes / 3) + juce::String::repeatedString ("a", c.bytes % 3);
        // Guards the arithmetic above: 1000 bytes are 333 syllables of three bytes plus one "a".
        ASSERT_EQ ((int) text.getNumBytesAsUTF8(), c.bytes);
        panel.input.setText (text, true);
        // Lays the panel out again so that counterArea() reflects the new text.
        panel.resized();
        EXPECT_EQ (! panel.counterArea().isEmpty(), c.counter) << c.bytes;
        // Posts are not answered in this loop and pile up, so the difference is checked, not the
        // total.
        const auto before = posts.size();
        panel.sendChat();
        EXPECT_EQ (posts.size() - before, c.sent ? 1u : 0u) << c.bytes;
        EXPECT_EQ (panel.input.getText().isEmpty(), c.sent) << c.bytes;
        panel.input.setText ({}, true);
    }
}

TEST_F (ChatPanelFixture, BlankInputStaysAndLineBreaksAreNormalisedAndTrimmed)
{
    panel.input.setText (" \n \n ", true);
    panel.sendChat();
    EXPECT_TRUE (posts.empty());
    EXPECT_EQ (panel.input.getText(), " \n \n ");

    // Both "\r\n" and a lone "\r" become "\n", and then the ends are trimmed. The final "\r"
    // therefore vanishes with the spaces, while the inner break stays.
    panel.input.setText (u ("  안녕\r\n하세요\r "), true);
    panel.sendChat();
    ASSERT_EQ (posts.size(), 1u);
    EXPECT_EQ (posts[0].first, u ("안녕\n하세요"));
    EXPECT_TRUE (panel.input.getText().isEmpty());
}

TEST_F (ChatPanelFixture, FailuresOfferResendOnlyWhereItCanHelp)
{
    struct Case { core::ErrorCode code; bool resend; bool notice; };
    // The order matters: the notice raised by rateLimited has to be gone again in the next pass,
    // for suspended.
    const Case cases[] = {
        { core::ErrorCode::network, true, false },
        { core::ErrorCode::rateLimited, true, true },
        { core::ErrorCode::suspended, false, false },
        { core::ErrorCode::notInRoom, false, false },
    };
    for (const auto& c : cases)
    {
        panel.input.setText ("hello", true);
        panel.sendChat();
        ASSERT_FALSE (posts.empty());
        // Clearing posts destroys the stored callbacks, so this one is moved out before it is
        // called.
        auto done = std::move (posts.back().second);
        posts.clear();
        done (core::ApiError (c.code));
        panel.updateChatLayout();
        // Failed entries stay in the list, so the newest is at the back.
        const auto& item = panel.view.getItems().back();
        EXPECT_EQ (item.entry.state, ChatChannel::Failed);
        EXPECT_FALSE (item.status.isEmpty());
        EXPECT_EQ (! panel.view.resendArea (item).isEmpty(), c.resend) << (int) c.code;
        EXPECT_EQ (panel.noticeText().isNotEmpty(), c.notice) << (int) c.code;
    }
}

TEST_F (ChatPanelFixture, ResendPressRetriesTheEntry)
{
    panel.input.setText ("again", true);
    panel.sendChat();
    auto done = std::move (posts.back().second);
    posts.clear();
    done (core::ApiError (core::ErrorCode::network));
    panel.updateChatLayout();
    // The area comes from the last layout, so it is read after updateChatLayout().
    const auto area = panel.view.resendArea (panel.view.getItems().back());
    ASSERT_FALSE (area.isEmpty());
    const auto centre = area.getCentre().toFloat();
    // The handler is called directly with a made-up event whose position is in the view's own
    // coordinates.
    panel.view.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 1.0f, 0, 0, 0, 0,
                                          &panel.view, &panel.view, juce::Time::getCurrentTime(), centre,
                                          juce::Time::getCurrentTime(), 1, false));
    // The queue was emptied after the first attempt, so this single post is the retry.
    ASSERT_EQ (posts.size(), 1u);
    EXPECT_EQ (posts[0].first, "again");
}

TEST_F (ChatPanelFixture, ALinkClickOpensItsUrl)
{
    juce::StringArray opened;
    // The hook is global and captures a local list by reference. It is reset below, before that
    // list goes out of scope.
    ui::urlOpenHook() = [&] (const juce::URL& url) { opened.add (url.toString (true)); };
    channel.messageReceived ([&] {
        auto m = echo (u ("보세요 www.example.com/한"), {});
        m.sender.id = "other";
        return m;
    }());
    panel.updateChatLayout();
    const auto& item = panel.view.getItems().back();
    ASSERT_EQ (item.links.size(), 1u);
    juce::Point<float> hit;
    // A run's colour carries the index of its link, so tag 0 finds the first link's text. The line
    // origin is on the baseline; the hit point lies 2 pixels above it and 2 pixels inside the run.
    for (int li = 0; li < item.layout.getNumLines(); ++li)
        for (auto* run : item.layout.getLine (li).runs)
            if (ui::linkTagOf (run->colour) == 0)
                hit = { item.textArea.getX() + item.layout.getLine (li).lineOrigin.x + run->getRunBoundsX().getStart() + 2.0f,
                        item.textArea.getY() + item.layout.getLine (li).lineOrigin.y - 2.0f };
    EXPECT_EQ (panel.view.linkAt (hit), u ("www.example.com/한"));
    panel.view.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), hit, {}, 1.0f, 0, 0, 0, 0,
                                          &panel.view, &panel.view, juce::Time::getCurrentTime(), hit,
                                          juce::Time::getCurrentTime(), 1, false));
    ui::urlOpenHook() = nullptr;
    // The opened URL gains a scheme, and the Korean syllable is percent-encoded as its three UTF-8
    // bytes.
    EXPECT_EQ (opened, juce::StringArray ("https://www.example.com/%ED%95%9C"));
}

TEST_F (ChatPanelFixture, AnotherMembersMessageIsHeadedByTheSendersDisplayNameElseMember)
{
    struct Case
    {
        std::optional<juce::String> nickname;
        juce::String username;
        juce::String shown;
    };
    // The nickname comes first, then the username, then a fixed word. The last row shows that an
    // empty nickname counts as missing, just like an absent one.
    const Case cases[] = {
        { u ("민지"), "minji", u ("민지") },
        { std::nullopt, "minji", "minji" },
        { juce::String(), {}, u ("멤버") },
    };
    for (const auto& c : cases)
    {
        auto m = echo ("hi", {});
        m.sender.id = "other";
        m.sender.nickname = c.nickname;
        m.sender.username = c.username;
        channel.messageReceived (m);
        panel.updateChatLayout();
        EXPECT_EQ (panel.view.getItems().back().sender, c.shown) << c.username;
    }
}

TEST_F (ChatPanelFixture, RelayoutReusesTheLayoutsOfUnchangedEntries)
{
    for (int i = 0; i < 200; ++i)
    {
        auto m = echo ("message " + juce::String (i), {});
        m.sender.id = "other";
        channel.messageReceived (m);
    }
    panel.updateChatLayout();
    // The counters run on over the view's life, so the checks below compare differences.
    const int afterFill = panel.view.layoutsBuilt();
    const int placedAfterFill = panel.view.itemsPlaced();
    auto m = echo ("one more", {});
    m.sender.id = "other";
    channel.messageReceived (m);
    panel.updateChatLayout();
    EXPECT_EQ (panel.view.layoutsBuilt() - afterFill, 1);
    EXPECT_EQ (panel.view.itemsPlaced() - placedAfterFill, 1) << "the items before the new one are not touched";
    const auto& items = panel.view.getItems();
    for (size_t k = 1; k < items.size(); ++k)
        EXPECT_GT (items[k].bounds.getY(), items[k - 1].bounds.getY());

    // An own message sent, then a change far up: only the items from there on are placed again.
    panel.input.setText ("mine", false);
    panel.sendChat();
    panel.updateChatLayout();
    // This is a copy, so the old bounds survive the next layout; "after" below is a reference to
    // the live items.
    const auto before = panel.view.getItems();
    // The entry is edited in place, without any message to the channel, so the layout has to
    // notice the changed text itself.
    channel.entries[190].text = "message 190, longer now and wrapped over more than one line of the panel at this width";
    const int placedBefore = panel.view.itemsPlaced();
    panel.updateChatLayout();
    const auto& after = panel.view.getItems();
    // There are 202 entries by now: 200, "one more" and "mine". Items 190 to 201 are placed again,
    // which makes 12.
    EXPECT_EQ (panel.view.itemsPlaced() - placedBefore, (int) after.size() - 190);
    ASSERT_EQ (after.size(), before.size());
    EXPECT_EQ (after[189].bounds, before[189].bounds);
    // Entry 190 now wraps and is taller, which pushes the items below it down.
    EXPECT_GT (after[191].bounds.getY(), before[191].bounds.getY());
    EXPECT_EQ (after.back().entry.text, "mine");
}

} // namespace

#include "engine/MessagePump.h"

namespace
{

TEST_F (ChatPanelFixture, TheRateNoticeStaysFourSecondsAfterTheLatestRefusal)
{
    const auto refuse = [this] {
        panel.input.setText ("fast", false);
        panel.sendChat();
        auto done = std::move (posts.back().second);
        posts.clear();
        done (core::ApiError (core::ErrorCode::rateLimited));
    };
    refuse();
    ASSERT_TRUE (panel.noticeText().isNotEmpty());
    // Runs the message loop for the given time so that timers can fire. The extra second keeps the
    // helper's own timeout from ending the wait early.
    const auto pumpFor = [] (int ms) {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        test::pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounter() >= until; }, ms + 1000);
    };
    // The second refusal comes a second into the first notice. If it did not restart the four
    // seconds, the notice would go after about 3000 ms and fail the last check.
    pumpFor (1000);
    // Taken before the refusal, so the measured time cannot come out shorter than the notice
    // really lasted.
    const auto second = juce::Time::getMillisecondCounter();
    refuse();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return panel.noticeText().isEmpty(); }, 15000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - second, 4000u);
}

} // namespace

namespace
{

TEST_F (ChatPanelFixture, AnInputMethodsEchoOfTheLastSyllableIsRemoved)
{
    panel.input.setText (u ("안녕하세요"), false);
    panel.sendChat();
    ASSERT_EQ (posts.size(), 1u);
    // The draft equals the last syllable of the text just sent, so it is taken for an echo and
    // dropped. That uses up the check, and the same draft is kept the next time.
    panel.setChatDraft (u ("요"));
    EXPECT_TRUE (panel.input.getText().isEmpty());
    panel.setChatDraft (u ("요"));
    EXPECT_EQ (panel.input.getText(), u ("요")) << "only the first echo after a send";
}

TEST_F (ChatPanelFixture, TheInputGrowsByALinePerLineUpToThree)
{
    struct Case { const char* text; int lines; };
    // Five lines still count as three, so the text area stops growing at 3 * 20 = 60 pixels. The
    // editor's top indent comes on top of that and is subtracted below.
    const Case cases[] = { { "a", 1 }, { "a\nb", 2 }, { "a\nb\nc", 3 }, { "a\nb\nc\nd\ne", 3 } };
    for (const auto& c : cases)
    {
        panel.setChatDraft (c.text);
        EXPECT_EQ (panel.lineCount(), c.lines) << c.text;
        EXPECT_EQ (panel.input.getHeight() - panel.input.getEditor().getTopIndent(), c.lines * 20) << c.text;
    }
}

} // namespace
