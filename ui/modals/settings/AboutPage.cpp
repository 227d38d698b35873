/*
 * Builds the about page and turns the updater's state into a version line, a button label and a
 * press action. The constructor wires the rows and ends with refresh(), which composes the line
 * and can be run again after a change. In the standalone app refresh() takes the line from
 * updateLine(), which also sets the button and the direct download link, while pressUpdate() picks
 * the hook to call. Hooks may be unset, so they are tested before use.
 */
#include "ui/modals/settings/AboutPage.h"

#include "core/base/AppLog.h"
#include "core/base/PrivateFolder.h"
#include "core/base/Text.h"
#include "engine/app/RavuCore.h"
#include "resources/BinaryData.h"
#include "ui/modals/settings/PageParts.h"
#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/ProcessStart.h"

namespace ravu::ui::settings
{
using namespace theme;

namespace
{
using core::text::utf8;

/** Version and update state, log folder, licences and the contact channel. */
class AboutPage : public Page
{
public:
    AboutPage (SettingsModal& o, core::RavuCore& c, SettingsModal::UpdateHooks& h) : Page (o), core (c), hooks (h)
    {
        // The update button and the download link join the page just in the standalone app with a
        // state hook. Elsewhere the version row is text alone.
        const bool withUpdater = ! c.configuration().isPlugin && hooks.state != nullptr;
        attachRow (*this, versionRow, withUpdater ? &updateButton : nullptr, updateButton.preferredWidth(), 19);
        if (withUpdater)
            versionRow.setSub (directBox, [] (int) { return 17; });
        attachRow (*this, logRow, &folderButton, folderButton.preferredWidth(), 19);
        attachRow (*this, licenceRow, &licenceButton, licenceButton.preferredWidth(), 19);
        // Below the introduction come a gap, 280 pixels of licence text and a margin of 12. With
        // an introduction 40 high the text runs from 84 to 364, and the box is 376 high.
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
            // Read at the press, so an address that reached the store after the page was built is
            // used. An empty one falls back to the built-in address.
            const auto& configured = core.appStore().state().discordUrl;
            openUrl (juce::URL::createWithoutParsing (configured.isNotEmpty() ? configured : "https://discord.gg/ravu"));
        };
        // Comes last because it reads and sets the rows and buttons prepared above.
        refresh();
    }

