#include "ChannelTesting.h"
#include "bridge/plugin/PluginCompatibility.h"
#include "engine/MessagePump.h"
#include "support/ChildProcess.h"
#include "support/DisplayNumber.h"
#include "support/TimeFactor.h"
#include "ui/toolkit/PictureCheck.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

using namespace ravu::bridge;
using ravu::test::ChildProcess;
using ravu::test::pumpMessagesUntil;
using ravu::test::runProgram;
using ravu::test::TestChannel;

namespace
{

constexpr int blockFrames = 256;
constexpr double sampleRate = 48000.0;

/** The built Ravu.vst3 loaded through the framework's VST3 hosting, prepared at 48 kHz with
    256-frame blocks, and a DAW audio thread that feeds it a known signal at the block rate. */
struct RavuVst3Test : ::testing::Test
{
    void SetUp() override
    {
        ::setenv ("RAVU_BRIDGE_NAME", channel.name.c_str(), 1);

        juce::OwnedArray<juce::PluginDescription> types;
        // The bundle around Contents/x86_64-linux/Ravu.so.
        const auto bundle = juce::File (RAVU_TEST_VST3_LIBRARY).getParentDirectory().getParentDirectory().getParentDirectory();
        ASSERT_EQ ("Ravu.vst3", bundle.getFileName());
        format.findAllTypesForFile (types, bundle.getFullPathName());
        ASSERT_EQ (1, types.size());
        description = *types[0];

        juce::String error;
        plugin = format.createInstanceFromDescription (description, sampleRate, blockFrames, error);
        ASSERT_NE (nullptr, plugin) << error;
        plugin->prepareToPlay (sampleRate, blockFrames);
    }

    void TearDown() override
    {
        stopDaw();
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
        ::unsetenv ("RAVU_BRIDGE_NAME");
    }

    /** The DAW's audio thread: one block per block duration, on a buffer of channels channels
        whose first ones are the main buses of mainIn and mainOut channels. Counts blocks that
        came back as the program's answer (twice the input, mixed down behind a mono output)
        and blocks that came back silent, each only with every other output channel silent. */
    void startDaw (int channels = 2)
    {
        running = true;
        daw = std::thread ([this, channels]
        {
            juce::AudioBuffer<float> buffer (channels, blockFrames);
            juce::MidiBuffer midi;
            auto next = std::chrono::steady_clock::now();

            for (int64_t n = 0; running.load(); ++n)
            {
                for (int c = mainIn; c < channels; ++c)
                    buffer.clear (c, 0, blockFrames);
                for (int i = 0; i < blockFrames; ++i)
                {
                    const float v = 0.4f * float (std::sin (double (n * blockFrames + i) * 0.01));
                    buffer.setSample (0, i, v);
                    if (mainIn > 1)
                        buffer.setSample (1, i, -0.5f * v);
                    for (int c = mainIn; c < channels; ++c)
                        buffer.setSample (c, i, 0.7f);   // the auxiliary inputs
                }
                const juce::AudioBuffer<float> input (buffer);

                const auto started = std::chrono::steady_clock::now();
                plugin->processBlock (buffer, midi);
                const auto took = std::chrono::steady_clock::now() - started;
                longestBlock = std::max<int64_t> (longestBlock.load(),
                                                  std::chrono::duration_cast<std::chrono::microseconds> (took).count());

                bool doubled = true, silent = true, othersSilent = true;
                for (int i = 0; i < blockFrames; ++i)
                {
                    const float left = input.getSample (0, i), right = input.getSample (mainIn > 1 ? 1 : 0, i);
                    const float expected[2] = { mainOut > 1 ? left * 2.0f : left + right, right * 2.0f };
                    for (int c = 0; c < mainOut; ++c)
                    {
                        doubled = doubled && buffer.getSample (c, i) == expected[c];
                        silent = silent && buffer.getSample (c, i) == 0.0f;
                    }
                }
                for (int c = mainOut; c < plugin->getTotalNumOutputChannels(); ++c)
                    othersSilent = othersSilent && buffer.findMinMax (c, 0, blockFrames) == juce::Range<float>();
                (! othersSilent ? otherBlocks : doubled ? answered : silent ? silentBlocks : otherBlocks).fetch_add (1);

                next += std::chrono::microseconds (int64_t (1e6 * blockFrames / sampleRate));
                std::this_thread::sleep_until (next);
            }
        });
    }

