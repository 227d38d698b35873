/*
 * Drives the settings dialog inside a test host, over an audio device manager whose devices,
 * channels and open failures come from a script. Typically a test waits for the host to be ready,
 * opens the dialog on a page, finds controls by their row titles, calls their handlers as a user's
 * choice would, and uses settle() to wait for what happens on later turns of the message loop.
 * Results are read from the dialog's own text descriptions, from the device manager, session or
 * store behind it, and from reference pictures. Two tests put a folder in place of the preferences
 * file to make saving fail.
 */
#include "ui/app/UiHost.h"

#include "core/app/JamPrefs.h"
#include "core/model/UserPrefs.h"
#include "engine/FakeDeviceType.h"
#include "support/Utf8.h"
#include "ui/modals/SettingsModal.h"
#include "ui/screens/HomeScreen.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/Toggle.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

using test::FakeDeviceType;

/** The UI test host with a device manager over one scripted type (two inputs of four channels,
    two outputs) lent to the dialog as the shell would, and a dialog opened on a page. */
struct SettingsHost : ::testing::Test
{
    // The host is already built when this runs, with lent still null. It gets to see the manager
    // at the last line, once the device type is in place.
    SettingsHost()
    {
        FakeDeviceType::Script script;
        script.inputs = { "Mic", "USB In" };
        script.outputs = { "Speakers", "USB Out" };
        script.inputChannels = 4;
        script.rates = { 48000.0 };
        // Scripted for a name that is not among the inputs yet; a test adds it later to get a
        // device that is listed but fails to open.
        script.openErrors["Broken In"] = "device busy";
        auto fake = std::make_unique<FakeDeviceType> ("Fake", script);
        // Taken before the move: the manager owns the type from then on, and this pointer lets a
        // test change the script later.
        type = fake.get();
        manager.addAudioDeviceType (std::move (fake));
        manager.initialise (2, 2, nullptr, false);
        manager.setCurrentAudioDeviceType ("Fake", true);
        lent = &manager;
    }

    ~SettingsHost() override
    {
        if (dialog != nullptr)
            dialog->setLookAndFeel (nullptr);
        dialog.reset();
        // manager is declared after host and so is destroyed before it. Clearing the pointer keeps
        // the host from reaching a dead manager while it shuts down.
        lent = nullptr;
    }

    // Can be called again within a test: the new dialog replaces the old one, so pointers to the
    // old one's controls are dead afterwards. False means that the host could not show the dialog
    // or did not settle.
    bool open (int page, SettingsModal::UpdateHooks hooks = {})
    {
        dialog = std::make_unique<SettingsModal> (host.core(), std::move (hooks), page);
        dialog->setLookAndFeel (&look);
        // A close request is just counted. The fixture keeps the dialog, so a test can go on using
        // it.
        dialog->onClose = [this] { ++closes; };
        return host.show (*dialog, 1000, 680) && host.settle();
    }

    // For rows whose control is itself a Select. The buffer size row wraps its Select in a
    // container, so the test that needs it searches the children instead.
    Select& select (const char* title) { return *dynamic_cast<Select*> (dialog->rowControl (u (title))); }

    juce::StringArray items (Select& s)
    {
        juce::StringArray out;
        for (int i = 0; i < s.getNumItems(); ++i)
            out.add (s.getItemText (i));
        return out;
    }

    // Takes the part of each description before the first |. A row without a title gives an empty
    // string, which is how the tests look for the notice row: titles().contains ({}).
    juce::StringArray titles()
    {
        juce::StringArray out;
        for (auto& row : dialog->describeRows())
            out.add (row.upToFirstOccurrenceOf ("|", false, false));
        return out;
    }

    // ASSERT_TRUE leaves just this function: if the host does not settle, the test is marked as
    // failed and goes on without comparing the picture.
    void picture (const char* name)
    {
        ASSERT_TRUE (host.settle());
        test::expectMatchesPicture (host.picture(), juce::String ("ui/modals/references/") + name);
    }

