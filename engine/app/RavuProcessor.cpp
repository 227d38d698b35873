/*
 * Carries audio blocks to an engine host that may appear, be replaced or go away while the device
 * runs, and builds the core and that host on request. processBlock raises a counter before it
 * loads the engine pointer; setEngine swaps the pointer and then waits for the counter to reach
 * zero, so the old host can be deleted once it returns. getOrCreateCore makes the configuration
 * and the core, compares the sound engine's interface with the header, publishes the host and
 * hands its ownership to the core. A mismatch leaves the core without a host, and blocks are then
 * silent.
 */
#include "engine/app/RavuProcessor.h"

#include "core/app/JamPrefs.h"
#include "core/base/AppLog.h"
#include "core/model/UserPrefs.h"

#include <thread>

namespace
{

constexpr int maxChannels = 64;

} // namespace

RavuProcessor::RavuProcessor() : RavuProcessor (Setup {}) {}

RavuProcessor::RavuProcessor (Setup s)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      setup (std::move (s))
{
}

RavuProcessor::~RavuProcessor()
{
    // The pointer is cleared before the core goes, because the core owns the engine host and a
    // running block may still be using it.
    setEngine (nullptr);
    core.reset();
}

void RavuProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    const std::lock_guard lock (prepareLock);
    // Kept even when there is no engine yet: setEngine prepares a later one with these values.
    sampleRate = rate;
    blockSize = maximumBlockSize;
    if (auto* e = engine.load())
        e->prepare (rate, maximumBlockSize);
}

void RavuProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    midi.clear();

    // The count goes up before the pointer is loaded. The other way round, setEngine could read 0
    // between the two steps and its caller could delete an engine this block is about to use.
    blocksInFlight.fetch_add (1);
    if (auto* e = engine.load())
        e->process (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels());
    else if (! buffer.hasBeenCleared())
        buffer.clear();
    blocksInFlight.fetch_sub (1);
}

void RavuProcessor::setEngine (ravu::engine::CorvelEngine* newEngine)
{
    // Held through the wait below too, so prepareToPlay cannot prepare an engine while another is
    // being swapped in. The audio thread doesn't take this lock.
    const std::lock_guard lock (prepareLock);
    // Once the device's format is known, the engine is prepared before blocks can reach it. While
    // the rate or block size is still 0, prepareToPlay does it later.
    if (newEngine != nullptr && sampleRate > 0.0 && blockSize > 0)
        newEngine->prepare (sampleRate, blockSize);
    engine.store (newEngine);

    // The old engine may be deleted once this returns: wait out a block that still uses it.
    while (blocksInFlight.load() != 0)
        std::this_thread::yield();
}

bool RavuProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // A layout without inputs passes (0 to 64 input channels), one without outputs does not (1 to
    // 64).
    const int inputs = layout.inputBuses.isEmpty() ? 0 : layout.getMainInputChannels();
    const int outputs = layout.outputBuses.isEmpty() ? 0 : layout.getMainOutputChannels();
    return inputs >= 0 && inputs <= maxChannels && outputs >= 1 && outputs <= maxChannels;
}

std::function<juce::AudioProcessorEditor* (RavuProcessor&)> RavuProcessor::editorFactory;

juce::AudioProcessorEditor* RavuProcessor::createEditor()
{
    return editorFactory ? editorFactory (*this) : new juce::GenericAudioProcessorEditor (*this);
}

bool RavuProcessor::checkEngineAbi() const
{
    const auto& api = setup.engineInterface;
    CorvelStructSizes sizes {};
    // The version is asked first, so structSizes is called only on version 1, and sizes is filled
    // before it is compared.
    if (api.abiVersion() != 1 || api.structSizes (&sizes) != 0)
        return false;
    // The layouts of the header this program was built against.
    const CorvelStructSizes expected { sizeof (CorvelConfig), sizeof (CorvelHandles), sizeof (CorvelEvent),
                                       sizeof (CorvelPeerInfo), sizeof (CorvelStats), sizeof (CorvelMeters) };
    return sizes.config == expected.config && sizes.handles == expected.handles && sizes.event == expected.event
           && sizes.peer_info == expected.peer_info && sizes.stats == expected.stats && sizes.meters == expected.meters;
}

juce::String RavuProcessor::versionText()
{
    return juce::String ("Ravu ") + ravu::core::RavuCore::versionName + " (build " + juce::String (RAVU_BUILD_NUMBER) + ", "
           + ravu::core::RavuCore::commitName + ")";
}

juce::String RavuProcessor::engineVersionText() const
{
    // The version packs one byte per part: 0x010203 reads as 1.2.3.
    const auto v = setup.engineInterface.engineVersion();
    return "corvel C ABI " + juce::String (setup.engineInterface.abiVersion()) + ", engine "
           + juce::String ((v >> 16) & 0xff) + "." + juce::String ((v >> 8) & 0xff) + "." + juce::String (v & 0xff);
}

bool RavuProcessor::isStandaloneProcess()
{
    // The framework's application macro sets this function pointer in a program; in a plug-in it
    // stays null.
    return juce::JUCEApplicationBase::createInstance != nullptr;
}

