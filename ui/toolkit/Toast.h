#pragma once

#include "ui/toolkit/Button.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/SurfaceComponent.h"

#include <functional>
#include <memory>

namespace ravu::ui
{

/** The small raised card that reports an event: a title, an optional body, an optional action
    button, an optional second button and a close button. Only the widget: its owner stacks it
    (with heightFor at the card width 280), times it out and fills the callbacks; an owner that
    changes the public texts or style lays it out and repaints it. The bounds include the shadow
    margin on every side. Message thread only. */
class Toast : public SurfaceComponent
{
public:
    Toast (const juce::String& title, const juce::String& body, const juce::String& actionText);
    ~Toast() override;

    std::function<void()> onAction;
    std::function<void()> onClose;
    std::function<void()> onSecondary;

    juce::String key;       // lets the owner find the toast again
    int style = 0;          // 0 plain, 1 accent: tinted, wrapped body, close button at the top
    bool multiLine = false; // wraps the body in style 0 too
    juce::String title;
    juce::String body;

    /** Creates or replaces the second button and lays out again. */
    void addSecondaryButton (const juce::String& text);

    /** The card's height for a card width. */
    int heightFor (int width) const;
    /** Where the texts end inside a card of that width. */
    int textRight (int width) const;
    float bodyHeight (int width) const;

    Button* getActionButton() const { return actionButton.get(); }
    Button* getSecondaryButton() const { return secondaryButton.get(); }
    IconButton& getCloseButton() { return closeButton; }

    static constexpr int cardWidth = 280;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool wraps() const { return style == 1 || multiLine; }
    /** The right edge of the rightmost text button for a card width. */
    int buttonsRight (int width) const;

    std::unique_ptr<Button> actionButton;
    std::unique_ptr<Button> secondaryButton;
    IconButton closeButton { Icon::closeSmall, IconButtonStyle::bare, 10.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toast)
};

} // namespace ravu::ui