    // Static, since it runs while the fixture's members are still being built. The pointer comes
    // by reference because it is null at that time and the host has to follow its later changes.
    static test::UiHost::Options hostOptions (juce::AudioDeviceManager* const& lent)
    {
        auto options = test::UiHost::lending (lent);
        // As the program saves them: a folder where the file should be makes the save fail.
        options.saveJamPrefs = [] (const core::JamPrefs& p) { return core::saveJamPrefs (p, false); };
        return options;
    }

    juce::AudioDeviceManager* lent = nullptr; // what the host's program lends as its device manager
    test::UiHost host { hostOptions (lent) };
    LookAndFeel look;
    juce::AudioDeviceManager manager;
    FakeDeviceType* type = nullptr;
    std::unique_ptr<SettingsModal> dialog;
    int closes = 0;
};

TEST_F (SettingsHost, TheAudioPageShowsTheScriptedDevicesAndTheirBufferSizes)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open (2));
    // The scripted type is none of the program's drivers: no driver row.
    EXPECT_EQ (titles(), (juce::StringArray { u ("입력 장치"), u ("출력 장치"), u ("버퍼 크기"),
                                              u ("입력 채널"), u ("입력 테스트") }));
    EXPECT_EQ (items (select ("입력 장치")), (juce::StringArray { "Mic", "USB In" }));
    EXPECT_EQ (items (select ("출력 장치")), (juce::StringArray { "Speakers", "USB Out" }));
    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    const auto current = juce::String (device->getCurrentBufferSizeSamples());
    EXPECT_EQ (dialog->describeAudioDevices(), "Mic|Speakers|" + current);

    auto* bufferBox = dialog->rowControl (u ("버퍼 크기"));
    Select* buffers = nullptr;
    for (auto* child : bufferBox->getChildren())
        if (auto* s = dynamic_cast<Select*> (child))
            buffers = s;
    ASSERT_NE (buffers, nullptr);
    // The times are samples divided by the scripted 48000 Hz: 256 gives 5.33 ms, shown as 5.3, and
    // 512 gives 10.67, shown as 10.7.
    EXPECT_EQ (items (*buffers), (juce::StringArray { u ("64 샘플 · 1.3ms"), u ("128 샘플 · 2.7ms"), u ("256 샘플 · 5.3ms"),
                                                      u ("512 샘플 · 10.7ms") }));
    EXPECT_FALSE (titles().contains ({})) << "no device notice while devices exist";
    picture ("settings-audio");

    // Calls the handler with the item's id, as a choice in the list would. The device may be
    // missing for a moment while its size changes, so the wait checks for null first.
    buffers->onChange ("256");
    ASSERT_TRUE (host.settle ([&] { return manager.getCurrentAudioDevice() != nullptr
                                           && manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples() == 256; }));

    juce::Button* test = nullptr;
    for (auto* child : dialog->rowControl (u ("입력 테스트"))->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            test = b;
    ASSERT_NE (test, nullptr);
    test->triggerClick();
    ASSERT_TRUE (host.settle ([&] { return test->getButtonText() == u ("중지"); }));
    EXPECT_EQ (dialog->describeRow (u ("입력 테스트")), u ("악기를 연주하거나 말해 보세요|grey"));
    test->triggerClick();
    ASSERT_TRUE (host.settle ([&] { return test->getButtonText() == u ("테스트"); }));
    EXPECT_EQ (dialog->describeRow (u ("입력 테스트")), u ("선택한 입력 장치로 소리가 들어오는지 확인해요|grey"));

    select ("출력 장치").onChange ("USB Out");
    // The prefix includes Mic because a new output has to leave the input alone.
    ASSERT_TRUE (host.settle ([&] { return dialog->describeAudioDevices().startsWith ("Mic|USB Out|"); }));
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "USB Out");
}