    void stopDaw()
    {
        running = false;
        if (daw.joinable())
            daw.join();
    }

    /** Pumps the plug-in's message thread until count has grown by at least n. */
    bool grows (std::atomic<int64_t>& count, int64_t n)
    {
        const auto target = count.load() + n;
        const bool grew = pumpMessagesUntil ([&] { return count.load() >= target; });
        if (! grew)
            ADD_FAILURE() << "answered " << answered.load() << ", silent " << silentBlocks.load() << ", other " << otherBlocks.load();
        return grew;
    }

    /** The channel's header as the program sees it, for what the plug-in publishes there. */
    BridgeHeader& header()
    {
        if (view.memory == nullptr)
            ravu::test::opens (view, channel.name);
        return view.memory->header;
    }

    TestChannel channel;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    ChannelMapping view;

    std::thread daw;
    int mainIn = 2, mainOut = 2;
    std::atomic<bool> running { false };
    std::atomic<int64_t> answered { 0 }, silentBlocks { 0 }, otherBlocks { 0 }, longestBlock { 0 };
};

/** An Xvfb on a free display number, local connections only, started by the test and ended
    with it, or earlier by stop(). Not running when Xvfb is missing. */
struct XServer
{
    XServer()
    {
        std::string xvfb;
        for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            if (const auto f = juce::File (dir).getChildFile ("Xvfb"); f.existsAsFile())
                xvfb = f.getFullPathName().toStdString();
        int fds[2];
        if (xvfb.empty() || ::pipe (fds) != 0)
            return;

        // Xvfb picks a free display itself and writes its number to the pipe once it accepts
        // connections; a number chosen here could be taken by another test's server meanwhile.
        const auto fd = std::to_string (fds[1]);
        process = std::make_unique<ChildProcess> ([&]
        {
            ::close (fds[0]);
            ::prctl (PR_SET_PDEATHSIG, SIGTERM); // the server ends with the test program, however it ends
            const int null = ::open ("/dev/null", O_WRONLY);
            ::dup2 (null, 1);
            ::dup2 (null, 2);
            ::execl (xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                     "-screen", "0", "640x480x24", static_cast<char*> (nullptr));
            return 127;
        });
        ::close (fds[1]);
        if (const auto number = ravu::test::readDisplayNumber (fds[0], ravu::test::scaledMs (30000)); ! number.empty())
            name = ":" + number;
        ::close (fds[0]);
    }

    bool running() const { return ! name.empty(); }

    /** Ends the server, as a display that goes away. */
    void stop()
    {
        process.reset();
        name.clear();
    }

    std::string name;
    std::unique_ptr<ChildProcess> process;
};

/** A virtual X display of the test program's own, made the DISPLAY of this process. It runs
    until the program ends, after the framework has closed its connections. */
struct VirtualDisplay
{
    static VirtualDisplay& get()
    {
        static VirtualDisplay display;
        return display;
    }

    bool running() const { return server.running(); }

    /** What the display shows of the window, as an RGB image. */
    juce::Image capture (juce::pointer_sized_uint window, int width, int height) const
    {
        juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        if (auto* x = XOpenDisplay (server.name.c_str()))
        {
            if (auto* shot = XGetImage (x, (::Window) window, 0, 0, unsigned (width), unsigned (height), AllPlanes, ZPixmap))
            {
                for (int y = 0; y < height; ++y)
                    for (int px = 0; px < width; ++px)
                    {
                        const auto p = XGetPixel (shot, px, y);
                        image.setPixelAt (px, y, juce::Colour (uint8_t (p >> 16), uint8_t (p >> 8), uint8_t (p)));
                    }
                XDestroyImage (shot);
            }
            XCloseDisplay (x);
        }
        return image;
    }

private:
    VirtualDisplay()
    {
        // Each instance of the plug-in starts its framework copy's message thread, which opens a
        // display of its own while the host's thread may open one: Xlib must be told of threads
        // before any other call.
        XInitThreads();
        if (server.running())
        {
            ::setenv ("DISPLAY", server.name.c_str(), 1);
            internWindowManagerAtoms();
            // The host's display connection is made now, before any instance of the plug-in runs.
            juce::Desktop::getInstance().getDisplays();
        }
    }

