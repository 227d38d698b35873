/*
 * Builds the audio settings page as a view of the JUCE device manager and of the jam session's
 * input channel preferences. The constructor attaches the rows, wires the handlers and then calls
 * syncFromDevice, which rereads the current state and rewrites the controls, notices and layout
 * from it. A choice of driver, device or channel goes through its handler to core::audiosetup or
 * the session, and the page syncs again afterwards, so it shows what took effect. Device manager
 * broadcasts and microphone permission changes in the store lead to the same sync. The functions
 * after the class work on the page through its base type.
 */
#include "ui/modals/settings/AudioPage.h"

#include "core/base/Text.h"
#include "engine/app/RavuCore.h"
#include "engine/host/AudioDeviceSetup.h"
#include "ui/modals/settings/PageParts.h"
#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/Select.h"

namespace ravu::ui::settings
{
using namespace theme;

namespace
{
using core::text::utf8;

/** The audio driver, devices, buffer size, input channels and the input test. */
class AudioPage : public Page, private juce::ChangeListener, private core::AppStore::Listener
{
public:
    AudioPage (SettingsModal& o, core::RavuCore& c) : Page (o), core (c)
    {
        // May be null, so each later use tests it first. The page then still builds, with its
        // device lists unfilled.
        deviceManager = core.programServices().audioDeviceManager();
        // Without any driver name the row is never attached. syncFromDevice still fills
        // driverSelect, which then has no place on the page.
        if (deviceManager != nullptr && ! core::audiosetup::driverNames (*deviceManager).isEmpty())
            attachRow (*this, driverRow, &driverSelect, 220, 32);
        attachRow (*this, inputRow, &inputSelect, 220, 32);
        attachRow (*this, outputRow, &outputSelect, 220, 32);
        attachRow (*this, noticeRow, nullptr, 0, 19);
        // 229 is the 220 wide select plus a 9 pixel gap, so the box has room for the driver button
        // even while that button is hidden.
        attachRow (*this, bufferRow, &bufferBox, driverPanelButton.preferredWidth() + 229, 32);
        attachRow (*this, channelRow, &channelBox, 220, 60);
        attachRow (*this, testRow, &testBox, testButton.preferredWidth() + 149, 19);

        bufferBox.addAndMakeVisible (bufferSelect);
        bufferBox.addChildComponent (driverPanelButton);
        // Places from the right edge. With an 80 wide button a is 89, so the button runs from w -
        // 309 to w - 229 and leaves 9 pixels before the select. Hidden, a is 0 and jmax turns the
        // width of -9 into 0.
        bufferBox.layoutFunction = [this] {
            const int w = bufferBox.getWidth();
            const int a = driverPanelButton.isVisible() ? driverPanelButton.preferredWidth() + 9 : 0;
            bufferSelect.setBounds (w - 220, 0, 220, 32);
            driverPanelButton.setBounds (w - a - 220, 6, juce::jmax (0, a - 9), 19);
        };
        channelChoice.setOptions ({ "1", "2" }, { utf8 ("모노"), utf8 ("스테레오") });
        channelBox.addAndMakeVisible (channelChoice);
        channelBox.addAndMakeVisible (channelSelect);
        // The choice takes the top 19 pixels and the select starts at 28, which fills the row's
        // height of 60 exactly (28 + 32).
        channelBox.layoutFunction = [this] {
            const int w = channelBox.getWidth(), cw = channelChoice.preferredWidth();
            channelChoice.setBounds (w - cw, 0, cw, 19);
            channelSelect.setBounds (w - 220, 28, 220, 32);
        };
        testBox.addAndMakeVisible (meterBox);
        testBox.addAndMakeVisible (testButton);
        testBox.layoutFunction = [this] {
            const int w = testBox.getWidth(), pw = testButton.preferredWidth();
            testButton.setBounds (w - pw, 0, pw, 19);
            meterBox.setBounds (w - pw - 149, 0, 140, 19);
        };
        micNotice.framed = true;
        micNotice.addAndMakeVisible (micButton);
        micNotice.paintFunction = [this] (juce::Graphics& g) {
            paintNotice (g, utf8 ("마이크 권한이 꺼져 있어서 내 소리가 들어오지 않아요"), micNotice.getWidth());
        };
        micNotice.layoutFunction = [this] { micButton.setBounds (12, 41, micButton.preferredWidth(), 19); };
        // 72 is the button's top at 41, its height of 19 and 12 of padding below. Moving the
        // button in the layout function above means changing this too.
        inputRow.setSub (micNotice, [] (int) { return 72; });

        deviceNotice.addChildComponent (rescanButton);
        deviceNotice.paintFunction = [this] (juce::Graphics& g) {
            const int w = deviceNotice.getWidth();
            paintNotice (g, noticeTitle, w);
            drawWrappedText (g, noticeBody, { 12, 35, w - 24, wrappedTextHeight (noticeBody, w - 24, 12.0f, 400, 6.0f) },
                             palette::inkSecondary, 12.0f, 400, 6.0f);
        };
        // Anchored to the bottom because the text above varies in height: 31 is the button's 19
        // plus 12 of padding.
        deviceNotice.layoutFunction = [this] {
            rescanButton.setBounds (12, deviceNotice.getHeight() - 31, rescanButton.preferredWidth(), 19);
        };
        // The text starts at 35. Alone it needs 12 below it, hence 47; with the button come
        // another 19 and 12, hence 78. An empty title gives height 0, so the title doubles as the
        // flag for showing the notice.
        noticeRow.setSub (deviceNotice, [this] (int width) {
            // Without its rescan button (a failed choice) the notice ends below its text.
            const int below = rescanButton.isVisible() ? 78 : 47;
            return noticeTitle.isEmpty() ? 0 : wrappedTextHeight (noticeBody, width - 24, 12.0f, 400, 6.0f) + below;
        });

        // The meter stays idle until toggleTest makes it live. Its source can be set now because
        // the test only switches the live state. The lambda keeps a plain pointer to the session,
        // which therefore has to outlive the meter.
        meterBox.meter.setLive (false);
        if (auto* jam = core.jamSession())
            meterBox.meter.setSource (2, [jam] (int channel) { return jam->inputLevel (channel); });

        // Handlers and listeners are in place before the first sync, which sets the selects
        // through their quiet setter.
        connect();
        if (deviceManager != nullptr)
            deviceManager->addChangeListener (this);
        core.appStore().addListener (this);
        syncFromDevice();
    }

