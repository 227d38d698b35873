#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The real-window sidebar group: the window itself is shrunk to its smallest width and widened
    again around entering a room, and after each change has settled the sidebar's width, its fold
    button and what its icons really draw are checked; inspections keep captures when asked to.
    Its state is the settle watch of the last resize and the count of inspections. */
struct SidebarRealTests : GroupState<SidebarRealTests>
{
    explicit SidebarRealTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    // The root view's size at the last settle evaluation and the ticks it has stayed so.
    int lastWidth = -1, lastHeight = -1, stillTicks = 0;
    int samples = 0;

    void addSidebarRealCaseStart (const juce::String& label);
    void addSidebarRealJoinCase();
    void addSidebarRealCreateCase();
    void addSidebarRealCaseSteps (const juce::String& label);
    void addSidebarRealResizeCycles (const juce::String& label);
    void addSidebarRealResize (int width, const juce::String& label);
    void addSidebarRealChecks (const juce::String& label);
    /** The folded sidebar's icons and the fold button, each at its centre in the root view, or
        at (-1, -1) when not shown; empty outside a room. */
    std::vector<std::pair<juce::String, juce::Point<int>>> sidebarIconPoints() const;
    /** The window as the screen shows it: the image (invalid where the screen cannot be read),
        screen pixels per logical pixel, where the root's origin lies, and why there is none. */
    struct ScreenImage
    {
        juce::Image image;
        float scale = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
        juce::String error;
    };
    ScreenImage readScreenImage() const;
    void sidebarRealStep1 (int sample, const juce::String& label);
    void sidebarRealStep2 (const juce::String& label);
    /** One inspection; its sample number, 0 when it found no room screen. */
    int sidebarRealStep3 (const juce::String& label);
};

} // namespace ravu::ui
