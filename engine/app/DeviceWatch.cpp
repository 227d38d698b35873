/*
 * Follows the audio device the user chose through its loss and return. Device list changes arrive
 * as async updates and manager changes as change messages; both paths look for a lost device, open
 * or accept a substitute, try to go back to the original, arm the stall check and finally note the
 * current device for the next comparison. savedState holds the user's choice, not the substitute,
 * and is what stateToSave() hands out. The busy flag keeps the handlers from running inside one
 * another, and while the bridge type is active the work is put off through pending.
 */
#include "engine/app/DeviceWatch.h"

#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

namespace ravu::core::audiosetup
{

namespace
{

using text::utf8;

const juce::Identifier bufferSizeKey ("audioDeviceBufferSize");

bool hasAnyName (const Setup& s) { return s.inputDeviceName.isNotEmpty() || s.outputDeviceName.isNotEmpty(); }

/** The setup a saved element holds, read as the device manager reads it. */
Setup setupOf (const juce::XmlElement& e)
{
    Setup s;
    s.inputDeviceName = e.getStringAttribute ("audioInputDeviceName");
    s.outputDeviceName = e.getStringAttribute ("audioOutputDeviceName");
    // A single name stands for both directions and overrides the separate ones.
    if (const auto both = e.getStringAttribute ("audioDeviceName"); both.isNotEmpty())
        s.inputDeviceName = s.outputDeviceName = both;
    s.sampleRate = e.getDoubleAttribute ("audioDeviceRate");
    s.bufferSize = e.getIntAttribute (bufferSizeKey);
    // A missing mask reads as "11" in base 2, the first two channels, and also sets the matching
    // default flag below.
    s.inputChannels.parseString (e.getStringAttribute ("audioDeviceInChans", "11"), 2);
    s.outputChannels.parseString (e.getStringAttribute ("audioDeviceOutChans", "11"), 2);
    s.useDefaultInputChannels = ! e.hasAttribute ("audioDeviceInChans");
    s.useDefaultOutputChannels = ! e.hasAttribute ("audioDeviceOutChans");
    return s;
}

} // namespace

DeviceWatch::DeviceWatch (juce::AudioDeviceManager& manager, LogSink sink, juce::String bridgeType)
    : deviceManager (manager), log (std::move (sink)), bridgeTypeName (std::move (bridgeType))
{
}

DeviceWatch::~DeviceWatch()
{
    stop();
}

// Stops first, so a second call does not register the listeners twice. Everything the later
// comparisons need is recorded here before the first event is handled.
void DeviceWatch::start()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    stop();
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        type->addListener (this);
        watchedTypes.add (type);
    }
    deviceManager.addChangeListener (this);
    listening = true;
    hotplug = std::make_unique<engine::HotplugMonitor> ([this] { rescanDevices(); });

    lastSummary = summary();
    lastState = deviceManager.createStateXml();
    // A state that names no device or belongs to the bridge is not a choice worth keeping, so
    // nothing is saved for it.
    savedState = lastState != nullptr && hasDeviceNames (lastState.get()) && ! isBridgeState (lastState.get())
                     ? std::make_unique<juce::XmlElement> (*lastState)
                     : nullptr;

    // Without the attribute the saved size would read as 0. The running size is written in,
    // provided the element describes the device that is open.
    if (savedState != nullptr && savedState->hasTagName ("DEVICESETUP") && ! savedState->hasAttribute (bufferSizeKey)
        && isOpenDeviceOf (deviceManager, *savedState))
        if (auto* device = deviceManager.getCurrentAudioDevice(); device->getCurrentBufferSizeSamples() > 0)
            savedState->setAttribute (bufferSizeKey, device->getCurrentBufferSizeSamples());

    noteCurrentDevice();

    // A saved device missing at start is waited for like one that left: the defaults stand in,
    // of another type when its own (a JACK server not running yet) had none.
    if (const auto savedType = savedState != nullptr ? savedState->getStringAttribute ("deviceType") : juce::String();
        findDriver (deviceManager, savedType) != nullptr
        && (savedType != deviceManager.getCurrentAudioDeviceType() || deviceManager.getCurrentAudioDevice() == nullptr
            || ! hasNamesOf (setupOf (*savedState))))
    {
        // Taking the present list as already tried, for both the fallback and the return, holds
        // off another attempt until the list changes.
        originalSetup = setupOf (*savedState);
        originalType = savedType;
        waiting = true;
        returnListText = fallbackListText = deviceListText();
        rememberSubstitute();
    }
}

