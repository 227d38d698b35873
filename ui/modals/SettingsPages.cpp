/*
 * Builds the pages of the settings dialog from an id and fills each with labelled rows, controls
 * and callbacks. A page hands its rows to attachRow, which parents the control and records the row
 * in the page's ordered list, and the owner's layoutPage is called again when a row's height may
 * have changed. The pages keep little state of their own: they copy values out of the device
 * manager, jam session, app store, saved preferences or update hooks, and their callbacks write
 * back there. Initial values go in before or apart from the change callbacks, so that opening a
 * page does not act as a user edit. The free functions at the end give outside code access to the
 * audio page, whose type is local to these sources.
 */
#include "ui/modals/SettingsPages.h"

#include "core/base/Text.h"
#include "ui/modals/AccountPages.h"

#include "core/base/AppLog.h"
#include "core/base/PrivateFolder.h"
#include "core/model/DisplayName.h"
#include "core/model/UserPrefs.h"
#include "engine/app/RavuCore.h"
#include "engine/app/ProgramServices.h"
#include "engine/host/AudioDeviceSetup.h"
#include "resources/BinaryData.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Meter.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/ProcessStart.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/Toggle.h"

namespace ravu::ui
{
using namespace theme;

namespace
{
using core::text::utf8;

using Row = SettingsModal::Row;
using Page = SettingsModal::Page;

/** A panel or control group painted and laid out by its page. */
struct Box : juce::Component
{
    // Both functions are optional and are tested before each call, so a box can be only a
    // container, only a painter, or both. The lambdas stored here capture the owning page, which
    // holds the box as a member and so outlives it.
    std::function<void (juce::Graphics&)> paintFunction;
    std::function<void()> layoutFunction;
    // The frame is drawn before paintFunction runs, so the custom content lies on top of the
    // tinted background.
    bool framed = false;

    void paint (juce::Graphics& g) override
    {
        if (framed)
        {
            // Reducing the outline by half a pixel keeps its 1-pixel stroke inside the component's
            // bounds.
            g.setColour (palette::accentSoft);
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
            g.setColour (palette::accentLine);
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 6.0f, 1.0f);
        }
        if (paintFunction)
            paintFunction (g);
    }
    void resized() override
    {
        if (layoutFunction)
            layoutFunction();
    }
};

void paintNotice (juce::Graphics& g, const juce::String& title, int width)
{
    // The title takes 12 pixels of padding on each side and spans y 12 to 29. Callers that add
    // body text start it at y 35, so a change to this band has to be matched there.
    drawTextEllipsized (g, title, font (600, 13.0f), palette::ink, juce::Rectangle<int> (12, 12, width - 24, 17).toFloat(),
                        juce::Justification::centredLeft);
}

//==============================================================================
/** The audio driver, devices, buffer size, input channels and the input test. */
class AudioPage : public Page, private juce::ChangeListener, private core::AppStore::Listener
{
public:
    // The order of the attachRow calls is the order in which rows enter the page's list. Boxes are
    // given their contents and layout functions next, callbacks follow, and the first sync comes
    // last because it reads and lays out everything set up before it.
    AudioPage (SettingsModal& o, core::RavuCore& c) : Page (o), core (c)
    {
        // The service function may be unset and may return null. The page then still opens, with
        // deviceManager left null, which is why each later use tests the pointer.
        if (engine::ProgramServices::deviceManager)
            deviceManager = engine::ProgramServices::deviceManager();
        // The driver row joins the page only if there is at least one driver name to offer at
        // construction. syncFromDevice still fills driverSelect otherwise, but the control then
        // has no place on the page.
        if (deviceManager != nullptr && ! core::audiosetup::driverNames (*deviceManager).isEmpty())
            attachRow (*this, driverRow, &driverSelect, 220, 32);
        attachRow (*this, inputRow, &inputSelect, 220, 32);
        attachRow (*this, outputRow, &outputSelect, 220, 32);
        attachRow (*this, noticeRow, nullptr, 0, 19);
        // The width is the chip's own width plus a 9-pixel gap plus the 220-pixel selector, so 229
        // is added to the chip.
        attachRow (*this, bufferRow, &bufferBox, driverPanelButton.preferredWidth() + 229, 32);
        attachRow (*this, channelRow, &channelBox, 220, 60);
        // The meter is 140 pixels wide with a 9-pixel gap before the button, which gives the 149
        // added to the button's width.
        attachRow (*this, testRow, &testBox, testButton.preferredWidth() + 149, 19);

        bufferBox.addAndMakeVisible (bufferSelect);
        bufferBox.addChildComponent (driverPanelButton);
        // Contents are right-aligned. With a 100-pixel chip, a is 109, so the chip starts at w -
        // 329 and ends at w - 229, 9 pixels before the selector. A hidden chip makes a zero and
        // gets zero width. The result depends on the chip's visibility, so the function has to run
        // again after that changes.
        bufferBox.layoutFunction = [this] {
            const int w = bufferBox.getWidth();
            const int a = driverPanelButton.isVisible() ? driverPanelButton.preferredWidth() + 9 : 0;
            bufferSelect.setBounds (w - 220, 0, 220, 32);
            driverPanelButton.setBounds (w - a - 220, 6, juce::jmax (0, a - 9), 19);
        };
        channelChoice.setOptions ({ "1", "2" }, { utf8 ("모노"), utf8 ("스테레오") });
        channelBox.addAndMakeVisible (channelChoice);
        channelBox.addAndMakeVisible (channelSelect);
        // The mono/stereo choice sits in the top 19 pixels and the channel selector starts at y
        // 28, which uses exactly the 60 pixels given to channelRow's control.
        channelBox.layoutFunction = [this] {
            const int w = channelBox.getWidth(), cw = channelChoice.preferredWidth();
            channelChoice.setBounds (w - cw, 0, cw, 19);
            channelSelect.setBounds (w - 220, 28, 220, 32);
        };
        testBox.addAndMakeVisible (meterBox);
        testBox.addAndMakeVisible (testButton);
        // The button's width depends on its current caption, and the meter is placed from it, so
        // both move when the caption changes.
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
        // The fixed 72 pixels fit the title, the button at y 41 with its height of 19, and 12
        // pixels of padding below: 41 + 19 + 12.
        inputRow.setSub (micNotice, [] (int) { return 72; });

        deviceNotice.addChildComponent (rescanButton);
        deviceNotice.paintFunction = [this] (juce::Graphics& g) {
            const int w = deviceNotice.getWidth();
            paintNotice (g, noticeTitle, w);
            drawWrappedText (g, noticeBody, { 12, 35, w - 24, wrappedTextHeight (noticeBody, w - 24, 12.0f, 400, 6.0f) },
                             palette::inkSecondary, 12.0f, 400, 6.0f);
        };
        // The button is placed from the bottom edge, since the body text above it can wrap to a
        // varying number of lines.
        deviceNotice.layoutFunction = [this] {
            rescanButton.setBounds (12, deviceNotice.getHeight() - 31, rescanButton.preferredWidth(), 19);
        };
        // An empty title collapses the notice to zero height. Otherwise 78 is what surrounds the
        // wrapped body: 35 above it, a 12-pixel gap, the 19-pixel button and 12 below. The font
        // and spacing arguments must match those used to draw the body, or the text and the button
        // would collide.
        noticeRow.setSub (deviceNotice, [this] (int width) {
            return noticeTitle.isEmpty() ? 0 : wrappedTextHeight (noticeBody, width - 24, 12.0f, 400, 6.0f) + 78;
        });

        // The meter has its source from the start but is not live until toggleTest switches it on.
        meterBox.meter.setLive (false);
        // The lambda keeps the session pointer itself, not the core, so the session has to outlive
        // the meter's use of it.
        if (auto* jam = core.jamSession())
            meterBox.meter.setSource (2, [jam] (int channel) { return jam->inputLevel (channel); });

        connect();
        if (deviceManager != nullptr)
            deviceManager->addChangeListener (this);
        // From here on the page can be called back by the manager and the store, and the
        // destructor must undo both registrations.
        core.appStore().addListener (this);
        syncFromDevice();
    }