TEST_F (SettingsHost, TheDriverRowNamesNoDriverThisSystemLacks)
{
    ASSERT_TRUE (host.ready());
    // This type has the name of a driver the program knows, which is what brings the driver row
    // up; "Fake" alone gives none. Its script is empty, so it has no devices.
    manager.addAudioDeviceType (std::make_unique<FakeDeviceType> ("ALSA", FakeDeviceType::Script {}));
    ASSERT_TRUE (open (2));
    ASSERT_TRUE (dialog->hasRow (u ("드라이버")));
    EXPECT_EQ (dialog->describeRow (u ("드라이버")), "|grey");
}

TEST_F (SettingsHost, AFailedOpenAndADisappearingDeviceShowWhatTheManagerHas)
{
    ASSERT_TRUE (host.ready());
    // The manager has scanned before, so the type must be scanned again for the new name to be
    // listed.
    type->script.inputs.add ("Broken In");
    type->scanForDevices();
    ASSERT_TRUE (open (2));
    EXPECT_TRUE (items (select ("입력 장치")).contains ("Broken In"));

    select ("입력 장치").onChange ("Broken In");
    ASSERT_TRUE (host.settle());
    const auto shown = dialog->describeAudioDevices();
    const auto setup = manager.getAudioDeviceSetup();
    // The test does not fix what the manager falls back to after the failed open. It ties the
    // dialog to the manager instead: the input shown is the one in the setup if the list has it,
    // and empty otherwise.
    EXPECT_EQ (shown.upToFirstOccurrenceOf ("|", false, false),
               items (select ("입력 장치")).contains (setup.inputDeviceName) ? setup.inputDeviceName : juce::String());
    if (manager.getCurrentAudioDevice() == nullptr)
        EXPECT_TRUE (shown.endsWith ("|")) << shown;

    type->script.inputs.clear();
    type->script.outputs.clear();
    type->scanForDevices();
    // sendChangeMessage() reaches the manager's listeners on a later turn, so the notice row is
    // awaited.
    manager.sendChangeMessage();
    ASSERT_TRUE (host.settle ([&] { return titles().contains ({}); }));
    const auto none = u ("장치를 찾을 수 없음");
    // An empty list is shown as one placeholder item, and the same text takes the place of the
    // device name in the description.
    EXPECT_EQ (items (select ("입력 장치")), juce::StringArray { none });
    EXPECT_EQ (items (select ("출력 장치")), juce::StringArray { none });
    EXPECT_TRUE (dialog->describeAudioDevices().startsWith (none + "|" + none + "|"));
    picture ("settings-audio-no-device");
}

TEST_F (SettingsHost, AChoiceThatFailsToOpenSaysWhyAndKeepsTheDeviceInUse)
{
    ASSERT_TRUE (host.ready());
    type->script.openErrors["USB Out"] = "device busy";
    type->scanForDevices();
    ASSERT_TRUE (open (2));
    const auto before = dialog->describeAudioDevices();
    ASSERT_TRUE (before.startsWith ("Mic|Speakers|")) << before;
    EXPECT_EQ (dialog->describeAudioNotice(), "");

    select ("출력 장치").onChange ("USB Out");
    EXPECT_TRUE (host.settle ([&] { return dialog->describeAudioNotice().isNotEmpty(); })) << "the failure is not shown";
    // The description is the notice's title, then a |, then its detail, which ends in the error
    // text the device type gave.
    EXPECT_EQ (dialog->describeAudioNotice(), u ("고른 설정으로 장치를 열지 못했어요|쓰던 장치로 돌아왔어요 · device busy"));
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr) << "the program is left without a device";
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "Speakers");
    EXPECT_EQ (dialog->describeAudioDevices(), before);
    EXPECT_TRUE (titles().contains ({})) << "the notice row shows";

    // The notice belongs to the last attempt, so choosing any device that opens clears it.
    select ("입력 장치").onChange ("USB In");
    ASSERT_TRUE (host.settle ([&] { return dialog->describeAudioNotice().isEmpty(); })) << "a choice that opens takes the notice away";
    EXPECT_TRUE (dialog->describeAudioDevices().startsWith ("USB In|Speakers|")) << dialog->describeAudioDevices();
}

