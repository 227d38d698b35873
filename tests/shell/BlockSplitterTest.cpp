/*
 * Drives the block splitter and the device event reporter with a scripted device, a player that
 * records what it is handed and a list that collects the log lines. The splitter takes its block
 * limit from the device at the start call, so that call comes before any callback whose cutting is
 * checked. Start, stop and error calls made on the splitter reach the event reporter. There they
 * become log lines at once on the message thread, and counts for a later summary on other threads.
 * Time comes from a variable where the two-second watch is tested, so nothing sleeps there.
 */
#include "engine/FakeDeviceType.h"
#include "engine/MessagePump.h"
#include "core/base/Text.h"
#include "shell/app/BlockSplitter.h"
#include "shell/app/DeviceEvents.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <thread>

namespace
{

using ravu::shell::BlockSplitter;
using ravu::core::text::utf8;
using ravu::shell::DeviceEvents;

/** One call of the player: how many samples, and each channel pointer's distance from the
    start of the device's buffer for that channel. */
struct Call
{
    int samples;
    std::vector<long> inputOffsets, outputOffsets;
    bool operator== (const Call&) const = default;
};

class RecordingPlayer : public juce::AudioIODeviceCallback
{
public:
    std::vector<Call> calls;
    // Both bases must point at the device's channel pointers before the first callback, because
    // each offset is measured against the base pointer with the same index.
    const float* const* inputBase = nullptr;
    float* const* outputBase = nullptr;

    void audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out, int numOut, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        Call c { n, {}, {} };
        // The pointers handed in lie in the same buffers as the bases, so the difference is a
        // sample offset: 256 for the second block of a 512-sample callback.
        for (int i = 0; i < numIn; ++i)
            c.inputOffsets.push_back (in[i] - inputBase[i]);
        for (int i = 0; i < numOut; ++i)
            c.outputOffsets.push_back (out[i] - outputBase[i]);
        calls.push_back (c);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};

/** A scripted device opened with two inputs, two outputs and 256 samples. */
struct Rig
{
    // Members are built in this order and destroyed in reverse. JUCE is therefore up before the
    // device exists and goes down last, and lines, events and player exist before the splitter
    // that refers to them.
    juce::ScopedJuceInitialiser_GUI juce;
    ravu::test::FakeDeviceType type { "Fake", { { "In" }, { "Out" } } };
    std::unique_ptr<juce::AudioIODevice> device;
    juce::StringArray lines;
    DeviceEvents events { [this] (const juce::String& line) { lines.add (line); } };
    RecordingPlayer player;
    BlockSplitter splitter { player, events };

    Rig()
    {
        type.scanForDevices();
        device.reset (type.createDevice (type.getDeviceNames (false)[0], type.getDeviceNames (true)[0]));
        device->open (juce::BigInteger (3), juce::BigInteger (3), 48000.0, 256);
    }
};

struct SplitCase
{
    const char* name;
    int inputs, outputs, samples;
    std::vector<Call> expected;
};

// The limit applies only while the channel counts fit those seen at the start. With a third input
// or output the whole 512 samples go through in one call, and with fewer channels nothing changes.
// In the 600 case the blocks start at 0, 256 and 512, and the last one holds the remaining 88
// samples.
TEST (BlockSplitter, CutsLongCallbacksAtTheDeviceBufferSize)
{
    const std::vector<SplitCase> cases {
        { "512 in two", 2, 2, 512, { { 256, { 0, 0 }, { 0, 0 } }, { 256, { 256, 256 }, { 256, 256 } } } },
        { "600 in three", 2, 2, 600,
          { { 256, { 0, 0 }, { 0, 0 } }, { 256, { 256, 256 }, { 256, 256 } }, { 88, { 512, 512 }, { 512, 512 } } } },
        { "at the limit", 2, 2, 256, { { 256, { 0, 0 }, { 0, 0 } } } },
        { "below the limit", 1, 2, 100, { { 100, { 0 }, { 0, 0 } } } },
        { "more inputs than at start", 3, 2, 512, { { 512, { 0, 0, 0 }, { 0, 0 } } } },
        { "more outputs than at start", 2, 3, 512, { { 512, { 0, 0 }, { 0, 0, 0 } } } },
    };

    Rig rig;
    rig.splitter.audioDeviceAboutToStart (rig.device.get());
    ASSERT_EQ (rig.splitter.blockLimit(), 256);

    // Three channels of 600 samples cover the largest channel count and the longest callback in
    // the table.
    std::vector<std::vector<float>> in (3, std::vector<float> (600)), out (3, std::vector<float> (600));
    const float* inputs[] = { in[0].data(), in[1].data(), in[2].data() };
    float* outputs[] = { out[0].data(), out[1].data(), out[2].data() };
    rig.player.inputBase = inputs;
    rig.player.outputBase = outputs;

    for (const auto& c : cases)
    {
        rig.player.calls.clear();
        rig.splitter.audioDeviceIOCallbackWithContext (inputs, c.inputs, outputs, c.outputs, c.samples, {});
        EXPECT_EQ (rig.player.calls, c.expected) << c.name;
    }
}

TEST (DeviceEvents, ReportsWhetherCallbacksArriveInTheTwoSecondsAfterAStart)
{
    uint32_t now = 0xfffff000; // the watch spans the wrap of the millisecond counter
    juce::StringArray lines;
    DeviceEvents events ([&lines] (const juce::String& line) { lines.add (line); }, [&now] { return now; });

    events.watchStart();
    // One millisecond short of the limit a report must leave the watch running; the next
    // millisecond brings it to exactly 2000, which ends it.
    now += 1999;
    events.report();
    EXPECT_TRUE (events.isWatching());
    now += 1;
    events.report();
    EXPECT_FALSE (events.isWatching());
    ASSERT_EQ (lines, juce::StringArray (utf8 ("장치 시작 뒤 2초 동안 오디오 콜백이 한 번도 없음 (장치는 열렸지만 소리가 돌지 않음)")));

    lines.clear();
    events.watchStart();
    for (int i = 0; i < 7; ++i)
        events.countCallback();
    // This watch began 2096 ms before the counter wraps and the clock now reads 404. The elapsed
    // time comes out as 2500 only with unsigned 32-bit subtraction.
    now += 2500;
    events.report();
    // The second report must add nothing, since the first one ended the watch; the comparison
    // below allows a single line.
    events.report();
    EXPECT_EQ (lines, juce::StringArray (utf8 ("장치 시작 뒤 2초 동안 오디오 콜백 7번")));
}

// No device, no reports: the timer runs while the manager has a device open, and what the device
// did on other threads on its way out is still reported when it closes.
TEST (DeviceEvents, ReportsOnlyWhileADeviceIsOpen)
{
    Rig rig;
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<ravu::test::FakeDeviceType> ("Fake", ravu::test::FakeDeviceType::Script { { "In" }, { "Out" } }));
    rig.events.startReporting (manager, 50);
    EXPECT_FALSE (rig.events.isReporting());