    // Both broadcasters hold a pointer to this page, so it leaves their lists before its members
    // are destroyed.
    ~AudioPage() override
    {
        core.appStore().removeListener (this);
        if (deviceManager != nullptr)
            deviceManager->removeChangeListener (this);
    }

    // Re-reads the whole page from the device manager, session and store instead of patching
    // single controls. One device change can alter the driver, device lists, buffer sizes and
    // channel count together, so callers just run this after any of them.
    void syncFromDevice()
    {
        // While the user is in a room, the input, buffer and channel hints are all replaced by the
        // same warning about a brief dropout.
        const bool inRoom = core.appStore().state().currentRoom.has_value();
        const auto note = utf8 ("합주 중에 바꾸면 소리가 잠깐 끊겨요");
        inputRow.value = inRoom ? note : juce::String();
        bufferRow.value = inRoom ? note : utf8 ("작을수록 지연이 줄지만, 컴퓨터가 버거우면 소리가 끊겨요");
        channelRow.value = inRoom ? note : utf8 ("기타·보컬처럼 한 줄이면 모노, 키보드처럼 두 줄이면 스테레오");

        // Starts as true so that a null device manager leads to the same notice as a driver with
        // no devices.
        bool noDevices = true;
        if (deviceManager != nullptr)
        {
            auto& dm = *deviceManager;
            const auto names = core::audiosetup::driverNames (dm);
            juce::StringArray labels;
            for (auto& n : names)
                labels.add (core::audiosetup::driverLabel (n));
            driverSelect.setOptions (names, labels);
            // The quiet setters are used for the selectors here because their onChange handlers
            // change the device and sync again, which must not happen as a side effect of
            // displaying the state.
            driverSelect.setSelectedIdQuietly (dm.getCurrentAudioDeviceType());

            const auto setup = dm.getAudioDeviceSetup();
            juce::StringArray inputs, outputs;
            // Without a current driver type both lists stay empty, which gives the selectors their
            // placeholder and raises the notice below.
            if (auto* type = dm.getCurrentDeviceTypeObject())
            {
                inputs = type->getDeviceNames (true);
                outputs = type->getDeviceNames (false);
            }
            fillDevices (inputSelect, inputs, setup.inputDeviceName);
            fillDevices (outputSelect, outputs, setup.outputDeviceName);

            auto* device = dm.getCurrentAudioDevice();
            // The rate only serves to turn buffer sizes into milliseconds. An open device's real
            // rate comes first, then a positive rate from the setup, then 48000, so the division
            // in bufferLabel gets a usable value even with no device open.
            const double rate = device != nullptr ? device->getCurrentSampleRate()
                                                  : setup.sampleRate > 0 ? setup.sampleRate : 48000.0;
            juce::StringArray ids, bufferLabels;
            for (int size : core::audiosetup::bufferSizeChoices (dm))
            {
                ids.add (juce::String (size));
                bufferLabels.add (bufferLabel (size, rate));
            }
            bufferSelect.setOptions (ids, bufferLabels);
            // An open device whose buffer size is not among the offered ones is shown as the first
            // choice. With no open device nothing is selected.
            if (device != nullptr)
            {
                const auto current = juce::String (device->getCurrentBufferSizeSamples());
                bufferSelect.setSelectedIdQuietly (ids.contains (current) ? current : ids[0]);
            }
            else
                bufferSelect.setSelectedIdQuietly ({});
            driverPanelButton.setVisible (device != nullptr && device->hasControlPanel());

            available = 0;
            // Takes the larger of two views of the device: the highest active input plus one, and
            // the number of named inputs. With inputs 0 and 1 active and 8 names the result is 8.
            // With no active input the highest bit is -1, so that side counts as 0.
            if (device != nullptr)
                available = juce::jmax (device->getActiveInputChannels().getHighestBit() + 1,
                                        device->getInputChannelNames().size());
            // The notice requires both lists to be empty, so a machine with only outputs does not
            // raise it.
            noDevices = inputs.isEmpty() && outputs.isEmpty();
        }

        auto* jam = core.jamSession();
        // The stored count is forced into 1 to 2, matching the two ids of channelChoice. Without a
        // session the page shows mono starting at the first input.
        const int count = jam != nullptr ? juce::jlimit (1, 2, jam->prefs().inputChannelCount) : 1;
        const int first = jam != nullptr ? jam->prefs().inputChannelStart : 0;
        channelChoice.setSelectedId (juce::String (count));
        // The ids are zero-based first channels while the labels count from 1, so id "0" stands
        // beside the label for input 1. The list depends on count: 4 inputs give 4 mono entries
        // but 3 stereo pairs.
        const auto channelLabels = inputChannelLabels (available, count);
        juce::StringArray channelIds;
        for (int i = 0; i < channelLabels.size(); ++i)
            channelIds.add (juce::String (i));
        channelSelect.setOptions (channelIds, channelLabels);
        // A stored first channel that the present device does not offer is displayed as the first
        // entry.
        channelSelect.setSelectedIdQuietly (channelIds.contains (juce::String (first)) ? juce::String (first) : "0");

        noticeTitle = noDevices ? utf8 ("오디오 장치를 찾지 못했어요") : juce::String();
        noticeBody = noDevices ? utf8 ("장치를 연결한 뒤 \xe2\x80\x98장치 다시 검색\xe2\x80\x99을 눌러 주세요.") : juce::String();
        rescanButton.setVisible (noDevices);

        const auto& state = core.appStore().state();
        // In VST mode the notice stays hidden whatever the permission state is.
        micNotice.setVisible (! state.vstMode && (state.micPermission == 3 || state.micPermission == 4));
        // The row and its sub-panel are switched together with the title, and the title also
        // decides the panel's height, so these three must stay in step.
        noticeRow.setVisible (noticeTitle.isNotEmpty());
        deviceNotice.setVisible (noticeTitle.isNotEmpty());
        deviceNotice.framed = true;

        // Row heights depend on the notices' visibility and text set above, so the layout comes
        // after them. The boxes are then laid out by hand, because JUCE calls resized only when a
        // component's size changes, and a chip shown or hidden inside a box leaves the box's size
        // as it was.
        owner.layoutPage();
        for (auto* box : { &bufferBox, &channelBox, &testBox, &deviceNotice })
            box->resized();
        inputRow.resized();
        repaint();
    }

