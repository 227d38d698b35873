#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace ravu::ui
{

class AudioDock;

/** Counts, while it exists, what the widgets that report to the paint trace paint: per class and
    per component, the traced paints that lay wholly inside the watched screen rectangles (the
    meter cells: what a meter update dragged along), and the union of one traced class's painted
    areas. The meter boxes do not report; their paints are counted apart. Holds the process's one
    paint recorder. Message thread only. */
class RepaintProbe
{
public:
    RepaintProbe();
    ~RepaintProbe();

    /** Starts a count: every counter at 0, the watched rectangles in screen coordinates. */
    void start (const juce::Array<juce::Rectangle<int>>& watchedOnScreen);
    void stopWatching() { watched.clear(); }
    /** Collects the screen area the class paints from now on; an empty name stops it. */
    void trace (const juce::String& className);

    /** Paints of the dock's meter boxes, which do not report to the trace. */
    int meterPaints() const;
    int paints (const juce::String& className) const;
    int paintsOf (const juce::Component& component) const;
    int insideCount() const { return inside.size(); }
    const juce::StringArray& insideClasses() const { return inside; }
    juce::Rectangle<int> tracedArea() const { return traced; }
    /** The meters' and every class's paints since the count started, each class with the screen
        area it painted: "meters 50,Card 3 (10 20 300 92)". */
    juce::String paintedClasses() const;

    /** What a count in which only the dock's meters changed shows wrong, empty when nothing: the
        meters repainted more than 9 times, nothing reporting painted inside their cells, the
        dock and its cards not at all unless the dock floats with shadows, and each card shadow
        rendered at most once. */
    juce::String meterOnlyFault (AudioDock& dock) const;

private:
    void record (juce::Component& component, juce::Rectangle<int> clip, const char* className);

    juce::RectangleList<int> watched;
    std::map<juce::String, int> byClass;
    std::map<juce::String, juce::Rectangle<int>> areas; // on screen, the union per class
    std::map<const juce::Component*, int> byComponent;
    juce::StringArray inside;
    juce::String tracedClass;
    juce::Rectangle<int> traced;
    int metersAtStart = 0;

    JUCE_DECLARE_NON_COPYABLE (RepaintProbe)
};

} // namespace ravu::ui
