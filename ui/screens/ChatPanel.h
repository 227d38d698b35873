#pragma once

#include "core/service/ChatChannel.h"
#include "ui/screens/ChatView.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/TextInput.h"

#include <functional>

namespace ravu::ui
{

/** The content of the room's chat card: the message list in a viewport, the message input with
    its send button, and a layer above them that draws the list's bottom rule, the byte counter
    and short notices. It sends through the room's chat channel and follows its entries.
    Message thread only. */
class ChatPanel : public juce::Component,
                  private core::ChatChannel::Listener,
                  private juce::Timer
{
public:
    ChatPanel (core::ChatChannel& channel, std::function<juce::String (const juce::String&)> memberName);
    ~ChatPanel() override;

    /** Called when the input's line count may have changed the panel's wanted layout. */
    std::function<void()> onLayoutChanged;

    void sendChat();
    void updateChatLayout();
    void refitChatList();
    void layoutChatCard (int width, int height);
    void fadeChatContent (bool visible, float alpha);
    void setChatDraft (const juce::String& text);

    const juce::String& noticeText() const { return notice; }
    juce::Rectangle<int> counterArea() const { return counter; }
    /** What the byte counter shows; empty while it is hidden. */
    juce::String counterText() const;
    int lineCount() const { return lines; }
    bool isStuckToBottom() const { return stickToBottom; }

    juce::Viewport viewport;
    ChatView view;
    TextInput input { juce::String::fromUTF8 ("메시지 입력"), true };
    Button sendButton { ButtonVariant::text, juce::String::fromUTF8 ("전송") };

    void resized() override;

private:
    class Decor : public juce::Component
    {
    public:
        explicit Decor (ChatPanel& owner) : owner (owner) { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override;

    private:
        ChatPanel& owner;
    };

    void chatChanged() override { updateChatLayout(); }
    void sendFailed (const core::ChatChannel::Entry& entry, const core::ApiError& error) override;
    /** The notice's 4 s are up; a newer notice restarted them. */
    void timerCallback() override;
    void inputChanged();
    void relayout();
    bool atBottom() const;

    core::ChatChannel& channel;
    Decor decor { *this };
    bool stickToBottom = true;
    int lines = 1;
    juce::Rectangle<int> counter;
    juce::String lastSent;
    juce::uint32 lastSentAt = 0;
    juce::String notice;
    int laidOutHeight = -1;

    JUCE_DECLARE_NON_COPYABLE (ChatPanel)
};

} // namespace ravu::ui
