/*
 * Tallies the paints reported to the paint trace and turns them into counts, areas and a fault
 * text. Each report reaches record(), which updates the tallies per class and per component;
 * start() empties these and notes the meter counter, so results are relative to the latest start.
 * The traced class and its area are separate state that only trace() resets.
 */
#include "ui/selftest/RepaintProbe.h"

#include "ui/app/AudioDock.h"
#include "ui/toolkit/PaintTrace.h"

namespace ravu::ui
{

RepaintProbe::RepaintProbe()
{
    setPaintRecorder ([this] (juce::Component& c, juce::Rectangle<int> clip, const char* name) { record (c, clip, name); });
}

// The recorder holds this object's address, so it has to be removed before the object goes.
RepaintProbe::~RepaintProbe() { setPaintRecorder ({}); }

void RepaintProbe::start (const juce::Array<juce::Rectangle<int>>& watchedOnScreen)
{
    watched.clear();
    for (const auto& r : watchedOnScreen)
        watched.add (r);
    byClass.clear();
    areas.clear();
    byComponent.clear();
    inside.clear();
    // The meter boxes keep one running count, so the value at the start is subtracted later.
    metersAtStart = AudioDock::OpaqueMeterBox::paintCount();
}

int RepaintProbe::meterPaints() const { return AudioDock::OpaqueMeterBox::paintCount() - metersAtStart; }

void RepaintProbe::trace (const juce::String& className)
{
    tracedClass = className;
    traced = {};
}

void RepaintProbe::record (juce::Component& component, juce::Rectangle<int> clip, const char* className)
{
    const juce::String name (className);
    ++byClass[name];
    auto& area = areas[name];
    area = area.isEmpty() ? component.localAreaToGlobal (clip) : area.getUnion (component.localAreaToGlobal (clip));
    ++byComponent[&component];
    const auto onScreen = component.localAreaToGlobal (clip);
    // The paint must be wholly covered by the watched rectangles together; one that crosses their
    // edge is not counted. The name is added per paint, so repeats stay in the list and its size
    // is the number of paints.
    if (! watched.isEmpty() && watched.containsRectangle (onScreen))
        inside.add (name);
    if (tracedClass.isNotEmpty() && name == tracedClass)
        traced = traced.isEmpty() ? onScreen : traced.getUnion (onScreen);
}

int RepaintProbe::paints (const juce::String& className) const
{
    const auto found = byClass.find (className);
    return found != byClass.end() ? found->second : 0;
}

int RepaintProbe::paintsOf (const juce::Component& component) const
{
    const auto found = byComponent.find (&component);
    return found != byComponent.end() ? found->second : 0;
}

juce::String RepaintProbe::paintedClasses() const
{
    juce::StringArray parts { "meters " + juce::String (meterPaints()) };
    for (const auto& [name, count] : byClass)
    {
        // record() fills both maps for every name, so the lookup cannot miss.
        const auto a = areas.at (name);
        parts.add (name + " " + juce::String (count) + " (" + juce::String (a.getX()) + " " + juce::String (a.getY()) + " "
                   + juce::String (a.getWidth()) + " " + juce::String (a.getHeight()) + ")");
    }
    return parts.joinIntoString (",");
}

juce::String RepaintProbe::meterOnlyFault (AudioDock& dock) const
{
    juce::String fault;
    // Nine paints are still a fault and ten are enough, which shows that the meters really ran
    // during the count.
    if (meterPaints() <= 9)
        fault << "meters painted " << meterPaints() << " times; ";
    if (! inside.isEmpty())
        fault << "painted inside the meter cells: " << inside.joinIntoString (",") << "; ";
    const int own = paintsOf (dock) + paintsOf (dock.getSendCard()) + paintsOf (dock.getMonitorCard());
    if (dock.shadowOpacity() <= 0.0f && own > 0)
        fault << "the dock and its cards painted " << own << " times; ";
    // These counts come from the dock as they are and are not taken relative to start().
    for (const bool send : { true, false })
        if (dock.shadowRenderCount (send) > 1)
            fault << (send ? "send" : "monitor") << " card shadow rendered " << dock.shadowRenderCount (send) << " times; ";
    return fault.trimEnd();
}

} // namespace ravu::ui
