#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The frame layer of the other desktop system's windows (traffic lights in the caption). This
    system has none: every operation does nothing or answers false or 0. Message thread only. */
namespace ravu::macframe
{

void prepare();
/** Drops the callback and answers false. */
bool install (juce::Component* window, std::function<void()> onFrameChanged);
void uninstall();
bool isInstalled (juce::Component* window);
int trafficLightsWidth (juce::Component* window);
bool isFullscreen (juce::Component* window);
void toggleFullscreen (juce::Component* window);
bool menuHasFullscreenItem();
void setTitlebarHidden (int hidden);
void beginWindowDrag (juce::Component* window);
/** Posts a key (its characters and modifier flags) to the window. */
void postKeyEvent (juce::Component* window, const juce::String& characters, int modifiers);

/** What the frame layer knows of a window, for the self-test's description of it: all false,
    zero and empty here. */
struct Caps
{
    bool installed = false, fullscreen = false, toolbar = false, unified = false, fullsize = false;
    double titleBarHeight = 0.0;
    juce::Rectangle<double> close, minimise, zoom;
    juce::String hitToggle, hitEmpty, hitClose;
    int forwarded = 0, presses = 0, edgePasses = 0;
    bool zoomed = false;
    juce::String edges, version;
};

} // namespace ravu::macframe
