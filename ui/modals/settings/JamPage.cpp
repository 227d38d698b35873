/*
 * Builds the jam settings page, whose controls start from the session's preferences and write each
 * change straight back through changeJamPrefs. The constructor fills the controls before it
 * assigns their handlers, so loading the saved values can't write them again. Running as a plugin
 * or in VST mode adds the send channel row and changes which self-monitor preference is shown.
 */
#include "ui/modals/settings/JamPage.h"

#include "core/base/Text.h"
#include "engine/app/RavuCore.h"
#include "ui/modals/settings/PageParts.h"
#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Toggle.h"

namespace ravu::ui::settings
{
using namespace theme;

namespace
{
using core::text::utf8;

/** The jam preferences the session keeps: send channels, self-monitor, master volume memory,
    ear protection and the file player. */
class JamPage : public Page
{
public:
    JamPage (SettingsModal& o, core::RavuCore& c) : Page (o), core (c)
    {
        const bool pluginOrVst = c.configuration().isPlugin || c.appStore().state().vstMode;
        sendChoice.setOptions ({ "1", "2" }, { utf8 ("모노"), utf8 ("스테레오") });
        earChoice.setOptions ({ "0", "1", "2" }, { utf8 ("끔"), utf8 ("보통"), utf8 ("강하게") });
        // Only attached for plugin or VST use. Elsewhere sendChoice is still filled and wired but
        // isn't on the page.
        if (pluginOrVst)
            attachRow (*this, sendRow, &sendChoice, sendChoice.preferredWidth(), 19);
        monitorRow.value = pluginOrVst ? utf8 ("플러그인으로 쓸 때는 DAW에서 이미 내 소리를 듣고 있어서 기본이 꺼짐이에요")
                                       : utf8 ("내 소리를 Ravu에서 함께 들을지 정해요");
        attachRow (*this, monitorRow, &monitorToggle, 26, 16);
        attachRow (*this, volumeRow, &volumeToggle, 26, 16);
        attachRow (*this, earRow, &earChoice, earChoice.preferredWidth(), 19);
        attachRow (*this, fileRow, &fileToggle, 26, 16);

        // Without a session the controls keep their initial state.
        if (auto* jam = core.jamSession())
        {
            const auto& p = jam->prefs();
            sendChoice.setSelectedId (juce::String (jam->pluginSendChannels()));
            // Two separate preferences exist for self-monitoring, and the toggle has to show the
            // one for the current mode.
            monitorToggle.setOn (jam->isVstMode() || c.configuration().isPlugin ? p.selfMonitorPlugin : p.selfMonitor, false);
            volumeToggle.setOn (p.keepMasterVolume, false);
            earChoice.setSelectedId (juce::String (p.earGuard));
            fileToggle.setOn (p.filePlayerShown, false);
        }
        updateEarGuardText();

        sendChoice.onChange = [this] {
            changeJamPrefs (*this, [this] (core::JamSession& jam) { jam.setPluginSendChannels (sendChoice.getSelectedId().getIntValue()); });
        };
        monitorToggle.onChange = [this] (bool on) {
            changeJamPrefs (*this, [on] (core::JamSession& jam) { jam.setSelfMonitor (on); });
        };
        volumeToggle.onChange = [this] (bool on) {
            changeJamPrefs (*this, [on] (core::JamSession& jam) { jam.setKeepMasterVolume (on); });
        };
        earChoice.onChange = [this] {
            // The session gets the number behind the selected id, 0 to 2. The explanation below is
            // then chosen from the control, not read back from the session.
            changeJamPrefs (*this, [this] (core::JamSession& jam) { jam.setEarGuardMode (earChoice.getSelectedId().getIntValue()); });
            updateEarGuardText();
        };
        fileToggle.onChange = [this] (bool on) {
            changeJamPrefs (*this, [on] (core::JamSession& jam) { jam.setFilePlayerShown (on); });
        };
    }

    // Any mode other than 0 and 2 gets the text of the normal setting. The texts differ in length
    // and may wrap differently, so the page is laid out again after each change.
    void updateEarGuardText()
    {
        const int mode = earChoice.getSelectedId().getIntValue();
        earRow.value = mode == 0   ? utf8 ("갑자기 큰 소리가 나도 줄여주지 않아요")
                       : mode == 2 ? utf8 ("큰 소리를 더 일찍, 더 많이 줄여줘요. 소리가 조금 얌전해질 수 있어요.")
                                   : utf8 ("귀를 찌르는 소리만 살짝 눌러줘요. 평소 소리는 그대로예요.");
        owner.layoutPage();
    }

private:
    core::RavuCore& core;
    Row sendRow { utf8 ("보내는 채널"), utf8 ("DAW 트랙의 소리를 모노 또는 스테레오로 보내요. 파일 소리도 같은 채널에 섞여요") };
    // The empty text is filled in by the constructor, which words it by mode.
    Row monitorRow { utf8 ("셀프 모니터 기본값"), {} };
    Row volumeRow { utf8 ("마스터 볼륨 기억"), utf8 ("방을 나갔다 들어와도 마지막 볼륨을 유지해요") };
    // Its text comes from updateEarGuardText, which the constructor also calls once.
    Row earRow { utf8 ("귀 테러 방지"), {} };
    Row fileRow { utf8 ("재생할 파일"), utf8 ("합주 방에서 파일을 틀어 함께 들을 수 있는 칸이에요") };
    Choice sendChoice { 0, false }, earChoice { 0, false };
    Toggle monitorToggle, volumeToggle, fileToggle;
};
} // namespace

std::unique_ptr<SettingsModal::Page> makeJamPage (SettingsModal& owner)
{
    return std::make_unique<JamPage> (owner, owner.core);
}

} // namespace ravu::ui::settings
