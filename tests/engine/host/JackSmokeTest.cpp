#include "engine/host/AudioDeviceSetup.h"
#include "engine/host/CorvelEngine.h"
#include "engine/host/JackDeviceType.h"

#include "engine/HostCallback.h"
#include "engine/JackServer.h"
#include "engine/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>

namespace ravu::engine
{
namespace
{
    using test::HostCallback;
    using test::JackServer;
    using test::openDefaultDevice;
    using test::uniqueJackServerName;

    /** The ports of every JACK client but the caller's, as "client:port". */
    juce::StringArray portsOfOthers (jack_client_t* client)
    {
        juce::StringArray names;

        if (const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
                if (! juce::String (ports[i]).startsWith (juce::String (jack_get_client_name (client)) + ":"))
                    names.add (ports[i]);

            jack_free (ports);
        }

        return names;
    }

    /** Processes other than this one whose environment names the JACK server. */
    int processesFor (const std::string& serverName)
    {
        const auto wanted = "JACK_DEFAULT_SERVER=" + serverName;
        int found = 0;
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator ("/proc", error))
        {
            const auto pid = entry.path().filename().string();

            if (pid.find_first_not_of ("0123456789") != std::string::npos || pid == std::to_string (getpid()))
                continue;

            std::ifstream environment (entry.path() / "environ");
            for (std::string variable; std::getline (environment, variable, '\0');)
                found += variable == wanted ? 1 : 0;
        }

        return found;
    }

    /** A JACK client with two input ports that keeps the loudest sample it was given, and an
        output port "tone" that plays 440 Hz at -10 dBFS. */
    class Ear
    {
    public:
        explicit Ear (jack_client_t* c) : client (c)
        {
            for (int i = 0; i < 2; ++i)
                ports[i] = jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

            tone = jack_port_register (client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);

            jack_set_process_callback (client, process, this);
            jack_activate (client);
        }

        ~Ear() { jack_client_close (client); }

        /** Connects every output port of other clients than the system to the ear. */
        int listenToOthers()
        {
            int connected = 0;

            if (const char** names = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
            {
                const auto own = juce::String (jack_get_client_name (client)) + ":";

                for (int i = 0; names[i] != nullptr; ++i)
                    if (! juce::String (names[i]).startsWith ("system:") && ! juce::String (names[i]).startsWith (own))
                        connected += jack_connect (client, names[i], jack_port_name (ports[connected % 2])) == 0 ? 1 : 0;

                jack_free (names);
            }

            return connected;
        }

        jack_client_t* jackClient() const noexcept { return client; }

        std::atomic<float> loudest { 0.0f };

    private:
        jack_client_t* client;
        jack_port_t* ports[2] {};
        jack_port_t* tone = nullptr;
        double phase = 0.0;

        static int process (jack_nframes_t frames, void* self)
        {
            auto& ear = *static_cast<Ear*> (self);
            auto* out = static_cast<float*> (jack_port_get_buffer (ear.tone, frames));

            for (jack_nframes_t i = 0; i < frames; ++i)
            {
                out[i] = 0.3f * float (std::sin (ear.phase));
                ear.phase = std::fmod (ear.phase + 2.0 * M_PI * 440.0 / 48000.0, 2.0 * M_PI);
            }

            for (auto* port : ear.ports)
            {
                const auto* samples = static_cast<const float*> (jack_port_get_buffer (port, frames));
                float peak = ear.loudest.load();

                for (jack_nframes_t i = 0; i < frames; ++i)
                    peak = std::max (peak, std::abs (samples[i]));

                ear.loudest.store (peak);
            }

            return 0;
        }
    };

    /** The ports connected to a port, as "client:port" in order, joined by spaces. */
    std::string connectionsOf (jack_client_t* client, const char* portName)
    {
        juce::StringArray names;

        if (const char** ports = jack_port_get_all_connections (client, jack_port_by_name (client, portName)))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
                names.add (ports[i]);

            jack_free (ports);
        }

