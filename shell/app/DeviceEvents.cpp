/*
 * Turns counts made on other threads into log lines on the message thread. A change from the
 * device manager starts or stops the timer, each timer tick calls report, and report takes the
 * counters and resets them. watchStart begins a separate two-second check that a later report
 * finishes.
 */
#include "shell/app/DeviceEvents.h"

#include "core/base/Text.h"

namespace ravu::shell
{

using core::text::utf8;

namespace
{
constexpr uint32_t watchMs = 2000;
}

DeviceEvents::DeviceEvents (LogSink log, Clock c)
    : sink (std::move (log)), clock (c ? std::move (c) : Clock ([] { return juce::Time::getMillisecondCounter(); }))
{
}

DeviceEvents::~DeviceEvents()
{
    stopReporting();
}

void DeviceEvents::startReporting (juce::AudioDeviceManager& m, int period)
{
    stopReporting();
    manager = &m;
    periodMs = period;
    manager->addChangeListener (this);
    // The manager may already have a device open and would then send no change, so its state is
    // read once now.
    changeListenerCallback (manager);
}

void DeviceEvents::stopReporting()
{
    if (manager != nullptr)
        manager->removeChangeListener (this);
    manager = nullptr;
    stopTimer();
}

void DeviceEvents::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (manager->getCurrentAudioDevice() != nullptr)
    {
        if (! isTimerRunning())
            startTimer (periodMs);
    }
    else if (isTimerRunning())
    {
        stopTimer();
        report(); // what the device did on its way out
    }
}

void DeviceEvents::log (const juce::String& line) const
{
    if (sink)
        sink (line);
}

void DeviceEvents::watchStart()
{
    watchStartMs = clock();
    callbacksAtStart = callbacks.load();
    watching = true;
}

void DeviceEvents::report()
{
    // exchange reads and clears in one step, so an event counted meanwhile goes to the next
    // report.
    const auto s = started.exchange (0);
    const auto t = stopped.exchange (0);
    const auto e = errors.exchange (0);

    if (s + t + e > 0)
        log (utf8 ("장치 콜백 (메시지 스레드 밖): 시작 ") + juce::String (s) + utf8 ("번 · 멈춤 ") + juce::String (t)
             + utf8 ("번 · 오류 ") + juce::String (e) + utf8 ("번"));

    if (e > 0 && onDeviceError)
        onDeviceError();

    // Unsigned subtraction survives the counter's wrap: from 4294967000 to 1704 it gives 2000.
    if (watching && (uint32_t) (clock() - watchStartMs) >= watchMs)
    {
        watching = false;
        const auto n = callbacks.load() - callbacksAtStart;

        if (n == 0)
            log (utf8 ("장치 시작 뒤 2초 동안 오디오 콜백이 한 번도 없음 (장치는 열렸지만 소리가 돌지 않음)"));
        else
            log (utf8 ("장치 시작 뒤 2초 동안 오디오 콜백 ") + juce::String ((juce::int64) n) + utf8 ("번"));
    }
}

} // namespace ravu::shell
