#pragma once

#include "ui/modals/SettingsModal.h"

#include <functional>

namespace ravu::core
{
class JamSession;
}

namespace ravu::ui::settings
{
using Row = SettingsModal::Row;
using Page = SettingsModal::Page;

/** A panel or control group painted and laid out by its page; framed, it has the accent's soft
    fill and line. */
struct Box : juce::Component
{
    std::function<void (juce::Graphics&)> paintFunction;
    std::function<void()> layoutFunction;
    bool framed = false;

    void paint (juce::Graphics& g) override;
    void resized() override;
};

/** A notice box's title line. */
void paintNotice (juce::Graphics& g, const juce::String& title, int width);

/** Tells on the dialog that a choice could not be written to the preferences file. */
void showNotSaved (SettingsModal& dialog);

/** Hands the change to the jam session, when there is one, and tells when the session could not
    write its preferences. */
void changeJamPrefs (Page& page, const std::function<void (core::JamSession&)>& change);

} // namespace ravu::ui::settings
