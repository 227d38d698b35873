// Figures of the signed-in window's root on the UI test host (Xvfb, openbox, the fake with
// fake-login and a fixed seed): start to the first painted lobby (cold and warm), resident memory,
// idle CPU after 10 s of rest over the next 10 s and the paints in that time. Each figure stands
// beside a reference measured in the same run: the signed-in core alone (memory, start) and a plain
// window at rest (CPU). A measuring tool, not a test: nothing here fails on a number.
#include "ui/app/UiHost.h"

#include "engine/MessagePump.h"
#include "ui/app/AppRoot.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/PaintTrace.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace
{

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + (double) usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

long residentKb()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    for (auto line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return -1;
}

} // namespace

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

/** Runs the message loop as the program does, sleeping until a message comes (the test pump polls
    every millisecond, which would be measured instead); one wake-up a second ends the rest on time. */
void rest (int ms)
{
    struct Wake : juce::Timer
    {
        void timerCallback() override {}
    } wake;
    wake.startTimer (1000);
    const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < until)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** CPU share of one core over the period and the traced paints in it. */
std::pair<double, int> idle (int restMs, int measureMs)
{
    rest (restMs);
    int paints = 0;
    ravu::ui::setPaintRecorder ([&] (juce::Component&, juce::Rectangle<int>, const char*) { ++paints; });
    const double cpu0 = cpuSeconds();
    rest (measureMs);
    const double share = (cpuSeconds() - cpu0) / (measureMs / 1000.0);
    ravu::ui::setPaintRecorder ({});
    return { share, paints };
}

/** Signs in, then shows the root and waits for its first lobby paint; the two times in ms. */
std::pair<double, double> startToLobby (std::unique_ptr<ravu::test::UiHost>& host, std::unique_ptr<ravu::ui::AppRoot>& root)
{
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    host = std::make_unique<ravu::test::UiHost>();
    const double signedIn = juce::Time::getMillisecondCounterHiRes() - t0;
    bool painted = false;
    ravu::ui::setPaintRecorder ([&] (juce::Component&, juce::Rectangle<int>, const char* name) {
        painted = painted || juce::String (name) == "RoomCard";
    });
    root = std::make_unique<ravu::ui::AppRoot> (host->core(), ravu::ui::HomeScreen::UpdateHooks {});
    host->show (*root, 1280, 800);
    ravu::test::pumpMessagesUntil ([&] { return painted; }, 10000);
    ravu::ui::setPaintRecorder ({});
    return { signedIn, juce::Time::getMillisecondCounterHiRes() - t0 };
}

TEST (AppRootFigures, Measure)
{
    ravu::ui::LookAndFeel lnf;
    juce::LookAndFeel::setDefaultLookAndFeel (&lnf);
    std::unique_ptr<ravu::test::UiHost> host;
    std::unique_ptr<ravu::ui::AppRoot> root;

    const auto cold = startToLobby (host, root);
    root.reset();
    host.reset();
    const auto warm = startToLobby (host, root);
    std::printf ("start to first painted lobby: cold %.0f ms, warm %.0f ms (signed-in core alone: %.0f ms, ratio %.2f)\n",
                 cold.second, warm.second, warm.first, warm.second / warm.first);

    const long withRoot = residentKb();
    const auto [rootCpu, rootPaints] = idle (10000, 10000);
    std::printf ("idle CPU with the lobby shown: %.2f %% of one core, %d traced paints in 10 s\n", rootCpu * 100.0, rootPaints);

    struct Blank : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } blank;
    host->show (blank, 1280, 800);
    root.reset();
    rest (2000);
    const long withoutRoot = residentKb();
    const auto [blankCpu, blankPaints] = idle (10000, 10000);
    std::printf ("idle CPU of a plain window on the same signed-in core: %.2f %% (ratio %.2f)\n", blankCpu * 100.0,
                 blankCpu > 0.0 ? rootCpu / blankCpu : 0.0);
    std::printf ("VmRSS with the lobby: %ld kB; the signed-in core with a plain window: %ld kB (ratio %.2f)\n",
                 withRoot, withoutRoot, (double) withRoot / (double) withoutRoot);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

} // namespace
