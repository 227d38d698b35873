/*
 * Checks that the audio page of the settings shows what the device manager really holds. It queues
 * steps that first exercise a Select on its own, then leave the room, open the settings at page 2
 * and compare the described input, output and buffer fields with values worked out from the
 * manager. The order matters: the waits between steps let the app reach the state that the next
 * step reads, and the field check closes the window that the final wait watches.
 */
#include "ui/selftest/AudioDeviceTests.h"

#include "core/base/Text.h"
#include "engine/host/AudioDeviceSetup.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Select.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;

/** What a device field must show: the chosen name when the driver lists it, empty when it lists
    others, "장치를 찾을 수 없음" when it lists none. */
juce::String expectedField (const juce::StringArray& listed, const juce::String& chosen)
{
    if (listed.isEmpty())
        return utf8 ("장치를 찾을 수 없음");
    // The second argument keeps the match case sensitive.
    return listed.contains (chosen, false) ? chosen : juce::String();
}

/** What the buffer field must show: the open device's buffer size when it is one of the choices,
    else the first choice; empty without an open device or choices. */
juce::String expectedBuffer (juce::AudioDeviceManager& manager)
{
    auto* device = manager.getCurrentAudioDevice();
    const auto choices = core::audiosetup::bufferSizeChoices (manager);
    if (device == nullptr || choices.isEmpty())
        return {};
    const int current = device->getCurrentBufferSizeSamples();
    // With choices 128, 256 and 512, a device open at 480 gives "128" and one at 256 gives "256".
    return juce::String (choices.contains (current) ? current : choices.getFirst());
}
} // namespace

// Walks one Select through a fixed sequence, with notices collecting what onChange reports, so
// later counts depend on earlier lines. The calls qualified with juce::ComboBox use its integer
// ids, where "Mic" is 1 and 0 means no choice; the plain getSelectedId returns the option's text.
void AudioDeviceTests::audioSelectCheck()
{
    Select select;
    juce::StringArray notices;
    select.onChange = [&notices] (const juce::String& id) { notices.add (id); };
    select.setOptions ({ "Mic", "Interface" });
    select.setSelectedId ({}, false);
    check (select.juce::ComboBox::getSelectedId() == 1, utf8 ("setValue: 목록에 없는 값이면 첫 항목을 보여 줌 (다른 선택 상자는 그대로)"));
    // Synchronous, so a notice would already be in the list at the next check. Item 1 is showing
    // already, so ComboBox sees no change.
    select.juce::ComboBox::setSelectedId (1, juce::sendNotificationSync);
    check (notices.isEmpty(), utf8 ("보이는 첫 항목을 다시 골라도 바뀜 알림이 없다 (원인: JUCE ComboBox)"));
    select.setSelectedIdQuietly ({});
    check (select.juce::ComboBox::getSelectedId() == 0 && select.getSelectedId().isEmpty() && select.getText().isEmpty(),
           utf8 ("setValueOrNone: 목록에 없으면 빈칸"));
    check (notices.isEmpty(), utf8 ("setValueOrNone 은 알리지 않음"));
    // The same pick as before now counts as a change because the box was blank. This is why a
    // device field stays blank for an unlisted device: showing the first item would make that item
    // impossible to pick.
    select.juce::ComboBox::setSelectedId (1, juce::sendNotificationSync);
    check (notices.size() == 1 && notices[0] == "Mic", utf8 ("빈칸에서 첫 항목을 고르면 바뀜 알림 (장치를 연다): ") + notices.joinIntoString (","));
    select.setSelectedIdQuietly ("Interface");
    check (select.getSelectedId() == "Interface" && notices.size() == 1, utf8 ("setValueOrNone: 목록에 있으면 고르고 알리지 않음"));
}

void AudioDeviceTests::audioFieldsCheck()
{
    auto* modal = dynamic_cast<SettingsModal*> (t.findSettingsModal());
    auto* manager = core.programServices().audioDeviceManager();
    if (! expect (modal != nullptr && manager != nullptr, utf8 ("설정 열림·장치 관리자")))
        return;
    // The expected values come from the manager and its current device type, not from the page.
    // Without a device type both lists stay empty and the not-found text is expected.
    const auto setup = manager->getAudioDeviceSetup();
    juce::StringArray inputs, outputs;
    if (auto* type = manager->getCurrentDeviceTypeObject())
    {
        inputs = type->getDeviceNames (true);
        outputs = type->getDeviceNames (false);
    }
    const auto d = modal->describeAudioDevices();
    const auto parts = juce::StringArray::fromTokens (d, "|", {});
    // There must be exactly three parts before they are indexed below.
    if (! expect (parts.size() == 3, utf8 ("입력|출력|버퍼: ") + d))
        return;
    check (parts[0] == expectedField (inputs, setup.inputDeviceName),
           utf8 ("입력 칸 '") + parts[0] + utf8 ("' (고른 입력 '") + setup.inputDeviceName + "')");
    check (parts[1] == expectedField (outputs, setup.outputDeviceName),
           utf8 ("출력 칸 '") + parts[1] + utf8 ("' (고른 출력 '") + setup.outputDeviceName + "')");
    const int open = manager->getCurrentAudioDevice() != nullptr ? 1 : 0;
    check (parts[2] == expectedBuffer (*manager), utf8 ("버퍼 칸 '") + parts[2] + utf8 ("' (열린 장치 ") + juce::String (open) + ")");
    info ("audiodevice: " + d + utf8 (" (열린 장치 ") + juce::String (open) + ")");
    // Escape asks the window to close; the last step of the group waits for that.
    modal->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

void AudioDeviceTests::build (UiSelfTest& t) { std::make_shared<AudioDeviceTests> (t)->addSteps(); }

void AudioDeviceTests::addSteps()
{
    // In a plugin the group reduces to one step that reports the skip.
    if (core.configuration().isPlugin)
    {
        step ([this] { info (utf8 ("audiodevice: 플러그인이라 건너뜀 (오디오 탭 없음)")); }, 0);
        return;
    }
    addSection (utf8 ("오디오 장치 선택 상자"));
    step ([this] { audioSelectCheck(); }, 0);
    step ([this] {
        // The next wait needs both: no room open and the VST mode off.
        t.leaveAnyRoom();
        core.setVstMode (false, {});
    }, 0);
    wait (utf8 ("방 밖·장치 모드"), [this] {
        auto* h = home();
        return ! inRoom() && h != nullptr && h->isShowing() && ! core.configuration().isPlugin && ! core.appStore().state().vstMode;
    }, 6000);
    // A run given a JACK server of its own reads the page with that server's device open.
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isNotEmpty())
        wait (utf8 ("오디오 장치 열림"), [this] {
            auto* manager = core.programServices().audioDeviceManager();
            return manager != nullptr && manager->getCurrentAudioDevice() != nullptr;
        }, 6000);
    step ([this] { if (auto* r = root(); r != nullptr && r->onOpenSettings) r->onOpenSettings (2); }, 300);
    wait (utf8 ("설정 › 오디오 열림"), [this] {
        auto* modal = dynamic_cast<SettingsModal*> (t.findSettingsModal());
        return modal != nullptr && modal->getCurrentPage() == 2 && modal->isShowing();
    }, 3000);
    step ([this] { audioFieldsCheck(); }, 600);
    wait (utf8 ("설정 닫힘"), [this] { return t.findSettingsModal() == nullptr; }, 3000);
}

} // namespace ravu::ui