        names.sort (false);
        return names.joinIntoString (" ").toStdString();
    }

    /** Five seconds of a 440 Hz tone at -10 dBFS, as "tone.wav" in a new folder. */
    juce::File writeTone (const juce::File& folder)
    {
        folder.createDirectory();
        const auto file = folder.getChildFile ("tone.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> tone (1, 48000 * 5);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.3f * float (std::sin (2.0 * M_PI * 440.0 * i / 48000.0)));

        return writer != nullptr && writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()) ? file : juce::File();
    }

    struct ChangeCount final : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    };

    /** A JACK server of the test's own with a listening client "ravu-ear", and the engine host
        playing a tone file on the device that the test opens. */
    class JackToneTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            RAVU_SKIP_WITH_JACK_UNDER_THREAD_SANITIZER();
            server.emplace();
            auto* client = server->connect ("ravu-ear");
            ASSERT_NE (client, nullptr) << server->whatWentWrong();
            ear.emplace (client);
            file = writeTone (folder);
            ASSERT_TRUE (file.existsAsFile());
        }

        void TearDown() override
        {
            if (callback.has_value())
                manager.removeAudioCallback (&*callback);

            manager.closeAudioDevice();

            if (host.has_value())
                host->closeFile();

            folder.deleteRecursively();
        }

        /** Starts the engine host on the manager's device, playing the tone. */
        void playTone()
        {
            CorvelEngine::Options options;
            options.udpPort = -1;
            options.deviceManager = [this] { return &manager; };
            host.emplace (std::move (options));
            callback.emplace (*host);
            manager.addAudioCallback (&*callback);
            ASSERT_TRUE (host->loadFile (file));
            host->setFilePlaying (true);
        }

        std::optional<JackServer> server;
        std::optional<Ear> ear;
        const juce::File folder = test::uniqueTempFolder ("ravu-jack");
        juce::File file;
        juce::AudioDeviceManager manager;
        std::optional<CorvelEngine> host;
        std::optional<HostCallback> callback;
    };
}

TEST_F (JackToneTest, TheEngineHostIsHeardThroughARealJackServer)
{
    manager.addAudioDeviceType (JackDeviceType::create());
    ASSERT_EQ (core::audiosetup::defaultDriver (manager), "JACK");
    const auto restored = core::audiosetup::restoreDeviceSetup (
        manager, 2, 2, nullptr, [&] { manager.setCurrentAudioDeviceType (core::audiosetup::defaultDriver (manager), false); },
        juce::String::fromUTF8 ("켤 때"), "RAVU Bridge");
    ASSERT_EQ (restored.error, "");
    ASSERT_EQ (restored.lines.size(), 1);
    EXPECT_TRUE (restored.lines[0].contains (juce::String::fromUTF8 ("→ JACK · 입력 'system' · 출력 'system' · 48000 Hz · 256 샘플")))
        << restored.lines[0];

    playTone();
    EXPECT_GT (ear->listenToOthers(), 0);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ear->loudest.load() > 0.1f; })) << "the file player's tone reaches JACK";
    EXPECT_EQ (host->deviceInfo().typeName, "JACK");
    EXPECT_EQ (host->deviceInfo().sampleRate, 48000.0);
}

TEST (JackSmokeTest, OtherClientsSeeTheProgramAsRavu)
{
    RAVU_SKIP_WITH_JACK_UNDER_THREAD_SANITIZER();
    JackServer server;
    auto* observer = server.connect ("ravu-observer");
    ASSERT_NE (observer, nullptr) << server.whatWentWrong();

    juce::AudioDeviceManager manager;
    ASSERT_EQ (openDefaultDevice (manager), "");
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK");

    const auto ports = portsOfOthers (observer);
    EXPECT_TRUE (ports.contains ("Ravu:out_1")) << ports.joinIntoString (" ");
    for (const auto& port : ports)
        EXPECT_TRUE (port.startsWith ("Ravu:") || port.startsWith ("system:")) << port;

    manager.closeAudioDevice();
    jack_client_close (observer);
}

