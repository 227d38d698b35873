/*
 * Opens, changes, restores and describes the audio device through the framework's device manager,
 * which holds the state. The settings page's driver, device and buffer changes share one path:
 * remember the setup in use, apply the new one with empty fields filled where needed, log it, and
 * go back if an error left nothing open. At start, a saved setup without device names or of the
 * bridge's type is dropped and the default devices open instead. Entering and leaving the bridge
 * device apply setups without marking them as the user's choice.
 */
#include "engine/host/AudioDeviceSetup.h"

#include "engine/host/JackDeviceType.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"

namespace ravu::core::audiosetup
{
namespace
{
    // Used where a setup has no rate or buffer size, and as the wish for default devices; one such
    // buffer lasts 256 / 48000 s, about 5.3 ms.
    constexpr double preferredRate = 48000.0;
    constexpr int preferredBuffer = 256;
    // Wished sizes; bufferSizeChoices replaces each with the nearest one the open device offers.
    const int bufferSizeTargets[] = { 64, 128, 256, 512 };

    /** The driver types in the order the settings page offers them, with their labels. */
    struct Driver
    {
        const char* typeName;
        const char* label;
    };

    const Driver drivers[] = {
        { "JACK", "JACK (저지연)" },
        { "ALSA", "ALSA" },
    };

    const char* const lowLatencyType = "JACK";
    const char* const sharedType = "ALSA";

    using core::text::utf8;

    const juce::String dot = utf8 (" · ");

    juce::String quoted (const juce::String& name)
    {
        return "'" + name + "'";
    }

    juce::String channelText (const juce::BigInteger& mask, bool useDefault, bool withMask)
    {
        // A setup on default channels says so, as its mask need not be what gets opened. Otherwise
        // channels 0 and 1 give "2 (11)" with the mask and "2" without.
        if (useDefault)
            return utf8 ("기본");

        auto text = juce::String (mask.countNumberOfSetBits());
        return withMask ? text + " (" + mask.toString (2) + ")" : text;
    }

    /** The target text of the settings page's changes: the setup and what was filled in. */
    juce::String targetOf (const Setup& setup, const juce::String& note)
    {
        return describeSetup (setup) + (note.isNotEmpty() ? " (" + note + ")" : juce::String());
    }

    bool isDeviceSetup (const juce::XmlElement* element)
    {
        return element != nullptr && element->hasTagName ("DEVICESETUP");
    }

    /** The setup with the channels it holds made explicit, so that opening it does not depend on
        the channel counts the manager needs for its default channels. */
    Setup withExplicitChannels (Setup setup)
    {
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        return setup;
    }

