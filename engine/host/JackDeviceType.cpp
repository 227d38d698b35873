#include "engine/host/JackDeviceType.h"

#include <cstdlib>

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
    return framework->getIndexOfDevice (device, asInput);
}

bool JackDeviceType::hasSeparateInputsAndOutputs() const
{
    return framework->hasSeparateInputsAndOutputs();
}

juce::AudioIODevice* JackDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    return framework->createDevice (outputDeviceName, inputDeviceName);
}

} // namespace ravu::engine
