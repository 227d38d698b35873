#include "bridge/host/BridgeDeviceType.h"

#include "bridge/host/BridgeHost.h"

namespace ravu::bridge
{
namespace
{
    /** The "DAW" device: the program's audio chain runs inside its process(), on the endpoint's
        worker, once per DAW block. start and stop hand it to the endpoint as its Processor.
        process() allocates nothing and takes no lock.

        A new DAW format must reach the chain through its stop and start callbacks, and the
        device manager updates its own setup in them, which only the message thread may do. So
        prepare() on the worker only counts the change; the bridge host's timer prepares the
        chain again (prepareChainAgain), and until then the worker passes silence rather than
        run a chain prepared for the old format. */
    class BridgeDevice : public juce::AudioIODevice,
                         public AppEndpoint::Processor
    {
    public:
        explicit BridgeDevice (BridgeHost& h)
            : juce::AudioIODevice (BridgeDeviceType::deviceName, BridgeDeviceType::typeName),
              host (h), endpoint (h.getEndpoint())
        {
        }

        ~BridgeDevice() override { close(); }

        juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
        juce::StringArray getInputChannelNames() override  { return { "L", "R" }; }

        juce::Array<double> getAvailableSampleRates() override
        {
            juce::Array<double> rates { 44100.0, 48000.0, 88200.0, 96000.0 };
            rates.addIfNotAlreadyThere (currentRate());
            return rates;
        }

        juce::Array<int> getAvailableBufferSizes() override
        {
            juce::Array<int> sizes { 32, 64, 128, 256, 512, 1024, 2048, 4096 };
            sizes.addIfNotAlreadyThere (getCurrentBufferSizeSamples());
            return sizes;
        }

        int getDefaultBufferSize() override { return 256; }

        juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                           double, int) override
        {
            activeInputs = keepFirstTwo (inputChannels);
            activeOutputs = keepFirstTwo (outputChannels);
            opened = true;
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
            if (newCallback == nullptr || playing)
                return;

            chainRate = currentRate();
            chainBlock = getCurrentBufferSizeSamples();
            callback = newCallback;
            newCallback->audioDeviceAboutToStart (this);
            preparedFormat = formatChanges.load();
            playing = true;
            endpoint.setProcessor (this);
        }

        void stop() override
        {
            if (! playing)
                return;

            playing = false;
            endpoint.clearProcessor();
            auto* old = callback.exchange (nullptr);
            old->audioDeviceStopped();
        }

        bool isPlaying() override { return playing; }
        juce::String getLastError() override { return {}; }

        int getCurrentBufferSizeSamples() override
        {
            const int block = endpoint.blockSize();
            return block > 0 ? block : 256;
        }

        double getCurrentSampleRate() override { return currentRate(); }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override  { return activeInputs; }
        int getOutputLatencyInSamples() override { return endpoint.lastBlockFrames(); }
        int getInputLatencyInSamples() override  { return endpoint.lastBlockFrames(); }

        //==============================================================================
        /** Counts a change only when the rate or block size differ from the chain's: starting
            the device prepared the chain for the format it had then. */
        void prepare (double rate, int block) override
        {
            if (callback.load() == nullptr || (rate == chainRate.load() && block == chainBlock.load()))
                return;

            chainRate = rate;
            chainBlock = block;
            formatChanges.fetch_add (1);
        }

        /** Message thread. The worker runs no chain while the counts differ, so the chain's
            callbacks never overlap a block. */
        bool prepareChainAgain()
        {
            const uint64_t changes = formatChanges.load();
            auto* current = callback.load();

            if (current == nullptr || changes == preparedFormat.load())
                return false;

            current->audioDeviceStopped();
            current->audioDeviceAboutToStart (this);
            preparedFormat = changes;
            return true;
        }

        void process (const float* const* inputs, float* const* outputs, int frames) override
        {
            auto* current = callback.load();

            if (current == nullptr || preparedFormat.load() != formatChanges.load())
            {
                zeroOutputs (outputs, frames, false);
                return;
            }

            const float* left = inputs[0];
            const float* right = inputs[1];

            if (host.monoFlag().load())
            {
                for (int i = 0; i < frames; ++i)
                    monoMix[i] = (left[i] + right[i]) * 0.5f;
                left = right = monoMix;
            }

            const float* deviceInputs[2] {};
            float* deviceOutputs[2] {};
            int inCount = 0, outCount = 0;
            const float* inputSources[2] = { left, right };

            for (int c = 0; c < 2; ++c)
            {
                if (activeInputs[c])
                    deviceInputs[inCount++] = inputSources[c];
                if (activeOutputs[c])
                    deviceOutputs[outCount++] = outputs[c];
            }

            current->audioDeviceIOCallbackWithContext (deviceInputs, inCount, deviceOutputs, outCount, frames, {});
            zeroOutputs (outputs, frames, true);
        }

    private:
        BridgeHost& host;
        AppEndpoint& endpoint;
        float monoMix[maxBlockFrames] {};
        std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
        std::atomic<uint64_t> formatChanges { 0 }, preparedFormat { 0 };
        std::atomic<double> chainRate { 0.0 };
        std::atomic<int> chainBlock { 0 };
        juce::BigInteger activeInputs, activeOutputs;
        bool opened = false, playing = false;

        double currentRate() const
        {
            const double rate = endpoint.sampleRate();
            return rate > 0.0 ? rate : 48000.0;
        }

        static juce::BigInteger keepFirstTwo (juce::BigInteger channels)
        {
            const int highest = channels.getHighestBit();
            if (highest > 1)
                channels.setRange (2, highest - 1, false);
            return channels;
        }

        void zeroOutputs (float* const* outputs, int frames, bool onlyInactive) const noexcept
        {
            for (int c = 0; c < 2; ++c)
                if (! onlyInactive || ! activeOutputs[c])
                    juce::FloatVectorOperations::clear (outputs[c], frames);
        }
    };
}

BridgeDeviceType::BridgeDeviceType (BridgeHost& h)
    : juce::AudioIODeviceType (typeName), host (h)
{
}

void BridgeDeviceType::scanForDevices() {}

juce::StringArray BridgeDeviceType::getDeviceNames (bool) const { return { deviceName }; }

int BridgeDeviceType::getDefaultDeviceIndex (bool) const { return 0; }

int BridgeDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    return device != nullptr ? 0 : -1;
}

bool BridgeDeviceType::hasSeparateInputsAndOutputs() const { return false; }

bool BridgeDeviceType::prepareChainAgain (juce::AudioIODevice* device)
{
    auto* bridgeDevice = dynamic_cast<BridgeDevice*> (device);
    return bridgeDevice != nullptr && bridgeDevice->prepareChainAgain();
}

juce::AudioIODevice* BridgeDeviceType::createDevice (const juce::String&, const juce::String&)
{
    return new BridgeDevice (host);
}

} // namespace ravu::bridge