TEST_F (SettingsHost, ADriverWhoseDeviceIsBusySaysWhyAndKeepsTheDriverInUse)
{
    ASSERT_TRUE (host.ready());
    FakeDeviceType::Script busy;
    busy.outputs = { "hw:0" };
    busy.openErrors["hw:0"] = "Device or resource busy";
    manager.addAudioDeviceType (std::make_unique<FakeDeviceType> ("ALSA", busy));
    ASSERT_TRUE (open (2));
    ASSERT_TRUE (dialog->hasRow (u ("드라이버")));

    select ("드라이버").onChange ("ALSA");
    EXPECT_TRUE (host.settle ([&] { return dialog->describeAudioNotice().isNotEmpty(); })) << "the failure is not shown";
    EXPECT_EQ (dialog->describeAudioNotice(), u ("고른 설정으로 장치를 열지 못했어요|쓰던 장치로 돌아왔어요 · Device or resource busy"));
    // Choosing a driver changes type and device together, so both have to be put back after the
    // failure.
    EXPECT_EQ (manager.getCurrentAudioDeviceType(), "Fake");
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr) << "the program is left without a device";
    EXPECT_NE (select ("드라이버").getSelectedId(), "ALSA") << "the driver shown is the one in use";
    EXPECT_TRUE (dialog->describeAudioDevices().startsWith ("Mic|Speakers|")) << dialog->describeAudioDevices();
}

TEST_F (SettingsHost, TheMicrophoneNoticeSitsInTheInputRowUnlessVstModeIsOn)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open (2));
    EXPECT_EQ (dialog->describeMicNotice(), juce::String());
    // Set straight in the store while the dialog is open, so the page has to follow the store
    // without being reopened.
    host.core().appStore().setMicPermission (3);
    ASSERT_TRUE (host.settle());
    EXPECT_EQ (dialog->describeMicNotice(), u ("마이크 권한이 꺼져 있어서 내 소리가 들어오지 않아요|시스템 설정 열기|1"));
    int opened = 0;
    // Replaces what the button does, so the press is counted and no system settings open.
    dialog->openMicSettings = [&] { ++opened; };
    dialog->pressMicSettingsButton();
    ASSERT_TRUE (host.settle ([&] { return opened == 1; }));
    picture ("settings-audio-mic");
}

TEST_F (SettingsHost, TheOwnInputIsNamedByTheDeviceOrTheDaw)
{
    ASSERT_TRUE (host.ready());
    HomeScreen home (host.core(), {});
    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    auto& jam = *host.core().jamSession();
    // The first value is a channel index from zero and the second a count, while the text counts
    // from one: (1, 2) reads 2–3, and (0, 1) reads 1 without a range.
    jam.setInputChannels (1, 2);
    EXPECT_EQ (home.ownInputText(), device->getName() + u (" · 입력 2–3"));
    jam.setInputChannels (0, 1);
    EXPECT_EQ (home.ownInputText(), device->getName() + u (" · 입력 1"));

    host.core().setVstMode (true, "Host");
    EXPECT_EQ (home.ownInputText(), u ("DAW 입력"));
    host.core().setVstMode (false, {});

    // The host follows this pointer, so clearing it takes the device manager away in the middle of
    // the test.
    lent = nullptr;
    EXPECT_EQ (home.ownInputText(), juce::String()) << "no device, no name";
}