    /** Makes typeName current so that the setup applied next is the only open of a device: the
        framework's type switch opens that type's last or default devices for the channels it
        needs (and pauses 1.5 s after closing an open one). Applying no channels to the open
        device first stops it and leaves none needed: the switch then opens nothing, or only the
        type's last explicit setup, which the same setup applied next finds open already. */
    void switchTypeUnopened (juce::AudioDeviceManager& manager, const juce::String& typeName)
    {
        if (manager.getCurrentAudioDevice() != nullptr)
        {
            auto none = withExplicitChannels (manager.getAudioDeviceSetup());
            // The names stay, so the manager works on the open device with zero channels instead
            // of going to another one.
            none.inputChannels.clear();
            none.outputChannels.clear();
            manager.setAudioDeviceSetup (none, false);
            manager.closeAudioDevice();
        }

        // False: this is not the user's choice, so it leaves the setup to be saved alone.
        manager.setCurrentAudioDeviceType (typeName, false);
    }
}

//==============================================================================
juce::StringArray driverNames (juce::AudioDeviceManager& manager)
{
    juce::StringArray names;

    for (const auto& driver : drivers)
        if (findDriver (manager, driver.typeName) != nullptr)
            names.add (driver.typeName);

    return names;
}

juce::String driverLabel (const juce::String& typeName)
{
    for (const auto& driver : drivers)
        if (typeName == driver.typeName)
            return utf8 (driver.label);

    return typeName;
}

// The framework closes the device in use before it tries a new choice, and a choice that fails
// leaves none open: the program would go silent.
void reopenAfterFailure (juce::AudioDeviceManager& manager, const juce::String& previousType, const Setup& previous,
                         bool wasOpen, const juce::String& error)
{
    // Nothing to go back to, or no need: the change worked, no device was open before, one is open
    // now, or the remembered setup names none, and applying that would close instead of open.
    if (error.isEmpty() || ! wasOpen || manager.getCurrentAudioDevice() != nullptr
        || (previous.inputDeviceName.isEmpty() && previous.outputDeviceName.isEmpty()))
        return;

    // With nothing open, the framework's type switch does not pause.
    if (manager.getCurrentAudioDeviceType() != previousType)
        manager.setCurrentAudioDeviceType (previousType, false);
    (void) manager.setAudioDeviceSetup (previous, false);
}

juce::String setDriver (juce::AudioDeviceManager& manager, const juce::String& typeName)
{
    const auto previousType = manager.getCurrentAudioDeviceType();
    if (typeName == previousType)
        return {};

    // Read before the switch, which can replace the manager's setup with the new type's.
    const auto previous = manager.getAudioDeviceSetup();
    const bool wasOpen = manager.getCurrentAudioDevice() != nullptr;
    auto* type = findDriver (manager, typeName);
    if (type != nullptr)
        type->scanForDevices();

    manager.setCurrentAudioDeviceType (typeName, true);

    // The switch keeps the reason why the type's devices did not open to itself: asked again, the
    // manager gives it. A type without any device says so on the page by itself.
    juce::String error;
    // The second try is made only when the type really became current and lists a device. With an
    // empty list the error stays empty, reopenAfterFailure does nothing and the new type stays
    // selected.
    if (manager.getCurrentAudioDevice() == nullptr && manager.getCurrentAudioDeviceType() == typeName && type != nullptr
        && (type->getDeviceNames (true).size() > 0 || type->getDeviceNames (false).size() > 0))
    {
        auto setup = manager.getAudioDeviceSetup();
        // A setup without names would be accepted as a wish for no device, so default names go in
        // before the manager is asked again.
        fillEmptySetup (manager, setup);
        error = manager.setAudioDeviceSetup (setup, true);
        // reopenAfterFailure acts only on an error text, so a silent failure gets one here.
        if (error.isEmpty() && manager.getCurrentAudioDevice() == nullptr)
            error = utf8 ("장치가 열리지 않음");
    }
    logChange (manager, utf8 ("설정 › 오디오: 드라이버 바꿈"), typeName + utf8 ("의 기본 장치"), error);
    reopenAfterFailure (manager, previousType, previous, wasOpen, error);
    return error;
}

juce::String setDevices (juce::AudioDeviceManager& manager, const juce::String& inputName, const juce::String& outputName)
{
    const auto previous = manager.getAudioDeviceSetup();
    const bool wasOpen = manager.getCurrentAudioDevice() != nullptr;
    auto setup = previous;
    auto* type = manager.getCurrentDeviceTypeObject();

    // With separate sides, an empty argument keeps that side's present device. A missing type is
    // treated the same way.
    if (type == nullptr || type->hasSeparateInputsAndOutputs())
    {
        if (inputName.isNotEmpty())
            setup.inputDeviceName = inputName;

        if (outputName.isNotEmpty())
            setup.outputDeviceName = outputName;
    }
    else
    {
        // One device serves both sides here, so the side that changed decides. With "A" in use,
        // input "B" and output "A" give "B"; when both are new the output wins; when both are
        // empty, fillEmptySetup picks the default.
        const auto name = outputName.isNotEmpty() && outputName != setup.outputDeviceName ? outputName
                          : inputName.isNotEmpty()                                          ? inputName
                                                                                            : outputName;
        setup.inputDeviceName = setup.outputDeviceName = name;
    }

    // The old channel masks belong to the previous device and may not fit the new one, so the
    // manager chooses.
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;

    if (setup.sampleRate <= 0)
        setup.sampleRate = preferredRate;

    const auto note = fillEmptySetup (manager, setup);
    const auto error = manager.setAudioDeviceSetup (setup, true);
    logChange (manager, utf8 ("설정 › 오디오: 장치 바꿈"), targetOf (setup, note), error);
    reopenAfterFailure (manager, manager.getCurrentAudioDeviceType(), previous, wasOpen, error);
    return error;
}

juce::Array<int> bufferSizeChoices (juce::AudioDeviceManager& manager)
{
    juce::Array<int> available;

    if (auto* device = manager.getCurrentAudioDevice())
        available = device->getAvailableBufferSizes();

    juce::Array<int> choices;

    for (const auto wanted : bufferSizeTargets)
    {
        auto chosen = wanted;

        if (! available.isEmpty())
        {
            // The search starts at the first size, and on a tie the size listed earlier stays. A
            // device offering 128, 480 and 1024 gives 128 for 64, 128 and 256, and 480 for 512, so
            // the page gets two choices.
            chosen = available.getFirst();

            for (const auto size : available)
                if (std::abs (size - wanted) < std::abs (chosen - wanted))
                    chosen = size;
        }

        choices.addIfNotAlreadyThere (chosen);
    }

    choices.sort();
    return choices;
}

int currentBufferSize (juce::AudioDeviceManager& manager)
{
    // The device may run at another size than the setup asked for, so its own value comes first.
    // With none open, the setup's can be 0, meaning none was set.
    if (auto* device = manager.getCurrentAudioDevice())
        return device->getCurrentBufferSizeSamples();

    return manager.getAudioDeviceSetup().bufferSize;
}

juce::String setBufferSize (juce::AudioDeviceManager& manager, int samples)
{
    const auto previous = manager.getAudioDeviceSetup();
    const bool wasOpen = manager.getCurrentAudioDevice() != nullptr;
    auto setup = previous;
    setup.bufferSize = samples;
    juce::String note;

    // Without names the manager would open nothing. Names that are present stay, even if their
    // device isn't open at the moment.
    if (manager.getCurrentAudioDevice() == nullptr && setup.inputDeviceName.isEmpty() && setup.outputDeviceName.isEmpty())
        note = fillEmptySetup (manager, setup);

    const auto error = manager.setAudioDeviceSetup (setup, true);
    logChange (manager, utf8 ("설정 › 오디오: 버퍼 바꿈"), targetOf (setup, note), error);
    reopenAfterFailure (manager, manager.getCurrentAudioDeviceType(), previous, wasOpen, error);
    return error;
}

bool hasDriverPanel (juce::AudioDeviceManager& manager)
{
    auto* device = manager.getCurrentAudioDevice();
    return device != nullptr && device->hasControlPanel();
}

void showDriverPanel (juce::AudioDeviceManager& manager)
{
    auto* device = manager.getCurrentAudioDevice();

    // showControlPanel returns true when the device has to be opened again to take up the panel's
    // changes.
    if (device == nullptr || ! device->showControlPanel())
        return;

    // This deletes the device, so the pointer above must not be used from here on; the restart
    // opens the last setup again.
    manager.closeAudioDevice();
    manager.restartLastAudioDevice();
    logChange (manager, utf8 ("설정 › 오디오: 드라이버 설정 창 뒤 다시 엶"), describeSetup (manager.getAudioDeviceSetup()), {});
}

//==============================================================================
juce::String defaultDriver (juce::AudioDeviceManager& manager)
{
    // JACK is chosen only if a fresh scan finds an output device; otherwise ALSA is the answer,
    // whether or not it lists devices.
    if (auto* jack = findDriver (manager, lowLatencyType))
    {
        jack->scanForDevices();

        if (! jack->getDeviceNames (false).isEmpty())
            return lowLatencyType;
    }

    return sharedType;
}

void addDriverTypes (juce::AudioDeviceManager& manager)
{
    // Adding types before the manager is first used keeps it from creating the framework's own
    // set, as it does that only while its list is empty. restoreDeviceSetup needs this JACK type
    // for its cast.
    if (auto jack = engine::JackDeviceType::create())
        manager.addAudioDeviceType (std::move (jack));

    if (auto* alsa = juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
        manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (alsa));
}

RestoreResult restoreAtStart (juce::AudioDeviceManager& manager, juce::PropertySet& deviceSettings, bool inputAllowed)
{
    const auto saved = deviceSettings.getXmlValue (savedSetupKey);
    // Without permission for input, 0 input channels are asked for. The driver type is chosen in a
    // callback, so defaultDriver's scan runs only if no saved setup is used.
    auto result = restoreDeviceSetup (manager, inputAllowed ? 2 : 0, 2, saved.get(),
                                      [&manager] { manager.setCurrentAudioDeviceType (defaultDriver (manager), false); },
                                      utf8 ("켤 때"), bridgeTypeName);

    for (const auto& line : result.lines)
        AppLog::write ("audio", line);

    // Otherwise the next start would meet and drop the same setup again.
    if (result.droppedSaved)
        deviceSettings.removeValue (savedSetupKey);

    return result;
}

RestoreResult restoreDeviceSetup (juce::AudioDeviceManager& manager, int inputs, int outputs, const juce::XmlElement* saved,
                                  const std::function<void()>& beforeDefault, const juce::String& context,
                                  const juce::String& bridgeTypeName)
{
    RestoreResult result;
    const juce::XmlElement* used = saved;

    // The framework takes a setup without names as no device and reports no error, so its own
    // fallback to the defaults would not set in.
    if (isDeviceSetup (saved) && ! hasDeviceNames (saved))
    {
        result.droppedSaved = true;
        result.lines.add (context + utf8 (": 저장된 장치 설정의 입력·출력 이름이 비어 있어 저장값 없이 기본 장치로 엶 (저장값 ")
                          + describeSavedSetup (saved) + ")");
        used = nullptr;
    }
    else if (isDeviceSetup (saved) && bridgeTypeName.isNotEmpty() && saved->getStringAttribute ("deviceType") == bridgeTypeName)
    {
        // The bridge device is for VST mode, so it isn't reopened from the saved setup. An empty
        // bridgeTypeName switches this check off.
        result.droppedSaved = true;
        result.lines.add (context + utf8 (": 저장된 장치 설정이 VST 모드의 브리지 장치라 저장값 없이 기본 장치로 엶 (저장값 ")
                          + describeSavedSetup (saved) + ")");
        used = nullptr;
    }

    // Must come before initialise, which opens the default devices of the type that is current
    // then.
    if (used == nullptr && beforeDefault)
        beforeDefault();

    // A saved setup on a JACK server that is not running yet opens the defaults: its server is
    // looked for, so that the device watch can go over to it once it runs.
    if (used != nullptr && used->getStringAttribute ("deviceType") == lowLatencyType)
        if (auto* jack = dynamic_cast<engine::JackDeviceType*> (findDriver (manager, lowLatencyType)))
            jack->expectServer();

    Setup preferred;
    preferred.sampleRate = preferredRate;
    preferred.bufferSize = preferredBuffer;
    preferred.useDefaultInputChannels = preferred.useDefaultOutputChannels = true;
    // The true lets the manager fall back to default devices when the saved ones don't open.
    result.error = manager.initialise (inputs, outputs, used, true, {}, &preferred);

    const auto channels = utf8 (" · 입력 채널 ") + juce::String (inputs) + utf8 (" · 출력 채널 ") + juce::String (outputs);
    const auto target = used != nullptr
                            ? utf8 ("저장값 ") + describeSavedSetup (used) + channels
                            : utf8 ("기본 장치 (") + manager.getCurrentAudioDeviceType() + ", " + describeSetup (preferred) + ")" + channels;
    // Written after the opening, so the line shows the device that is really open, which may not
    // be the saved one.
    result.lines.add (describeChange (manager, context, target, result.error));
    return result;
}

bool saveBufferSize (juce::AudioDeviceManager& manager, juce::XmlElement& saved)
{
    // The framework leaves the size out of its saved element when it equals the device's default.
    // It is added only for the device that is open now; isOpenDeviceOf also makes sure there is
    // one to ask below.
    if (! saved.hasTagName ("DEVICESETUP") || saved.hasAttribute ("audioDeviceBufferSize") || ! isOpenDeviceOf (manager, saved))
        return false;

    const auto size = manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples();

    if (size <= 0)
        return false;

    saved.setAttribute ("audioDeviceBufferSize", size);
    return true;
}

juce::String enterBridgeDevice (juce::AudioDeviceManager& manager, const juce::String& typeName, const juce::String& deviceName,
                                int channels, Setup& applied)
{
    switchTypeUnopened (manager, typeName);
    applied = manager.getAudioDeviceSetup();
    applied.inputDeviceName = applied.outputDeviceName = deviceName;
    applied.useDefaultInputChannels = applied.useDefaultOutputChannels = false;
    // setRange only adds bits, so left-over ones must go first. With 2 channels both masks become
    // 11.
    applied.inputChannels.clear();
    applied.outputChannels.clear();
    applied.inputChannels.setRange (0, channels, true);
    applied.outputChannels.setRange (0, channels, true);
    // False keeps the bridge from being recorded as the user's chosen device. On failure, applied
    // still holds what was asked for.
    return manager.setAudioDeviceSetup (applied, false);
}

juce::String leaveBridgeDevice (juce::AudioDeviceManager& manager, const juce::String& previousType, const Setup& previous,
                                juce::StringArray& lines)
{
    const bool remembersDevice = previous.inputDeviceName.isNotEmpty() || previous.outputDeviceName.isNotEmpty();

    if (remembersDevice)
    {
        switchTypeUnopened (manager, previousType);
    }
    else
    {
        // Nothing is applied after this switch, so the device it opens by itself is the one kept;
        // closing first spares the pause.
        manager.closeAudioDevice();
        manager.setCurrentAudioDeviceType (previousType, false);
    }

    lines.add (describeChange (manager, utf8 ("VST 모드 끝: 앞 드라이버로"), previousType + utf8 (" 의 마지막 장치"), {}));

    // Applying a setup without names would close the device just opened.
    if (! remembersDevice)
    {
        lines.add (utf8 ("VST 모드 끝: 기억한 앞 설정의 입력·출력 이름이 비어 있어 (들어갈 때 장치가 열려 있지 않았다) 넣지 않고 방금 연 장치를 둠 → ")
                   + describeOpenDevice (manager));
        return {};
    }

    const auto error = manager.setAudioDeviceSetup (withExplicitChannels (previous), false);
    lines.add (describeChange (manager, utf8 ("VST 모드 끝: 기억한 앞 장치 설정으로"), describeSetup (previous), error));

    // Also returns here when there is an error but some device is open: the defaults are tried
    // only when nothing is.
    if (manager.getCurrentAudioDevice() != nullptr)
        return error;

    // resolveSetup swaps a name that is no longer listed for the type's default device; a side
    // without a name stays without one.
    const auto fallback = withExplicitChannels (resolveSetup (manager, previous));

    if (fallback.inputDeviceName.isNotEmpty() || fallback.outputDeviceName.isNotEmpty())
    {
        const auto fallbackError = manager.setAudioDeviceSetup (fallback, false);
        lines.add (describeChange (manager, utf8 ("VST 모드 끝: 앞 장치를 열지 못해 기본 장치로 (돌아오면 앞 장치로)"),
                                   describeSetup (fallback), fallbackError));
    }
    else
    {
        lines.add (utf8 ("VST 모드 끝: 앞 장치를 열지 못했고 열 수 있는 기본 장치가 없음 → ") + describeOpenDevice (manager));
    }

    // The remembered setup's error is returned, whether or not the default device opened.
    return error;
}

//==============================================================================
juce::AudioIODeviceType* findDriver (juce::AudioDeviceManager& manager, const juce::String& typeName)
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == typeName)
            return type;

    return nullptr;
}

