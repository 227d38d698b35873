#pragma once

#include "ui/toolkit/CubicBezier.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ravu::ui
{

/** Folds and unfolds the named panels of one owner component. The owner reads each panel's
    progress (0 closed, 1 open) while it lays out or paints and is called back on every step so
    it can lay out again. Steps come from the owner's vertical blank, and from a timer when
    vertical blanks stop. Reduced motion makes every move a jump. Message thread only. */
class FoldAnimator : private juce::Timer
{
public:
    /** Timing of the current run, for the self-test's report. Times in milliseconds. */
    struct RunStats
    {
        int ticks = 0;
        double firstTick = 0.0, lastTick = 0.0;
        double intervalSum = 0.0, intervalMax = 0.0;
        int longIntervals = 0;
        double callbackSum = 0.0, callbackMax = 0.0;
    };

    FoldAnimator (juce::Component& owner, std::function<void()> onChange);
    ~FoldAnimator() override;

    /** Adds a panel that is open or closed and not moving; answers its index. */
    int addPanel (const juce::String& name, bool open);

    float progress (int index) const;

    /** Moves the panel towards open or closed from where it is now. */
    void setOpen (int index, bool open);
    /** Puts the panel at open or closed at once. */
    void snap (int index, bool open);
    /** Holds the panel at value on its way towards open or closed until setOpen or snap. */
    void pin (int index, bool open, double value);

    /** Any panel moving or pinned. */
    bool isAnimating() const;

    /** The open/close requests of the current run ("<name> 펼침" / "<name> 접힘"). */
    const juce::StringArray& runEvents() const { return events; }
    const RunStats& runStats() const { return stats; }

private:
    struct Panel
    {
        juce::String name;
        double fullDuration = 180.0;
        CubicBezier curve = motionCurve;
        double from = 0.0, to = 0.0;
        double startTime = 0.0;
        double moveDuration = 0.0;
        bool animating = false;
        bool pinned = false;
        double pinnedValue = 1.0;
    };

    bool valid (int index) const { return index >= 0 && index < (int) panels.size(); }
    double progressAt (const Panel& panel, double now) const;
    void tick();
    void timerCallback() override;

    std::function<void()> onChange;
    std::vector<Panel> panels;
    juce::VBlankAttachment vblank;
    double lastTickTime = 0.0;
    juce::StringArray events;
    RunStats stats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FoldAnimator)
};

} // namespace ravu::ui