    // Both registrations hold a pointer to this page, so they must end before its members go. The
    // null test matches the one made when registering.
    ~AudioPage() override
    {
        core.appStore().removeListener (this);
        if (deviceManager != nullptr)
            deviceManager->removeChangeListener (this);
    }

    // Rebuilds everything that depends on the device, the session or the store. It can run at any
    // time and as often as needed. The texts and visibility flags are set first and the layout
    // comes last, because the layout functions read them.
    void syncFromDevice()
    {
        const bool inRoom = core.appStore().state().currentRoom.has_value();
        const auto note = utf8 ("합주 중에 바꾸면 소리가 잠깐 끊겨요");
        inputRow.value = inRoom ? note : juce::String();
        bufferRow.value = inRoom ? note : utf8 ("작을수록 지연이 줄지만, 컴퓨터가 버거우면 소리가 끊겨요");
        channelRow.value = inRoom ? note : utf8 ("기타·보컬처럼 한 줄이면 모노, 키보드처럼 두 줄이면 스테레오");

        // Starts true so that a missing device manager counts as having no devices.
        bool noDevices = true;
        if (deviceManager != nullptr)
        {
            auto& dm = *deviceManager;
            const auto names = core::audiosetup::driverNames (dm);
            juce::StringArray labels;
            for (auto& n : names)
                labels.add (core::audiosetup::driverLabel (n));
            driverSelect.setOptions (names, labels);
            driverSelect.setSelectedIdQuietly (dm.getCurrentAudioDeviceType());

            const auto setup = dm.getAudioDeviceSetup();
            juce::StringArray inputs, outputs;
            if (auto* type = dm.getCurrentDeviceTypeObject())
            {
                // True asks for the input names, false for the output names. Both come from the
                // driver type's last scan.
                inputs = type->getDeviceNames (true);
                outputs = type->getDeviceNames (false);
            }
            fillDevices (inputSelect, inputs, setup.inputDeviceName);
            fillDevices (outputSelect, outputs, setup.outputDeviceName);

            auto* device = dm.getCurrentAudioDevice();
            // The rate only serves the millisecond labels. An open device gives the real one;
            // otherwise the saved setup counts if its rate is above zero, and 48000 stands in when
            // it is not.
            const double rate = device != nullptr ? device->getCurrentSampleRate()
                                                  : setup.sampleRate > 0 ? setup.sampleRate : 48000.0;
            juce::StringArray ids, bufferLabels;
            for (int size : core::audiosetup::bufferSizeChoices (dm))
            {
                ids.add (juce::String (size));
                bufferLabels.add (bufferLabel (size, rate));
            }
            bufferSelect.setOptions (ids, bufferLabels);
            if (device != nullptr)
            {
                const auto current = juce::String (device->getCurrentBufferSizeSamples());
                // A device can run at a size outside the offered choices; the first choice is then
                // shown. With no choices at all, ids[0] is an empty string in JUCE, which selects
                // nothing.
                bufferSelect.setSelectedIdQuietly (ids.contains (current) ? current : ids[0]);
            }
            else
                bufferSelect.setSelectedIdQuietly ({});
            driverPanelButton.setVisible (device != nullptr && device->hasControlPanel());

            available = 0;
            // Takes the larger of two counts. With channels 0 and 1 active the highest bit is 1,
            // giving 2, and a device that names four inputs raises that to 4. With no active
            // channel the highest bit is -1, giving 0.
            if (device != nullptr)
                available = juce::jmax (device->getActiveInputChannels().getHighestBit() + 1,
                                        device->getInputChannelNames().size());
            // One direction is enough: a computer with outputs but no inputs doesn't get the
            // notice.
            noDevices = inputs.isEmpty() && outputs.isEmpty();
        }

        auto* jam = core.jamSession();
        // Anything outside mono and stereo is pulled into 1 to 2. Without a session the page shows
        // mono from the first channel.
        const int count = jam != nullptr ? juce::jlimit (1, 2, jam->prefs().inputChannelCount) : 1;
        const int first = jam != nullptr ? jam->prefs().inputChannelStart : 0;
        channelChoice.setSelectedId (juce::String (count));
        const auto channelLabels = inputChannelLabels (available, count);
        juce::StringArray channelIds;
        for (int i = 0; i < channelLabels.size(); ++i)
            channelIds.add (juce::String (i));
        channelSelect.setOptions (channelIds, channelLabels);
        // A saved start beyond the list shows as the first item. With two inputs in stereo the
        // only id is "0", so a saved start of 1 falls back to it. The preference itself isn't
        // written here.
        channelSelect.setSelectedIdQuietly (channelIds.contains (juce::String (first)) ? juce::String (first) : "0");

        noticeTitle = noDevices ? utf8 ("오디오 장치를 찾지 못했어요") : juce::String();
        noticeBody = noDevices ? utf8 ("장치를 연결한 뒤 \xe2\x80\x98장치 다시 검색\xe2\x80\x99을 눌러 주세요.") : juce::String();
        // Having no devices takes precedence over a failed choice. The error stays through later
        // syncs until another driver, device or buffer choice replaces it.
        if (! noDevices && openError.isNotEmpty())
        {
            // After a failed choice a device may still be open, and only then does the text say
            // that the earlier one is back.
            const bool reopened = deviceManager != nullptr && deviceManager->getCurrentAudioDevice() != nullptr;
            noticeTitle = utf8 ("고른 설정으로 장치를 열지 못했어요");
            noticeBody = (reopened ? utf8 ("쓰던 장치로 돌아왔어요 · ") : juce::String()) + openError;
        }
        // Must be set before layoutPage, since the notice's height function reads this flag.
        rescanButton.setVisible (noDevices);

        const auto& state = core.appStore().state();
        micNotice.setVisible (! state.vstMode && (state.micPermission == 3 || state.micPermission == 4));
        noticeRow.setVisible (noticeTitle.isNotEmpty());
        deviceNotice.setVisible (noticeTitle.isNotEmpty());
        deviceNotice.framed = true;

        // JUCE calls resized only when a size changes, but these boxes also depend on button
        // visibility and text. They are laid out by hand after the page, once their new widths are
        // known.
        owner.layoutPage();
        for (auto* box : { &bufferBox, &channelBox, &testBox, &deviceNotice })
            box->resized();
        inputRow.resized();
        repaint();
    }

