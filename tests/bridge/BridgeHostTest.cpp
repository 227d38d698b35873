#include "ChannelTesting.h"
#include "bridge/channel/PluginEndpoint.h"
#include "bridge/host/BridgeDeviceType.h"
#include "bridge/host/BridgeHost.h"
#include "core/base/Text.h"
#include "engine/host/AudioDeviceSetup.h"
#include "engine/MessagePump.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace ravu::bridge;
using ravu::core::text::utf8;
using ravu::test::eventually;
using ravu::test::TestChannel;

namespace
{

/** A scripted "Fake" device type with the devices "Speakers" and "Headphones": they open and
    start at once and run no audio thread of their own. */
class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType() : juce::AudioIODeviceType ("Fake") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Speakers", "Headphones" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? getDeviceNames (false).indexOf (d->getName()) : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        struct Device : juce::AudioIODevice
        {
            explicit Device (const juce::String& name) : juce::AudioIODevice (name, "Fake") {}
            ~Device() override { close(); }
            juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
            juce::StringArray getInputChannelNames() override { return { "1", "2" }; }
            juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
            juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
            int getDefaultBufferSize() override { return 256; }
            juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { opened = true; return {}; }
            void close() override { stop(); opened = false; }
            bool isOpen() override { return opened; }
            void start (juce::AudioIODeviceCallback* cb) override
            {
                if (cb != nullptr && callback == nullptr) { callback = cb; cb->audioDeviceAboutToStart (this); }
            }
            void stop() override
            {
                if (auto* cb = std::exchange (callback, nullptr))
                    cb->audioDeviceStopped();
            }
            bool isPlaying() override { return callback != nullptr; }
            juce::String getLastError() override { return {}; }
            int getCurrentBufferSizeSamples() override { return 256; }
            double getCurrentSampleRate() override { return 48000.0; }
            int getCurrentBitDepth() override { return 32; }
            juce::BigInteger getActiveOutputChannels() const override { return 3; }
            juce::BigInteger getActiveInputChannels() const override { return 3; }
            int getOutputLatencyInSamples() override { return 0; }
            int getInputLatencyInSamples() override { return 0; }

            juce::AudioIODeviceCallback* callback = nullptr;
            bool opened = false;
        };

        return getDeviceNames (false).contains (output) ? new Device (output) : nullptr;
    }
};

/** The program's audio setup steps for the switch. */
struct ProgramDeviceSwitch : BridgeDeviceSwitch
{
    juce::String enterBridgeDevice (juce::AudioDeviceManager& m, const juce::String& type, const juce::String& device,
                                    int channels, Setup& applied) override
    {
        return ravu::core::audiosetup::enterBridgeDevice (m, type, device, channels, applied);
    }

    juce::String leaveBridgeDevice (juce::AudioDeviceManager& m, const juce::String& type, const Setup& setup,
                                    juce::StringArray& lines) override
    {
        return ravu::core::audiosetup::leaveBridgeDevice (m, type, setup, lines);
    }

    juce::String describeSetup (const Setup& setup) override { return setup.outputDeviceName; }

    void logChange (juce::AudioDeviceManager&, const juce::String& what, const juce::String& before,
                    const juce::String& error) override
    {
        ravu::core::AppLog::write ("audio", what + ": " + before + error);
    }
};

/** The program's audio chain: doubles what comes in. Its start and stop count the threads
    they ran on other than the one that made it (the message thread). */
struct DoublingCallback : juce::AudioIODeviceCallback
{
    const std::thread::id messageThread = std::this_thread::get_id();

    void audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out, int numOut,
                                           int frames, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOut; ++c)
            for (int i = 0; i < frames; ++i)
                out[c][i] = c < numIn ? in[c][i] * 2.0f : 0.0f;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        preparedBlock = device->getCurrentBufferSizeSamples();
        starts.fetch_add (1);
        noteThread();
    }
    void audioDeviceStopped() override { noteThread(); }

    void noteThread()
    {
        if (std::this_thread::get_id() != messageThread)
            offThread.fetch_add (1);
    }

    std::atomic<int> starts { 0 }, offThread { 0 }, preparedBlock { 0 };
};

/** A device manager on the fake "Speakers", a started bridge host on a test clock, and a
    plug-in endpoint in this process standing in for the DAW track. */
