#pragma once

#include "core/fake/FakeRavuServer.h"
#include "engine/app/RavuCore.h"
#include "engine/session/ScriptedEngine.h"
#include "jamnet/JamServerProcess.h"
#include "ui/app/CorePhotoSource.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/window/QueuedEventWake.h"
#include "ui/window/XServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ravu::test
{

/** The UI test host: a core root on the fake service, signed in without a person (a fresh
    "uitest" account, a fixed seed for the fake's draws, its script off), with a scripted engine
    for the jam session, settings in a temporary folder, local time in UTC and reduced motion; a component under
    test is shown in a real window under openbox on the test's Xvfb and pictured from there.
    The settled state is the home step with the seed's friends and the photos loaded. Test
    thread only (the message thread of the test program). */
class UiHost
{
public:
    static constexpr uint32_t seed = 20261227;

    struct Options
    {
        bool plugin = false; // the core runs as in the plug-in
        bool corvel = false; // the real engine host on the test jam server instead of the scripted one
        bool ownJamServer = false; // with corvel: on the fake's own jam server instead of the test one
        int jamServerPort = 0; // with corvel, above 0: the jam server at this loopback port instead of the test one
        std::function<int64_t()> wallClock; // the core's and so the fake's; empty: the system's
        engine::ProgramServices programServices; // what the program lends the core; nothing by default
        std::function<bool (const core::JamPrefs&)> saveJamPrefs; // the jam session's save; empty: saved nowhere
    };

    /** Options whose program lends as its device manager what `lent` points to at each call. */
    static Options lending (juce::AudioDeviceManager* const& lent)
    {
        Options options;
        options.programServices.deviceManager = [&lent] { return lent; };
        return options;
    }

    UiHost() : UiHost (Options {}) {}
    explicit UiHost (Options options);
    ~UiHost();

    bool ready() const { return isReady; }
    core::RavuCore& core() { return *coreRoot; }
    core::FakeRavuServer& fake() { return *coreRoot->fakeServer(); }
    /** From now on the fake answers the requests of that method and path with the status and the
        code's error body, or with no answer for status 0; the other requests as before. */
    void refuse (const juce::String& method, const juce::String& path, int status, core::ErrorCode code);
    ScriptedEngine& engine() { return *scripted; } // only without the real engine host

    /** Shows the component as the window's content at the size and waits until it is on screen
        and the window holds the keyboard. */
    bool show (juce::Component& component, int width, int height);
    /** As show, without waiting: for a message callback, which must not run the messages itself;
        the next settle() waits until the component is on screen. */
    void place (juce::Component& component, int width, int height);
    /** Runs messages until done() holds (photos still loading count as not done). */
    bool settle (const std::function<bool()>& done = [] { return true; }, int patienceMs = 10000);
    /** The shown component drawn as the window draws it. */
    juce::Image picture();
    /** The picture once it matches the reference tests/<reference>.png, or the last one after a few
        seconds: a blinking caret reaches the reference's state within a second. */
    juce::Image pictureLike (const juce::String& reference, PictureComparison::Bounds bounds = {});
    /** Enters a new private room of the user's own and waits until the store has it. */
    bool enterOwnRoom (const juce::String& title);

private:
    WindowManager manager;
    std::unique_ptr<jamnet::test::JamServerProcess> jamServer;
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    juce::File settings;
    std::unique_ptr<core::RavuCore> coreRoot;
    ScriptedEngine* scripted = nullptr;
    std::unique_ptr<ui::CorePhotoSource> photos;
    std::unique_ptr<juce::ResizableWindow> window;
    std::unique_ptr<winframe::QueuedEventWake> queueWake; // as the program's window has
    juce::Component::SafePointer<juce::Component> shown; // a test may delete what it placed
    bool placing = false; // placed, and not yet seen on screen with the keyboard
    bool isReady = false;

    /** The placed component is on screen and its window holds the keyboard. */
    bool onScreen() const;
};

} // namespace ravu::test