    juce::String micNoticeText()
    {
        if (! micNotice.isVisible())
            return {};
        // True when the notice has a height and the input row, which contains it, ends no lower
        // than the output row begins. It tells whether the notice got its own space or overlaps.
        const bool inside = micNotice.getHeight() > 0 && inputRow.getBottom() <= outputRow.getY();
        return utf8 ("마이크 권한이 꺼져 있어서 내 소리가 들어오지 않아요") + "|" + micButton.getButtonText() + "|"
               + (inside ? "1" : "0");
    }

    void pressMic()
    {
        if (micNotice.isVisible())
            micButton.triggerClick();
    }

    // Reports the raw ids, so an empty device list yields its placeholder text here, unlike
    // chosenDevice.
    juce::String devicesText() const
    {
        return inputSelect.getSelectedId() + "|" + outputSelect.getSelectedId() + "|" + bufferSelect.getSelectedId();
    }

    juce::String noticeText() const { return noticeTitle.isEmpty() ? juce::String() : noticeTitle + "|" + noticeBody; }

private:
    static juce::String noDeviceItem() { return utf8 ("장치를 찾을 수 없음"); }

    /** The chosen device name; the placeholder of an empty list names no device. */
    static juce::String chosenDevice (const Select& select)
    {
        const auto id = select.getSelectedId();
        return id == noDeviceItem() ? juce::String() : id;
    }