    /** The framework sets window-manager properties only through atoms it finds; with no window
        manager on the display they do not exist yet, and it would set a property of atom 0.
        The server keeps them because it never resets (-noreset). */
    void internWindowManagerAtoms() const
    {
        if (auto* x = XOpenDisplay (server.name.c_str()))
        {
            for (const auto* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                      "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                      "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                      "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS" })
                XInternAtom (x, atom, False);
            XCloseDisplay (x);
        }
    }

    XServer server;
};

/** The bundle on a virtual display, set up before the framework first looks for one. */
struct RavuVst3EditorTest : RavuVst3Test
{
    void SetUp() override
    {
        if (! VirtualDisplay::get().running())
            GTEST_SKIP() << "Xvfb is not installed or did not start: the editor needs an X display";
        RavuVst3Test::SetUp();
    }
};

} // namespace

TEST_F (RavuVst3Test, DeclaresItsIdentityBusesAndState)
{
    EXPECT_EQ ("Ravu", description.name);
    EXPECT_EQ ("Ravu", description.manufacturerName);
    EXPECT_EQ ("2.0.0", description.version);
    EXPECT_EQ ("Fx|Network", description.category);
    EXPECT_FALSE (description.isInstrument);

    EXPECT_EQ (9, plugin->getBusCount (true));
    EXPECT_EQ (9, plugin->getBusCount (false));
    EXPECT_EQ ("Main In", plugin->getBus (true, 0)->getName());
    EXPECT_EQ ("Mix Out", plugin->getBus (false, 0)->getName());
    EXPECT_EQ ("Aux 8 In", plugin->getBus (true, 8)->getName());
    EXPECT_EQ ("Aux 1 Out", plugin->getBus (false, 1)->getName());
    EXPECT_FALSE (plugin->getBus (true, 1)->isEnabled());
    EXPECT_EQ (2, plugin->getTotalNumInputChannels());

    // The host keeps the component's state inside its own envelope; ours opens it.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto envelope = juce::AudioProcessor::getXmlFromBinary (state.getData(), int (state.getSize()));
    ASSERT_NE (nullptr, envelope);
    juce::MemoryBlock component;
    ASSERT_TRUE (component.fromBase64Encoding (envelope->getChildElementAllSubText ("IComponent", {})));
    const uint8_t expected[] = { 0x53, 0x52, 0x42, 0x52, 1, 0, 0, 0 };
    ASSERT_GE (component.getSize(), sizeof (expected));
    EXPECT_EQ (0, std::memcmp (expected, component.getData(), sizeof (expected)));
}

TEST_F (RavuVst3Test, CarriesTheTrackThroughTheProgramAndRecoversAfterARestart)
{
    startDaw();

    // Without the program the track is silent at once.
    ASSERT_TRUE (grows (silentBlocks, 20));
    EXPECT_EQ (0, answered.load());
    EXPECT_LT (longestBlock.load(), 50000);

    {
        ChildProcess program ([&] { return runProgram (channel.name); });
        ASSERT_TRUE (grows (answered, 50));
        EXPECT_NE (0, header().pluginToken.load());
        EXPECT_EQ (uint32_t (RAVU_TEST_BUILD_NUMBER), header().pluginBuild.load());
        EXPECT_EQ (48000, header().sampleRate.load());
        EXPECT_EQ (blockFrames, header().blockSize.load());
        program.kill();
        ASSERT_TRUE (grows (silentBlocks, 50));
    }

    ChildProcess restarted ([&] { return runProgram (channel.name); });
    EXPECT_TRUE (grows (answered, 50));
    stopDaw();
}

