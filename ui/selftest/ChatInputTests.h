#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The chat input group: the input bar's growth, Shift+Enter and Enter, trimming, pasting, the
    byte counter and limit, and line breaking of multi-line messages and long words. */
struct ChatInputTests : GroupState<ChatInputTests>
{
    explicit ChatInputTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    int chatInputAreaHeight() const;
    static juce::String chatStep10 (int bytes);
    void chatStep1();
    void chatStep2();
    void chatStep3();
    void chatStep4();
    void chatStep5();
    void chatStep6();
    void chatStep7 (int countBefore);
    void chatStep8();
    void chatStep9();
    juce::String newestChatText() const;
    void pressReturn();
    void setChatInput (const juce::String& text);
    void addChatLineSteps();
    void addChatByteLimitSteps (std::shared_ptr<int> countBefore);
    void addChatReceivedSteps (std::shared_ptr<int> countBefore);
};

} // namespace ravu::ui
