#include "engine/host/JackDeviceType.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include <dlfcn.h>

namespace ravu::engine
{
namespace
{
    void dropMessage (const char*) {}

    /** Hands libjack's message functions one that drops the text, before any client is opened
        (libjack prints to standard error by default, ten lines when no server runs). libjack is
        looked up at run time as the framework does, so the program runs without it. */
    void quietenLibjack()
    {
        [[maybe_unused]] static const bool done = []
        {
            void* library = dlopen ("libjack.so.0", RTLD_LAZY);

            if (library == nullptr)
                library = dlopen ("libjack.so", RTLD_LAZY);

            if (library == nullptr)
                return true;

            using SetFunction = void (*) (void (*) (const char*));

            for (const char* setter : { "jack_set_error_function", "jack_set_info_function" })
                if (auto* set = reinterpret_cast<SetFunction> (dlsym (library, setter)))
                    set (dropMessage);

            return true;   // the library stays loaded: the framework uses the same one
        }();
    }

    /** The framework's JACK device, its channels those it was opened with. The framework counts
        only connected ports as open channels and restarts the device at each connection change,
        so that a port taken off in a patchbay closed its channel, and opening it again put back
        the default connections in place of all of the user's. Here a port keeps its channel
        whatever it is connected to: one without connections is silent, as to any JACK client. */
    class JackDevice final : public juce::AudioIODevice, private juce::AudioIODeviceCallback
    {
    public:
        explicit JackDevice (std::unique_ptr<juce::AudioIODevice> device)
            : juce::AudioIODevice (device->getName(), device->getTypeName()), framework (std::move (device))
        {
        }

        ~JackDevice() override { close(); }

        juce::AudioIODevice& frameworkDevice() noexcept { return *framework; }

        juce::StringArray getOutputChannelNames() override { return framework->getOutputChannelNames(); }
        juce::StringArray getInputChannelNames() override { return framework->getInputChannelNames(); }
        juce::Array<double> getAvailableSampleRates() override { return framework->getAvailableSampleRates(); }
        juce::Array<int> getAvailableBufferSizes() override { return framework->getAvailableBufferSizes(); }
        int getDefaultBufferSize() override { return framework->getDefaultBufferSize(); }

        juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int bufferSize) override
        {
            close();

            // Set first: the framework's open tells of its connections, and the device manager
            // then reads the open channels back into the very setup these arguments refer to.
            openInputs = within (inputs, getInputChannelNames().size());
            openOutputs = within (outputs, getOutputChannelNames().size());
            const auto wantedInputs = openInputs, wantedOutputs = openOutputs;
            auto error = framework->open (wantedInputs, wantedOutputs, rate, bufferSize);

            if (error.isNotEmpty())
                openInputs = openOutputs = {};

            return error;
        }

        void close() override
        {
            stop();
            framework->close();
            openInputs = openOutputs = {};
        }

        bool isOpen() override { return framework->isOpen(); }

        void start (juce::AudioIODeviceCallback* newCallback) override
        {
            if (! isOpen() || newCallback == user.load())
                return;

            stop();

            if (newCallback == nullptr)
                return;

            user.store (newCallback);
            const juce::ScopedValueSetter<bool> ours (starting, true);
            framework->start (this);
        }

        void stop() override
        {
            if (user.load() == nullptr)
                return;

            framework->stop();

            if (auto* stopped = user.exchange (nullptr))
                stopped->audioDeviceStopped();
        }

        bool isPlaying() override { return user.load() != nullptr && framework->isPlaying(); }
        juce::String getLastError() override { return framework->getLastError(); }
        int getCurrentBufferSizeSamples() override { return framework->getCurrentBufferSizeSamples(); }
        double getCurrentSampleRate() override { return framework->getCurrentSampleRate(); }
        int getCurrentBitDepth() override { return framework->getCurrentBitDepth(); }
        juce::BigInteger getActiveOutputChannels() const override { return openOutputs; }
        juce::BigInteger getActiveInputChannels() const override { return openInputs; }
        int getOutputLatencyInSamples() override { return framework->getOutputLatencyInSamples(); }
        int getInputLatencyInSamples() override { return framework->getInputLatencyInSamples(); }
        int getXRunCount() const noexcept override { return framework->getXRunCount(); }

    private:
        // JACK's largest period; a block past what the buffers hold is given as silence.
        static constexpr int mostFrames = 8192;

        std::unique_ptr<juce::AudioIODevice> framework;
        juce::BigInteger openInputs, openOutputs;
        std::atomic<juce::AudioIODeviceCallback*> user { nullptr };
        bool starting = false;   // inside a start of ours, as against the framework's own restart

        // Written only while the framework calls no block: at the start of ours or of its own.
        std::vector<int> inputFrom, outputTo;   // each open channel's place among the connected ones, or -1
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
        juce::AudioBuffer<float> silence, spare;

        static juce::BigInteger within (const juce::BigInteger& channels, int count)
        {
            auto kept = channels;
            kept.setRange (count, std::max (0, kept.getHighestBit() + 1 - count), false);
            return kept;
        }