TEST (JackSmokeTest, WithoutAServerNothingIsPrintedOrStarted)
{
    const auto name = uniqueJackServerName();
    unsetenv ("JACK_NO_START_SERVER");   // the program sets it itself
    auto* captured = std::tmpfile();
    ASSERT_NE (captured, nullptr);
    std::fflush (stderr);
    const int savedError = dup (STDERR_FILENO);
    dup2 (fileno (captured), STDERR_FILENO);

    juce::String driver;
    {
        juce::AudioDeviceManager manager;
        core::audiosetup::addDriverTypes (manager);
        driver = core::audiosetup::defaultDriver (manager);   // looks for a server
    }

    std::fflush (stderr);
    dup2 (savedError, STDERR_FILENO);
    close (savedError);
    std::string printed (size_t (std::max (0L, std::ftell (captured))), '\0');
    std::rewind (captured);
    printed.resize (std::fread (printed.data(), 1, printed.size(), captured));
    std::fclose (captured);

    // libjack's metadata store is one folder for every JACK client and server of the user, and a
    // server of another test stopping meanwhile can take it away under the look; its database then
    // says so itself, past any error handler of ours.
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (printed))
        if (line.isNotEmpty() && ! (line.startsWith ("/dev/shm/jack_db-") && line.endsWith ("No such file or directory")))
            lines.add (line);
    EXPECT_EQ (driver, "ALSA");
    EXPECT_EQ (lines.joinIntoString ("\n"), "");
    std::this_thread::sleep_for (std::chrono::milliseconds (500));   // a server started would be running by now
    EXPECT_EQ (processesFor (name), 0);
}

TEST_F (JackToneTest, TheUsersOwnConnectionsStandWhenAPortOfTheProgramIsDisconnected)
{
    ASSERT_EQ (test::openDefaultDevice (manager), "");
    playTone();
    host->setInputChannels (0, 2);
    ChangeCount changes;
    manager.addChangeListener (&changes);
    auto* patchbay = ear->jackClient();
    ASSERT_EQ (connectionsOf (patchbay, "Ravu:in_1"), "system:capture_1");

    // The user records the program's output elsewhere too, plays a synth into the second input
    // and takes the first off the sound card: a patchbay's everyday moves, which the program
    // must leave as they are.
    ASSERT_EQ (jack_connect (patchbay, "Ravu:out_2", "ravu-ear:in_1"), 0);
    const auto changesBefore = changes.count;
    ASSERT_EQ (jack_disconnect (patchbay, "system:capture_1", "Ravu:in_1"), 0);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return changes.count > changesBefore; })) << "the device tells of the change";
    ASSERT_EQ (jack_connect (patchbay, "ravu-ear:tone", "Ravu:in_2"), 0);

    EXPECT_EQ (connectionsOf (patchbay, "Ravu:in_1"), "");
    EXPECT_EQ (connectionsOf (patchbay, "Ravu:in_2"), "ravu-ear:tone system:capture_2");
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return std::max (host->inputLevel (0), host->inputLevel (1)) > 0.1f; }))
        << "the synth comes in";
    EXPECT_GT (host->inputLevel (1), 0.1f) << "on the second input";
    EXPECT_EQ (host->inputLevel (0), 0.0f) << "and not on the first";
    EXPECT_EQ (connectionsOf (patchbay, "Ravu:out_2"), "ravu-ear:in_1 system:playback_2");
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getActiveInputChannels().toInteger(), 3) << "both chosen inputs stay open";

    // With the first output taken off too, the second still carries its own channel.
    ASSERT_EQ (jack_disconnect (patchbay, "Ravu:out_1", "system:playback_1"), 0);
    ear->loudest.store (0.0f);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ear->loudest.load() > 0.1f; })) << "the tone reaches the listener";
    EXPECT_EQ (connectionsOf (patchbay, "Ravu:out_1"), "");
    manager.removeChangeListener (&changes);
}

} // namespace ravu::engine