juce::String defaultDeviceName (juce::AudioDeviceManager& manager, bool input)
{
    auto* type = manager.getCurrentDeviceTypeObject();

    if (type == nullptr)
        return {};

    const auto names = type->getDeviceNames (input);

    if (names.isEmpty())
        return {};

    // An index outside the list, such as -1, falls back to the first name.
    const auto index = type->getDefaultDeviceIndex (input);
    return juce::isPositiveAndBelow (index, names.size()) ? names[index] : names[0];
}

juce::String resolveDeviceName (juce::AudioDeviceManager& manager, const juce::String& name, bool input)
{
    // An empty name means the side is unused and stays so; fillEmptySetup is the one that puts a
    // device there.
    if (name.isEmpty())
        return {};

    auto* type = manager.getCurrentDeviceTypeObject();

    if (type != nullptr && type->getDeviceNames (input).contains (name))
        return name;

    return defaultDeviceName (manager, input);
}

Setup resolveSetup (juce::AudioDeviceManager& manager, const Setup& setup)
{
    auto resolved = setup;
    resolved.inputDeviceName = resolveDeviceName (manager, setup.inputDeviceName, true);
    resolved.outputDeviceName = resolveDeviceName (manager, setup.outputDeviceName, false);

    if (resolved.sampleRate <= 0)
        resolved.sampleRate = preferredRate;

    if (resolved.bufferSize < 1)
        resolved.bufferSize = preferredBuffer;

    return resolved;
}