TEST_F (SettingsHost, VstModeHidesTheAudioTabAndAddsTheSendChannelRow)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open (3));
    EXPECT_EQ (titles(), (juce::StringArray { u ("셀프 모니터 기본값"), u ("마스터 볼륨 기억"), u ("귀 테러 방지"), u ("재생할 파일") }));
    picture ("settings-jam");

    // Goes back to the audio page first, so that VST mode removes the very page that is open and
    // the dialog has to move to page 3 by itself.
    dialog->showPage (2);
    host.core().setVstMode (true, "Host");
    ASSERT_TRUE (host.settle ([&] { return dialog->getCurrentPage() == 3; }, 10000));
    // Page numbers do not shift when a tab is hidden: 2 is missing and the others keep theirs.
    EXPECT_EQ (dialog->getTabs(), (std::vector<int> { 0, 1, 3, 4, 5, 6, 7 }));
    EXPECT_EQ (titles(), (juce::StringArray { u ("보내는 채널"), u ("셀프 모니터 기본값"), u ("마스터 볼륨 기억"), u ("귀 테러 방지"),
                                              u ("재생할 파일") }));
    EXPECT_EQ (dialog->describeRow (u ("셀프 모니터 기본값")),
               u ("플러그인으로 쓸 때는 DAW에서 이미 내 소리를 듣고 있어서 기본이 꺼짐이에요|grey"));
    picture ("settings-jam-vst");

    host.core().setVstMode (false, {});
    ASSERT_TRUE (host.settle ([&] { return dialog->getTabs().size() == 8; }, 10000));
    // The audio tab coming back must not pull the user off the open page.
    EXPECT_EQ (dialog->getCurrentPage(), 3);
}

TEST_F (SettingsHost, JamChangesReachTheSessionAndSurviveReopening)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open (3));
    auto* ear = dynamic_cast<Choice*> (dialog->rowControl (u ("귀 테러 방지")));
    ear->setSelectedId ("2");
    ear->onChange();
    EXPECT_EQ (dialog->describeRow (u ("귀 테러 방지")), u ("큰 소리를 더 일찍, 더 많이 줄여줘요. 소리가 조금 얌전해질 수 있어요.|grey"));
    auto* keep = dynamic_cast<Toggle*> (dialog->rowControl (u ("마스터 볼륨 기억")));
    // The starting value is read, not assumed, so the check holds for either default.
    const bool was = keep->isOn();
    keep->setOn (! was, false);
    keep->onChange (! was);

    // Both values have to survive leaving the page and coming back. The controls are looked up
    // again afterwards, and the earlier pointers are not used past this line.
    dialog->showPage (5);
    dialog->showPage (3);
    EXPECT_EQ (dynamic_cast<Choice*> (dialog->rowControl (u ("귀 테러 방지")))->getSelectedId(), "2");
    EXPECT_EQ (dynamic_cast<Toggle*> (dialog->rowControl (u ("마스터 볼륨 기억")))->isOn(), ! was);
}