    // Returns the title, the button caption and a flag joined by "|", or an empty string when the
    // notice is hidden. The flag is "1" only if the notice has been given a height and the input
    // row ends at or above the top of the output row.
    juce::String micNoticeText()
    {
        if (! micNotice.isVisible())
            return {};
        const bool inside = micNotice.getHeight() > 0 && inputRow.getBottom() <= outputRow.getY();
        return utf8 ("마이크 권한이 꺼져 있어서 내 소리가 들어오지 않아요") + "|" + micButton.getButtonText() + "|"
               + (inside ? "1" : "0");
    }

    void pressMic()
    {
        // A hidden notice ignores the press, as it would for a real user.
        if (micNotice.isVisible())
            micButton.triggerClick();
    }

    juce::String devicesText() const
    {
        // These are the raw selected ids, so an empty device list reports its placeholder text
        // here, unlike chosenDevice, which turns it into an empty name.
        return inputSelect.getSelectedId() + "|" + outputSelect.getSelectedId() + "|" + bufferSelect.getSelectedId();
    }

private:
    // The same string is both the option's id and what the user reads, so it must come from this
    // one function for the comparison in chosenDevice to hold.
    static juce::String noDeviceItem() { return utf8 ("장치를 찾을 수 없음"); }

    /** The chosen device name; the placeholder of an empty list names no device. */
    static juce::String chosenDevice (const Select& select)
    {
        const auto id = select.getSelectedId();
        return id == noDeviceItem() ? juce::String() : id;
    }

    // A current name missing from a non-empty list clears the selection rather than picking some
    // other device the user did not choose.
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

    // Device handlers change the manager first and then sync, so the controls show what the
    // manager ended up with, not what was asked for.
    void connect()
    {
        driverSelect.onChange = [this] (const juce::String& id) {
            if (deviceManager == nullptr)
                return;
            core::audiosetup::setDriver (*deviceManager, id);
            syncFromDevice();
        };
        inputSelect.onChange = [this] (const juce::String& id) {
            if (deviceManager == nullptr)
                return;
            // The manager is given both names at once, so the output's present choice is read from
            // its selector to keep it unchanged. The output handler does the same with the input.
            core::audiosetup::setDevices (*deviceManager, id, chosenDevice (outputSelect));
            syncFromDevice();
        };
        outputSelect.onChange = [this] (const juce::String& id) {
            if (deviceManager == nullptr)
                return;
            core::audiosetup::setDevices (*deviceManager, chosenDevice (inputSelect), id);
            syncFromDevice();
        };
        // There is no sync here. A refresh comes through changeListenerCallback when the manager
        // broadcasts a change.
        bufferSelect.onChange = [this] (const juce::String& id) {
            if (deviceManager != nullptr)
                core::audiosetup::setBufferSize (*deviceManager, id.getIntValue());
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
            // JUCE device types list the names found by their last scan, so the scan must precede
            // the sync or newly connected devices would not appear.
            if (auto* type = deviceManager->getCurrentDeviceTypeObject())
                type->scanForDevices();
            syncFromDevice();
        };
        // The owner's callback may be unset, in which case the button does nothing.
        micButton.onPress = [this] {
            if (owner.openMicSettings)
                owner.openMicSettings();
        };
    }

    // Shared by both channel controls, so start and count are sent as a pair. The sync afterwards
    // rebuilds the list for the new count: with 4 inputs and start 1, the entry for input 2
    // becomes the pair 2–3 when stereo is chosen.
    void applyInputChannels()
    {
        if (auto* jam = core.jamSession())
            jam->setInputChannels (channelSelect.getSelectedId().getIntValue(), channelChoice.getSelectedId().getIntValue());
        syncFromDevice();
    }

    // Only the meter's live flag and the texts change; the device itself is not opened, closed or
    // reconfigured. The box is laid out again because the two captions can have different widths.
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
        // Other store changes are ignored here, so the in-room hints are refreshed only when
        // something else triggers a sync.
        if (change == core::AppStore::Change::micPermission)
            syncFromDevice();
    }