ravu::core::CoreConfig RavuProcessor::programConfig (bool isPlugin)
{
    ravu::core::CoreConfig config;
    config.isPlugin = isPlugin;
    config.build = RAVU_BUILD_NUMBER;
    config.server = ravu::core::ServerPreset::select (RAVU_BUILD_NUMBER, {});
    if (RAVU_BUILD_NUMBER < 1 && ! isPlugin)
    {
        // A development build takes its developer options from its command line.
        // The editor's options travel in the record; the engine never reads them.
        static const juce::StringArray editorNames { "uitest", "command", "screen", "dev-jam", "chrome", "sidebar", "anim-seq", "pick-photo",
                                                     "showcase", "capture", "capture-out", "capture-at", "capture-frames", "capture-scale",
                                                     "capture-wait", "capture-name", "chat-case", "capture-size" };
        auto names = ravu::core::fakeDevOptionNames();
        names.add ("server");
        names.addArray (editorNames);
        names.removeDuplicates (false);
        const auto options = ravu::core::parseDevOptions (juce::JUCEApplicationBase::getCommandLineParameterArray(), names);
        juce::StringPairArray presetOptions;
        for (const auto& [name, value] : options)
        {
            presetOptions.set (name, value);
            if (editorNames.contains (name))
                config.editorOptions.set (name, value);
        }
        config.server = ravu::core::ServerPreset::select (RAVU_BUILD_NUMBER, presetOptions);
        ravu::core::applyDevOptions (config, options);
    }
    config.settingsFolder = ravu::core::UserPrefs::file().getParentDirectory();
    config.logFile = ravu::core::logsFolder().getChildFile (isPlugin ? "plugin.log" : "app.log");
    return config;
}

ravu::core::JamSession::Config RavuProcessor::makeJamConfig (bool isPlugin, const juce::File& logsFolder)
{
    ravu::core::JamSession::Config jamConfig;
    jamConfig.dataFolder = logsFolder;
    jamConfig.prefs = ravu::core::loadJamPrefs (isPlugin);
    jamConfig.savePrefs = [isPlugin] (const ravu::core::JamPrefs& prefs) { return ravu::core::saveJamPrefs (prefs, isPlugin); };
    // Answers -1 while the preferences file has the modification time seen at the last call, so
    // the preferences are read again only after the file was written. The lambda keeps that time
    // between calls.
    jamConfig.sharedEarGuardMode = [remembered = juce::Time()]() mutable
    {
        const auto file = ravu::core::UserPrefs::file();
        const auto modified = file.getLastModificationTime();
        if (modified == remembered)
            return -1;
        remembered = modified;
        return ravu::core::UserPrefs().earGuardMode();
    };
    // bridgeStatus is copied out of the core here, so the core must exist already; an empty hook
    // yields a void var.
    jamConfig.bridgeStats = [bridgeStatus = core->programServices().bridgeStatus] { return bridgeStatus ? bridgeStatus() : juce::var(); };
    return jamConfig;
}

ravu::core::RavuCore* RavuProcessor::getOrCreateCore()
{
    if (core != nullptr)
        return core.get();

    const bool isPlugin = ! isStandaloneProcess();
    auto config = setup.makeConfig ? setup.makeConfig() : programConfig (isPlugin);
    // The core gets a copy, as the record is read again below for the plug-in flag and the log
    // folder.
    core = std::make_unique<ravu::core::RavuCore> (config);

    const bool ok = checkEngineAbi();
    std::unique_ptr<ravu::engine::CorvelEngine> host;
    if (ok)
    {
        ravu::engine::CorvelEngine::Options options;
        options.plugin = config.isPlugin;
        options.deviceManager = [services = core->programServices()] { return services.audioDeviceManager(); };
        options.udpPort = 0;
        host = std::make_unique<ravu::engine::CorvelEngine> (std::move (options));
        if (! config.isPlugin)
        {
            const auto prefs = ravu::core::loadJamPrefs (false);
            host->setInputChannels (prefs.inputChannelStart, prefs.inputChannelCount);
        }
        // Ownership moves to the core below; the object stays at the same address, so the
        // published pointer remains valid.
        setEngine (host.get());
    }

    std::fprintf (setup.startLineOut, "RAVU START %s, %s, engine %s\n", versionText().toRawUTF8(),
                  engineVersionText().toRawUTF8(), ok ? "ok" : "header mismatch");
    // Without the flush the line could sit in the buffer when the output is a pipe or a file.
    std::fflush (setup.startLineOut);
    ravu::core::AppLog::write ("start", versionText() + ", " + engineVersionText()
                                            + (ok ? juce::String() : juce::String (", engine header mismatch")));

    if (host != nullptr)
    {
        // The core may replace the engine later; the audio thread lets go of it first.
        core->beforeEngineReplaced = [this] { setEngine (nullptr); };
        core->attachEngine (std::move (host), makeJamConfig (config.isPlugin, config.logFile.getParentDirectory()));
    }
    return core.get();
}
