/*
 * Passes a DAW track's audio through the channel endpoint block by block and tells the endpoint,
 * four times a second, whether the track is in use. processBlock leaves the time of its last
 * block, an offline flag and the peaks in atomics; the timer reads the first two and the editor
 * takes the peaks. A track becomes active only after prepareToPlay and a first real-time block,
 * and the tick after releaseResources ends it.
 */
#include "bridge/plugin/BridgeProcessor.h"

#include "ui/plugin/AppLauncher.h"
#include "ui/plugin/BridgeEditor.h"

#include <cmath>

namespace ravu::bridge
{
namespace
{
    constexpr int auxiliaryBuses = 8;
    constexpr int64_t activeBlockAgeNs = 500 * nsPerMs;

    void raisePeak (std::atomic<float>& peak, float value) noexcept
    {
        // Load and store may be two steps because processBlock is the only writer. When a reader
        // resets the peak between them, the new value still lands and shows up in the next read.
        if (value > peak.load())
            peak.store (value);
    }

    std::string hostDescription()
    {
        const juce::String description (juce::PluginHostType().getHostDescription());
        return description == "Unknown" ? std::string() : description.toStdString();
    }
}

juce::AudioProcessor::BusesProperties BridgeProcessor::makeBuses()
{
    // The main pair comes first because the class takes bus 0 as the main bus on both sides. The
    // auxiliary buses start disabled until the host turns them on.
    auto buses = BusesProperties()
                     .withInput ("Main In", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Mix Out", juce::AudioChannelSet::stereo(), true);

    for (int n = 1; n <= auxiliaryBuses; ++n)
        buses = buses.withInput ("Aux " + juce::String (n) + " In", juce::AudioChannelSet::stereo(), false);

    for (int n = 1; n <= auxiliaryBuses; ++n)
        buses = buses.withOutput ("Aux " + juce::String (n) + " Out", juce::AudioChannelSet::stereo(), false);

    return buses;
}

float absPeak (const float* samples, int count) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

BridgeProcessor::BridgeProcessor()
    : juce::AudioProcessor (makeBuses()),
      endpoint (RAVU_BUILD_NUMBER, channelName())
{
    endpoint.setHostDescription (hostDescription());
    endpoint.setDawActive (false);
    startTimerHz (4);
}

BridgeProcessor::~BridgeProcessor()
{
    // Stopped first, so that no tick can poll an endpoint that is already disconnected.
    stopTimer();
    endpoint.disconnect();
}

const juce::String BridgeProcessor::getName() const { return "Ravu"; }

void BridgeProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int channels = getBus (false, 0) != nullptr ? getChannelCountOfBus (false, 0) : 0;
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        endpoint.setFormat (sampleRate, maximumExpectedSamplesPerBlock, channels > 1 ? channels : 1);
    }
    else
    {
        pendingRate = sampleRate;
        pendingBlock = maximumExpectedSamplesPerBlock;
        pendingChannels = channels > 1 ? channels : 1;
        // Set after the three values, so that a tick that sees the flag also finds the whole
        // format.
        formatPending = true;
    }
    prepared = true;
}

void BridgeProcessor::releaseResources()
{
    prepared = false;
}

void BridgeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    midi.clear();

    auto output = getBusBuffer (buffer, false, 0);
    const auto input = getBusBuffer (buffer, true, 0);
    const int frames = buffer.getNumSamples();
    const int outChannels = getBus (false, 0) != nullptr ? output.getNumChannels() : 0;
    const int inChannels = getBus (true, 0) != nullptr ? std::min (input.getNumChannels(), 2) : 0;

    // The auxiliary outputs share the buffer's channels with the inputs (behind a mono main
    // output the first one lies on the main input's right channel): they are cleared only once
    // the main input has been read.
    const auto clearAuxiliaryOutputs = [&]
    {
        for (int bus = 1; bus < getBusCount (false); ++bus)
            getBusBuffer (buffer, false, bus).clear();
    };

    // Returns before the time stamp below, so empty blocks do not make a track active.
    if (frames == 0 || outChannels == 0)
    {
        clearAuxiliaryOutputs();
        return;
    }

    // An offline render gets silence and does not reach the endpoint. The flag makes the timer
    // report the track inactive until a real-time block clears it.
    if (isNonRealtime())
    {
        output.clear();
        clearAuxiliaryOutputs();
        offline = true;
        return;
    }

    offline = false;
    lastBlockNs = monotonicNanos();

    // The input is measured before the endpoint writes the output, which shares its channels. With
    // a mono input first and last are the same channel, so both peaks match and the mix equals the
    // signal. Stereo samples of 0.8 and -0.8 give two peaks of 0.8 but a mono mix of 0.
    if (inChannels > 0)
    {
        const float* first = input.getReadPointer (0);
        const float* last = input.getReadPointer (inChannels - 1);
        raisePeak (inputPeaks[0], absPeak (first, frames));
        raisePeak (inputPeaks[1], absPeak (last, frames));

        float mono = 0.0f;
        for (int i = 0; i < frames; ++i)
            mono = std::max (mono, std::abs ((first[i] + last[i]) * 0.5f));
        raisePeak (monoInputPeak, mono);
    }

    const int usedOut = std::min (outChannels, 2);
    endpoint.process (inChannels > 0 ? input.getArrayOfReadPointers() : nullptr, inChannels,
                      output.getArrayOfWritePointers(), usedOut, frames);

    for (int c = 2; c < outChannels; ++c)
        output.clear (c, 0, frames);

    clearAuxiliaryOutputs();

    for (int c = 0; c < usedOut; ++c)
        raisePeak (outputPeaks[c], absPeak (output.getReadPointer (c), frames));
}