    core::RavuCore& core;
    // Not owned. It is fetched once in the constructor and stays null if no manager is provided.
    juce::AudioDeviceManager* deviceManager = nullptr;
    bool testing = false;
    // Input channels of the open device as of the last sync, zero without one. It feeds
    // inputChannelLabels.
    int available = 0;
    // Both are empty while there are devices. An empty title is the signal that collapses the
    // notice.
    juce::String noticeTitle, noticeBody;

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

//==============================================================================
/** The jam preferences the session keeps: send channels, self-monitor, master volume memory,
    ear protection and the file player. */
class JamPage : public Page
{
public:
    // Controls are loaded from the session before their onChange handlers are assigned, so loading
    // cannot write the values back. Without a session the rows still appear and the handlers do
    // nothing to it.
    JamPage (SettingsModal& o, core::RavuCore& c) : Page (o), core (c)
    {
        const bool pluginOrVst = c.configuration().isPlugin || c.appStore().state().vstMode;
        sendChoice.setOptions ({ "1", "2" }, { utf8 ("모노"), utf8 ("스테레오") });
        earChoice.setOptions ({ "0", "1", "2" }, { utf8 ("끔"), utf8 ("보통"), utf8 ("강하게") });
        // The send row is attached only for the plugin or VST mode. Otherwise sendChoice still
        // gets a value below but is not part of the page.
        if (pluginOrVst)
            attachRow (*this, sendRow, &sendChoice, sendChoice.preferredWidth(), 19);
        monitorRow.value = pluginOrVst ? utf8 ("플러그인으로 쓸 때는 DAW에서 이미 내 소리를 듣고 있어서 기본이 꺼짐이에요")
                                       : utf8 ("내 소리를 Ravu에서 함께 들을지 정해요");
        attachRow (*this, monitorRow, &monitorToggle, 26, 16);
        attachRow (*this, volumeRow, &volumeToggle, 26, 16);
        attachRow (*this, earRow, &earChoice, earChoice.preferredWidth(), 19);
        attachRow (*this, fileRow, &fileToggle, 26, 16);

        if (auto* jam = core.jamSession())
        {
            const auto& p = jam->prefs();
            sendChoice.setSelectedId (juce::String (jam->pluginSendChannels()));
            // The session keeps separate self-monitor preferences for plugin and normal use. The
            // condition groups as (VST mode or plugin), and that whole test picks which preference
            // is shown.
            monitorToggle.setOn (jam->isVstMode() || c.configuration().isPlugin ? p.selfMonitorPlugin : p.selfMonitor, false);
            volumeToggle.setOn (p.keepMasterVolume, false);
            earChoice.setSelectedId (juce::String (p.earGuard));
            fileToggle.setOn (p.filePlayerShown, false);
        }
        // Called directly because the earChoice handler, which would otherwise set this text, is
        // not assigned yet.
        updateEarGuardText();

        sendChoice.onChange = [this] {
            if (auto* jam = core.jamSession())
                jam->setPluginSendChannels (sendChoice.getSelectedId().getIntValue());
        };
        monitorToggle.onChange = [this] (bool on) {
            if (auto* jam = core.jamSession())
                jam->setSelfMonitor (on);
        };
        volumeToggle.onChange = [this] (bool on) {
            if (auto* jam = core.jamSession())
                jam->setKeepMasterVolume (on);
        };
        earChoice.onChange = [this] {
            if (auto* jam = core.jamSession())
                jam->setEarGuardMode (earChoice.getSelectedId().getIntValue());
            updateEarGuardText();
        };
        fileToggle.onChange = [this] (bool on) {
            if (auto* jam = core.jamSession())
                jam->setFilePlayerShown (on);
        };
    }

    // Modes 0 and 2 have their own text and any other number gets the middle one. An empty
    // selection reads as 0 and so shows the text for off.
    void updateEarGuardText()
    {
        const int mode = earChoice.getSelectedId().getIntValue();
        earRow.value = mode == 0   ? utf8 ("갑자기 큰 소리가 나도 줄여주지 않아요")
                       : mode == 2 ? utf8 ("큰 소리를 더 일찍, 더 많이 줄여줘요. 소리가 조금 얌전해질 수 있어요.")
                                   : utf8 ("귀를 찌르는 소리만 살짝 눌러줘요. 평소 소리는 그대로예요.");
        // The texts differ in length and may wrap differently, so the rows below may have to move.
        owner.layoutPage();
    }

private:
    core::RavuCore& core;
    Row sendRow { utf8 ("보내는 채널"), utf8 ("DAW 트랙의 소리를 모노 또는 스테레오로 보내요. 파일 소리도 같은 채널에 섞여요") };
    Row monitorRow { utf8 ("셀프 모니터 기본값"), {} };
    Row volumeRow { utf8 ("마스터 볼륨 기억"), utf8 ("방을 나갔다 들어와도 마지막 볼륨을 유지해요") };
    Row earRow { utf8 ("귀 테러 방지"), {} };
    Row fileRow { utf8 ("재생할 파일"), utf8 ("합주 방에서 파일을 틀어 함께 들을 수 있는 칸이에요") };
    Choice sendChoice { 0, false }, earChoice { 0, false };
    Toggle monitorToggle, volumeToggle, fileToggle;
};

//==============================================================================
/** Who may send friend requests and room invites, and the blocked users with their unblock. */
class PrivacyPage : public Page, private core::AppStore::Listener
{
public:
    // showPolicies runs before the handlers are assigned, so the first display sends nothing to
    // the account service. The blocked users arrive later through loadBlocks, and until then the
    // list shows its empty text.
    PrivacyPage (SettingsModal& o, core::RavuCore& c) : Page (o), core (c)
    {
        friendChoice.setOptions ({ "everyone", "none" }, { utf8 ("모두"), utf8 ("받지 않음") });
        inviteChoice.setOptions ({ "friends", "none" }, { utf8 ("친구만"), utf8 ("받지 않음") });
        attachRow (*this, friendRow, &friendChoice, friendChoice.preferredWidth(), 19);
        attachRow (*this, inviteRow, &inviteChoice, inviteChoice.preferredWidth(), 19);
        attachRow (*this, blockRow, nullptr, 0, 19);
        // The height is computed from blocks at layout time: 17 pixels for the empty message,
        // otherwise 38 per user, so 3 users take 114. Any change to blocks therefore needs a
        // layoutPage call.
        blockRow.setSub (list, [this] (int) { return blocks.empty() ? 17 : 38 * (int) blocks.size(); });
        list.setVisible (true);
        core.appStore().addListener (this);
        showPolicies();

        friendChoice.onChange = [this] { setPolicy (true, friendChoice.getSelectedId()); };
        inviteChoice.onChange = [this] { setPolicy (false, inviteChoice.getSelectedId()); };
        loadBlocks();
    }

    ~PrivacyPage() override { core.appStore().removeListener (this); }

    // Fetches the list and replaces the local copy when the answer arrives. On an error a toast is
    // shown and the previous list stays on screen.
    void loadBlocks()
    {
        auto* account = core.accountService();
        if (account == nullptr)
            return;
        // The page can be closed before the answer arrives. The SafePointer then becomes null and
        // the callback returns without touching the deleted page.
        juce::Component::SafePointer<PrivacyPage> self (this);
        account->loadBlocks ([self] (core::Result<std::vector<core::Block>> result) {
            if (self == nullptr)
                return;
            if (! result.ok)
            {
                self->owner.showToast (errorText (result.error), {}, 4000);
                return;
            }
            // Order matters: the buttons are built from the new blocks, and the layout reads their
            // count for the list's height. The value is read only after the ok test above.
            self->blocks = std::move (*result.value);
            self->list.rebuildButtons();
            self->owner.layoutPage();
        });
    }

private:
    /** The blocked users, one 38-pixel band each with its unblock chip. */
    struct BlockList : juce::Component
    {
        // The list has no copy of the data. It paints straight from owner.blocks, while the
        // buttons are matched to users by index, so rebuildButtons must follow each change to
        // blocks.
        explicit BlockList (PrivacyPage& o) : owner (o) {}

