#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace ravu::bridge
{

/** The build id a plug-in bundle carries as "RavuBuildID" in its Contents/Info.plist; 0 when
    the file, its dict or the key is missing. */
int readBuildId (const juce::File& bundle);

/** Copies the plug-in bundles shipped inside an application bundle into the user's plug-in
    folders when they are missing there or older, on its own thread, and reports counts on the
    message thread when done. Every failure stays with its bundle and leaves the installed copy
    (or, for a failed replacement, the restored old one) in place. */
class PluginInstaller : private juce::Thread,
                        private juce::AsyncUpdater
{
public:
    struct Paths
    {
        juce::File source = juce::File::getSpecialLocation (juce::File::currentApplicationFile).getChildFile ("Contents/PlugIns");
        juce::File userPlugins = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Library/Audio/Plug-Ins");
        juce::File staging = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support/RAVU/PluginUpdate");
        juce::File systemPlugins { "/Library/Audio/Plug-Ins" };
    };

    struct Result
    {
        int installed = 0;
        int replaced = 0;
        int upToDate = 0;
        int failed = 0;
        bool allOk = false;
    };

    PluginInstaller (Paths paths, int shippedBuild, bool updateOnly);
    ~PluginInstaller() override;

    /** Starts the check at low priority; onDone gets the result on the message thread. */
    void start();

    std::function<void (const Result&)> onDone;

private:
    const Paths paths;
    const int shippedBuild;
    const bool updateOnly;
    Result result;

    void run() override;
    void handleAsyncUpdate() override;
    [[nodiscard]] bool install (const juce::String& kind, const juce::String& bundle);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginInstaller)
};

} // namespace ravu::bridge