TEST_F (RavuVst3Test, AnOfflineRenderIsSilentAndGivesTheChannelBack)
{
    ChildProcess program ([&] { return runProgram (channel.name); });
    startDaw();
    ASSERT_TRUE (grows (answered, 20));

    plugin->setNonRealtime (true);
    ASSERT_TRUE (grows (silentBlocks, 20));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return header().pluginToken.load() == 0; }));
    stopDaw();
}

// A DAW may send a block longer than the maximum it prepared the plug-in for: it comes back
// from the program whole, and the framework's copy of it stays inside the prepared buffers.
TEST_F (RavuVst3Test, ABlockLongerThanThePreparedMaximumComesBackWhole)
{
    ChildProcess program ([&] { return runProgram (channel.name); });
    const struct { int prepared, frames; } cases[] = { { 64, 1000 }, { 128, 4096 }, { 256, 10000 } };

    for (const auto& c : cases)
    {
        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, c.prepared);
        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), c.frames);
        juce::MidiBuffer midi;

        const bool doubled = pumpMessagesUntil ([&]
        {
            buffer.clear();
            for (int i = 0; i < c.frames; ++i)
            {
                buffer.setSample (0, i, 0.25f);
                buffer.setSample (1, i, -0.125f);
            }
            plugin->processBlock (buffer, midi);
            return buffer.findMinMax (0, 0, c.frames) == juce::Range<float> (0.5f, 0.5f)
                   && buffer.findMinMax (1, 0, c.frames) == juce::Range<float> (-0.25f, -0.25f);
        });
        EXPECT_TRUE (doubled) << c.prepared << " / " << c.frames;
    }
}

TEST_F (RavuVst3EditorTest, OpensItsFixedSizePanelShowingTheProgramIsAbsent)
{
    ASSERT_TRUE (plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (nullptr, editor);
    EXPECT_EQ (340, editor->getWidth());
    EXPECT_EQ (136, editor->getHeight());

    // Shown on the display, the plug-in draws into its embedded window. Without the program its
    // first lines (sentence and button) look as the editor's committed picture of that status.
    editor->addToDesktop (0);
    editor->setVisible (true);
    const juce::Rectangle<int> firstLines (0, 0, 340, 56);
    const auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("RAVU_TEST_SOURCE_DIR", {}));
    const auto expected = juce::ImageFileFormat::loadFrom (root.getChildFile ("tests/ui/plugin/references/editor-status-0.png"))
                              .convertedToFormat (juce::Image::RGB).getClippedImage (firstLines);
    ASSERT_TRUE (expected.isValid());
    const auto window = (juce::pointer_sized_uint) editor->getWindowHandle();
    EXPECT_TRUE (pumpMessagesUntil ([&]
    {
        const auto shown = VirtualDisplay::get().capture (window, 340, 136).getClippedImage (firstLines);
        return ravu::test::comparePictures (shown, expected).matches();
    }));
}

TEST_F (RavuVst3Test, WorksWithEveryBusTheDawActivates)
{
    // Every auxiliary bus active, behind each main layout a track may have.
    const struct { int in, out; } layouts[] = { { 2, 2 }, { 1, 1 }, { 1, 2 }, { 2, 1 } };
    ChildProcess program ([&] { return runProgram (channel.name); });

    for (const auto& layout : layouts)
    {
        auto buses = plugin->getBusesLayout();
        for (auto* list : { &buses.inputBuses, &buses.outputBuses })
            for (auto& set : *list)
                set = juce::AudioChannelSet::stereo();
        buses.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (layout.in);
        buses.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (layout.out);

        plugin->releaseResources();
        ASSERT_TRUE (plugin->setBusesLayout (buses)) << layout.in << "/" << layout.out;
        plugin->prepareToPlay (sampleRate, blockFrames);
        ASSERT_EQ (16 + layout.out, plugin->getTotalNumOutputChannels());
        ASSERT_EQ (16 + layout.in, plugin->getTotalNumInputChannels());

        mainIn = layout.in;
        mainOut = layout.out;
        otherBlocks = 0;
        startDaw (16 + std::max (layout.in, layout.out));
        EXPECT_TRUE (grows (answered, 30)) << layout.in << "/" << layout.out;
        stopDaw();
        EXPECT_EQ (0, otherBlocks.load()) << layout.in << "/" << layout.out;
    }
}

