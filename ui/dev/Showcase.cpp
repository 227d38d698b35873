/*
 * Runs a list of scripted steps from a single timer that is re-armed for each step. Starting fills
 * the list with scene steps, then capture steps. Each tick runs the current step's action if it
 * has not run yet, then tests its condition and either waits or moves on. A failure stops the
 * timer and reports exit code 1.
 */
#include "ui/dev/Showcase.h"


#include <iostream>

namespace ravu::ui::dev
{

Showcase::Showcase (core::RavuCore& c, RavuEditor& editor, const juce::StringPairArray& options, std::ostream& stream)
    : out (stream), core (c), editorRef (&editor),
      opts (ShowcaseOptions::read (options, juce::File::getCurrentWorkingDirectory()))
{
}

Showcase::~Showcase()
{
    *alive = false;
    alive.reset();
    stopTimer();
}

RavuEditor::ShowcaseMaker Showcase::maker()
{
    return [] (RavuEditor& editor, const juce::StringPairArray& options, std::function<void (int)> finished) {
        auto showcase = std::make_unique<Showcase> (editor.getCore(), editor, options, std::cerr);
        showcase->onFinished = std::move (finished);
        showcase->start();
        return std::unique_ptr<juce::Timer> (std::move (showcase));
    };
}

void Showcase::line (const juce::String& text)
{
    out << "SHOWCASE " << text.toRawUTF8() << std::endl;
}

// The call holds only a weak flag, so one that fires after the destructor does nothing instead of
// touching a dead object. A negative delay goes straight to the message queue; zero or more goes
// through a timer.
void Showcase::post (std::function<void (Showcase&)> fn, int delayMs)
{
    auto call = [weak = std::weak_ptr<bool> (alive), self = this, fn = std::move (fn)] {
        if (const auto flag = weak.lock(); flag != nullptr && *flag)
            fn (*self);
    };
    if (delayMs < 0)
        juce::MessageManager::callAsync (std::move (call));
    else
        juce::Timer::callAfterDelay (delayMs, std::move (call));
}

AppRoot* Showcase::root() const
{
    return editorRef != nullptr ? editorRef->appRootView() : nullptr;
}

juce::String Showcase::captureName() const
{
    if (opts.captureName.isNotEmpty())
        return opts.captureName;
    // Scene "file" gives "file-plugin" in a plugin and "file" otherwise.
    return opts.scene + (core.configuration().isPlugin ? "-plugin" : "");
}

void Showcase::addStep (int delayMs, const juce::String& name, std::function<void()> action, std::function<bool()> until)
{
    steps.push_back ({ delayMs, std::move (action), std::move (until), 20000, name });
}

void Showcase::fail (const juce::String& text)
{
    // Stopping comes first, as timerCallback reads a stopped timer after an action as the end of
    // the run.
    stopTimer();
    line ("FAIL " + text);
    if (onFinished)
        onFinished (1);
}

void Showcase::start()
{
    opts.outputFolder.createDirectory();
    line ("start scene=" + opts.scene + " mode=" + opts.mode + " out=" + opts.outputFolder.getFullPathName());
    if (! addSceneSteps())
        return;
    addCaptureSteps();
    startTimer (steps.empty() ? 1 : juce::jmax (1, steps.front().delayMs));
}

void Showcase::timerCallback()
{
    if (current >= steps.size())
    {
        stopTimer();
        return;
    }
    if (editorRef == nullptr || root() == nullptr)
    {
        fail ("no root view");
        return;
    }
    auto& step = steps[current];
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (! actionRan)
    {
        if (step.action)
            step.action();
        actionRan = true;
        // The wait is counted from just before the action, so the action's own running time uses
        // up part of the timeout.
        actionRanAtMs = now;
        // The action may have ended the run or deleted the steps' owner's world.
        if (! isTimerRunning())
            return;
    }
    if (step.until && ! step.until())
    {
        // The condition was tested first, so with a timeout of 20000 ms a step met at the 20040 ms
        // poll still passes, and one unmet then fails.
        if (now - actionRanAtMs > step.timeoutMs)
            fail ("timeout: " + step.name);
        else
            startTimer (50);
        return;
    }
    line ("step " + step.name);
    actionRan = false;
    ++current;
    if (current < steps.size())
        startTimer (juce::jmax (1, steps[current].delayMs));
    else
        stopTimer();
}

} // namespace ravu::ui::dev
