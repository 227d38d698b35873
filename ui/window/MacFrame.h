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

} // namespace ravu::macframe