TEST_F (SettingsHost, ABlockedUserIsListedAndUnblocked)
{
    ASSERT_TRUE (host.ready());
    bool blocked = false;
    // The block ends in this callback. Opening the dialog waits for it, or the list might be asked
    // for before the user is on it.
    host.core().accountService()->block ("u_seed_06", [&] (core::Result<core::Done> r) { blocked = r.ok(); });
    ASSERT_TRUE (host.settle ([&] { return blocked; }));
    ASSERT_TRUE (open (4));
    ASSERT_TRUE (host.settle ([&] { return dialog->describeRows().joinIntoString (";").contains (u ("차단 목록")); }));
    auto* page = dialog->getPage();
    juce::Button* unblock = nullptr;
    // The list fills in later, so the search itself is the condition waited for. The buttons sit
    // three levels below the page, inside a list inside a row.
    ASSERT_TRUE (host.settle ([&] {
        for (auto* c : page->getChildren())
            for (auto* child : c->getChildren())
                for (auto* b : child->getChildren())
                    if (auto* button = dynamic_cast<juce::Button*> (b); button != nullptr && button->getButtonText() == u ("해제"))
                        unblock = button;
        return unblock != nullptr;
    }));
    picture ("settings-privacy");
    // Counts the entries by their unblock buttons. page is captured by reference, so the count
    // follows when page is set again after the page switch below.
    const auto chips = [&] {
        int n = 0;
        for (auto* row : page->getChildren())
            for (auto* list : row->getChildren())
                for (auto* b : list->getChildren())
                    if (auto* button = dynamic_cast<juce::Button*> (b); button != nullptr && button->getButtonText() == u ("해제"))
                        ++n;
        return n;
    };
    auto* friends = dynamic_cast<Choice*> (dialog->rowControl (u ("친구 요청 받기")));
    EXPECT_EQ (friends->getSelectedId(), "everyone");
    friends->setSelectedId ("none");
    friends->onChange();
    // The new value reaches the store later; waiting for it keeps the page switch from overtaking
    // the save.
    ASSERT_TRUE (host.settle ([&] { return host.core().appStore().state().me->settings.friendRequests == "none"; }));
    dialog->showPage (5);
    dialog->showPage (4);
    EXPECT_EQ (dynamic_cast<Choice*> (dialog->rowControl (u ("친구 요청 받기")))->getSelectedId(), "none");
    page = dialog->getPage();
    ASSERT_TRUE (host.settle ([&] { return chips() > 0; }));
    // The pointer found earlier belongs to the page as it was before the switch, so the button is
    // searched for again.
    unblock = nullptr;
    for (auto* row : page->getChildren())
        for (auto* list : row->getChildren())
            for (auto* b : list->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (b); button != nullptr && button->getButtonText() == u ("해제"))
                    unblock = button;

    const int before = chips();
    unblock->triggerClick();
    // Compared with the count before, not with zero, so other blocked users in the list do not
    // matter.
    ASSERT_TRUE (host.settle ([&] { return chips() == before - 1; }));
}

TEST_F (SettingsHost, NotificationAndShortcutPages)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open (5));
    auto* sound = dynamic_cast<Toggle*> (dialog->rowControl (u ("초대 토스트 소리")));
    EXPECT_TRUE (sound->isOn());
    picture ("settings-notif");
    // The switch starts on, so finding it off after the visit to page 6 shows the choice and not
    // the default.
    sound->setOn (false, false);
    sound->onChange (false);
    dialog->showPage (6);
    EXPECT_EQ (titles().size(), 7);
    picture ("settings-keys");
    dialog->showPage (5);
    EXPECT_FALSE (dynamic_cast<Toggle*> (dialog->rowControl (u ("초대 토스트 소리")))->isOn());
}

TEST_F (SettingsHost, ASwitchWhoseSaveFailsIsSaidAndPutBack)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open (5));
    auto* sound = dynamic_cast<Toggle*> (dialog->rowControl (u ("초대 토스트 소리")));
    ASSERT_TRUE (sound->isOn());

    // A folder where the file should be: every save of the preferences fails, as on a full disk.
    const auto file = core::UserPrefs::file();
    // deleteFile() also succeeds when there is no file, so this works whether or not preferences
    // were saved before.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    sound->setOn (false, false);
    sound->onChange (false);
    // Read without settling: the switch is put back before onChange returns.
    EXPECT_TRUE (sound->isOn()) << "the switch shows a choice that was not saved";
    EXPECT_EQ (dialog->toastText(), u ("설정을 저장하지 못했어요"));
    EXPECT_TRUE (core::UserPrefs().getBoolValue ("toastSound", true));

    ASSERT_TRUE (file.deleteRecursively());
    sound->setOn (false, false);
    sound->onChange (false);
    EXPECT_FALSE (sound->isOn());
    EXPECT_FALSE (core::UserPrefs().getBoolValue ("toastSound", true)) << "saved once the folder takes it";
}