        void rebuildButtons()
        {
            // Clearing the OwnedArray deletes the old buttons, and JUCE components remove
            // themselves from their parent when destroyed.
            buttons.clear();
            for (const auto& block : owner.blocks)
            {
                auto* button = buttons.add (new Button (ButtonVariant::chip, utf8 ("해제")));
                // The id is copied into the handler, since a reference into owner.blocks would
                // dangle once a reload replaces the vector.
                const auto id = block.user.id;
                button->onPress = [this, id] { owner.unblock (id); };
                addAndMakeVisible (button);
            }
            // The list may keep its size when one set of users replaces another, and then JUCE
            // would not call resized, leaving the new buttons without bounds.
            resized();
            repaint();
        }

        void paint (juce::Graphics& g) override
        {
            const int w = getWidth();
            if (owner.blocks.empty())
            {
                g.setColour (palette::inkTertiary);
                g.setFont (font (400, 13.0f));
                g.drawText (utf8 ("차단한 사람이 없어요"), getLocalBounds(), juce::Justification::centredLeft, true);
                return;
            }
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);
            for (int i = 0; i < (int) owner.blocks.size(); ++i)
            {
                const auto& user = owner.blocks[(size_t) i].user;
                const int y = 38 * i;
                // The separator is skipped above the first band, where the outline already runs,
                // and is inset by one pixel on each side so it stays within the border.
                if (i > 0)
                {
                    g.setColour (palette::line);
                    g.fillRect (1, y, w - 2, 1);
                }
                const auto name = core::displayName (user);
                const auto nameFont = font (600, 13.0f);
                // The measured name decides where the username starts. With w = 400 and a 60-pixel
                // name, the username begins at x 83 and is 218 wide, ending at 301, which leaves
                // 99 pixels on the right for the chip. A very long name drives that width to zero
                // through jmax instead of below it.
                const int nw = (int) std::ceil (stringWidth (nameFont, name));
                g.setColour (palette::ink);
                g.setFont (nameFont);
                g.drawText (name, 12, y, nw + 2, 38, juce::Justification::centredLeft, false);
                drawTextEllipsized (g, "@" + user.username, font (400, 12.0f), palette::inkTertiary,
                                    juce::Rectangle<int> (nw + 23, y, juce::jmax (0, w - nw - 122), 38).toFloat(),
                                    juce::Justification::centredLeft);
            }
        }

        void resized() override
        {
            for (int i = 0; i < buttons.size(); ++i)
            {
                const int bw = buttons[i]->preferredWidth();
                // The chip is 12 pixels from the right edge. Its offset of 9 centres 19 pixels in
                // a 38-pixel band, rounded down.
                buttons[i]->setBounds (getWidth() - bw - 12, 38 * i + 9, bw, 19);
            }
        }

        PrivacyPage& owner;
        juce::OwnedArray<Button> buttons;
    };

    // The entry is not removed locally. The list is loaded again once the service has answered, so
    // the screen shows the service's own state.
    void unblock (const juce::String& userId)
    {
        auto* account = core.accountService();
        if (account == nullptr)
            return;
        juce::Component::SafePointer<PrivacyPage> self (this);
        account->unblock (userId, [self] (core::Result<core::Done> result) {
            if (self == nullptr)
                return;
            if (! result.ok)
                self->owner.showToast (errorText (result.error), {}, 4000);
            // Runs after a failure as well as a success, because the list on screen may be out of
            // date in either case.
            self->loadBlocks();
        });
    }

    // The flag selects which of the two policies is sent; both share one completion handler.
    // Success needs no work in that handler, since the chosen option is already displayed.
    void setPolicy (bool friendRequests, const juce::String& value)
    {
        auto* account = core.accountService();
        if (account == nullptr)
            return;
        juce::Component::SafePointer<PrivacyPage> self (this);
        auto done = [self] (core::Result<core::Me> result) {
            if (self == nullptr || result.ok)
                return;
            self->owner.showToast (errorText (result.error), {}, 4000);
            // The control already shows the rejected choice, so it is set back to the value still
            // held in the store.
            self->showPolicies();
        };
        if (friendRequests)
            account->setFriendRequestPolicy (value, done);
        else
            account->setRoomInvitePolicy (value, done);
    }

    // Copies both policies from the store into the controls, and leaves them alone while no
    // account data is present.
    void showPolicies()
    {
        const auto& me = core.appStore().state().me;
        if (! me.has_value())
            return;
        // The handlers are taken out while the values are set and put back afterwards. Otherwise a
        // selection made here could run setPolicy and send a value that only came from the store.
        // In the constructor's call they are still empty, so the moves have no effect.
        auto friendChange = std::move (friendChoice.onChange);
        auto inviteChange = std::move (inviteChoice.onChange);
        friendChoice.setSelectedId (me->settings.friendRequests);
        inviteChoice.setSelectedId (me->settings.roomInvites);
        friendChoice.onChange = std::move (friendChange);
        inviteChoice.onChange = std::move (inviteChange);
    }

    void storeChanged (core::AppStore::Change change) override
    {
        if (change == core::AppStore::Change::me)
            showPolicies();
    }

    core::RavuCore& core;
    // Replaced as a whole by loadBlocks. The list's height, painting and buttons all derive from
    // it.
    std::vector<core::Block> blocks;
    Row friendRow { utf8 ("친구 요청 받기"), {} }, inviteRow { utf8 ("방 초대 받기"), {} };
    Row blockRow { utf8 ("차단 목록"), utf8 ("차단한 사람이 방장인 방은 내 목록에서, 내가 방장인 방은 그 사람 목록에서 "
                                           "보이지 않아요. 서로 친구 요청도 보낼 수 없어요.") };
    Choice friendChoice { 0, false }, inviteChoice { 0, false };
    // Declared after blocks, so it is destroyed before the data it paints from.
    BlockList list { *this };
};

//==============================================================================
/** The invite toast's sound. */
class NotifPage : public Page
{
public:
    explicit NotifPage (SettingsModal& o) : Page (o)
    {
        attachRow (*this, row, &toggle, 26, 16);
        // The sound counts as on when nothing has been saved. The value is set before onChange
        // exists, so opening the page does not write the preferences.
        toggle.setOn (core::UserPrefs().getBoolValue ("toastSound", true), false);
        // Each toggle opens the preferences anew, changes this one key and saves at once, so the
        // handler needs nothing from the page and there is no separate apply step.
        toggle.onChange = [] (bool on) {
            core::UserPrefs prefs;
            prefs.setValue ("toastSound", on);
            prefs.save();
        };
    }

private:
    Row row { utf8 ("초대 토스트 소리"), utf8 ("합주 중에는 이 설정과 관계없이 소리 없이 떠요") };
    Toggle toggle;
};