void DeviceWatch::stop()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The monitor goes before the pending update is cancelled, so an update it triggers at the
    // last moment is cancelled with the rest.
    hotplug.reset();
    cancelPendingUpdate();
    stopTimer();
    stallDevice = nullptr;
    for (auto* type : watchedTypes)
        type->removeListener (this);
    watchedTypes.clear();
    if (listening)
        deviceManager.removeChangeListener (this);
    listening = false;
}

// Just leaves a flag and a trigger; the scan itself runs in handleAsyncUpdate(), and several calls
// before that end in one scan.
void DeviceWatch::rescanDevices()
{
    rescanWanted = true;
    triggerAsyncUpdate();
}

void DeviceWatch::audioDeviceListChanged()
{
    triggerAsyncUpdate();
}

// Also serves as a key: equal texts mean the same list, which is how repeated attempts on an
// unchanged list are avoided.
juce::String DeviceWatch::deviceListText()
{
    return describeDeviceList (deviceManager).joinIntoString (" | ");
}

juce::String DeviceWatch::summary()
{
    return deviceListText() + utf8 (" → ") + describeOpenDevice (deviceManager);
}

bool DeviceWatch::isDeviceListed (const juce::String& name, bool input)
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    return type != nullptr && type->getDeviceNames (input).contains (name);
}

bool DeviceWatch::isSetupListed (const Setup& s)
{
    return isSetupListedIn (deviceManager.getCurrentDeviceTypeObject(), s);
}

// A setup with one name needs just that one listed, while a setup with no names counts as not
// listed.
bool DeviceWatch::isSetupListedIn (juce::AudioIODeviceType* type, const Setup& s)
{
    if (type == nullptr)
        return false;
    const bool inputOk = s.inputDeviceName.isEmpty() ? s.outputDeviceName.isNotEmpty()
                                                     : type->getDeviceNames (true).contains (s.inputDeviceName);
    return inputOk && (s.outputDeviceName.isEmpty() || type->getDeviceNames (false).contains (s.outputDeviceName));
}

// True when the original device is listed under its own type while another type is current, and
// the saved choice is still of that original type.
bool DeviceWatch::returnsAcrossTypes()
{
    return deviceManager.getCurrentAudioDeviceType() != originalType && savedState != nullptr
           && savedState->getStringAttribute ("deviceType") == originalType
           && isSetupListedIn (findDriver (deviceManager, originalType), originalSetup);
}

// Unlike isSetupListedIn(), this accepts a setup without names, as nothing in it can be missing.
bool DeviceWatch::currentNamesListed()
{
    const auto s = deviceManager.getAudioDeviceSetup();
    return (s.inputDeviceName.isEmpty() || isDeviceListed (s.inputDeviceName, true))
           && (s.outputDeviceName.isEmpty() || isDeviceListed (s.outputDeviceName, false));
}

bool DeviceWatch::isBridgeActive()
{
    return bridgeTypeName.isNotEmpty() && bridgeTypeName == deviceManager.getCurrentAudioDeviceType();
}

bool DeviceWatch::isBridgeState (const juce::XmlElement* e) const
{
    return e != nullptr && bridgeTypeName.isNotEmpty() && bridgeTypeName == e->getStringAttribute ("deviceType");
}

bool DeviceWatch::hasNamesOf (const Setup& s)
{
    return sameDeviceNames (deviceManager.getAudioDeviceSetup(), s);
}

// Runs last in the handlers, because checkForLostDevice() compares against the device noted before
// the event. Under the bridge the note stays as it was, so the device used before it is still
// known afterwards.
void DeviceWatch::noteCurrentDevice()
{
    if (isBridgeActive())
        return;
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
    {
        // The setup and type are kept on purpose: they tell which device was lost when none is
        // open any more.
        lastBufferSize = 0;
        return;
    }
    lastBufferSize = device->getCurrentBufferSizeSamples();
    lastSetup = deviceManager.getAudioDeviceSetup();
    lastType = deviceManager.getCurrentAudioDeviceType();
    lastValid = hasAnyName (lastSetup);
}