namespace
{

/** A stream into memory, for what the plug-in writes. */
struct TextStream : Steinberg::IBStream
{
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 bytes, Steinberg::int32* written) override
    {
        text.append (static_cast<const char*> (buffer), size_t (bytes));
        if (written != nullptr)
            *written = bytes;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64, Steinberg::int32, Steinberg::int64*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override
    {
        *position = Steinberg::int64 (text.size());
        return Steinberg::kResultOk;
    }

    std::string text;
};

} // namespace

TEST (RavuVst3Factory, ListsTheCompatibilityClassAfterTheAudioModuleAndTheController)
{
    using namespace Steinberg;

    void* module = ::dlopen (RAVU_TEST_VST3_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (nullptr, module) << ::dlerror();
    auto* entry = reinterpret_cast<bool (*) (void*)> (::dlsym (module, "ModuleEntry"));
    auto* exit = reinterpret_cast<bool (*)()> (::dlsym (module, "ModuleExit"));
    auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (::dlsym (module, "GetPluginFactory"));
    ASSERT_TRUE (entry != nullptr && exit != nullptr && getFactory != nullptr);
    ASSERT_TRUE (entry (module));

    {
        IPluginFactory* factory = getFactory();
        ASSERT_NE (nullptr, factory);
        IPluginFactory2* factory2 = nullptr;
        ASSERT_EQ (kResultOk, factory->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)));
        ASSERT_EQ (3, factory2->countClasses());

        const char* categories[] = { "Audio Module Class", "Component Controller Class", "Plugin Compatibility Class" };
        PClassInfo2 classes[3];
        for (int32 i = 0; i < 3; ++i)
        {
            ASSERT_EQ (kResultOk, factory2->getClassInfo2 (i, &classes[i]));
            EXPECT_STREQ (categories[i], classes[i].category) << i;
            EXPECT_STREQ ("Ravu", classes[i].name) << i;
        }
        EXPECT_STREQ ("", classes[2].subCategories);

        // Every index outside the list is refused, in each of the three ways to ask.
        IPluginFactory3* factory3 = nullptr;
        ASSERT_EQ (kResultOk, factory->queryInterface (IPluginFactory3_iid, reinterpret_cast<void**> (&factory3)));
        for (const int32 index : { -1, 3, 4, 1000, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max() })
        {
            PClassInfo basic;
            PClassInfo2 second;
            PClassInfoW wide;
            EXPECT_EQ (kInvalidArgument, factory->getClassInfo (index, &basic)) << index;
            EXPECT_EQ (kInvalidArgument, factory2->getClassInfo2 (index, &second)) << index;
            EXPECT_EQ (kInvalidArgument, factory3->getClassInfoUnicode (index, &wide)) << index;
        }
        factory3->release();
        EXPECT_EQ (0, std::memcmp (classes[2].cid, ravu::bridge::pluginCompatibilityClassId, sizeof (TUID)));

        // The host makes the class and reads its JSON: the audio module replaces nothing older.
        FUnknown* made = nullptr;
        ASSERT_EQ (kResultOk, factory->createInstance (reinterpret_cast<FIDString> (classes[2].cid),
                                                       reinterpret_cast<FIDString> (ravu::bridge::pluginCompatibilityIid),
                                                       reinterpret_cast<void**> (&made)));
        auto* compatibility = static_cast<ravu::bridge::PluginCompatibility*> (made);
        TextStream stream;
        EXPECT_EQ (kResultTrue, compatibility->getCompatibilityJSON (&stream));
        compatibility->release();

        juce::String audioModule;
        for (const auto byte : classes[0].cid)
            audioModule << juce::String::toHexString (int (uint8_t (byte))).paddedLeft ('0', 2).toUpperCase();
        const auto json = juce::JSON::parse (juce::String::fromUTF8 (stream.text.c_str()));
        ASSERT_TRUE (json.isArray()) << stream.text;
        ASSERT_EQ (1, json.size());
        EXPECT_EQ (audioModule, json[0]["New"].toString());
        ASSERT_TRUE (json[0]["Old"].isArray());
        EXPECT_EQ (0, json[0]["Old"].size());

        // Asked for another interface, it makes nothing.
        void* other = reinterpret_cast<void*> (1);
        EXPECT_NE (kResultOk, factory->createInstance (reinterpret_cast<FIDString> (classes[2].cid),
                                                       reinterpret_cast<FIDString> (IPluginFactory_iid), &other));
        EXPECT_EQ (nullptr, other);

        factory2->release();
        factory->release();
    }

    EXPECT_TRUE (exit());
    ::dlclose (module);
}

