/*
 * Switches the program's audio between its own device and the bridge device, depending on whether
 * a DAW track is active. start() registers the device type and attaches the endpoint, whose
 * callbacks post an async update that starts the timer on the message thread. timerCallback() then
 * does the work: it renews a damaged channel, prepares the chain for a new format, and enters or
 * leaves VST mode once the DAW's state has lasted long enough. The setup remembered on entering is
 * what leaving restores, so the two calls belong in pairs.
 */
#include "bridge/host/BridgeHost.h"

#include "bridge/host/BridgeDeviceType.h"
#include "core/base/AppLog.h"
#include "core/base/Text.h"

namespace ravu::bridge
{
using core::text::utf8;

namespace
{
    // Leaving takes longer than entering, so a short pause of the DAW does not cause two device
    // switches.
    constexpr int64_t enterAfterNs = 300 * nsPerMs;
    constexpr int64_t leaveAfterNs = 1000 * nsPerMs;
    constexpr int64_t blockLogIntervalNs = 10000 * nsPerMs;
    constexpr int busyTimerMs = 10;

    void log (const juce::String& text)
    {
        core::AppLog::write ("bridge", text);
    }
}

BridgeHost::BridgeHost (juce::AudioDeviceManager& m, BridgeDeviceSwitch& s, int buildNumber, std::string channelName)
    : manager (m), deviceSwitch (s), channel (std::move (channelName)), build (buildNumber)
{
}

BridgeHost::~BridgeHost()
{
    // The order matters: no timer call may switch devices from here on, and closing the bridge
    // device takes it off the endpoint as its processor before the endpoint itself closes.
    stopTimer();

    if (manager.getCurrentAudioDeviceType() == BridgeDeviceType::typeName)
        manager.closeAudioDevice();

    endpoint.close();

    // The type refers to this host: it leaves the manager with it.
    if (deviceType != nullptr)
        manager.removeAudioDeviceType (deviceType);
}

bool BridgeHost::start()
{
    if (started)
        return true;

    // A failed attach leaves started false and the type registered, so a second call must not add
    // the type again.
    bool listed = false;
    for (auto* type : manager.getAvailableDeviceTypes())
        listed = listed || type->getTypeName() == BridgeDeviceType::typeName;

    if (! listed)
    {
        auto type = std::make_unique<BridgeDeviceType> (*this);
        // The manager owns the type; this plain pointer is kept for the destructor to remove it.
        deviceType = type.get();
        manager.addAudioDeviceType (std::move (type));
    }

    if (const auto refused = refusedChannelName(); ! refused.empty())
        log (utf8 ("RAVU_BRIDGE_NAME 값이 규칙에 맞지 않아 기본 통로 이름을 씀: ") + juce::String::fromUTF8 (refused.c_str()));

    // Set before attaching, so that a DAW seen right away is not missed. They just post to the
    // message thread, where the devices may be changed.
    endpoint.onDawSeen = [this] { triggerAsyncUpdate(); };
    endpoint.onDamage = [this] { triggerAsyncUpdate(); };

    if (! attachEndpoint())
        return false;

    started = true;
    // Looks at once for a DAW that is already active; the timer keeps running only if there is
    // one.
    timerCallback();
    return true;
}

bool BridgeHost::attachEndpoint()
{
    if (! endpoint.attach (channel, build))
    {
        log (utf8 ("플러그인 통로를 만들지 못함: ") + juce::String::fromUTF8 (endpoint.lastError().c_str()));
        return false;
    }

    log (utf8 ("플러그인 통로 준비 (") + juce::String (channel) + ")"
         + (endpoint.isRealtime() ? utf8 (", 실시간 우선순위") : juce::String()));
    return true;
}

void BridgeHost::renewChannel()
{
    log (utf8 ("플러그인 통로의 공유 메모리를 다른 쪽이 망가뜨림: 연결을 끊고 통로를 새로 만듦"));

    // The old device comes back before the endpoint closes. The cleared times make the DAW count
    // as newly seen, so VST mode returns after the full enter delay.
    if (vstMode)
        leaveVstMode();

    activeSince = inactiveSince = 0;
    endpoint.close();
    attachEndpoint();
}

void BridgeHost::handleAsyncUpdate()
{
    if (! isTimerRunning())
        startTimer (busyTimerMs);
}

void BridgeHost::timerCallback()
{
    // Comes first because everything below reads the endpoint.
    if (endpoint.isDamaged())
        renewChannel();

    if (sendChannels)
    {
        // Zero or less leaves the last send mode and mono setting in place.
        if (const int n = sendChannels(); n > 0)
        {
            endpoint.setSendChannels (n);
            mono = n == 1;
        }
    }

    const int64_t now = clock();

    // The bridge device outputs silence from a format change until this call, so it belongs in
    // each tick.
    if (BridgeDeviceType::prepareChainAgain (manager.getCurrentAudioDevice()))
    {
        // The same fallbacks as in the bridge device, so the line names the format that the chain
        // was given.
        const double rate = endpoint.sampleRate();
        const int block = endpoint.blockSize();
        log (utf8 ("DAW 형식으로 맞춤: ") + juce::String (juce::roundToInt (rate > 0.0 ? rate : 48000.0))
             + " Hz, " + juce::String (block > 0 ? block : 256) + utf8 (" 샘플"));
    }

    if (vstMode)
        logBlockSize (now);

    logRefusedFormat();

    if (endpoint.isDawActive())
    {
        // A zero time means that the state is not running, and one tick in the other state starts
        // the count anew. Active ticks at 0, 100 and 200 ms followed by an inactive one do not
        // enter; an unbroken run enters at the first tick from 300 ms on.
        inactiveSince = 0;
        if (activeSince == 0)
            activeSince = now;
        if (! vstMode && now - activeSince >= enterAfterNs)
            enterVstMode();
    }
    else
    {
        activeSince = 0;
        if (inactiveSince == 0)
            inactiveSince = now;
        if (vstMode && now - inactiveSince >= leaveAfterNs)
            leaveVstMode();
    }

    // Without a DAW the message thread is left alone until the monitor sees one.
    if (! vstMode && activeSince == 0)
        stopTimer();
    else if (getTimerInterval() != busyTimerMs)
        startTimer (busyTimerMs);
}

void BridgeHost::enterVstMode()
{
    // Must be read before the switch, which replaces the manager's current type and setup.
    rememberedType = manager.getCurrentAudioDeviceType();
    rememberedSetup = manager.getAudioDeviceSetup();

    BridgeDeviceSwitch::Setup applied;
    const auto error = deviceSwitch.enterBridgeDevice (manager, BridgeDeviceType::typeName,
                                                       BridgeDeviceType::deviceName, 2, applied);
    deviceSwitch.logChange (manager, utf8 ("VST 모드: 브리지 장치로"),
                            deviceSwitch.describeSetup (applied) + utf8 (" (기억한 앞 장치 ") + rememberedType
                                + ": " + deviceSwitch.describeSetup (rememberedSetup) + ")",
                            error);

    // Set even when the switch failed: otherwise the timer would try again at every tick, and
    // leaveVstMode() would not bring the old device back.
    vstMode = true;
    // Zero makes logBlockSize() report the first block size without waiting for its interval.
    lastLoggedBlock = 0;

    const auto host = hostText();
    log (utf8 ("VST 모드: ") + (host.isEmpty() ? juce::String ("DAW") : host) + utf8 (" 에 연결 (플러그인 빌드 ")
         + juce::String (endpoint.pluginBuild()) + utf8 (", 앞 장치 ") + rememberedType + " / "
         + rememberedSetup.outputDeviceName + ")" + (error.isEmpty() ? juce::String() : ": " + error));

    if (onVstModeChanged)
        onVstModeChanged (true, host);
}

void BridgeHost::leaveVstMode()
{
    vstMode = false;
    juce::String error;

    // With no remembered type there is nothing to return to, so the bridge device is closed
    // instead.
    if (rememberedType.isNotEmpty())
    {
        juce::StringArray lines;
        error = deviceSwitch.leaveBridgeDevice (manager, rememberedType, rememberedSetup, lines);
        for (const auto& line : lines)
            core::AppLog::write ("audio", line);
    }
    else
    {
        manager.closeAudioDevice();
        deviceSwitch.logChange (manager, utf8 ("VST 모드 끝: 앞 드라이버 모름, 장치를 닫음"),
                                deviceSwitch.describeSetup (rememberedSetup), {});
    }

    log (utf8 ("VST 모드 끝: 앞 장치로 돌아감 (") + rememberedType + " / " + rememberedSetup.outputDeviceName + ")"
         + (error.isEmpty() ? juce::String() : ": " + error));

    if (onVstModeChanged)
        onVstModeChanged (false, {});
}

void BridgeHost::logBlockSize (int64_t now)
{
    const int block = endpoint.lastBlockFrames();

    // A change waits until ten seconds after the last line. If 512 was logged at 0 s and the size
    // turns to 256 at 3 s, the line comes at 10 s; if it is back at 512 by then, there is none.
    if (block <= 0 || block == lastLoggedBlock || (lastLoggedBlock != 0 && now - lastBlockLogNs < blockLogIntervalNs))
        return;

    const auto prepared = utf8 (" 샘플 (준비한 최대 ") + juce::String (endpoint.blockSize()) + ")";

    if (lastLoggedBlock == 0)
        log (utf8 ("DAW 블록 크기: ") + juce::String (block) + prepared);
    else
        log (utf8 ("DAW 블록 크기 바뀜: ") + juce::String (lastLoggedBlock) + utf8 (" → ") + juce::String (block) + prepared);

    lastLoggedBlock = block;
    lastBlockLogNs = now;
}

void BridgeHost::logRefusedFormat()
{
    const int rejected = endpoint.rejectedFormats();

    // Compares counts, so several refusals between two ticks give one line.
    if (rejected == lastRejected)
        return;

    lastRejected = rejected;
    log (utf8 ("플러그인이 알린 형식을 받지 않음 (지금 형식 그대로): ") + juce::String (uint32_t (endpoint.refusedRate()))
         + " Hz, " + juce::String (uint32_t (endpoint.refusedBlock())) + utf8 (" 샘플 (받는 범위 ") + juce::String (8000)
         + "~" + juce::String (384000) + " Hz, 1~" + juce::String (maxBlockFrames) + utf8 (" 샘플)"));
}

juce::var BridgeHost::statusVar()
{
    const auto stats = endpoint.stats();

    // Outside VST mode the result is a void var rather than an object of zeros.
    if (! vstMode)
        return {};

    // The var returned below holds a reference to the object, which frees it with the last
    // reference.
    auto* status = new juce::DynamicObject();
    status->setProperty ("preparedBlock", endpoint.blockSize());
    status->setProperty ("lastBlock", endpoint.lastBlockFrames());
    status->setProperty ("dawBlocks", juce::int64 (stats.dawBlocks));
    status->setProperty ("minBlock", stats.minBlock);
    status->setProperty ("maxBlock", stats.maxBlock);
    status->setProperty ("maxGapMs", stats.maxGapMs);
    status->setProperty ("maxBacklog", stats.maxBacklog);
    status->setProperty ("backlogWakes", juce::int64 (stats.backlogWakes));
    status->setProperty ("freeRun", juce::int64 (stats.freeRun));
    status->setProperty ("skipped", juce::int64 (stats.skipped));
    status->setProperty ("realtime", endpoint.isRealtime());
    return juce::var (status);
}

juce::String BridgeHost::hostText() const
{
    return juce::String::fromUTF8 (endpoint.hostText().c_str());
}

} // namespace ravu::bridge