    // An empty list gets the placeholder as its one selected item. If the current name is missing
    // from a filled list, nothing is selected, so no other device looks chosen.
    static void fillDevices (Select& select, const juce::StringArray& names, const juce::String& current)
    {
        if (names.isEmpty())
        {
            select.setOptions ({ noDeviceItem() });
            select.setSelectedIdQuietly (noDeviceItem());
            return;
        }
        select.setOptions (names);
        select.setSelectedIdQuietly (names.contains (current) ? current : juce::String());
    }

    void connect()
    {
        // The setter answers with an error text, empty on success. Trimming keeps blank text from
        // counting as a failure, and the sync then shows or clears the notice.
        driverSelect.onChange = [this] (const juce::String& id) {
            if (deviceManager == nullptr)
                return;
            openError = core::audiosetup::setDriver (*deviceManager, id).trim();
            syncFromDevice();
        };
        inputSelect.onChange = [this] (const juce::String& id) {
            if (deviceManager == nullptr)
                return;
            // The two devices are set as a pair, so the unchanged side is passed along from its
            // select, with the placeholder turned into an empty name.
            openError = core::audiosetup::setDevices (*deviceManager, id, chosenDevice (outputSelect)).trim();
            syncFromDevice();
        };
        outputSelect.onChange = [this] (const juce::String& id) {
            if (deviceManager == nullptr)
                return;
            openError = core::audiosetup::setDevices (*deviceManager, chosenDevice (inputSelect), id).trim();
            syncFromDevice();
        };
        bufferSelect.onChange = [this] (const juce::String& id) {
            if (deviceManager == nullptr)
                return;
            // A sync is needed here only when a notice has to appear, change or go away. An error
            // that has just been cleared counts too, hence the look at the old value first.
            const bool hadError = openError.isNotEmpty();
            openError = core::audiosetup::setBufferSize (*deviceManager, id.getIntValue()).trim();
            if (hadError || openError.isNotEmpty())
                syncFromDevice();
        };
        driverPanelButton.onPress = [this] {
            if (deviceManager != nullptr)
                core::audiosetup::showDriverPanel (*deviceManager);
        };
        channelChoice.onChange = [this] { applyInputChannels(); };
        channelSelect.onChange = [this] (const juce::String&) { applyInputChannels(); };
        testButton.onPress = [this] { toggleTest(); };
        rescanButton.onPress = [this] {
            if (deviceManager == nullptr)
                return;
            // The name lists reflect the last scan, so without a new one the sync would show the
            // same devices again.
            if (auto* type = deviceManager->getCurrentDeviceTypeObject())
                type->scanForDevices();
            syncFromDevice();
        };
        micButton.onPress = [this] {
            if (owner.openMicSettings)
                owner.openMicSettings();
        };
    }

    // Start and count go to the session together, whichever control changed. The sync then
    // rebuilds the channel list, whose labels and length depend on the count.
    void applyInputChannels()
    {
        changeJamPrefs (*this, [this] (core::JamSession& jam) {
            jam.setInputChannels (channelSelect.getSelectedId().getIntValue(), channelChoice.getSelectedId().getIntValue());
        });
        syncFromDevice();
    }