        /** For each open channel, its place among the channels that the framework hands over. */
        static std::vector<int> placesOf (const juce::BigInteger& open, const juce::BigInteger& connected)
        {
            std::vector<int> places;

            for (int channel = 0, handed = 0; channel <= open.getHighestBit(); ++channel)
            {
                if (open[channel])
                    places.push_back (connected[channel] ? handed : -1);

                handed += connected[channel] ? 1 : 0;
            }

            return places;
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override
        {
            inputFrom = placesOf (openInputs, framework->getActiveInputChannels());
            outputTo = placesOf (openOutputs, framework->getActiveOutputChannels());
            inputs.assign (inputFrom.size(), nullptr);
            outputs.assign (outputTo.size(), nullptr);
            const auto frames = std::max (mostFrames, framework->getCurrentBufferSizeSamples());
            silence.setSize (1, frames);
            silence.clear();
            spare.setSize (std::max (1, int (outputTo.size())), frames);

            if (starting)
                user.load()->audioDeviceAboutToStart (this);
        }

        // The framework restarts the device on the message thread after a connection change,
        // unseen here: the channels stand. A stop from elsewhere is the server going away.
        void audioDeviceStopped() override
        {
            if (! juce::MessageManager::existsAndIsCurrentThread())
                if (auto* stopped = user.exchange (nullptr))
                    stopped->audioDeviceStopped();
        }

        void audioDeviceError (const juce::String& message) override
        {
            if (auto* u = user.load())
                u->audioDeviceError (message);
        }

        void audioDeviceIOCallbackWithContext (const float* const* connectedInputs, int numInputs, float* const* connectedOutputs, int numOutputs,
                                               int frames, const juce::AudioIODeviceCallbackContext& context) override
        {
            // The framework counts the connected channels of a block apart from the map made at the
            // start: a patch change while playing, or a port without a buffer, hands over fewer.
            // A channel past those it handed is silence, never a pointer it did not give.
            if (frames > silence.getNumSamples())
            {
                for (int i = 0; i < numOutputs; ++i)
                    juce::FloatVectorOperations::clear (connectedOutputs[i], frames);

                return;
            }

            for (size_t i = 0; i < inputs.size(); ++i)
                inputs[i] = inputFrom[i] >= 0 && inputFrom[i] < numInputs ? connectedInputs[inputFrom[i]] : silence.getReadPointer (0);

            for (size_t i = 0; i < outputs.size(); ++i)
                outputs[i] = outputTo[i] >= 0 && outputTo[i] < numOutputs ? connectedOutputs[outputTo[i]] : spare.getWritePointer (int (i));

            if (auto* u = user.load())
                u->audioDeviceIOCallbackWithContext (inputs.data(), int (inputs.size()), outputs.data(), int (outputs.size()), frames, context);
        }
    };
}

std::unique_ptr<juce::AudioIODeviceType> JackDeviceType::create()
{
    std::unique_ptr<juce::AudioIODeviceType> framework (juce::AudioIODeviceType::createAudioIODeviceType_JACK());

    if (framework == nullptr)
        return {};

    // The framework's clients ask for no server start; this covers every other way in.
    setenv ("JACK_NO_START_SERVER", "1", 1);
    return std::unique_ptr<juce::AudioIODeviceType> (new JackDeviceType (std::move (framework)));
}

JackDeviceType::JackDeviceType (std::unique_ptr<juce::AudioIODeviceType> type)
    : juce::AudioIODeviceType (type->getTypeName()), framework (std::move (type))
{
    framework->addListener (this);
}

JackDeviceType::~JackDeviceType()
{
    stopTimer();
    framework->removeListener (this);
}

void JackDeviceType::scanForDevices()
{
    quietenLibjack();
    framework->scanForDevices();

    if (listsDevices())
    {
        serverSeen = true;
        stopTimer();
    }
    else if (serverSeen && ! isTimerRunning())
    {
        startTimer (serverLookMs);
    }
}

void JackDeviceType::expectServer()
{
    serverSeen = true;
    scanForDevices();
}

void JackDeviceType::timerCallback()
{
    scanForDevices();

    if (listsDevices())
        callDeviceChangeListeners();
}

bool JackDeviceType::listsDevices() const
{
    return ! (framework->getDeviceNames (false).isEmpty() && framework->getDeviceNames (true).isEmpty());
}

juce::StringArray JackDeviceType::getDeviceNames (bool wantInputNames) const
{
    return framework->getDeviceNames (wantInputNames);
}

int JackDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return framework->getDefaultDeviceIndex (forInput);
}

int JackDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    if (auto* ours = dynamic_cast<JackDevice*> (device))
        device = &ours->frameworkDevice();

    return framework->getIndexOfDevice (device, asInput);
}

bool JackDeviceType::hasSeparateInputsAndOutputs() const
{
    return framework->hasSeparateInputsAndOutputs();
}

juce::AudioIODevice* JackDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    std::unique_ptr<juce::AudioIODevice> device (framework->createDevice (outputDeviceName, inputDeviceName));
    return device != nullptr ? new JackDevice (std::move (device)) : nullptr;
}

} // namespace ravu::engine