juce::String fillEmptySetup (juce::AudioDeviceManager& manager, Setup& setup)
{
    juce::StringArray notes;
    auto* type = manager.getCurrentDeviceTypeObject();

    // Each side is filled on its own, so a setup naming only an output gains the default input.
    if (type != nullptr && type->hasSeparateInputsAndOutputs())
    {
        if (setup.inputDeviceName.isEmpty())
            if (const auto name = defaultDeviceName (manager, true); name.isNotEmpty())
            {
                setup.inputDeviceName = name;
                notes.add (utf8 ("입력 ") + quoted (name));
            }

        if (setup.outputDeviceName.isEmpty())
            if (const auto name = defaultDeviceName (manager, false); name.isNotEmpty())
            {
                setup.outputDeviceName = name;
                notes.add (utf8 ("출력 ") + quoted (name));
            }
    }
    else if (type != nullptr && setup.inputDeviceName.isEmpty() && setup.outputDeviceName.isEmpty())
    {
        // A type with one device for both sides takes the default output, or the default input
        // where no output is listed. If just one name is empty, both stay as they are.
        auto name = defaultDeviceName (manager, false);

        if (name.isEmpty())
            name = defaultDeviceName (manager, true);

        if (name.isNotEmpty())
        {
            setup.inputDeviceName = setup.outputDeviceName = name;
            notes.add (utf8 ("입력·출력 ") + quoted (name));
        }
    }

    if (setup.sampleRate <= 0)
    {
        setup.sampleRate = preferredRate;
        notes.add (juce::String (int (preferredRate)) + " Hz");
    }

    if (setup.bufferSize < 1)
    {
        setup.bufferSize = preferredBuffer;
        notes.add (utf8 ("버퍼 ") + juce::String (preferredBuffer));
    }

    // Empty when nothing was missing; targetOf then leaves the brackets out.
    return notes.isEmpty() ? juce::String() : utf8 ("비어 있던 곳을 채움: ") + notes.joinIntoString (", ");
}

