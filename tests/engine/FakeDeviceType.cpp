/*
 * Feeds a device manager from a script held in two copies: the public one a test edits, and the
 * one taken at construction and at each scan. Names, default indices and new devices come from the
 * scanned copy, so an edit stays invisible until scanForDevices() runs. A created device keeps its
 * own copy too, so later edits and scans leave it as it was. Audio moves only when play() finds
 * such a device current and started, and then pushes one silent input block through its callback.
 */
#include "FakeDeviceType.h"

namespace ravu::test
{
namespace
{
    // Numbers from 1: "in" with a count of 2 gives "in 1" and "in 2", and a count of 0 gives an
    // empty list.
    juce::StringArray channelNames (const char* prefix, int count)
    {
        juce::StringArray names;

        for (int i = 0; i < count; ++i)
            names.add (juce::String (prefix) + " " + juce::String (i + 1));

        return names;
    }

    class FakeDevice : public juce::AudioIODevice
    {
    public:
        // A side the type did not find gets zero channels, whatever count the script holds.
        FakeDevice (const juce::String& name, const juce::String& typeName, const FakeDeviceType::Script& s, bool hasInput, bool hasOutput)
            : juce::AudioIODevice (name, typeName), script (s), inputs (hasInput ? s.inputChannels : 0), outputs (hasOutput ? s.outputChannels : 0)
        {
        }

        // Closing here gives a callback that is still attached its audioDeviceStopped().
        ~FakeDevice() override { close(); }

        juce::StringArray getOutputChannelNames() override { return channelNames ("out", outputs); }
        juce::StringArray getInputChannelNames() override { return channelNames ("in", inputs); }
        juce::Array<double> getAvailableSampleRates() override { return script.rates; }
        juce::Array<int> getAvailableBufferSizes() override { return script.bufferSizes; }
        int getDefaultBufferSize() override { return script.bufferSizes.isEmpty() ? 256 : script.bufferSizes[0]; }

        juce::String open (const juce::BigInteger& in, const juce::BigInteger& out, double sampleRate, int bufferSize) override
        {
            // Closing first means that a refused open leaves the device closed, with its former
            // callback stopped.
            close();

            if (const auto found = script.openErrors.find (getName()); found != script.openErrors.end())
                return lastError = found->second;
            // The size is looked up as requested, before a value of 0 or less is replaced by the
            // default below.
            if (const auto found = script.bufferErrors.find (bufferSize); found != script.bufferErrors.end())
                return lastError = found->second;
            // The key is the highest requested channel plus one, not the number of set bits: a
            // mask with only bit 1 set looks up 2, and an empty mask, whose highest bit is -1,
            // looks up 0.
            if (const auto found = script.inputCountErrors.find (in.getHighestBit() + 1); found != script.inputCountErrors.end())
                return lastError = found->second;

            activeInputs = in;
            // Drops requested channels the device lacks: with 2 inputs and bits 0 to 3 set, it
            // clears 4 - 2 = 2 bits from bit 2 on. The max keeps the length from going negative
            // for a shorter mask.
            activeInputs.setRange (inputs, std::max (0, in.getHighestBit() + 1 - inputs), false);
            activeOutputs = out;
            activeOutputs.setRange (outputs, std::max (0, out.getHighestBit() + 1 - outputs), false);
            rate = sampleRate > 0 ? sampleRate : 48000.0;
            buffer = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
            opened = true;
            lastError.clear();
            return {};
        }

        void close() override
        {
            stop();
            opened = false;
        }

        bool isOpen() override { return opened; }

        void start (juce::AudioIODeviceCallback* newCallback) override
        {
            // While a callback is attached, another start is ignored; stop() has to come first.
            if (newCallback == nullptr || callback != nullptr)
                return;

            // The callback prepares before it is stored, so isPlaying() is still false meanwhile
            // and play() cannot hand it a block too early.
            newCallback->audioDeviceAboutToStart (this);
            callback = newCallback;
        }

        void stop() override
        {
            // The pointer is cleared before the call, so a stop() made from inside
            // audioDeviceStopped() finds nothing to do.
            if (auto* old = std::exchange (callback, nullptr))
                old->audioDeviceStopped();
        }

        bool isPlaying() override { return callback != nullptr; }
        juce::String getLastError() override { return lastError; }
        int getCurrentBufferSizeSamples() override { return buffer; }
        double getCurrentSampleRate() override { return rate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
        int getOutputLatencyInSamples() override { return script.outputLatency; }
        int getInputLatencyInSamples() override { return script.inputLatency; }

        bool play (int frames)
        {
            if (callback == nullptr)
                return false;

            // At least one channel is allocated even when none is active, while the callback still
            // gets the true count, 0 included.
            juce::AudioBuffer<float> in (std::max (1, activeInputs.countNumberOfSetBits()), frames);
            juce::AudioBuffer<float> out (std::max (1, activeOutputs.countNumberOfSetBits()), frames);
            in.clear();
            callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), activeInputs.countNumberOfSetBits(),
                                                        out.getArrayOfWritePointers(), activeOutputs.countNumberOfSetBits(),
                                                        frames, {});
            return true;
        }

    private:
        const FakeDeviceType::Script script;
        const int inputs, outputs;
        juce::BigInteger activeInputs, activeOutputs;
        double rate = 0;
        int buffer = 0;
        bool opened = false;
        juce::String lastError;
        juce::AudioIODeviceCallback* callback = nullptr;
    };
}

FakeDeviceType::FakeDeviceType (const juce::String& name, Script initial) : juce::AudioIODeviceType (name), script (std::move (initial))
{
    // Copied from the member, because the parameter has already been moved from.
    scanned = script;
}

void FakeDeviceType::scanForDevices()
{
    scanned = script;
}

juce::StringArray FakeDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? scanned.inputs : scanned.outputs;
}

int FakeDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return forInput ? scanned.defaultInput : scanned.defaultOutput;
}

int FakeDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // Matches by name against the last scan, so a device that has since left the list gives -1, as
    // null does.
    return device == nullptr ? -1 : getDeviceNames (asInput).indexOf (device->getName());
}

juce::AudioIODevice* FakeDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    const bool hasOutput = scanned.outputs.contains (outputDeviceName);
    const bool hasInput = scanned.inputs.contains (inputDeviceName);

    if (! hasOutput && ! hasInput)
        return nullptr;

    // One device serves both sides and takes the output's name when both are found, so openErrors
    // is then matched against the output name. The caller owns it.
    return new FakeDevice (hasOutput ? outputDeviceName : inputDeviceName, getTypeName(), scanned, hasInput, hasOutput);
}

bool FakeDeviceType::play (juce::AudioDeviceManager& manager, int frames)
{
    // The cast gives null both for no device and for another type's device, so either case returns
    // false.
    auto* device = dynamic_cast<FakeDevice*> (manager.getCurrentAudioDevice());
    return device != nullptr && device->play (frames);
}

} // namespace ravu::test