//==============================================================================
/** The key caps of one shortcut, right-aligned. */
struct Keys : juce::Component
{
    explicit Keys (juce::StringArray k) : keys (std::move (k)) {}

    // Text gets 6 pixels on each side, with a minimum of 24 so that single letters sit in a square
    // cap. A 30-pixel text gives 42, and a 9-pixel one gives 24 instead of 21.
    static int capWidth (const juce::String& cap)
    {
        return juce::jmax (24, (int) std::ceil (stringWidth (font (500, 12.0f), cap)) + 12);
    }

    // Includes a 4-pixel gap after each cap, the last one too. Caps of 42 and 24 give 74.
    int preferredWidth() const
    {
        int w = 0;
        for (auto& cap : keys)
            w += capWidth (cap) + 4;
        return w;
    }

    void paint (juce::Graphics& g) override
    {
        // Adding 4 takes back the gap after the last cap, so it ends exactly at the right edge.
        // With the 74 from two caps of 42 and 24, painting starts at width - 70 and ends at width.
        float x = (float) (getWidth() - preferredWidth() + 4);
        for (auto& cap : keys)
        {
            const float cw = (float) capWidth (cap);
            g.setColour (palette::surface);
            g.fillRoundedRectangle (x, 0.0f, cw, 24.0f, 5.0f);
            g.setColour (palette::line);
            g.drawRoundedRectangle (x + 0.5f, 0.5f, cw - 1.0f, 23.0f, 5.0f, 1.0f);
            // A second line just above the lower border makes the bottom edge of the cap look
            // thicker.
            g.fillRect (x + 2.0f, 22.5f, cw - 4.0f, 1.0f);
            g.setColour (palette::ink);
            g.setFont (font (500, 12.0f));
            g.drawText (cap, juce::Rectangle<float> (x, 0.0f, cw, 24.0f), juce::Justification::centred, false);
            x += cw + 4.0f;
        }
    }

    juce::StringArray keys;
};

/** The keyboard shortcuts, read only. */
class KeysPage : public Page
{
public:
    // Rows are created from the table, so a new shortcut description needs only a new entry. The
    // table is display text and binds no keys.
    explicit KeysPage (SettingsModal& o) : Page (o)
    {
        static const struct { const char* action; std::initializer_list<const char*> caps; } table[] = {
            { "내 송출 끄기 / 켜기", { "M" } },        { "모니터 끄기 / 켜기", { "N" } },
            { "마스터 볼륨 올리기", { "Ctrl", "↑" } }, { "마스터 볼륨 내리기", { "Ctrl", "↓" } },
            { "채팅 입력", { "Enter" } },              { "설정 열기", { "Ctrl", "," } },
            { "창 닫기", { "Esc" } },
        };
        for (const auto& entry : table)
        {
            juce::StringArray caps;
            for (auto* cap : entry.caps)
                caps.add (utf8 (cap));
            // The arrays own the caps and rows, while the page's list stores only pointers to the
            // rows, so the objects must stay here as long as the page does.
            auto* keys = keyCaps.add (new Keys (caps));
            auto* row = ownedRows.add (new Row (utf8 (entry.action), {}));
            attachRow (*this, *row, keys, keys->preferredWidth(), 24);
        }
    }

private:
    juce::OwnedArray<Keys> keyCaps;
    juce::OwnedArray<Row> ownedRows;
};

//==============================================================================
/** Version and update state, log folder, licences and the contact channel. */
class AboutPage : public Page
{
public:
    // The update button and the direct download link are attached only outside a plugin and when a
    // state hook exists. That is decided once here, while the hooks' results are read again on
    // each refresh.
    AboutPage (SettingsModal& o, core::RavuCore& c, SettingsModal::UpdateHooks& h) : Page (o), core (c), hooks (h)
    {
        const bool withUpdater = ! c.configuration().isPlugin && hooks.state != nullptr;
        attachRow (*this, versionRow, withUpdater ? &updateButton : nullptr, updateButton.preferredWidth(), 19);
        if (withUpdater)
            versionRow.setSub (directBox, [] (int) { return 17; });
        attachRow (*this, logRow, &folderButton, folderButton.preferredWidth(), 19);
        attachRow (*this, licenceRow, &licenceButton, licenceButton.preferredWidth(), 19);
        // The 336 covers 44 from the top to the editor beyond the intro's height, the editor's 280
        // and 12 below it. The layout function uses the same 44 and 280, so these numbers must
        // change together.
        licenceRow.setSub (licenceBox, [this] (int width) { return introHeight (width) + 336; });
        attachRow (*this, contactRow, &discordButton, discordButton.preferredWidth(), 19);

        directBox.addAndMakeVisible (directLink);
        directBox.layoutFunction = [this] { directLink.setBounds (0, 0, directLink.preferredWidth(), directBox.getHeight()); };

        licenceBox.addAndMakeVisible (licenceText);
        licenceBox.paintFunction = [this] (juce::Graphics& g) {
            const int w = licenceBox.getWidth();
            g.setColour (palette::canvas);
            g.fillRoundedRectangle (licenceBox.getLocalBounds().toFloat(), 6.0f);
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, licenceBox, licenceBox.getLocalBounds().toFloat(), 6.0f);
            paintNotice (g, utf8 ("오픈소스 라이선스"), w);
            drawWrappedText (g, intro(), { 12, 35, w - 24, introHeight (w) }, palette::inkSecondary, 12.0f, 400, 7.2f);
        };
        licenceBox.layoutFunction = [this] {
            const int w = licenceBox.getWidth();
            licenceText.setBounds (12, introHeight (w) + 44, juce::jmax (0, w - 24), 280);
        };
        licenceText.setMultiLine (true, true);
        licenceText.setReadOnly (true);
        licenceText.setCaretVisible (false);
        licenceText.setScrollbarsShown (true);
        licenceText.setScrollBarThickness (8);
        licenceText.setFont (font (400, 12.0f));
        licenceText.setIndents (12, 9);
        licenceText.setColour (juce::TextEditor::backgroundColourId, palette::surface);
        licenceText.setColour (juce::TextEditor::textColourId, palette::inkSecondary);
        licenceText.setColour (juce::TextEditor::outlineColourId, palette::line);
        licenceText.setColour (juce::TextEditor::focusedOutlineColourId, palette::line);
        licenceText.setMouseCursor (juce::MouseCursor::NormalCursor);