bool isOpenDeviceOf (juce::AudioDeviceManager& manager, const juce::XmlElement& element)
{
    if (manager.getCurrentAudioDevice() == nullptr)
        return false;

    // Compared with the manager's setup, since the device itself has one name while the setup has
    // one for each side.
    const auto setup = manager.getAudioDeviceSetup();
    return element.getStringAttribute ("deviceType") == manager.getCurrentAudioDeviceType()
           && element.getStringAttribute ("audioInputDeviceName") == setup.inputDeviceName
           && element.getStringAttribute ("audioOutputDeviceName") == setup.outputDeviceName;
}

bool sameDeviceNames (const Setup& a, const Setup& b)
{
    return a.inputDeviceName == b.inputDeviceName && a.outputDeviceName == b.outputDeviceName;
}

std::unique_ptr<juce::XmlElement> makeDeviceSetupXml (const juce::String& typeName, const Setup& setup)
{
    // The tag and attribute names are the ones the framework reads when it opens a saved setup.
    auto element = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    element->setAttribute ("deviceType", typeName);
    element->setAttribute ("audioOutputDeviceName", setup.outputDeviceName);
    element->setAttribute ("audioInputDeviceName", setup.inputDeviceName);

    if (setup.sampleRate > 0)
        element->setAttribute ("audioDeviceRate", setup.sampleRate);

    if (setup.bufferSize > 0)
        element->setAttribute ("audioDeviceBufferSize", setup.bufferSize);

    // A missing channel attribute is read back as default channels, so a mask is written only for
    // explicit ones. It is in base 2: channels 0 and 1 give 11.
    if (! setup.useDefaultInputChannels)
        element->setAttribute ("audioDeviceInChans", setup.inputChannels.toString (2));

    if (! setup.useDefaultOutputChannels)
        element->setAttribute ("audioDeviceOutChans", setup.outputChannels.toString (2));

    return element;
}