struct BridgeHostTest : ::testing::Test
{
    void SetUp() override
    {
        manager.addAudioDeviceType (std::make_unique<FakeDeviceType>());
        manager.setCurrentAudioDeviceType ("Fake", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = setup.inputDeviceName = "Speakers";
        ASSERT_EQ ("", manager.setAudioDeviceSetup (setup, true));
        manager.addAudioCallback (&chain);

        host = std::make_unique<BridgeHost> (manager, deviceSwitch, 5, channel.name);
        host->clock = [this] { return now; };
        host->onVstModeChanged = [this] (bool active, const juce::String& text) { changes.add (juce::String (int (active)) + text); };
        ASSERT_TRUE (host->start());

        plugin.waitFraction = 0.9f;
        plugin.setFormat (48000.0, 2048, 2);
        plugin.setHostDescription ("Test DAW");
    }

    void TearDown() override
    {
        host.reset();
        manager.removeAudioCallback (&chain);
    }

    /** Advances the test clock in 10 ms timer ticks, the track polling on each. */
    void tick (int ms)
    {
        for (int t = 0; t < ms; t += 10)
        {
            now += 10 * nsPerMs;
            plugin.poll();
            host->timerCallback();
        }
    }

    /** The track becomes active (polling until it holds the channel: the program's answer
        comes at a later poll than the connect) or inactive. */
    void setTrackActive (bool active)
    {
        plugin.setDawActive (active);
        plugin.poll();
        if (active)
            ASSERT_TRUE (eventually ([&] { plugin.poll(); return plugin.isConnected(); }));
    }

    void enterVstMode()
    {
        setTrackActive (true);
        tick (310);
        ASSERT_TRUE (host->isVstMode());
    }

    /** Sends blocks of left/right, the host's timer running between them as the message
        loop would run it, until one comes back as expected. */
    bool blockComesBack (float left, float right, float expectLeft, float expectRight)
    {
        return eventually ([&]
        {
            host->timerCallback();
            std::vector<float> l (256, left), r (256, right);
            const float* in[2] = { l.data(), r.data() };
            float* out[2] = { l.data(), r.data() };
            plugin.process (in, 2, out, 2, 256);
            return l[255] == expectLeft && r[255] == expectRight;
        });
    }

    juce::String deviceName() { return manager.getCurrentAudioDevice() != nullptr ? manager.getCurrentAudioDevice()->getName() : ""; }

    ravu::test::LogCapture logs;
    TestChannel channel;
    juce::AudioDeviceManager manager;
    ProgramDeviceSwitch deviceSwitch;
    DoublingCallback chain;
    std::unique_ptr<BridgeHost> host;
    PluginEndpoint plugin { 9, channel.name };
    int64_t now = 1000 * nsPerMs;
    juce::StringArray changes;
};

} // namespace

TEST_F (BridgeHostTest, EntersVstModeAfter300MsOfActivityAndRestoresTheDeviceAfter1s)
{
    EXPECT_EQ (1, logs.count ("bridge", ("플러그인 통로 준비 (" + channel.name).c_str()));

    setTrackActive (true);
    tick (290);
    setTrackActive (false);
    tick (20);
    EXPECT_FALSE (host->isVstMode());

    setTrackActive (true);
    tick (300);   // the first active tick starts the count
    EXPECT_FALSE (host->isVstMode());
    const int startsBefore = chain.starts;
    tick (10);
    ASSERT_TRUE (host->isVstMode());
    EXPECT_EQ (startsBefore + 1, chain.starts) << "the bridge device opened once";
    EXPECT_EQ ("RAVU Bridge", manager.getCurrentAudioDeviceType());
    EXPECT_EQ ("DAW", deviceName());
    EXPECT_EQ (1, logs.count ("bridge", "VST 모드: Test DAW 에 연결 (플러그인 빌드 9, 앞 장치 Fake / Speakers)"));
    EXPECT_EQ (1, logs.count ("audio", "VST 모드: 브리지 장치로: DAW (기억한 앞 장치 Fake: Speakers)"));

    setTrackActive (false);
    tick (1000);   // the first inactive tick starts the count: 990 ms so far
    EXPECT_TRUE (host->isVstMode());
    const int startsInVstMode = chain.starts;
    tick (10);
    EXPECT_FALSE (host->isVstMode());
    EXPECT_EQ ("Fake", manager.getCurrentAudioDeviceType());
    EXPECT_EQ ("Speakers", deviceName());
    EXPECT_EQ (startsInVstMode + 1, chain.starts) << "the previous device opened once";
    EXPECT_EQ (1, logs.count ("bridge", "VST 모드 끝: 앞 장치로 돌아감 (Fake / Speakers)"));
    EXPECT_EQ (1, logs.count ("audio", "VST 모드 끝: 기억한 앞 장치 설정으로"));
    EXPECT_EQ (juce::StringArray ({ "1Test DAW", "0" }), changes);
}