    // Switches the meter and the texts only; no device is opened or closed. The button's two
    // captions differ in width, so its box is laid out again to keep the button at the right edge.
    void toggleTest()
    {
        testing = ! testing;
        meterBox.meter.setLive (testing);
        testButton.setButtonText (testing ? utf8 ("중지") : utf8 ("테스트"));
        testRow.value = testing ? utf8 ("악기를 연주하거나 말해 보세요") : utf8 ("선택한 입력 장치로 소리가 들어오는지 확인해요");
        testBox.resized();
        repaint();
        testRow.repaint();
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { syncFromDevice(); }
    void storeChanged (core::AppStore::Change change) override
    {
        // Other store changes are ignored, so they cost no rebuild of the device lists.
        if (change == core::AppStore::Change::micPermission)
            syncFromDevice();
    }

    core::RavuCore& core;
    juce::AudioDeviceManager* deviceManager = nullptr;
    bool testing = false;
    int available = 0;
    // An empty title means that no device notice shows.
    juce::String noticeTitle, noticeBody;
    juce::String openError; // the device manager's answer to the page's last driver, device or buffer choice

    Row driverRow { utf8 ("드라이버"), {} }, inputRow { utf8 ("입력 장치"), {} }, outputRow { utf8 ("출력 장치"), {} },
        noticeRow { {}, {} }, bufferRow { utf8 ("버퍼 크기"), {} }, channelRow { utf8 ("입력 채널"), {} },
        testRow { utf8 ("입력 테스트"), utf8 ("선택한 입력 장치로 소리가 들어오는지 확인해요") };
    Select driverSelect, inputSelect, outputSelect, bufferSelect, channelSelect;
    Button micButton { ButtonVariant::chip, utf8 ("시스템 설정 열기") };
    Button driverPanelButton { ButtonVariant::chip, utf8 ("드라이버 설정") };
    Button testButton { ButtonVariant::chip, utf8 ("테스트") };
    Button rescanButton { ButtonVariant::chip, utf8 ("장치 다시 검색") };
    Choice channelChoice { 0, false };
    MeterBox meterBox { {} };
    Box bufferBox, channelBox, testBox, deviceNotice, micNotice;
};
} // namespace

std::unique_ptr<SettingsModal::Page> makeAudioPage (SettingsModal& owner)
{
    return std::make_unique<AudioPage> (owner, owner.core);
}

// Each item's index is the zero-based start channel. Four inputs give four mono items, or three
// stereo ones: 1–2, 2–3 and 3–4. Zero inputs in stereo would give 0 items, which jmax raises to 1.
juce::StringArray inputChannelLabels (int available, int count)
{
    juce::StringArray labels;
    const int items = juce::jmax (1, available - count + 1);
    for (int i = 0; i < items; ++i)
        labels.add (utf8 ("입력 ") + juce::String (i + 1) + (count == 2 ? utf8 ("–") + juce::String (i + 2) : juce::String()));
    return labels;
}

// The division is done in double: 256 samples at 44100 Hz are 5.805 ms, shown as 5.8. The rate
// must be above zero.
juce::String bufferLabel (int samples, double sampleRate)
{
    return juce::String (samples) + utf8 (" 샘플 · ") + juce::String (samples / sampleRate * 1000.0, 1) + "ms";
}

// AudioPage is local to this file, so callers outside pass the base type and the cast finds out
// whether it is this page.
juce::String describeAudioMicNotice (SettingsModal::Page& page)
{
    auto* audio = dynamic_cast<AudioPage*> (&page);
    return audio != nullptr ? audio->micNoticeText() : juce::String();
}

void pressAudioMicButton (SettingsModal::Page& page)
{
    if (auto* audio = dynamic_cast<AudioPage*> (&page))
        audio->pressMic();
}

juce::String describeAudioPageDevices (SettingsModal::Page& page)
{
    auto* audio = dynamic_cast<AudioPage*> (&page);
    return audio != nullptr ? audio->devicesText() : juce::String();
}

juce::String describeAudioPageNotice (SettingsModal::Page& page)
{
    auto* audio = dynamic_cast<AudioPage*> (&page);
    return audio != nullptr ? audio->noticeText() : juce::String();
}

} // namespace ravu::ui::settings
