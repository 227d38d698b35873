/*
 * Checks the audio device setup functions on a real juce::AudioDeviceManager whose device types
 * are scripted fakes, so the results depend on the script and not on the machine's sound cards. A
 * test builds a Rig, usually opens a device through it, calls a function such as setDevices,
 * restoreDeviceSetup or enterBridgeDevice, and then compares the returned error, the manager's
 * setup and the log or result lines. Failures are staged by putting error texts into a type's
 * script. The Korean strings are exact expected output, so a changed wording, separator or field
 * order in the described text fails here.
 */
#include "engine/host/AudioDeviceSetup.h"

#include "engine/FakeDeviceType.h"
#include "support/LogCapture.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

namespace ravu::core::audiosetup
{
namespace
{
    using test::FakeDeviceType;

    using ravu::test::u;

    // One input and two outputs, so a test can change the output while the input stays. The first
    // names matter: 'Mic' and 'Speakers' are what the tests expect wherever a default device is
    // chosen.
    FakeDeviceType::Script studio()
    {
        FakeDeviceType::Script script;
        script.inputs = { "Mic" };
        script.outputs = { "Speakers", "Phones" };
        return script;
    }

    // The same name in both directions, because enterBridgeDevice is given a single device name
    // and opens two channels each way on it.
    FakeDeviceType::Script bridge()
    {
        FakeDeviceType::Script script;
        script.inputs = script.outputs = { "DAW" };
        return script;
    }

    // A type without inputs, so a setup opened on it has an empty input name. An empty list gives
    // a type with no device at all, which is how the driver test plays JACK without a server.
    FakeDeviceType::Script outputsOnly (juce::StringArray outputs)
    {
        FakeDeviceType::Script script;
        script.outputs = std::move (outputs);
        return script;
    }

    /** A real device manager over scripted device types only. */
    struct Rig
    {
        juce::AudioDeviceManager manager;
        // Borrowed pointers in the order the types were offered, kept so that a test can change a
        // script later. The manager owns the objects, and removing a type from it destroys that
        // type, so its entry must not be used afterwards.
        std::vector<FakeDeviceType*> types;

        // Adding the fakes before the manager is initialised keeps the platform's own types out:
        // JUCE creates those only while its list of types is empty.
        explicit Rig (std::initializer_list<std::pair<const char*, FakeDeviceType::Script>> offered)
        {
            for (const auto& [name, script] : offered)
            {
                auto type = std::make_unique<FakeDeviceType> (name, script);
                // Taken before the move below, which leaves the unique_ptr null.
                types.push_back (type.get());
                manager.addAudioDeviceType (std::move (type));
            }
        }

        // Opens the named devices as a user's explicit choice and returns the manager's error
        // text, empty on success. The rate of 44100 and buffer of 128 differ from the 48000 and
        // 256 that the tests expect as defaults, so a kept value can be told from a filled one.
        juce::String open (const juce::String& typeName, const juce::String& input, const juce::String& output, int inputs = 2)
        {
            // No saved state and no fallback to a default device, so nothing but the setup below
            // decides what ends up open. The counts are the channels the program needs; inputs is
            // 0 where a test plays a program that may not use input.
            manager.initialise (inputs, 2, nullptr, false);
            manager.setCurrentAudioDeviceType (typeName, true);
            auto setup = manager.getAudioDeviceSetup();
            setup.inputDeviceName = input;
            setup.outputDeviceName = output;
            setup.sampleRate = 44100.0;
            setup.bufferSize = 128;
            // The second argument marks the setup as chosen by the user. Without it the manager
            // would have no explicit choice to hand out, and createStateXml is compared in several
            // tests.
            return manager.setAudioDeviceSetup (setup, true);
        }

        Setup setup() const { return manager.getAudioDeviceSetup(); }
    };

    /** The program's audio chain: notes each start as the device and its active channel counts. */
    struct StartLog : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                               const juce::AudioIODeviceCallbackContext&) override {}
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override
        {
            starts.add (device->getName() + " " + juce::String (device->getActiveInputChannels().countNumberOfSetBits())
                        + "/" + juce::String (device->getActiveOutputChannels().countNumberOfSetBits()));
        }
        void audioDeviceStopped() override {}