void DeviceWatch::handleAsyncUpdate()
{
    if (busy)
        return;
    const juce::ScopedValueSetter<bool> busyWhileHandling (busy, true);

    // Scans before the list is read below, so the comparisons see the new list. The flag is
    // cleared first, so a request made during the scan leads to another one.
    if (rescanWanted.exchange (false))
        for (auto* type : watchedTypes)
            type->scanForDevices();

    const auto listText = deviceListText();
    if (const auto now = summary(); now != lastSummary)
    {
        lastSummary = now;
        log (utf8 ("장치 목록 바뀜: ") + now);
    }

    if (isBridgeActive())
    {
        // The list change is caught up on in changeListenerCallback() once another type is
        // current.
        pending = true;
        return;
    }

    if (! waiting)
        checkForLostDevice();
    else
    {
        const bool open = deviceManager.getCurrentAudioDevice() != nullptr;
        // The substitute stands while its names are listed, or while the list is the one it was
        // chosen from.
        if (open && (currentNamesListed() || listText == fallbackListText))
        {
            if (! hasNamesOf (originalSetup))
                rememberSubstitute();
        }
        else if (listText != fallbackListText && ! returnsAcrossTypes())
        {
            const auto names = describeSetupNames (originalSetup);
            fallBackToDefault (open ? utf8 ("원래 장치를 기다리는 중 대신 연 장치도 사라짐 (") + names + ")"
                                    : utf8 ("원래 장치를 기다리는 중 장치 없음 (") + names + ")");
        }
    }

    tryReturnToOriginal (listText, utf8 ("사라졌던 장치가 돌아와 원래 장치로"));
    // Taken again so that the changes made here are not logged as a new device list next time.
    lastSummary = summary();
    // A different list allows a stalled device one more reopening.
    if (deviceListText() != stallListText)
        stallListText.clear();
    armStallCheck();
    noteCurrentDevice();
}

void DeviceWatch::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (busy)
        return;
    // Comes before the substitute is noted again: it needs the old names to tell a new buffer size
    // on the substitute from the choice of another device. It also runs under the bridge, so
    // lastState keeps up.
    noteStateChange();
    if (isBridgeActive())
    {
        pending = true;
        return;
    }

    const bool wasPending = std::exchange (pending, false);
    const juce::ScopedValueSetter<bool> busyWhileHandling (busy, true);

    if (! waiting)
        checkForLostDevice();
    if (waiting)
    {
        // Someone else may have reopened the original already, which ends the wait without any
        // switch.
        const bool open = deviceManager.getCurrentAudioDevice() != nullptr;
        if (open && hasNamesOf (originalSetup))
            waiting = false;
        const auto current = deviceManager.getAudioDeviceSetup();
        if (open && (current.inputDeviceName != substituteInput || current.outputDeviceName != substituteOutput))
            rememberSubstitute();
        // The device may have come back under the bridge, so one attempt is allowed even on a list
        // already tried.
        if (wasPending)
            returnListText.clear();
        tryReturnToOriginal (deviceListText(), wasPending ? utf8 ("VST 모드 끝: 기다리던 장치가 그동안 돌아와 원래 장치로")
                                                          : utf8 ("사라졌던 장치가 돌아와 원래 장치로"));
    }
    armStallCheck();
    noteCurrentDevice();
}

// A loss is a noted device that its own type, still current, no longer lists. A change of type is
// not treated as a loss here.
void DeviceWatch::checkForLostDevice()
{
    if (waiting || ! lastValid || deviceManager.getCurrentAudioDeviceType() != lastType || isSetupListed (lastSetup))
        return;

    originalSetup = lastSetup;
    originalType = deviceManager.getCurrentAudioDeviceType();
    waiting = true;
    returnListText.clear();
    const auto reason = utf8 ("쓰던 장치가 사라짐 (") + describeSetupNames (originalSetup) + ")";

    // The framework may have opened another device by itself. If that one is listed it is kept as
    // the substitute; otherwise the defaults are opened.
    if (deviceManager.getCurrentAudioDevice() == nullptr || ! currentNamesListed())
        fallBackToDefault (reason);
    else
    {
        rememberSubstitute();
        log (reason + utf8 (": 열린 다른 장치 그대로, 돌아오면 원래 장치로 → ") + describeOpenDevice (deviceManager));
    }
}