    void refresh() override
    {
        const bool plugin = core.configuration().isPlugin;
        const int build = core.configuration().build;
        const auto base = "Ravu 1.0.0 (build " + juce::String (build) + ")";
        juce::String line = base + (plugin ? utf8 (" · 플러그인") : utf8 (" · 독립 앱"));
        // The store and the updater can each know of a newer build, and the higher number counts:
        // 120 and 118 give 120. An unset hook counts as 0.
        const int latest = juce::jmax (core.appStore().state().latestBuild, hooks.latestBuild ? hooks.latestBuild() : 0);

        if (plugin)
        {
            // A plugin can't update itself here, so it just tells of a newer build. Build 90 with
            // 100 as the latest gives the notice; 100 with 100 doesn't, nor does a build number of
            // 0.
            if (0 < build && build < latest)
                line = base + utf8 (" · 새 버전(build ") + juce::String (latest) + utf8 (")이 있어요 · Ravu 앱에서 업데이트해 주세요");
        }
        else if (hooks.state)
            line = updateLine (base, line, latest);

        // A changed line may wrap differently and alter the row's height, so the page is laid out
        // again just then and not at each refresh.
        if (versionRow.value != line)
        {
            versionRow.value = line;
            owner.layoutPage();
        }
        // Runs even when the line is the same, because updateLine() may have changed the button's
        // width.
        versionRow.resized();
        versionRow.repaint();
    }

private:
    // Returns the version line for the current state and, along the way, sets the button's label,
    // width and inert state and shows or hides the download link. It calls hooks.state without a
    // test, so the caller has to make sure that it is set, as refresh() does.
    juce::String updateLine (const juce::String& base, const juce::String& idle, int latest)
    {
        using H = SettingsUpdateHooks;
        const auto state = hooks.state();
        const bool inRoom = core.appStore().state().currentRoom.has_value();
        const bool dawBusy = hooks.dawPluginActive && hooks.dawPluginActive();
        const auto latestText = juce::String (latest);
        juce::String line, text;
        switch (state)
        {
            case H::checking:   line = base + utf8 (" · 새 버전을 확인하고 있어요"); text = utf8 ("확인 중…"); break;
            case H::upToDate:   line = base + utf8 (" · 최신 버전이에요"); text = utf8 ("업데이트 확인"); break;
            case H::available:
                // The plugin in use is named before the room when both hold the update back, since
                // one reason is shown at a time.
                line = base + utf8 (" · 새 버전(build ") + latestText + utf8 (")이 있어요. ")
                       + (dawBusy ? utf8 ("DAW 에서 Ravu 플러그인을 쓰는 동안에는 업데이트할 수 없어요")
                          : inRoom ? utf8 ("합주가 끝나면 업데이트할 수 있어요")
                                   : utf8 ("업데이트를 누르기 전에는 설치하지 않아요"));
                text = utf8 ("업데이트");
                break;
            case H::downloading:
            {
                // A negative value means that the progress isn't known, and the percentage is left
                // out. Otherwise the fraction is cut to whole percent, so 0.427 shows as 42%.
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

        // Two pairs of state and problem replace the line chosen above with a more exact one. The
        // button keeps the label that the switch gave it.
        const auto problem = hooks.problem ? hooks.problem() : H::none;
        const bool problemCase = (state == H::failed && problem == H::cannotReplace)
                                 || (state == H::upToDate && problem == H::unsupportedSystem);
        if (state == H::failed && problem == H::cannotReplace)
            line = base + utf8 (" · 지금 있는 곳에서는 업데이트할 수 없어요. Ravu를 응용 프로그램 폴더로 옮긴 뒤 다시 켜 주세요");
        else if (state == H::upToDate && problem == H::unsupportedSystem)
            line = base + utf8 (" · 새 버전은 이 컴퓨터의 운영체제 버전을 지원하지 않아요");

        if (updateButton.getButtonText() != text)
            updateButton.setButtonText (text);
        // The button goes inert just when an update is ready but a room or a plugin in use holds
        // it back, which the line explains. Checking and trying again stay possible meanwhile.
        updateButton.setInert (! problemCase && (state == H::available || state == H::downloaded) && (inRoom || dawBusy));
        // The row has to know the new label's width; refresh() applies it with
        // versionRow.resized().
        versionRow.controlWidth = updateButton.preferredWidth();

        // The direct download is offered after a failure and also when a problem is reported in
        // another state, such as an unsupported system while up to date.
        const bool direct = state == H::failed || problem != H::none;
        if (directBox.isVisible() != direct)
        {
            // Showing or hiding the link changes the row's height, so the page is laid out again,
            // but just on a real change.
            directBox.setVisible (direct);
            owner.layoutPage();
        }
        return line;
    }

    // Asks for the state again instead of trusting the label, which dates from the last refresh().
    // A press is ignored while work is under way, goes on with the update when one is available,
    // downloaded or failed, and otherwise starts a check.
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
        // The folder is made first, so there is something to open before the first log is written.
        // If that fails, the `||` skips xdg-open; either failure ends as a line in the log and
        // nothing is shown.
        const auto folder = core::logsFolder();
        if (core::makePrivateFolder (folder) != 0 || ! startDetached ({ "xdg-open", folder.getFullPathName() }))
            core::AppLog::write ("app", utf8 ("로그 폴더를 열지 못함: ") + folder.getFullPathName());
    }

    void toggleLicences()
    {
        // The text is put in at the first opening, so a page whose licences are never opened
        // doesn't pay for it. The false keeps the editor from sending a change notice.
        if (licenceText.isEmpty())
            licenceText.setText (juce::String::fromUTF8 (BinaryData::ThirdPartyNotices_txt, BinaryData::ThirdPartyNotices_txtSize)
                                     .trimEnd(),
                                 false);
        const bool show = ! licenceBox.isVisible();
        licenceBox.setVisible (show);
        licenceButton.setButtonText (show ? utf8 ("접기") : utf8 ("보기"));
        // The two labels can differ in width, so the row is told the new one before the page is
        // laid out.
        licenceRow.controlWidth = licenceButton.preferredWidth();
        owner.layoutPage();
    }

    static juce::String intro()
    {
        return utf8 ("함께 쓴 오픈소스와 그 라이선스는 아래에 있어요. 이 프로그램은 어떠한 보증도 제공하지 않아요.");
    }
    // Uses the width, font size and line spacing with which the box paints the introduction. These
    // have to change together, or the licence text would overlap it or leave a gap.
    static int introHeight (int width) { return wrappedTextHeight (intro(), width - 24, 12.0f, 400, 7.2f); }

    core::RavuCore& core;
    // A reference to the owner's hooks, so one that is set or replaced there later is used at the
    // next refresh or press.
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
} // namespace

std::unique_ptr<SettingsModal::Page> makeAboutPage (SettingsModal& owner)
{
    return std::make_unique<AboutPage> (owner, owner.core, owner.updateHooks);
}

} // namespace ravu::ui::settings