        // Returns the starts since the last call and empties the list, so successive checks don't
        // see each other's starts. A device started twice reads "DAW 2/2, DAW 2/2" and so fails a
        // comparison with "DAW 2/2"; no start at all reads as an empty text.
        std::string take() { return std::exchange (starts, {}).joinIntoString (", ").toStdString(); }

        juce::StringArray starts;
    };

    // Builds a saved setup in the manager's own XML form. The attributes keep the order in which
    // they are set, and the expected texts below print the element as it stands, with the output
    // name before the input name, so this order must stay.
    std::unique_ptr<juce::XmlElement> saved (const char* type, const char* input, const char* output)
    {
        auto element = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        element->setAttribute ("deviceType", type);
        element->setAttribute ("audioOutputDeviceName", output);
        element->setAttribute ("audioInputDeviceName", input);
        return element;
    }
}

// The types are offered as Other, ALSA, JACK but expected as JACK, ALSA, so the result can't come
// from the order of registration, and a type that is neither is left out. JACK is the default
// while it lists a device; with an empty list it is still named, but the choice falls to ALSA.
TEST (AudioDeviceSetupTest, DriversComeInTheirOrderWithTheirLabels)
{
    const struct { const char* what; bool jackRuns; bool withAlsa; juce::StringArray names; const char* chosen; } cases[] = {
        { "JACK server running", true, true, { "JACK", "ALSA" }, "JACK" },
        { "JACK without a server", false, true, { "JACK", "ALSA" }, "ALSA" },
        { "ALSA only", false, false, { "JACK" }, "ALSA" },
    };

    for (const auto& c : cases)
    {
        Rig rig { { "Other", studio() }, { "ALSA", outputsOnly ({ "hw:0" }) }, { "JACK", outputsOnly (c.jackRuns ? juce::StringArray { "system" } : juce::StringArray()) } };

        if (! c.withAlsa)
            rig.manager.removeAudioDeviceType (rig.types[1]);

        EXPECT_EQ (driverNames (rig.manager), c.names) << c.what;
        EXPECT_EQ (defaultDriver (rig.manager), c.chosen) << c.what;
    }

    // Only the JACK label gets an addition, which says low latency; the two other names come back
    // as they are.
    EXPECT_EQ (driverLabel ("JACK"), u ("JACK (저지연)"));
    EXPECT_EQ (driverLabel ("ALSA"), "ALSA");
    EXPECT_EQ (driverLabel ("Other"), "Other");
}

// A logged change reads as the request, an arrow, then what is open afterwards. The two halves
// differ on purpose: the request may say "default channels" where the second half gives the count
// that was really opened, here 2.
TEST (AudioDeviceSetupTest, ChangesOnTheSettingsPageAreLoggedWithTheOpenDevice)
{
    test::LogCapture log;
    Rig rig { { "Fake", studio() }, { "JACK", outputsOnly ({ "system" }) } };
    ASSERT_EQ (rig.open ("Fake", "Mic", "Speakers"), "");

    // "Fake" is already the current type, so this call must return without a log line.
    setDriver (rig.manager, "Fake");
    EXPECT_EQ (log.count ("audio", "설정 › 오디오: 드라이버 바꿈"), 0) << "the current type changes nothing";

    setDevices (rig.manager, "", "Phones");
    EXPECT_EQ (rig.setup().inputDeviceName, "Mic") << "an empty name keeps the current device";
    EXPECT_EQ (rig.setup().outputDeviceName, "Phones");
    EXPECT_EQ (log.count ("audio", "설정 › 오디오: 장치 바꿈: 입력 'Mic' · 출력 'Phones' · 44100 Hz · 버퍼 128 · 입력 채널 기본 · 출력 채널 기본"
                                   " → Fake · 입력 'Mic' · 출력 'Phones' · 44100 Hz · 128 샘플 · 입력 채널 2 · 출력 채널 2"), 1);

    // The error is scripted only now because rig.open above needed 'Speakers' to open. The output
    // has since moved to 'Phones', so going back to 'Speakers' is a real change that can fail.
    rig.types[0]->script.openErrors["Speakers"] = "device busy";
    rig.types[0]->scanForDevices();
    setDevices (rig.manager, "", "Speakers");
    // The line is expected to carry the driver's error and then to say that no device is open.
    // That the device in use comes back after such a failure is checked in the next test.
    EXPECT_EQ (log.count ("audio", "설정 › 오디오: 장치 바꿈: 입력 'Mic' · 출력 'Speakers' · 44100 Hz · 버퍼 128 · 입력 채널 기본 · 출력 채널 기본"
                                   " → 실패: device busy → 열린 장치 없음 (Fake)"), 1);

    // A change of driver names no devices; it asks for the type's default ones. This JACK has
    // outputs only, hence the empty input name in the expected line.
    setDriver (rig.manager, "JACK");
    EXPECT_EQ (log.count ("audio", "설정 › 오디오: 드라이버 바꿈: JACK의 기본 장치 → JACK · 입력 '' · 출력 'system'"), 1);
}

