#pragma once

#include "ui/toolkit/Button.h"
#include "ui/toolkit/IconButton.h"

#include <functional>

namespace ravu::ui
{

/** The small card that explains a failed join: a title, the explanation, a close button and, when
    the program is outdated, "업데이트". The app root places and removes it. Message thread only. */
class JoinFailDialog : public juce::Component
{
public:
    static constexpr int width = 380;

    JoinFailDialog();

    std::function<void()> onClose, onUpdate;

    /** Takes the texts of a join failure kind and sizes the card to width x preferredHeight. */
    void setKind (int kind);
    int preferredHeight() const;
    int bodyHeight() const;
    const juce::String& getTitle() const { return title; }
    const juce::String& getBody() const { return body; }

    IconButton closeButton { Icon::close, IconButtonStyle::plain, 14.0f };
    Button updateAppButton { ButtonVariant::chipAccent, juce::String::fromUTF8 ("업데이트") };

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextLayout bodyLayout (float width) const;

    juce::String title, body;
    bool showUpdate = false;

    JUCE_DECLARE_NON_COPYABLE (JoinFailDialog)
};

} // namespace ravu::ui