        updateButton.onPress = [this] { pressUpdate(); };
        directLink.onPress = [] { openUrl (juce::URL::createWithoutParsing ("https://ravu.app/download")); };
        folderButton.onPress = [] { openLogFolder(); };
        licenceButton.onPress = [this] { toggleLicences(); };
        discordButton.onPress = [this] {
            // The address is looked up at the moment of the press, so one that reaches the store
            // after the page opened is used. The built-in address is the fallback for an empty
            // setting.
            const auto& configured = core.appStore().state().discordUrl;
            openUrl (juce::URL::createWithoutParsing (configured.isNotEmpty() ? configured : "https://discord.gg/ravu"));
        };
        refresh();
    }

    // Can be called repeatedly. A plugin only reports that a newer build exists and points to the
    // app, while the standalone app with a state hook takes both line and button from updateLine.
    void refresh() override
    {
        const bool plugin = core.configuration().isPlugin;
        const int build = core.configuration().build;
        const auto base = "Ravu 1.0.0 (build " + juce::String (build) + ")";
        juce::String line = base + (plugin ? utf8 (" · 플러그인") : utf8 (" · 독립 앱"));
        // The newest known build is the larger of the store's and the hook's. With 120 in the
        // store and no hook it is 120, and 0 means that neither knows one.
        const int latest = juce::jmax (core.appStore().state().latestBuild, hooks.latestBuild ? hooks.latestBuild() : 0);

        if (plugin)
        {
            // A build number of 0 never triggers the message, and an equal or newer build keeps
            // the plain line. Build 118 with a latest of 120 shows it.
            if (0 < build && build < latest)
                line = base + utf8 (" · 새 버전(build ") + juce::String (latest) + utf8 (")이 있어요 · Ravu 앱에서 업데이트해 주세요");
        }
        else if (hooks.state)
            line = updateLine (base, line, latest);

        // The page is laid out only when the text differs, which spares repeated refreshes the
        // work. The row itself is laid out below in any case, because updateLine may have changed
        // the control's width while the text stayed the same.
        if (versionRow.value != line)
        {
            versionRow.value = line;
            owner.layoutPage();
        }
        versionRow.resized();
        versionRow.repaint();
    }

private:
    // Returns the version line, but also sets the button's caption, inert state and width and the
    // link's visibility. The base string prefixes most states, and the idle string is returned
    // when there is nothing to report.
    juce::String updateLine (const juce::String& base, const juce::String& idle, int latest)
    {
        using H = SettingsUpdateHooks;
        const auto state = hooks.state();
        const bool inRoom = core.appStore().state().currentRoom.has_value();
        // An unset hook counts as no active DAW plugin. In the texts below, the DAW reason takes
        // precedence over being in a room.
        const bool dawBusy = hooks.dawPluginActive && hooks.dawPluginActive();
        const auto latestText = juce::String (latest);
        juce::String line, text;
        switch (state)
        {
            case H::checking:   line = base + utf8 (" · 새 버전을 확인하고 있어요"); text = utf8 ("확인 중…"); break;
            case H::upToDate:   line = base + utf8 (" · 최신 버전이에요"); text = utf8 ("업데이트 확인"); break;
            case H::available:
                line = base + utf8 (" · 새 버전(build ") + latestText + utf8 (")이 있어요. ")
                       + (dawBusy ? utf8 ("DAW 에서 Ravu 플러그인을 쓰는 동안에는 업데이트할 수 없어요")
                          : inRoom ? utf8 ("합주가 끝나면 업데이트할 수 있어요")
                                   : utf8 ("업데이트를 누르기 전에는 설치하지 않아요"));
                text = utf8 ("업데이트");
                break;
            case H::downloading:
            {
                // Without a progress hook the value is -1, and a negative value leaves the
                // percentage out. The cast cuts off decimals, so 0.256 reads as 25%.
                const float progress = hooks.progress ? hooks.progress() : -1.0f;
                line = "build " + latestText + utf8 (" 내려받는 중")
                       + (progress >= 0.0f ? utf8 (" · ") + juce::String ((int) (progress * 100.0f)) + "%" : juce::String());
                text = utf8 ("업데이트 중…");
                break;
            }
            case H::installing: line = utf8 ("설치를 마쳤어요 · 다시 시작하는 중…"); text = utf8 ("업데이트 중…"); break;
            case H::downloaded:
                line = base + utf8 (" · 새 버전을 받아 두었어요")
                       + (dawBusy ? utf8 (". DAW 에서 Ravu 플러그인을 빼면 설치할 수 있어요")
                          : inRoom ? utf8 (". 합주가 끝나면 설치할 수 있어요") : juce::String());
                text = utf8 ("설치");
                break;
            case H::failed:     line = base + utf8 (" · 새 버전을 받지 못했어요"); text = utf8 ("다시 시도"); break;
            case H::idle:
            default:            line = idle; text = utf8 ("업데이트 확인"); break;
        }

        // This has to follow the switch, because two combinations of state and problem replace the
        // line chosen there with a more specific explanation. The button's caption from the switch
        // is kept.
        const auto problem = hooks.problem ? hooks.problem() : H::none;
        const bool problemCase = (state == H::failed && problem == H::cannotReplace)
                                 || (state == H::upToDate && problem == H::unsupportedSystem);
        if (state == H::failed && problem == H::cannotReplace)
            line = base + utf8 (" · 지금 있는 곳에서는 업데이트할 수 없어요. Ravu를 응용 프로그램 폴더로 옮긴 뒤 다시 켜 주세요");
        else if (state == H::upToDate && problem == H::unsupportedSystem)
            line = base + utf8 (" · 새 버전은 이 컴퓨터의 운영체제 버전을 지원하지 않아요");

        if (updateButton.getButtonText() != text)
            updateButton.setButtonText (text);
        // The button becomes inert when an update is ready to fetch or install but the user is in
        // a room or a DAW is using the plugin. In other states it is not, so checking and retrying
        // remain possible there.
        updateButton.setInert (! problemCase && (state == H::available || state == H::downloaded) && (inRoom || dawBusy));
        // The captions differ in width, so the row is told the new one. refresh then lays out the
        // row, which applies it.
        versionRow.controlWidth = updateButton.preferredWidth();

        // The direct download link is offered after a failed update and for any reported problem.
        // Showing or hiding it changes the height of the version row, so the page is laid out, but
        // only when the visibility really flips.
        const bool direct = state == H::failed || problem != H::none;
        if (directBox.isVisible() != direct)
        {
            directBox.setVisible (direct);
            owner.layoutPage();
        }
        return line;
    }

    // The state is asked for again at the press, since it may have moved on after the last
    // refresh. Running work ignores the press, a ready or failed update proceeds, and the
    // remaining states, idle and up to date among them, start a check.
    void pressUpdate()
    {
        if (! hooks.state)
            return;
        switch (hooks.state())
        {
            case SettingsUpdateHooks::checking:
            case SettingsUpdateHooks::downloading:
            case SettingsUpdateHooks::installing:
                return;
            case SettingsUpdateHooks::available:
            case SettingsUpdateHooks::downloaded:
            case SettingsUpdateHooks::failed:
                if (hooks.proceed)
                    hooks.proceed();
                return;
            default:
                if (hooks.checkNow)
                    hooks.checkNow();
        }
    }

    static void openLogFolder()
    {
        // The folder is created before it is opened. A non-zero result means that failed, and the
        // || then skips the launch of the file manager. Either failure ends in one log entry.
        const auto folder = core::logsFolder();
        if (core::makePrivateFolder (folder) != 0 || ! startDetached ({ "xdg-open", folder.getFullPathName() }))
            core::AppLog::write ("app", utf8 ("로그 폴더를 열지 못함: ") + folder.getFullPathName());
    }

    void toggleLicences()
    {
        // The bundled notices are put into the editor on first opening and then kept, so later
        // toggles only change visibility.
        if (licenceText.isEmpty())
            licenceText.setText (juce::String::fromUTF8 (BinaryData::ThirdPartyNotices_txt, BinaryData::ThirdPartyNotices_txtSize)
                                     .trimEnd(),
                                 false);
        const bool show = ! licenceBox.isVisible();
        licenceBox.setVisible (show);
        licenceButton.setButtonText (show ? utf8 ("접기") : utf8 ("보기"));
        // The caption has just changed, so its width is passed on before layoutPage places the
        // button and opens or closes the panel.
        licenceRow.controlWidth = licenceButton.preferredWidth();
        owner.layoutPage();
    }

    static juce::String intro()
    {
        return utf8 ("함께 쓴 오픈소스와 그 라이선스는 아래에 있어요. 이 프로그램은 어떠한 보증도 제공하지 않아요.");
    }
    // Measures with the same width, font size, weight and spacing that the paint function draws
    // with. The editor is placed below this height, so a mismatch would let the intro run into it.
    static int introHeight (int width) { return wrappedTextHeight (intro(), width - 24, 12.0f, 400, 7.2f); }

    core::RavuCore& core;
    // A reference to the owner's hooks, so functions the owner replaces later are the ones called.
    SettingsModal::UpdateHooks& hooks;
    Row versionRow { utf8 ("버전"), {} };
    Row logRow { utf8 ("로그 폴더"), utf8 ("문제가 생겼을 때 문의에 로그 파일을 함께 보내주세요") };
    Row licenceRow { utf8 ("오픈소스 라이선스"), {} };
    Row contactRow { utf8 ("문의"), utf8 ("디스코드 #문의하기 채널로 연결돼요") };
    Button updateButton { ButtonVariant::chip, utf8 ("업데이트 확인") };
    Button folderButton { ButtonVariant::chip, utf8 ("폴더 열기") };
    Button licenceButton { ButtonVariant::chip, utf8 ("보기") };
    Button discordButton { ButtonVariant::chip, utf8 ("디스코드 열기") };
    Button directLink { ButtonVariant::link, utf8 ("ravu.app 에서 직접 내려받기") };
    Box directBox, licenceBox;
    juce::TextEditor licenceText;
};