// Runs the same checks over three ways to fail: another output, another buffer size and another
// driver. The caller must get the driver's error, and yet the former type, names, buffer size and
// saved state must all be as before, with the device playing.
TEST (AudioDeviceSetupTest, AChoiceThatFailsToOpenGivesBackTheDeviceInUse)
{
    // The framework closes the open device before it tries the new choice; a failure left the
    // program without any device, silent in the middle of a room.
    const struct { const char* what; std::function<juce::String (juce::AudioDeviceManager&)> choose; } cases[] = {
        { "a busy output", [] (juce::AudioDeviceManager& m) { return setDevices (m, "", "Phones"); } },
        { "a refused buffer size", [] (juce::AudioDeviceManager& m) { return setBufferSize (m, 512); } },
        { "a driver whose device is busy", [] (juce::AudioDeviceManager& m) { return setDriver (m, "ALSA"); } },
    };

    for (const auto& c : cases)
    {
        auto script = studio();
        // Only the choices made later are refused. 'Speakers' with a buffer of 128 has no error
        // scripted, so the opening below succeeds and gives the state to come back to.
        script.openErrors["Phones"] = "device busy";
        script.bufferErrors[512] = "device busy";
        auto busyCard = outputsOnly ({ "hw:0" });
        busyCard.openErrors["hw:0"] = "device busy";
        Rig rig { { "Fake", script }, { "ALSA", busyCard } };
        ASSERT_EQ (rig.open ("Fake", "Mic", "Speakers"), "") << c.what;
        // The state before the failing choice. The manager returns null when nothing was chosen
        // explicitly, so the check below also confirms that rig.open counted as a choice.
        const auto chosen = rig.manager.createStateXml();
        ASSERT_NE (chosen, nullptr);

        EXPECT_EQ (c.choose (rig.manager), "device busy") << c.what;
        // Recorded as a failure and skipped instead of asserted, so the remaining cases still run
        // and the null device isn't dereferenced below.
        if (rig.manager.getCurrentAudioDevice() == nullptr)
        {
            ADD_FAILURE() << c.what << ": no device is open after the failure";
            continue;
        }
        EXPECT_TRUE (rig.manager.getCurrentAudioDevice()->isPlaying()) << c.what;
        EXPECT_EQ (rig.manager.getCurrentAudioDeviceType(), "Fake") << c.what;
        EXPECT_EQ (rig.setup().inputDeviceName, "Mic") << c.what;
        EXPECT_EQ (rig.setup().outputDeviceName, "Speakers") << c.what;
        EXPECT_EQ (currentBufferSize (rig.manager), 128) << c.what;
        auto saved = rig.manager.createStateXml();
        ASSERT_NE (saved, nullptr) << c.what;
        // With false as the second argument the order of the attributes counts too, so the two
        // states must match attribute by attribute.
        EXPECT_TRUE (saved->isEquivalentTo (chosen.get(), false)) << c.what << ": the saved choice stays the working one";
    }
}