namespace
{

/** Sockets of this process connected to an X server (a peer named under /tmp/.X11-unix). */
int xConnections()
{
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
    {
        sockaddr_un peer {};
        socklen_t length = sizeof (peer);
        const int fd = std::atoi (entry.path().filename().c_str());
        if (::getpeername (fd, reinterpret_cast<sockaddr*> (&peer), &length) != 0 || peer.sun_family != AF_UNIX
            || length <= offsetof (sockaddr_un, sun_path))
            continue;
        const bool abstract = peer.sun_path[0] == 0;
        const std::string path (peer.sun_path + (abstract ? 1 : 0), length - offsetof (sockaddr_un, sun_path) - (abstract ? 1 : 0));
        found += path.rfind ("/tmp/.X11-unix/", 0) == 0 ? 1 : 0;
    }
    return found;
}

/** Display ":0" in a network namespace of this process's own (its abstract sockets are that
    namespace's alone): a listener at the X server's abstract name that counts and closes every
    connection, as a display the plug-in must not reach. Needs root. */
struct DisplayZeroTrap
{
    DisplayZeroTrap()
    {
        sockaddr_un address { AF_UNIX, {} };
        const std::string name = "/tmp/.X11-unix/X0";
        std::memcpy (address.sun_path + 1, name.data(), name.size());
        set = ::unshare (CLONE_NEWNET) == 0
              && (listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) >= 0
              && ::bind (listenFd, reinterpret_cast<sockaddr*> (&address), socklen_t (offsetof (sockaddr_un, sun_path) + 1 + name.size())) == 0
              && ::listen (listenFd, 8) == 0;
        if (set)
            watcher = std::thread ([this]
            {
                for (pollfd waiting { listenFd, POLLIN, 0 }; ! stop.load(); waiting.revents = 0)
                    if (::poll (&waiting, 1, 20) == 1)
                        if (const int c = ::accept (listenFd, nullptr, nullptr); c >= 0)
                            ::close (c), connections.fetch_add (1);
            });
    }

    ~DisplayZeroTrap()
    {
        stop = true;
        if (watcher.joinable())
            watcher.join();
        if (listenFd >= 0)
            ::close (listenFd);
    }