TEST_F (SettingsHost, AJamChoiceWhoseSaveFailsIsSaidAndKeptForThisRun)
{
    ASSERT_TRUE (host.ready());
    auto* jam = host.core().jamSession();
    ASSERT_NE (jam, nullptr);
    const auto flip = [] (juce::Component& c) {
        auto& toggle = dynamic_cast<Toggle&> (c);
        toggle.setOn (! toggle.isOn(), false);
        toggle.onChange (toggle.isOn());
    };
    // The control may be the Choice itself or a container around it; in the second case the first
    // Choice among its children is used.
    const auto choose = [] (juce::Component& c, const char* id) {
        Choice* choice = dynamic_cast<Choice*> (&c);
        for (auto* child : c.getChildren())
            if (choice == nullptr)
                choice = dynamic_cast<Choice*> (child);
        choice->setSelectedId (id);
        choice->onChange();
    };
    struct Case
    {
        int page;
        const char* title;
        std::function<void (juce::Component&)> change;
        std::function<bool (const core::JamPrefs&)> changed;
    };
    // The predicates also tell the starting values: flip makes selfMonitor true and
    // keepMasterVolume false, so they have to begin as false and true.
    const Case cases[] = {
        { 3, "셀프 모니터 기본값", flip, [] (const core::JamPrefs& p) { return p.selfMonitor; } },
        { 3, "마스터 볼륨 기억", flip, [] (const core::JamPrefs& p) { return ! p.keepMasterVolume; } },
        { 3, "귀 테러 방지", [&] (juce::Component& c) { choose (c, "2"); }, [] (const core::JamPrefs& p) { return p.earGuard == 2; } },
        { 3, "재생할 파일", flip, [] (const core::JamPrefs& p) { return ! p.filePlayerShown; } },
        { 2, "입력 채널", [&] (juce::Component& c) { choose (c, "2"); }, [] (const core::JamPrefs& p) { return p.inputChannelCount == 2; } },
    };

    // A folder where the file should be: every save of the preferences fails, as on a full disk.
    const auto file = core::UserPrefs::file();
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    for (const auto& c : cases)
    {
        // A new dialog for each case, so that a toast left by the case before cannot pass for this
        // one's.
        ASSERT_TRUE (open (c.page));
        auto* control = dialog->rowControl (u (c.title));
        ASSERT_NE (control, nullptr) << c.title;
        c.change (*control);
        EXPECT_EQ (dialog->toastText(), u ("설정을 저장하지 못했어요")) << c.title;
        // The session plays the choice at once and the page shows the session: both keep it.
        EXPECT_TRUE (c.changed (jam->prefs())) << c.title;
    }

    ASSERT_TRUE (file.deleteRecursively());
    ASSERT_TRUE (open (3));
    // One more choice, with the file writable again. The session has kept the earlier changes, so
    // this save writes them too: the ear guard as 0, its newest value, and the other four as they
    // were set while saving failed.
    choose (*dialog->rowControl (u ("귀 테러 방지")), "0");
    EXPECT_EQ (dialog->toastText(), juce::String());
    core::UserPrefs saved;
    // In these three checks the default passed in is the opposite of what is expected, so a key
    // missing from the file fails them.
    EXPECT_TRUE (saved.getBoolValue ("selfMonitorApp", false)) << "the next save that works writes what failed before";
    EXPECT_FALSE (saved.getBoolValue ("keepMasterVolume", true));
    EXPECT_FALSE (saved.getBoolValue ("filePlayerShown", true));
    EXPECT_EQ (saved.inputChannelCount(), 2);
    EXPECT_EQ (saved.earGuardMode(), 0);
}