// fillEmptySetup works on the setup it is given and returns a text naming what it filled. A
// complete setup gives an empty text and stays equal to the copy taken before; an empty one gets
// the default names, 48000 Hz and a buffer of 256.
TEST (AudioDeviceSetupTest, EmptyPlacesAreFilledWithTheDefaults)
{
    Rig rig { { "Fake", studio() } };
    ASSERT_EQ (rig.open ("Fake", "Mic", "Speakers"), "");

    auto complete = rig.setup();
    const auto before = complete;
    EXPECT_EQ (fillEmptySetup (rig.manager, complete), "");
    EXPECT_TRUE (complete == before);

    audiosetup::Setup empty;
    EXPECT_EQ (fillEmptySetup (rig.manager, empty), u ("비어 있던 곳을 채움: 입력 'Mic', 출력 'Speakers', 48000 Hz, 버퍼 256"));
}

// When a type has one device for both directions, two different names can't both be opened. Here
// 'Card A' is open and the request is 'Card B' in, 'Card A' out: the name that differs from the
// open device is the user's change, so it must win on both sides.
TEST (AudioDeviceSetupTest, OneDeviceForBothDirectionsTakesTheNewName)
{
    auto script = studio();
    script.separateInputsAndOutputs = false;
    script.inputs = script.outputs = { "Card A", "Card B" };
    Rig rig { { "Fake", script } };
    ASSERT_EQ (rig.open ("Fake", "Card A", "Card A"), "");

    setDevices (rig.manager, "Card B", "Card A");
    EXPECT_EQ (rig.setup().inputDeviceName, "Card B");
    EXPECT_EQ (rig.setup().outputDeviceName, "Card B");
}

// With no device open the list is the usual sizes 64, 128, 256 and 512. With a device that offers
// 96, 192 and 480, each usual size goes to its nearest: 64 and 128 to 96 (128 is 32 away from 96
// but 64 from 192), 256 to 192 and 512 to 480. The repeated 96 appears once, which leaves three
// choices.
TEST (AudioDeviceSetupTest, BufferSizesNearestToTheUsualOnes)
{
    auto odd = studio();
    odd.bufferSizes = { 96, 192, 480 };
    Rig rig { { "Fake", odd } };
    rig.manager.setCurrentAudioDeviceType ("Fake", true);
    // Makes sure that no device is open, whatever choosing the type did, so the next line sees the
    // list used without a device.
    rig.manager.closeAudioDevice();
    EXPECT_EQ (bufferSizeChoices (rig.manager), (juce::Array<int> { 64, 128, 256, 512 }));

    ASSERT_EQ (rig.open ("Fake", "Mic", "Speakers"), "");
    EXPECT_EQ (bufferSizeChoices (rig.manager), (juce::Array<int> { 96, 192, 480 }));

    setBufferSize (rig.manager, 192);
    EXPECT_EQ (currentBufferSize (rig.manager), 192);
}