void DeviceWatch::fallBackToDefault (const juce::String& reason)
{
    // Noted even when nothing can be opened, so the same list does not bring the same failure
    // again.
    fallbackListText = deviceListText();
    const auto setup = resolveSetup (deviceManager, originalSetup);
    if (! hasAnyName (setup))
    {
        log (reason + utf8 (": 열 수 있는 기본 장치가 없음 → ") + describeOpenDevice (deviceManager));
        return;
    }
    // Passing false keeps the substitute from being recorded as the user's choice, so the
    // manager's saved state does not take its name.
    const auto error = deviceManager.setAudioDeviceSetup (setup, false);
    rememberSubstitute();
    log (describeChange (deviceManager, reason + utf8 (": 기본 장치로"), describeSetup (setup), error));
}

void DeviceWatch::rememberSubstitute()
{
    const auto current = deviceManager.getAudioDeviceSetup();
    substituteInput = current.inputDeviceName;
    substituteOutput = current.outputDeviceName;
    auto* device = deviceManager.getCurrentAudioDevice();
    // The device's real buffer size is preferred, as it can differ from the one asked for.
    substituteBufferSize = device != nullptr ? device->getCurrentBufferSizeSamples() : current.bufferSize;
}

// Does nothing unless the original is waited for, listed and not already open. Each list text gets
// one attempt, so a device that is listed but refuses to open is not tried over and over.
void DeviceWatch::tryReturnToOriginal (const juce::String& listText, const juce::String& message)
{
    const bool otherType = deviceManager.getCurrentAudioDeviceType() != originalType;
    if (! waiting || (otherType ? ! returnsAcrossTypes() : ! isSetupListed (originalSetup))
        || listText == returnListText || (! otherType && deviceManager.getCurrentAudioDevice() != nullptr && hasNamesOf (originalSetup)))
        return;

    returnListText = listText;
    if (otherType)
    {
        // Closed first, the framework's type switch does not pause; it opens the type's defaults.
        deviceManager.closeAudioDevice();
        deviceManager.setCurrentAudioDeviceType (originalType, false);
    }
    const auto current = deviceManager.createStateXml();
    // When the saved choice differs from the manager's own record, for example after a buffer
    // change on the substitute, the setup is applied as a choice so that the record catches up.
    const bool asChoice = savedState != nullptr && (current == nullptr || ! savedState->isEquivalentTo (current.get(), false));
    const auto error = deviceManager.setAudioDeviceSetup (originalSetup, asChoice);
    log (describeChange (deviceManager, message, describeSetup (originalSetup), error));

    const bool open = deviceManager.getCurrentAudioDevice() != nullptr;
    // An error with some device still open leaves the wait on; with no device open the defaults
    // are tried again.
    if (error.isEmpty() && open)
        waiting = false;
    else if (! open)
        fallBackToDefault (utf8 ("원래 장치로 돌아가지 못함 (") + describeSetupNames (originalSetup) + ")");
}

// Works out what a change of the manager's state means: nothing new, the bridge, a new buffer on
// the substitute, or a new choice by the user. The last replaces savedState and, when it is the
// open device, ends the wait.
void DeviceWatch::noteStateChange()
{
    auto element = deviceManager.createStateXml();
    if ((element == nullptr && lastState == nullptr)
        || (element != nullptr && lastState != nullptr && element->isEquivalentTo (lastState.get(), false)))
        return;

    lastState = element != nullptr ? std::make_unique<juce::XmlElement> (*element) : nullptr;
    if (element == nullptr || isBridgeState (element.get()))
        return;

    // Worked out now because the element may be moved into savedState below.
    const bool matches = isOpenDeviceOf (deviceManager, *element);
    const auto current = deviceManager.getAudioDeviceSetup();
    if (waiting && matches && current.inputDeviceName == substituteInput && current.outputDeviceName == substituteOutput)
    {
        onSubstituteBufferChanged (current);
        return;
    }

    // Read before savedState is replaced, for the comparison that follows.
    const int oldBuffer = savedState != nullptr ? savedState->getIntAttribute (bufferSizeKey, 0) : 0;
    savedState = hasDeviceNames (element.get()) ? std::move (element) : nullptr;

    auto* device = deviceManager.getCurrentAudioDevice();
    if (savedState != nullptr && matches && device != nullptr && ! savedState->hasAttribute (bufferSizeKey))
    {
        const int b = device->getCurrentBufferSizeSamples();
        // The same device now running at another size, say 128 after 256, counts as a chosen size
        // and is stored. A different device at 480 after a saved 256 and a last size of 480 meets
        // none of the conditions, so the attribute stays absent.
        const bool sameDeviceResized = lastValid && lastType == deviceManager.getCurrentAudioDeviceType()
                                       && sameDeviceNames (lastSetup, current) && lastBufferSize != b;
        if (b > 0 && (b == oldBuffer || lastBufferSize == 0 || sameDeviceResized))
            savedState->setAttribute (bufferSizeKey, b);
    }

    if (waiting && matches)
    {
        waiting = false;
        if (! sameDeviceNames (current, originalSetup))
            log (utf8 ("원래 장치 (") + describeSetupNames (originalSetup) + utf8 (") 를 기다리지 않음: 다른 장치를 골랐음 → ")
                 + describeOpenDevice (deviceManager));
    }
}