bool hasDeviceNames (const juce::XmlElement* element)
{
    if (! isDeviceSetup (element))
        return false;

    // audioDeviceName is the framework's form with one name for both sides. One name of the three
    // is enough, as a setup can have only an input or an output.
    for (const auto* attribute : { "audioDeviceName", "audioInputDeviceName", "audioOutputDeviceName" })
        if (element->getStringAttribute (attribute).isNotEmpty())
            return true;

    return false;
}

//==============================================================================
juce::String describeRate (double rate)
{
    // Rounded to whole hertz: 44099.6 reads 44100 Hz. 0 means the rate is left to the device.
    return rate > 0 ? juce::String (juce::roundToInt (rate)) + " Hz" : utf8 ("샘플레이트 장치 기본");
}

juce::String describeSetup (const Setup& setup)
{
    return utf8 ("입력 ") + quoted (setup.inputDeviceName) + utf8 (" · 출력 ") + quoted (setup.outputDeviceName) + dot
           + describeRate (setup.sampleRate) + utf8 (" · 버퍼 ")
           + (setup.bufferSize >= 1 ? juce::String (setup.bufferSize) : utf8 ("장치 기본"))
           + utf8 (" · 입력 채널 ") + channelText (setup.inputChannels, setup.useDefaultInputChannels, true)
           + utf8 (" · 출력 채널 ") + channelText (setup.outputChannels, setup.useDefaultOutputChannels, false);
}