// A saved setup is dropped when both its names are empty or when its type is the bridge; then the
// default device is opened and the result has two lines, the reason first. A setup that names a
// vanished device is not dropped: its input stays and the output falls back to 'Speakers', without
// the defaults callback. Having nothing saved also runs that callback, but drops nothing and gives
// one line.
TEST (AudioDeviceSetupTest, RestoreRefusesUnusableSavedSetups)
{
    const auto none = std::unique_ptr<juce::XmlElement>();
    const struct { const char* what; std::unique_ptr<juce::XmlElement> element; bool dropped; bool defaults; const char* firstLine; const char* output; } cases[] = {
        { "names empty", saved ("Fake", "", ""), true, true,
          "켤 때: 저장된 장치 설정의 입력·출력 이름이 비어 있어 저장값 없이 기본 장치로 엶 (저장값 <DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"\" audioInputDeviceName=\"\"/>)",
          "Speakers" },
        { "bridge device", saved ("RAVU Bridge", "DAW", "DAW"), true, true,
          "켤 때: 저장된 장치 설정이 VST 모드의 브리지 장치라 저장값 없이 기본 장치로 엶 (저장값 <DEVICESETUP deviceType=\"RAVU Bridge\" audioOutputDeviceName=\"DAW\" audioInputDeviceName=\"DAW\"/>)",
          "Speakers" },
        { "nothing saved", nullptr, false, true,
          "켤 때: 기본 장치 (Fake, 입력 '' · 출력 '' · 48000 Hz · 버퍼 256 · 입력 채널 기본 · 출력 채널 기본) · 입력 채널 2 · 출력 채널 2 → Fake · 입력 'Mic' · 출력 'Speakers' · 48000 Hz · 256 샘플",
          "Speakers" },
        { "usable", saved ("Fake", "Mic", "Phones"), false, false,
          "켤 때: 저장값 <DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"Phones\" audioInputDeviceName=\"Mic\"/> · 입력 채널 2 · 출력 채널 2 → Fake · 입력 'Mic' · 출력 'Phones'",
          "Phones" },
        { "device gone", saved ("Fake", "Mic", "Gone"), false, false,
          "켤 때: 저장값 <DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"Gone\" audioInputDeviceName=\"Mic\"/> · 입력 채널 2 · 출력 채널 2 → Fake · 입력 'Mic' · 출력 'Speakers'",
          "Speakers" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The bridge type is on offer and does have an output 'DAW', so the bridge case shows a
        // refusal by the type's name and not by a missing device.
        Rig rig { { "Fake", studio() }, { "RAVU Bridge", outputsOnly ({ "DAW" }) } };
        // A counter and not a flag, so a callback that ran twice would fail as well as one that
        // didn't run.
        int defaultsChosen = 0;
        const auto result = restoreDeviceSetup (rig.manager, 2, 2, c.element.get(), [&] { ++defaultsChosen; }, u ("켤 때"), "RAVU Bridge");

        EXPECT_EQ (result.error, "");
        EXPECT_EQ (result.droppedSaved, c.dropped);
        EXPECT_EQ (defaultsChosen, c.defaults ? 1 : 0);
        ASSERT_EQ (result.lines.size(), c.dropped ? 2 : 1);
        // Compared as a beginning, since some expected texts stop before the line's last fields.
        EXPECT_TRUE (result.lines[0].startsWith (u (c.firstLine))) << result.lines[0];
        EXPECT_EQ (rig.setup().outputDeviceName, c.output);
    }
}

// A usable saved setup is opened and its key stays in the settings; a bridge setup is refused and
// its key is removed, so the next start doesn't meet it again.
TEST (AudioDeviceSetupTest, StartOpensTheSavedSetupAndForgetsARefusedOne)
{
    const struct { const char* what; std::unique_ptr<juce::XmlElement> element; bool kept; const char* output; } cases[] = {
        { "saved device", saved ("Fake", "Mic", "Phones"), true, "Phones" },
        { "bridge device", saved (bridgeTypeName, bridgeDeviceName, bridgeDeviceName), false, "system" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        test::LogCapture log;
        // "Fake" comes first in the list, yet the refused case must end on 'system'. The fallback
        // therefore goes through the choice of default driver and not to the first type offered.
        Rig rig { { "Fake", studio() }, { "JACK", outputsOnly ({ "system" }) }, { bridgeTypeName, bridge() } };
        juce::PropertySet settings;
        // The element is written into the settings as text, so the table keeps its ownership.
        settings.setValue (savedSetupKey, c.element.get());

        // The last argument says that input is not allowed, which is why the expected line below
        // asks for 0 input channels beside the 2 outputs.
        const auto result = restoreAtStart (rig.manager, settings, false);
        EXPECT_EQ (result.error, "");
        EXPECT_EQ (settings.containsKey (savedSetupKey), c.kept);
        EXPECT_EQ (rig.setup().outputDeviceName, c.output) << "the fallback is the default driver, JACK";
        // The log must hold as many lines with this context as the result returns, so none is lost
        // or written twice.
        EXPECT_EQ (log.count ("audio", "켤 때: "), result.lines.size());
        EXPECT_TRUE (result.lines.joinIntoString ("\n").contains (u (" · 입력 채널 0 · 출력 채널 2 → "))) << "input not allowed";
    }
}

// saveBufferSize returns whether it wrote. A size already in the element wins over the open
// device: 512 stays although 128 is open. An element that names another output is left alone,
// because the open size says nothing about that device. Only the element that matches the open
// device and lacks a size receives 128.
TEST (AudioDeviceSetupTest, BufferSizeIsWrittenOnlyWhereItIsMissing)
{
    Rig rig { { "Fake", studio() } };
    ASSERT_EQ (rig.open ("Fake", "Mic", "Speakers"), "");

    auto withSize = saved ("Fake", "Mic", "Speakers");
    withSize->setAttribute ("audioDeviceBufferSize", 512);
    EXPECT_FALSE (saveBufferSize (rig.manager, *withSize));
    EXPECT_EQ (withSize->getIntAttribute ("audioDeviceBufferSize"), 512);

    auto other = saved ("Fake", "Mic", "Phones");
    EXPECT_FALSE (saveBufferSize (rig.manager, *other)) << "not the open device";

    auto open = saved ("Fake", "Mic", "Speakers");
    EXPECT_TRUE (saveBufferSize (rig.manager, *open));
    EXPECT_EQ (open->getIntAttribute ("audioDeviceBufferSize"), 128);
}

// The bridge is opened without counting as the user's choice, so the manager's saved state still
// names "Fake" while "RAVU Bridge" is current. Leaving takes two logged steps: first back to the
// former type, then to the remembered setup with its rate and buffer.
TEST (AudioDeviceSetupTest, BridgeDeviceIsEnteredAndLeftWithoutTouchingTheSavedState)
{
    Rig rig { { "Fake", studio() }, { "RAVU Bridge", bridge() } };
    ASSERT_EQ (rig.open ("Fake", "Mic", "Speakers"), "");
    // Must be read before entering; afterwards the manager's setup describes the bridge.
    const auto previous = rig.setup();

    audiosetup::Setup applied;
    EXPECT_EQ (enterBridgeDevice (rig.manager, "RAVU Bridge", "DAW", 2, applied), "");
    EXPECT_EQ (rig.manager.getCurrentAudioDeviceType(), "RAVU Bridge");
    EXPECT_EQ (applied.outputDeviceName, "DAW");
    // Bits 0 and 1 set: the two channels asked for above.
    EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getActiveOutputChannels().toInteger(), 0b11);
    EXPECT_EQ (rig.manager.createStateXml()->getStringAttribute ("deviceType"), "Fake");

    juce::StringArray lines;
    EXPECT_EQ (leaveBridgeDevice (rig.manager, "Fake", previous, lines), "");
    EXPECT_EQ (rig.setup().outputDeviceName, "Speakers");
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].startsWith (u ("VST 모드 끝: 앞 드라이버로: Fake 의 마지막 장치 → Fake · "))) << lines[0];
    EXPECT_TRUE (lines[1].startsWith (u ("VST 모드 끝: 기억한 앞 장치 설정으로: 입력 'Mic' · 출력 'Speakers' · 44100 Hz · 버퍼 128"))) << lines[1];
}