// Carries a new buffer size over to the awaited device: with the substitute going from 512 to 128,
// the original is saved with 128 and later reopened with it.
void DeviceWatch::onSubstituteBufferChanged (const Setup& current)
{
    auto* device = deviceManager.getCurrentAudioDevice();
    const int b = device != nullptr ? device->getCurrentBufferSizeSamples() : current.bufferSize;
    if (b <= 0 || b == substituteBufferSize)
        return;

    substituteBufferSize = b;
    originalSetup.bufferSize = b;
    // With no saved choice yet, one is built from the original type and setup, so the size has
    // somewhere to go.
    if (savedState == nullptr)
        savedState = makeDeviceSetupXml (originalType, originalSetup);
    else
        savedState->setAttribute (bufferSizeKey, b);
    log (utf8 ("원래 장치 (") + describeSetupNames (originalSetup) + utf8 (") 를 기다리는 중 버퍼를 ") + juce::String (b)
         + utf8 (" 으로 바꿈: 고른 장치는 그대로, 원래 장치도 이 버퍼로"));
}

// Returns a copy the caller owns, or null when there is no device choice to save. While listening
// it first takes in a change whose message has not arrived yet, except in the middle of a switch.
std::unique_ptr<juce::XmlElement> DeviceWatch::stateToSave()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (listening)
    {
        if (! busy)
            noteStateChange();
        return savedState != nullptr ? std::make_unique<juce::XmlElement> (*savedState) : nullptr;
    }
    auto element = deviceManager.createStateXml();
    return element != nullptr && hasDeviceNames (element.get()) && ! isBridgeState (element.get()) ? std::move (element)
                                                                                                   : nullptr;
}

void DeviceWatch::armStallCheck()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device != nullptr && ! device->isPlaying() && ! isBridgeActive())
    {
        // The timer is not restarted for the same device, or frequent events could put the check
        // off for ever. stallDevice is compared as a pointer and not dereferenced, so it may
        // outlive its device.
        if (device != stallDevice)
        {
            stallDevice = device;
            startTimer (stallCheckMs);
        }
        return;
    }
    if (device != nullptr && device->isPlaying())
        stallListText.clear();
    stallDevice = nullptr;
    stopTimer();
}

void DeviceWatch::timerCallback()
{
    stopTimer();
    auto* device = deviceManager.getCurrentAudioDevice();
    // Everything is checked again, since the device may have started, changed or closed while the
    // timer ran.
    if (device == nullptr || device != stallDevice || device->isPlaying() || isBridgeActive())
    {
        stallDevice = nullptr;
        return;
    }
    stallDevice = nullptr;
    if (busy)
        return;

    // A type whose devices belong to a server (JACK) goes on listing them after the server has
    // gone, until it looks again: then the stopped device is lost, not stalled.
    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        type->scanForDevices();

    const auto setup = deviceManager.getAudioDeviceSetup();
    if (! currentNamesListed())
    {
        // The closed device is then handled as a lost one. The call has to come before busy is
        // set, as the handler returns at once otherwise.
        deviceManager.closeAudioDevice();
        handleAsyncUpdate();
        return;
    }

    // With no channel enabled, a stopped device is left as it is.
    if (setup.inputChannels.isZero() && setup.outputChannels.isZero())
        return;

    const auto listText = deviceListText();
    // One reopening for each device list: a device that stops again is left alone until the list
    // changes or it has been seen playing.
    if (listText == stallListText)
        return;
    stallListText = listText;

    const juce::ScopedValueSetter<bool> busyWhileReopening (busy, true);
    deviceManager.closeAudioDevice();
    deviceManager.restartLastAudioDevice();
    log (describeChange (deviceManager, utf8 ("장치가 목록에 있는데 멈춘 채 남아 같은 설정으로 다시 엶"), describeSetup (setup), {}));
}

} // namespace ravu::core::audiosetup