TEST_F (BridgeHostTest, RunsTheProgramsAudioChainOnTheDawsBlocks)
{
    enterVstMode();
    EXPECT_TRUE (blockComesBack (0.25f, -0.5f, 0.5f, -1.0f));
    // Prepared for the DAW's block size: at the device's start when the worker knew it by then,
    // else once more when the worker learnt it.
    EXPECT_EQ (2048, chain.preparedBlock.load());
    EXPECT_LE (logs.count ("bridge", "DAW 형식으로 맞춤: 48000 Hz, 2048 샘플"), 1);

    const auto status = host->statusVar();
    ASSERT_TRUE (status.isObject());
    EXPECT_EQ (2048, int (status["preparedBlock"]));
    EXPECT_EQ (256, int (status["lastBlock"]));
    EXPECT_GE (juce::int64 (status["dawBlocks"]), 1);
    EXPECT_EQ (0, juce::int64 (host->statusVar()["dawBlocks"]));
    EXPECT_EQ (juce::StringArray ({ "preparedBlock", "lastBlock", "dawBlocks", "minBlock", "maxBlock", "maxGapMs",
                                    "maxBacklog", "backlogWakes", "freeRun", "skipped", "realtime" }),
               [&] { juce::StringArray names; for (auto& p : status.getDynamicObject()->getProperties()) names.add (p.name.toString()); return names; }());

    // Mono sending: the DAW's stereo input reaches the chain mixed on both channels.
    int mode = 0;
    host->sendChannels = [&] { return mode; };
    tick (10);
    EXPECT_EQ (0, plugin.appSendChannels());
    mode = 1;
    tick (10);
    EXPECT_EQ (1, plugin.appSendChannels());
    EXPECT_TRUE (blockComesBack (0.25f, -0.75f, -0.5f, -0.5f));

    // A new DAW format mid-run: the chain is stopped and started again for it, and only ever
    // by the message thread, never by the worker that runs its blocks.
    const int startsBefore = chain.starts;
    plugin.setFormat (44100.0, 512, 2);
    std::vector<float> l (256), r (256);
    const float* in[2] = { l.data(), r.data() };
    float* out[2] = { l.data(), r.data() };
    ASSERT_TRUE (eventually ([&] { plugin.process (in, 2, out, 2, 256); return host->getEndpoint().sampleRate() == 44100.0; }));
    EXPECT_TRUE (blockComesBack (0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ (1, logs.count ("bridge", "DAW 형식으로 맞춤: 44100 Hz, 512 샘플"));
    EXPECT_EQ (startsBefore + 1, chain.starts);
    EXPECT_EQ (0, chain.offThread);
}

// The plug-in's heartbeat comes from the DAW's message thread, which a DAW may block for
// seconds (saving or loading a project) while its audio thread goes on: the link stays while
// the blocks come, and only a track whose blocks stop too ends VST mode.
TEST_F (BridgeHostTest, ATrackStaysLinkedWhileItsBlocksComeThoughItsHeartbeatStalls)
{
    enterVstMode();
    ravu::test::DawWriter view (channel.name);
    ASSERT_NE (nullptr, view.mapping.memory);
    std::vector<float> l (256), r (256);
    const float* in[2] = { l.data(), r.data() };
    float* out[2] = { l.data(), r.data() };

    for (int t = 0; t < 1100; t += 10)
    {
        view.header().pluginHeartbeat = monotonicNanos() - 2000 * nsPerMs;
        plugin.process (in, 2, out, 2, 256);
        now += 10 * nsPerMs;
        host->timerCallback();
    }
    EXPECT_TRUE (host->isVstMode());
    EXPECT_TRUE (blockComesBack (0.25f, 0.25f, 0.5f, 0.5f));

    // A DAW that hangs: neither heartbeat nor blocks.
    view.header().pluginHeartbeat = monotonicNanos() - 2000 * nsPerMs;
    ASSERT_TRUE (eventually ([&] { return ! host->getEndpoint().isDawStreaming(); }));
    now += 10 * nsPerMs;
    host->timerCallback();
    now += 1000 * nsPerMs;
    host->timerCallback();
    EXPECT_FALSE (host->isVstMode());
}

TEST_F (BridgeHostTest, EnteringVstModePreparesTheChainOnce)
{
    // The track streams before the program switches over: the worker knows its format already.
    setTrackActive (true);
    std::vector<float> l (256, 0.1f), r (256, 0.1f);
    const float* in[2] = { l.data(), r.data() };
    float* out[2] = { l.data(), r.data() };
    ASSERT_TRUE (eventually ([&] { plugin.process (in, 2, out, 2, 256); return host->getEndpoint().blockSize() == 2048; }));

    // The switch starts the chain once, on the bridge device; the bridge then adds no start of
    // its own for the format the chain already has.
    const int startsBefore = chain.starts;
    tick (310);
    ASSERT_TRUE (host->isVstMode());
    EXPECT_EQ (startsBefore + 1, chain.starts);
    EXPECT_TRUE (blockComesBack (0.25f, -0.5f, 0.5f, -1.0f));
    tick (50);
    EXPECT_EQ (startsBefore + 1, chain.starts);
    EXPECT_EQ (0, logs.count ("bridge", "DAW 형식으로 맞춤: 48000 Hz, 2048 샘플"));
}

// Without a DAW the message thread has no watch to run; the endpoint's monitor starts it at the
// first heartbeat of an active track, and it stops again once VST mode has ended.
TEST_F (BridgeHostTest, ItsWatchRunsOnlyWhileADawIsActive)
{
    EXPECT_FALSE (host->isTimerRunning());
    setTrackActive (false);
    tick (500);
    EXPECT_FALSE (host->isTimerRunning());

    setTrackActive (true);
    ASSERT_TRUE (ravu::test::pumpMessagesUntil ([this] { return host->isTimerRunning(); }, 5000));
    EXPECT_EQ (10, host->getTimerInterval());
    tick (310);
    ASSERT_TRUE (host->isVstMode());

    setTrackActive (false);
    tick (1010);
    ASSERT_FALSE (host->isVstMode());
    EXPECT_FALSE (host->isTimerRunning());
}

TEST_F (BridgeHostTest, StatusIsVoidOutsideVstModeAndStillResetsTheStatistics)
{
    setTrackActive (true);
    std::vector<float> l (64, 0.1f), r (64, 0.1f);
    const float* in[2] = { l.data(), r.data() };
    float* out[2] = { l.data(), r.data() };
    ASSERT_TRUE (eventually ([&] { plugin.process (in, 2, out, 2, 64); return host->getEndpoint().lastBlockFrames() == 64; }));

    EXPECT_TRUE (host->statusVar().isVoid());
    EXPECT_EQ (0, host->getEndpoint().stats().dawBlocks);
}

TEST_F (BridgeHostTest, BridgeDeviceListsTheDawFormatAndKeepsTwoChannels)
{
    setTrackActive (true);
    plugin.setFormat (192000.0, 480, 2);
    std::vector<float> l (64), r (64);
    const float* in[2] = { l.data(), r.data() };
    float* out[2] = { l.data(), r.data() };
    ASSERT_TRUE (eventually ([&] { plugin.process (in, 2, out, 2, 64); return host->getEndpoint().sampleRate() == 192000.0; }));

    juce::AudioIODeviceType* bridgeType = nullptr;
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == "RAVU Bridge")
            bridgeType = type;
    ASSERT_NE (nullptr, bridgeType);
    EXPECT_EQ (juce::StringArray ({ "DAW" }), bridgeType->getDeviceNames (false));

    std::unique_ptr<juce::AudioIODevice> device (bridgeType->createDevice ("anything", "else"));
    EXPECT_EQ ("DAW", device->getName());
    EXPECT_EQ (juce::Array<double> ({ 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 }), device->getAvailableSampleRates());
    EXPECT_EQ (juce::Array<int> ({ 32, 64, 128, 256, 512, 1024, 2048, 4096, 480 }), device->getAvailableBufferSizes());

    EXPECT_EQ ("", device->open (juce::BigInteger (0b1111), juce::BigInteger (0b11), 44100.0, 64));
    EXPECT_EQ (juce::BigInteger (0b11), device->getActiveInputChannels());
    EXPECT_EQ (192000.0, device->getCurrentSampleRate());
    EXPECT_EQ (480, device->getCurrentBufferSizeSamples());
}

TEST_F (BridgeHostTest, RefusedFormatsAreLoggedOncePerRefusal)
{
    setTrackActive (true);
    ravu::test::DawWriter daw (channel.name);
    daw.publishFormat (500000, 256);
    ASSERT_TRUE (eventually ([&] { return host->getEndpoint().rejectedFormats() == 1; }));
    tick (20);
    EXPECT_EQ (1, logs.count ("bridge", "플러그인이 알린 형식을 받지 않음 (지금 형식 그대로): 500000 Hz, 256 샘플 (받는 범위 8000~384000 Hz, 1~4096 샘플)"));
}

TEST_F (BridgeHostTest, ASecondHostLogsWhyItRunsWithoutABridge)
{
    ::setenv ("RAVU_BRIDGE_NAME", "bad name/..", 1);
    juce::AudioDeviceManager otherManager;
    BridgeHost other (otherManager, deviceSwitch, 5, channel.name);
    EXPECT_FALSE (other.start());
    ::unsetenv ("RAVU_BRIDGE_NAME");

    EXPECT_EQ (1, logs.count ("bridge", "RAVU_BRIDGE_NAME 값이 규칙에 맞지 않아 기본 통로 이름을 씀: bad name/.."));
    EXPECT_EQ (1, logs.count ("bridge", "플러그인 통로를 만들지 못함: 다른 Ravu 앱이 이미 통로를 쓰고 있음"));
}

TEST_F (BridgeHostTest, BlockSizeChangesAreLoggedAtMostEveryTenSeconds)
{
    enterVstMode();

    auto sendBlock = [&] (int frames)
    {
        std::vector<float> l (static_cast<size_t> (frames)), r (static_cast<size_t> (frames));
        const float* in[2] = { l.data(), r.data() };
        float* out[2] = { l.data(), r.data() };
        ASSERT_TRUE (eventually ([&] { plugin.process (in, 2, out, 2, frames); return host->getEndpoint().lastBlockFrames() == frames; }));
        tick (10);
    };

    for (const int frames : { 256, 512, 256 })
        sendBlock (frames);
    EXPECT_EQ (1, logs.count ("bridge", "DAW 블록 크기: 256 샘플 (준비한 최대 2048)"));
    EXPECT_EQ (0, logs.count ("bridge", "DAW 블록 크기 바뀜"));

    tick (10000);
    sendBlock (512);
    EXPECT_EQ (1, logs.count ("bridge", "DAW 블록 크기 바뀜: 256 → 512 샘플 (준비한 최대 2048)"));
}

TEST_F (BridgeHostTest, AHeaderTheOtherSideWroteOverDropsTheLinkAndTheChannelIsMadeAfresh)
{
    // Any process of this user holding the memory, as a faulty host would: it writes over the
    // header, or punches a hole that zeroes it, while the track plays through the program.
    const struct { const char* what; std::function<bool (int memoryFd)> damage; } cases[] = {
        { "scribbled", [] (int fd) { const std::vector<uint8_t> junk (sizeof (BridgeHeader), 0xa5);
                                     return ::pwrite (fd, junk.data(), junk.size(), 0) == ssize_t (junk.size()); } },
        { "hole punched", [] (int fd) { return ::fallocate (fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, 4096) == 0; } },
    };
    const char* const dropped = "플러그인 통로의 공유 메모리를 다른 쪽이 망가뜨림: 연결을 끊고 통로를 새로 만듦";

    for (const auto& c : cases)
    {
        const int drops = logs.count ("bridge", dropped);
        enterVstMode();
        ASSERT_TRUE (blockComesBack (0.25f, -0.5f, 0.5f, -1.0f)) << c.what;
        {
            const ravu::test::HandedChannel handed (channel.name);
            ASSERT_TRUE (c.damage (handed.memoryFd)) << c.what;
        }

        // The program notices, leaves VST mode and makes a fresh channel; the track links to
        // it and plays through the program again.
        ASSERT_TRUE (ravu::test::pumpMessagesUntil ([&] { return logs.count ("bridge", dropped) == drops + 1; }, 10000)) << c.what;
        EXPECT_FALSE (host->isVstMode()) << c.what;
        EXPECT_TRUE (host->getEndpoint().isAttached()) << c.what;
        EXPECT_FALSE (host->getEndpoint().isDamaged()) << c.what;
        enterVstMode();
        EXPECT_TRUE (blockComesBack (0.125f, 0.25f, 0.25f, 0.5f)) << c.what;
    }
}