// Each switch must reach the audio chain as a single start. Opening a device with the wrong
// channels and then correcting it would show up as a second entry in the log.
TEST (AudioDeviceSetupTest, EnteringAndLeavingTheBridgeStartEachDeviceOnce)
{
    // With input not allowed the program needs no input channel of its own devices.
    for (const int inputs : { 2, 0 })
    {
        SCOPED_TRACE (inputs);
        Rig rig { { "Fake", studio() }, { "RAVU Bridge", bridge() } };
        ASSERT_EQ (rig.open ("Fake", "Mic", "Speakers", inputs), "");
        StartLog chain;
        // A callback added while a device is open is told of its start at once, so the take below
        // returns the entry for the opened device, which leaving the bridge must later reproduce
        // exactly.
        rig.manager.addAudioCallback (&chain);
        const auto before = chain.take();

        // The second round shows that nothing left over from the first one changes the starts or
        // the channels.
        for (int round = 0; round < 2; ++round)
        {
            const auto previous = rig.setup();
            audiosetup::Setup applied;
            ASSERT_EQ (enterBridgeDevice (rig.manager, "RAVU Bridge", "DAW", 2, applied), "");
            // 2/2 also when the program needs no input of its own devices: the bridge's channel
            // count comes from the argument and not from the manager's needs.
            EXPECT_EQ (chain.take(), "DAW 2/2");

            juce::StringArray lines;
            ASSERT_EQ (leaveBridgeDevice (rig.manager, "Fake", previous, lines), "");
            EXPECT_EQ (chain.take(), before);
            // As binary text, so that a mismatch prints the channel pattern.
            EXPECT_EQ (rig.setup().inputChannels.toString (2), previous.inputChannels.toString (2));
            EXPECT_EQ (rig.setup().outputChannels.toString (2), previous.outputChannels.toString (2));
        }

        // The chain was declared after the rig and is destroyed before it, so it must be taken off
        // the manager here.
        rig.manager.removeAudioCallback (&chain);
    }
}