TEST_F (SettingsHost, TheAboutPageFollowsTheUpdater)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open (7)); // a program that does not update itself hands the page no hooks
    EXPECT_EQ (dialog->describeRow (u ("버전")), u ("Ravu 1.0.0 (build 0) · 독립 앱|grey"));
    EXPECT_EQ (dialog->rowControl (u ("버전")), nullptr) << "nothing to check, retry or fetch";

    // The hooks hold state and problem through shared pointers, so the test can change what they
    // report after they have been moved into the dialog.
    auto state = std::make_shared<SettingsUpdateHooks::State> (SettingsUpdateHooks::downloading);
    auto problem = std::make_shared<SettingsUpdateHooks::Problem> (SettingsUpdateHooks::none);
    SettingsUpdateHooks hooks;
    hooks.state = [state] { return *state; };
    hooks.problem = [problem] { return *problem; };
    hooks.progress = [] { return 0.371f; };
    hooks.latestBuild = [] { return 12; };
    ASSERT_TRUE (open (7, std::move (hooks)));
    EXPECT_EQ (dialog->describeRow (u ("버전")), u ("build 12 내려받는 중 · 37%|grey"));

    *state = SettingsUpdateHooks::failed;
    *problem = SettingsUpdateHooks::cannotReplace;
    // The test does not tell the dialog about the change: the page has to ask the hooks again by
    // itself, hence the wait.
    ASSERT_TRUE (host.settle ([&] { return dialog->describeRow (u ("버전")).contains (u ("지금 있는")); }, 10000));
    EXPECT_EQ (dialog->describeRow (u ("버전")),
               u ("Ravu 1.0.0 (build 0) · 지금 있는 곳에서는 업데이트할 수 없어요. Ravu를 응용 프로그램 폴더로 옮긴 뒤 다시 켜 주세요|grey"));
    picture ("settings-about");

    auto* licences = dynamic_cast<juce::Button*> (dialog->rowControl (u ("오픈소스 라이선스")));
    licences->triggerClick();
    ASSERT_TRUE (host.settle ([&] { return licences->getButtonText() == u ("접기"); }));
    EXPECT_GT (dialog->getPage()->getHeight(), dialog->getViewport().getHeight()) << "the licences make the page scroll";
    picture ("settings-about-licences");
    licences->triggerClick();
    ASSERT_TRUE (host.settle ([&] { return licences->getButtonText() == u ("보기"); }));
}

TEST_F (SettingsHost, EscapeAndAClickOutsideTheCardAskToClose)
{
    ASSERT_TRUE (host.ready());
    // The last page is 7, so 9 is out of range and page 0 opens instead.
    ASSERT_TRUE (open (9));
    EXPECT_EQ (dialog->getCurrentPage(), 0);
    EXPECT_TRUE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog->keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closes, 1);
    dialog->showToast ("first", {}, 60000);
    // Toasts do not queue: the second takes the place of the first, whose time is not up.
    dialog->showToast ("second", {}, 60000);
    EXPECT_EQ (dialog->toastText(), "second");
}

TEST_F (SettingsHost, TheBufferFieldShowsTheOpenDevicesSizeAmongTheChoices)
{
    ASSERT_TRUE (host.ready());
    const struct
    {
        juce::Array<int> sizes;
        int open;
        const char* shown;
        const char* what;
    } cases[] {
        { { 64, 128, 256, 512 }, 128, "128", "the open device's size" },
        { { 96, 192, 384, 1024 }, 192, "192", "a size the device offers nearest a target" },
        { { 96, 192, 384, 1024 }, 1024, "96", "a size no choice offers shows the first choice" },
    };
    for (const auto& c : cases)
    {
        // The order matters: new sizes, a scan, then closing the device, so that
        // setAudioDeviceSetup() opens it anew at the wanted size. The dialog comes last and finds
        // the device in its final state.
        type->script.bufferSizes = c.sizes;
        type->scanForDevices();
        auto setup = manager.getAudioDeviceSetup();
        setup.bufferSize = c.open;
        manager.closeAudioDevice();
        ASSERT_TRUE (manager.setAudioDeviceSetup (setup, true).isEmpty()) << c.what;
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr) << c.what;
        ASSERT_EQ (manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), c.open) << c.what;
        ASSERT_TRUE (open (2)) << c.what;
        // In the third row the device runs at 1024, which it offers but the field has no choice
        // for, so the field shows 96, its first choice.
        EXPECT_EQ (dialog->describeAudioDevices(), juce::String ("Mic|Speakers|") + c.shown) << c.what;
    }
}

} // namespace
} // namespace ravu::ui