    int listenFd = -1;   // made inside the namespace, whose abstract names it binds
    bool set = false;
    std::atomic<bool> stop { false };
    std::atomic<int> connections { 0 };
    std::thread watcher;
};

/** The host's part, in the fresh copy: loads the bundle, plays, tells the test through the
    descriptor in RAVU_TEST_HEADLESS_FD and waits for its word (the display is gone by then),
    plays on and unloads, holding no X connection at any point. */
void runHeadlessHost (bool trapDisplayZero)
{
    std::unique_ptr<DisplayZeroTrap> trap;
    if (trapDisplayZero)
    {
        trap = std::make_unique<DisplayZeroTrap>();
        ASSERT_TRUE (trap->set);
    }
    const int fd = std::atoi (std::getenv ("RAVU_TEST_HEADLESS_FD"));

    TestChannel channel;
    ::setenv ("RAVU_BRIDGE_NAME", channel.name.c_str(), 1);
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    const auto bundle = juce::File (RAVU_TEST_VST3_LIBRARY).getParentDirectory().getParentDirectory().getParentDirectory();
    format.findAllTypesForFile (types, bundle.getFullPathName());
    ASSERT_EQ (1, types.size());
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], sampleRate, blockFrames, error);
    ASSERT_NE (nullptr, plugin) << error;
    plugin->prepareToPlay (sampleRate, blockFrames);

    auto play = [&]
    {
        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockFrames);
        juce::MidiBuffer midi;
        int blocks = 0;
        // A second of blocks with the plug-in's message handling running between them.
        ravu::test::pumpMessagesUntil ([&] { plugin->processBlock (buffer, midi); return ++blocks == 200; });
    };

    play();
    EXPECT_EQ (0, xConnections()) << "after loading and playing";
    char word = 'l';
    ASSERT_EQ (1, ::write (fd, &word, 1));
    ASSERT_EQ (1, ::read (fd, &word, 1));
    play();
    EXPECT_EQ (0, xConnections()) << "after the display went";
    plugin->releaseResources();
    plugin.reset();
    EXPECT_EQ (0, xConnections()) << "after unloading";
    if (trap != nullptr)
        EXPECT_EQ (0, trap->connections.load()) << "the plug-in connected to display :0";
}

} // namespace

TEST (RavuVst3Headless, AHostWithoutADisplayHoldsNoXConnectionAndOutlivesTheDisplayItNamed)
{
    if (const char* role = std::getenv ("RAVU_TEST_HEADLESS"))
        return runHeadlessHost (std::string (role) == "unset");

    // The host runs in a fresh copy of this program, with no display connection of its own.
    const struct { const char* role; bool needsRoot; } cases[] = { { "display", false }, { "unset", true } };
    for (const auto& c : cases)
    {
        if (c.needsRoot && ::geteuid() != 0)
        {
            std::printf ("skipped the case \"%s\": a network namespace of its own needs root\n", c.role);
            continue;
        }
        XServer server;
        if (std::string (c.role) == "display")
            ASSERT_TRUE (server.running()) << "Xvfb is not installed or did not start";

        int link[2];
        ASSERT_EQ (0, ::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link));
        const int childEnd = ::fcntl (link[1], F_DUPFD, 3);   // without close-on-exec, for the copy
        std::vector<std::string> entries { std::string ("RAVU_TEST_HEADLESS=") + c.role, "RAVU_TEST_HEADLESS_FD=" + std::to_string (childEnd) };
        if (std::string (c.role) == "display")
            entries.push_back ("DISPLAY=" + server.name);
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp (*e, "DISPLAY=", 8) != 0 && std::strncmp (*e, "RAVU_BRIDGE_NAME=", 17) != 0)
                entries.push_back (*e);
        std::vector<char*> env;
        for (auto& entry : entries)
            env.push_back (entry.data());
        env.push_back (nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=RavuVst3Headless.AHostWithoutADisplayHoldsNoXConnectionAndOutlivesTheDisplayItNamed";
        char* const argv[] = { self.data(), filter.data(), nullptr };
        pid_t pid = 0;
        ASSERT_EQ (0, posix_spawn (&pid, self.c_str(), nullptr, nullptr, argv, env.data()));
        ::close (childEnd);
        ::close (link[1]);

        // Once the host plays, the display goes away; then the host plays on and unloads.
        pollfd waiting { link[0], POLLIN, 0 };
        char word = 0;
        const bool playing = ::poll (&waiting, 1, 120000) == 1 && ::read (link[0], &word, 1) == 1;
        server.stop();
        if (playing)
            EXPECT_EQ (1, ::write (link[0], &word, 1));
        int status = 0;
        ASSERT_EQ (pid, ::waitpid (pid, &status, 0));
        ::close (link[0]);
        EXPECT_TRUE (playing) << c.role;
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << c.role << ": status " << status;
    }
}