juce::String describeOpenDevice (juce::AudioDeviceManager& manager)
{
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr)
        return utf8 ("열린 장치 없음 (") + manager.getCurrentAudioDeviceType() + ")";

    // Only the names come from the setup. Rate, size and channel counts are the device's own, so
    // they show where it differs from what was asked.
    const auto setup = manager.getAudioDeviceSetup();
    return device->getTypeName() + utf8 (" · 입력 ") + quoted (setup.inputDeviceName) + utf8 (" · 출력 ")
           + quoted (setup.outputDeviceName) + dot + describeRate (device->getCurrentSampleRate()) + dot
           + juce::String (device->getCurrentBufferSizeSamples()) + utf8 (" 샘플")
           + utf8 (" · 입력 채널 ") + juce::String (device->getActiveInputChannels().countNumberOfSetBits())
           + utf8 (" · 출력 채널 ") + juce::String (device->getActiveOutputChannels().countNumberOfSetBits())
           + (device->isPlaying() ? juce::String() : utf8 (" · 멈춤"));
}

juce::String describeDevice (juce::AudioIODevice& device)
{
    return device.getTypeName() + " " + quoted (device.getName()) + dot + describeRate (device.getCurrentSampleRate()) + dot
           + juce::String (device.getCurrentBufferSizeSamples()) + utf8 (" 샘플")
           + utf8 (" · 입력 채널 ") + juce::String (device.getActiveInputChannels().countNumberOfSetBits())
           + utf8 (" · 출력 채널 ") + juce::String (device.getActiveOutputChannels().countNumberOfSetBits());
}

juce::StringArray describeDeviceList (juce::AudioDeviceManager& manager)
{
    juce::StringArray lines;

    for (auto* type : manager.getAvailableDeviceTypes())
    {
        auto side = [type] (bool input)
        {
            const auto names = type->getDeviceNames (input);
            auto text = (input ? utf8 ("입력 ") : utf8 (" · 출력 ")) + juce::String (names.size()) + utf8 ("개");

            if (names.isEmpty())
                return text;

            juce::StringArray quotedNames;

            for (const auto& name : names)
                quotedNames.add (quoted (name));

            // The same rule as defaultDeviceName, applied to each type and not just the current
            // one.
            const auto index = type->getDefaultDeviceIndex (input);
            const auto defaultName = juce::isPositiveAndBelow (index, names.size()) ? names[index] : names[0];
            return text + " " + quotedNames.joinIntoString (", ") + utf8 (" (기본 ") + quoted (defaultName) + ")";
        };

        lines.add (utf8 ("장치 목록 · ") + type->getTypeName() + ": " + side (true) + side (false));
    }

    return lines;
}

juce::String describeSavedSetup (const juce::XmlElement* element)
{
    if (element == nullptr)
        return utf8 ("없음");

    return element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

juce::String describeSetupNames (const Setup& setup)
{
    return utf8 ("입력 ") + quoted (setup.inputDeviceName) + utf8 (" · 출력 ") + quoted (setup.outputDeviceName);
}

juce::String describeChange (juce::AudioDeviceManager& manager, const juce::String& context, const juce::String& target,
                             const juce::String& error)
{
    auto text = context + ": " + target;

    if (error.isNotEmpty())
        text << utf8 (" → 실패: ") << error;

    // Reads the manager at this moment, so a caller has to apply its change first. A failed change
    // still ends with what is open, or that nothing is.
    return text + utf8 (" → ") + describeOpenDevice (manager);
}

void logChange (juce::AudioDeviceManager& manager, const juce::String& context, const juce::String& target, const juce::String& error)
{
    AppLog::write ("audio", describeChange (manager, context, target, error));
}

} // namespace ravu::core::audiosetup
