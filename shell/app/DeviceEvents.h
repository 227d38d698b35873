#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include <juce_audio_devices/juce_audio_devices.h>

namespace ravu::shell
{

/** What the audio device did on other threads, reported on the message thread, and whether
    audio callbacks arrive at all in the two seconds after a device start. The reports run while
    the device manager has a device open, and once more when it closes it.

    The counters are the only state the audio thread touches (lock-free atomics); everything
    else, the timer included, belongs to the message thread. */
class DeviceEvents : private juce::Timer,
                     private juce::ChangeListener
{
public:
    using LogSink = std::function<void (const juce::String&)>;
    using Clock = std::function<uint32_t()>;

    /** Lines go to log; the clock is the framework's millisecond counter unless a test gives one. */
    explicit DeviceEvents (LogSink log, Clock clock = {});
    ~DeviceEvents() override;

    /** Called on the message thread when the device reported an error. */
    std::function<void()> onDeviceError;

    /** Reports every periodMs while the manager has a device open, from now until stopReporting(),
        which must come before the manager goes. */
    void startReporting (juce::AudioDeviceManager& manager, int periodMs);
    void stopReporting();
    bool isReporting() const { return isTimerRunning(); }

    // Audio thread (or any thread)
    void countCallback() noexcept { callbacks.fetch_add (1, std::memory_order_relaxed); }
    void countStarted() noexcept { started.fetch_add (1); }
    void countStopped() noexcept { stopped.fetch_add (1); }
    void countError() noexcept { errors.fetch_add (1); }

    // Message thread
    /** Starts the two-second watch over the callbacks of a device that has just started. */
    void watchStart();
    void watchStop() { watching = false; }
    bool isWatching() const { return watching; }
    void log (const juce::String& line) const;

    /** One report: the summary of the events off the message thread, the error answer, and
        the end of the two-second watch. The timer calls it every period. */
    void report();

private:
    void timerCallback() override { report(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    LogSink sink;
    Clock clock;
    juce::AudioDeviceManager* manager = nullptr;
    int periodMs = 0;
    std::atomic<uint64_t> callbacks { 0 };
    std::atomic<uint32_t> started { 0 }, stopped { 0 }, errors { 0 };
    uint32_t watchStartMs = 0;
    uint64_t callbacksAtStart = 0;
    bool watching = false;
};

} // namespace ravu::shell