    manager.setCurrentAudioDeviceType ("Fake", false);
    auto setup = manager.getAudioDeviceSetup();
    setup.inputDeviceName = "In";
    setup.outputDeviceName = "Out";
    ASSERT_EQ ("", manager.setAudioDeviceSetup (setup, true));
    // The reporter is not expected to notice the open device inside the call above, so messages
    // are pumped until it does, for at most 5000 ms.
    EXPECT_TRUE (ravu::test::pumpMessagesUntil ([&rig] { return rig.events.isReporting(); }, 5000));

    // Called directly, in place of a device that stops on its own thread. Rig's splitter is not
    // attached to this manager, so the summary shows no start and this one stop.
    rig.events.countStopped();
    manager.closeAudioDevice();
    EXPECT_TRUE (ravu::test::pumpMessagesUntil ([&rig] { return ! rig.events.isReporting(); }, 5000));
    EXPECT_TRUE (rig.lines.contains (utf8 ("장치 콜백 (메시지 스레드 밖): 시작 0번 · 멈춤 1번 · 오류 0번")));
    // The manager is declared after the rig and so is destroyed first; reporting ends while both
    // still exist.
    rig.events.stopReporting();
}

TEST (DeviceEvents, EventsOffTheMessageThreadAreCountedAndSummarised)
{
    Rig rig;
    int errorAnswers = 0;
    rig.events.onDeviceError = [&errorAnswers] { ++errorAnswers; };

    // The join makes sure that all three events are over before the test reads the lines and
    // counts, so the reads below cannot race with them.
    std::thread ([&rig] {
        rig.splitter.audioDeviceAboutToStart (rig.device.get());
        rig.splitter.audioDeviceError ("x");
        rig.splitter.audioDeviceError ("y");
    }).join();

    EXPECT_TRUE (rig.lines.isEmpty()); // no "장치 콜백 시작: " line off the message thread
    EXPECT_FALSE (rig.events.isWatching());
    // The report turns the counts into one line. Two errors that waited together bring one call of
    // onDeviceError, not two.
    rig.events.report();
    EXPECT_EQ (rig.lines, juce::StringArray (utf8 ("장치 콜백 (메시지 스레드 밖): 시작 1번 · 멈춤 0번 · 오류 2번")));
    EXPECT_EQ (errorAnswers, 1);

    rig.lines.clear();
    // The same calls on the message thread are logged one by one without a report. The error is
    // answered straight away, which takes the answers from 1 to 2, and the stop ends the watch.
    rig.splitter.audioDeviceAboutToStart (rig.device.get());
    rig.splitter.audioDeviceError ("z");
    rig.splitter.audioDeviceStopped();
    ASSERT_EQ (rig.lines.size(), 3);
    EXPECT_TRUE (rig.lines[0].startsWith (utf8 ("장치 콜백 시작: Fake")));
    EXPECT_EQ (rig.lines[1], utf8 ("장치 오류: z"));
    EXPECT_EQ (rig.lines[2], utf8 ("장치 콜백 멈춤"));
    EXPECT_EQ (errorAnswers, 2);
    EXPECT_FALSE (rig.events.isWatching());
}

} // namespace
