#pragma once

#include "update/Manifest.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace ravu
{

/** Keeps the desktop program up to date: on request it checks the signed manifest on its
    worker thread "RAVU updater", downloads a newer build's AppImage into the private staging
    folder, verifies it and, when the user agrees, checks it once more from the open file,
    puts it in place of the running AppImage and starts it. A program that is not running from
    an AppImage checks and reports but never downloads (blockReason 1). Every step goes to
    "update.log" and the run log.

    All operations are for the message thread, where the change messages and onReady arrive;
    state() takes the lock, and latestBuild, progress, downloadAttempted and blockReason are
    atomics read without it. One request runs at a time; a request while one runs is ignored.
    The thread stops cooperatively: each of its waits ends once it is asked to stop. */
class RavuUpdater : public juce::ChangeBroadcaster,
                    public juce::Thread,
                    private juce::AsyncUpdater
{
public:
    enum class State { idle = 0, checking = 1, upToDate = 2, available = 3, downloading = 4, ready = 5, failed = 6 };

    /** What the updater works with; builtIn() is the installed program's. */
    struct Setup
    {
        bool standalone = false;
        int32_t ownBuild = 0;
        juce::String platform = "linux";
        juce::String osVersion;
        std::vector<update::TrustedKey> keys;
        juce::String downloadBase;
        juce::File userFolder;    // "update-id.txt", "app-update-revoked-keys.txt"
        juce::File logsFolder;    // "update.log"
        juce::File stagingFolder; // the download, emptied for each one
        juce::File appImage;      // the file to replace; empty when not running from an AppImage
        std::function<bool (const juce::File&)> start; // starts the new program once this one has quit

        static Setup builtIn();
    };

    RavuUpdater();
    explicit RavuUpdater (Setup setup);

    /** Cancels a pending onReady, asks the thread to stop and waits for it to end. */
    ~RavuUpdater() override;

    /** True in the standalone desktop application. */
    static bool isAvailable();

    /** This program's build number (0 in a development build). */
    static int32_t buildNumber();

    /** The service demands an update: the staged rollout no longer holds it back. */
    void setForced (bool isForced);

    /** 1 when an update is ready; otherwise 0, starting a check unless one is running. */
    int ensureChecked();

    /** The user accepts the update: downloads an available build, or checks and downloads
        after a failure. Resets progress to 0 in any state. */
    void acknowledge();

    /** Checks the ready file once more from the open file, installs and starts it; true when
        it was started, after which the program should quit. */
    [[nodiscard]] bool launchInstaller();

    void prepareForExit() {}

    State state() const;

    std::function<void()> onReady;

    std::atomic<int32_t> latestBuild { 0 };
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> downloadAttempted { false };
    std::atomic<int32_t> blockReason { 0 }; // 1: cannot install from here; 2: the OS is too old

private:
    void run() override;
    void handleAsyncUpdate() override;

    void request (int kind, State newState);
    void setState (State newState);
    bool check();
    bool download();
    juce::StringArray readRevokedKeys();
    juce::String readInstallId();
    void updateLog (const juce::String& text);
    bool canInstall() const;
    juce::String cannotInstallText() const;

    const Setup setup;

    juce::CriticalSection lock;
    State currentState = State::idle;
    int requestKind = 0;
    bool forced = false;
    int source = 0;
    update::Manifest manifest;
    juce::File downloadedFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RavuUpdater)
};

} // namespace ravu