// While the bridge is open, both devices of the remembered setup disappear. Leaving must still end
// on an open device, the type's defaults, but returns an error so that the caller knows the former
// setup was not restored.
TEST (AudioDeviceSetupTest, LeavingTheBridgeFallsBackToTheDefaultsOnce)
{
    Rig rig { { "Fake", studio() }, { "RAVU Bridge", bridge() } };
    ASSERT_EQ (rig.open ("Fake", "Mic", "Phones"), "");
    auto previous = rig.setup();
    audiosetup::Setup applied;
    ASSERT_EQ (enterBridgeDevice (rig.manager, "RAVU Bridge", "DAW", 2, applied), "");

    rig.types[0]->script.outputs = { "Speakers" };
    rig.types[0]->script.inputs = { "Mic 2" };
    // The changed lists take effect with a new scan. 'Mic' and 'Phones' are gone now; 'Mic 2' and
    // 'Speakers' are left.
    rig.types[0]->scanForDevices();
    juce::StringArray lines;
    const auto error = leaveBridgeDevice (rig.manager, "Fake", previous, lines);

    EXPECT_NE (error, "");
    // The two usual lines for the type and the remembered setup, then a third one for the
    // fallback.
    ASSERT_EQ (lines.size(), 3);
    EXPECT_TRUE (lines[2].startsWith (u ("VST 모드 끝: 앞 장치를 열지 못해 기본 장치로 (돌아오면 앞 장치로): 입력 'Mic 2' · 출력 'Speakers'"))) << lines[2];
    EXPECT_EQ (rig.setup().outputDeviceName, "Speakers");
}

// Fixes the wording of the description texts and the XML made from a setup. A rate of 0 stands for
// the device's default, a null element for nothing saved.
TEST (AudioDeviceSetupTest, DescriptionTexts)
{
    Rig rig { { "Fake", studio() } };
    rig.manager.setCurrentAudioDeviceType ("Fake", true);
    rig.manager.closeAudioDevice();

    EXPECT_EQ (describeChange (rig.manager, "ctx", "target", "boom"), u ("ctx: target → 실패: boom → 열린 장치 없음 (Fake)"));
    EXPECT_EQ (describeRate (0.0), u ("샘플레이트 장치 기본"));
    EXPECT_EQ (describeRate (44100.0), "44100 Hz");
    EXPECT_EQ (describeSavedSetup (nullptr), u ("없음"));
    EXPECT_EQ (describeDeviceList (rig.manager),
               juce::StringArray (u ("장치 목록 · Fake: 입력 1개 'Mic' (기본 'Mic') · 출력 2개 'Speakers', 'Phones' (기본 'Speakers')")));

    audiosetup::Setup setup;
    setup.inputDeviceName = "Mic";
    // The channel bits count only while the default flag is off. Three bits from 0 give "3 (111)"
    // in the description and "111" in the XML; the outputs keep their flag and are described as
    // default, with no attribute in the XML.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.setRange (0, 3, true);
    EXPECT_EQ (describeSetup (setup), u ("입력 'Mic' · 출력 '' · 샘플레이트 장치 기본 · 버퍼 장치 기본 · 입력 채널 3 (111) · 출력 채널 기본"));
    EXPECT_EQ (describeSetupNames (setup), u ("입력 'Mic' · 출력 ''"));

    const auto xml = makeDeviceSetupXml ("Fake", setup);
    EXPECT_EQ (describeSavedSetup (xml.get()),
               "<DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"\" audioInputDeviceName=\"Mic\" audioDeviceInChans=\"111\"/>");
    // One name is enough: the output is empty here, but the input is 'Mic'. Two empty names or a
    // null element give false.
    EXPECT_TRUE (hasDeviceNames (xml.get()));
    EXPECT_FALSE (hasDeviceNames (saved ("Fake", "", "").get()));
    EXPECT_FALSE (hasDeviceNames (nullptr));
}

} // namespace ravu::core::audiosetup