/** What an id outside the tabs shows: nothing. */
class EmptyPage : public Page
{
public:
    using Page::Page;
};
} // namespace

//==============================================================================
void attachRow (SettingsModal::Page& page, SettingsModal::Row& row, juce::Component* control, int width, int height)
{
    // The caller keeps ownership of both row and control and must keep them alive with the page,
    // since only pointers are stored. A null control gives a row of text or a sub-panel alone, and
    // its width and height are still recorded.
    row.control = control;
    row.controlWidth = width;
    row.controlHeight = height;
    if (control != nullptr)
        row.addAndMakeVisible (*control);
    page.addAndMakeVisible (row);
    // The list keeps the order of the calls, so rows have to be attached in the order they should
    // appear.
    page.rows.push_back (&row);
}

// The ids are fixed numbers that must agree with the owner's tabs. An id outside them gets an
// empty page rather than a null pointer, so the caller need not treat it specially.
std::unique_ptr<SettingsModal::Page> makeSettingsPage (int id, SettingsModal& owner)
{
    auto& core = owner.core;
    switch (id)
    {
        case 0: return makeAccountPage (owner);
        case 1: return makeProfilePage (owner);
        case 2: return std::make_unique<AudioPage> (owner, core);
        case 3: return std::make_unique<JamPage> (owner, core);
        case 4: return std::make_unique<PrivacyPage> (owner, core);
        case 5: return std::make_unique<NotifPage> (owner);
        case 6: return std::make_unique<KeysPage> (owner);
        case 7: return std::make_unique<AboutPage> (owner, core, owner.updateHooks);
        default: return std::make_unique<EmptyPage> (owner);
    }
}

// Lists every start at which count consecutive channels fit: 4 available and a count of 2 give
// 1–2, 2–3 and 3–4. The minimum of 1 keeps an entry to select even when no device is open, where
// available is 0.
juce::StringArray inputChannelLabels (int available, int count)
{
    juce::StringArray labels;
    const int items = juce::jmax (1, available - count + 1);
    for (int i = 0; i < items; ++i)
        labels.add (utf8 ("입력 ") + juce::String (i + 1) + (count == 2 ? utf8 ("–") + juce::String (i + 2) : juce::String()));
    return labels;
}

// The time is one buffer's duration to one decimal: 256 samples at 48000 give 5.3ms. The rate must
// be greater than zero.
juce::String bufferLabel (int samples, double sampleRate)
{
    return juce::String (samples) + utf8 (" 샘플 · ") + juce::String (samples / sampleRate * 1000.0, 1) + "ms";
}

// The cast lets callers pass any page. One that is not the audio page yields an empty string, the
// same as a hidden notice.
juce::String describeAudioMicNotice (SettingsModal::Page& page)
{
    auto* audio = dynamic_cast<AudioPage*> (&page);
    return audio != nullptr ? audio->micNoticeText() : juce::String();
}

void pressAudioMicButton (SettingsModal::Page& page)
{
    // Does nothing for any other page.
    if (auto* audio = dynamic_cast<AudioPage*> (&page))
        audio->pressMic();
}

juce::String describeAudioPageDevices (SettingsModal::Page& page)
{
    // Any other page yields an empty string, while the audio page yields three ids joined by "|",
    // some of which may be empty.
    auto* audio = dynamic_cast<AudioPage*> (&page);
    return audio != nullptr ? audio->devicesText() : juce::String();
}

} // namespace ravu::ui
