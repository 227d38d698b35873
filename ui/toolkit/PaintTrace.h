#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** Where the UI self-test learns which areas were painted: called at the start of paint by the
    widgets it watches; does nothing while no recorder is set. Message thread only. */
using PaintRecorder = std::function<void (juce::Component&, juce::Rectangle<int> clip, const char* className)>;

void setPaintRecorder (PaintRecorder recorder);
void paintTrace (juce::Component& component, juce::Graphics& g, const char* className);

} // namespace ravu::ui
