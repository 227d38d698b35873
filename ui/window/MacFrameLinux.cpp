/*
 * Fills the traffic-light frame interface with empty bodies and constant answers, so code written
 * against it can call it here without a platform check; no state is kept.
 */
#include "ui/window/MacFrame.h"

namespace ravu::macframe
{

void prepare() {}
bool install (juce::Component*, std::function<void()>) { return false; }
void uninstall() {}
bool isInstalled (juce::Component*) { return false; }
int trafficLightsWidth (juce::Component*) { return 0; }
bool isFullscreen (juce::Component*) { return false; }
void toggleFullscreen (juce::Component*) {}
bool menuHasFullscreenItem() { return false; }
void setTitlebarHidden (int) {}
void beginWindowDrag (juce::Component*) {}
void postKeyEvent (juce::Component*, const juce::String&, int) {}

} // namespace ravu::macframe
