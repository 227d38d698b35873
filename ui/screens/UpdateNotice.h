#pragma once

#include "ui/screens/HomeScreen.h"
#include "ui/toolkit/Button.h"

namespace ravu::ui
{

/** The text broken into lines no wider than maxWidth, letter-spaced at 400/12; a word wider than
    the width stands on a line of its own. Never empty. */
juce::StringArray wrapTrackedLines (const juce::String& text, float maxWidth);

/** The lobby's banner about a new build: status icon, title, the wrapped detail line, the
    download's progress and the buttons "직접 내려받기", "나중에" and the update button. It keeps no
    state but "나중에": everything else is read from the updater's hooks at paint and layout
    time. Message thread only. */
class UpdateNotice : public juce::Component
{
public:
    using State = HomeScreen::UpdateHooks::State;

    /** ownBuild: this program's build number, for the service's lowest accepted build. */
    UpdateNotice (core::RavuCore& core, const HomeScreen::UpdateHooks& hooks, int ownBuild);

    static constexpr const char* downloadPage = "https://ravu.invalid/download";

    State state() const;
    float progress() const;
    bool isShown() const;
    juce::String detail() const;
    juce::String title() const;
    /** Shows, hides, labels and arms the three buttons for the current state. */
    void refreshButtons();
    std::vector<Button*> visibleButtons() const;
    int textWidth (int width) const;
    int progressWidth (int width) const;
    /** The banner's height at a width (0 when not shown). */
    int heightFor (int width) const;

    Button downloadButton { ButtonVariant::chip, juce::String::fromUTF8 ("직접 내려받기") };
    Button laterButton { ButtonVariant::chip, juce::String::fromUTF8 ("나중에") };
    Button updateButton { ButtonVariant::chipAccent, juce::String::fromUTF8 ("업데이트") };

    std::function<void()> onLayoutChanged;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool dawActive() const { return hooks.dawPluginActive && hooks.dawPluginActive(); }
    bool relocation() const { return hooks.needsRelocation && hooks.needsRelocation(); }

    core::RavuCore& core;
    const HomeScreen::UpdateHooks& hooks;
    const int ownBuild;
    bool dismissed = false;

    JUCE_DECLARE_NON_COPYABLE (UpdateNotice)
};

} // namespace ravu::ui