void BridgeProcessor::timerCallback()
{
    const int64_t now = monotonicNanos();
    const bool isPrepared = prepared.load();
    const bool isOffline = offline.load();

    // activeSince starts at a tick that finds a block less than 500 ms old, the time of two ticks,
    // and then holds even when blocks stop coming: only a cleared prepared flag resets it. An
    // offline render masks it in the setDawActive call without clearing it, so the track is active
    // again at the first tick after real-time blocks resume.
    if (isPrepared && ! isOffline && now - lastBlockNs.load() < activeBlockAgeNs)
    {
        if (activeSince == 0)
            activeSince = now;
    }
    else if (! isPrepared)
    {
        activeSince = 0;
    }

    // The exchange reads and clears the flag in one step, so a prepared format is handed on once,
    // ahead of the activity and the poll of the same tick.
    if (formatPending.exchange (false))
        endpoint.setFormat (pendingRate.load(), pendingBlock.load(), pendingChannels.load());
    endpoint.setDawActive (isPrepared && ! isOffline && activeSince != 0);
    endpoint.poll();
}

double BridgeProcessor::getTailLengthSeconds() const { return 0.0; }
bool BridgeProcessor::acceptsMidi() const { return true; }
bool BridgeProcessor::producesMidi() const { return true; }

juce::AudioProcessorEditor* BridgeProcessor::createEditor() { return new BridgeEditor (*this, *this); }
bool BridgeProcessor::hasEditor() const { return true; }

int BridgeProcessor::getNumPrograms() { return 1; }
int BridgeProcessor::getCurrentProgram() { return 0; }
void BridgeProcessor::setCurrentProgram (int) {}
const juce::String BridgeProcessor::getProgramName (int) { return "Default"; }
void BridgeProcessor::changeProgramName (int, const juce::String&) {}

void BridgeProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream stream (destination, false);
    stream.writeInt (int (stateCode));
    stream.writeInt (int (stateVersion));
}

void BridgeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Nothing is restored: the plug-in has no settings. The blob is only recognised.
    if (data == nullptr || sizeInBytes < 8)
        return;

    juce::MemoryInputStream stream (data, size_t (sizeInBytes), false);
    if (uint32_t (stream.readInt()) == stateCode)
        stream.readInt();
}

bool BridgeProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Input and output are judged apart, so mono in with stereo out is accepted. The main output
    // may be disabled, the main input may not. A disabled auxiliary bus has size 0 and passes.
    const auto mainIn = layouts.getMainInputChannelSet();
    const auto mainOut = layouts.getMainOutputChannelSet();

    if (mainIn != juce::AudioChannelSet::mono() && mainIn != juce::AudioChannelSet::stereo())
        return false;

    if (! mainOut.isDisabled() && mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    for (size_t bus = 1; bus < layouts.inputBuses.size(); ++bus)
        if (layouts.inputBuses.getReference (int (bus)).size() > 2)
            return false;

    for (size_t bus = 1; bus < layouts.outputBuses.size(); ++bus)
        if (layouts.outputBuses.getReference (int (bus)).size() > 2)
            return false;

    return true;
}

int BridgeProcessor::status() const { return endpoint.status(); }
juce::String BridgeProcessor::errorText() const { return juce::String::fromUTF8 (endpoint.errorText().c_str()); }
int BridgeProcessor::appSendChannels() const { return endpoint.appSendChannels(); }

int BridgeProcessor::mainInputChannels() const { return getChannelCountOfBus (true, 0); }
int BridgeProcessor::mainOutputChannels() const { return getChannelCountOfBus (false, 0); }

bool BridgeProcessor::launchApp() { return ui::AppLauncher::launch(); }

float BridgeProcessor::takeInputPeak (int channel) noexcept
{
    // Reading and resetting are one step, so a peak raised meanwhile falls into this read or the
    // next. An index outside the two slots is clamped: 5 reads slot 1 and -1 reads slot 0.
    return inputPeaks[juce::jlimit (0, 1, channel)].exchange (0.0f);
}

float BridgeProcessor::takeOutputPeak (int channel) noexcept
{
    return outputPeaks[juce::jlimit (0, 1, channel)].exchange (0.0f);
}

float BridgeProcessor::takeMonoInputPeak() noexcept
{
    return monoInputPeak.exchange (0.0f);
}

} // namespace ravu::bridge

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The framework's wrapper finds this function by its global name, calls it for a new plug-in
    // instance and owns the result.
    return new ravu::bridge::BridgeProcessor();
}
