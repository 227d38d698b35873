// The file player group: the settings' "재생할 파일" row (device and VST mode), the panel's
// place under the chat and the chat's growth when it is off, at several window arrangements, and
// that turning it off while a file plays closes the file.
#include "ui/selftest/FilePlayerTests.h"

#include "core/base/Text.h"
#include "core/model/UserPrefs.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Logo.h"
#include "ui/toolkit/Toggle.h"

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace ravu::ui
{
namespace
{
using core::text::utf8;

// A new UserPrefs is built on every call, so the answer comes from the stored settings and not
// from the copy the jam session holds. A missing key counts as shown.
bool storedShown()
{
    core::UserPrefs prefs;
    return prefs.getBoolValue ("filePlayerShown", true);
}

// The card's content edge, 18 in from the right. A card at x 12 and 1000 wide gives 12 + 18 + 964
// = 994. A card narrower than 36 has no content width, and the edge stays at x + 18 instead of
// crossing to the left.
int innerRight (const juce::Rectangle<int>& card) { return card.getX() + 18 + std::max (card.getWidth() - 36, 0); }
int innerBottom (const juce::Rectangle<int>& card) { return card.getY() + 18 + std::max (card.getHeight() - 36, 0); }

/** The room left below the chat's message input inside the chat card. */
int inputGap (JamScreen& s)
{
    auto& input = s.chatPanel().input;
    const auto chat = s.chatCardBounds();
    // The input's bounds are moved into the jam screen's coordinates, the same space as the chat
    // card, before the two are subtracted. With a chat card from 100 to 500 and an input from 450
    // to 490, the result is 400 - 350 - 40 = 10.
    const auto box = s.getLocalArea (&input, input.getLocalBounds());
    return chat.getHeight() - (box.getY() - chat.getY()) - box.getHeight();
}

bool visibleButton (juce::Component& under, const juce::String& text)
{
    auto* b = UiSelfTest::findButtonByText (under, text);
    // isShowing also needs the parents to be visible, so a button that exists inside a hidden
    // panel counts as absent.
    return b != nullptr && b->isShowing();
}

/** A 3 s 440 Hz tone at a tenth of full scale, 48 kHz mono 16-bit, as WAV bytes. */
juce::MemoryBlock toneWav()
{
    juce::MemoryBlock bytes;
    // The writer takes ownership of the stream once it is created. If creation fails, the stream
    // still belongs to this function and has to be deleted here.
    auto* stream = new juce::MemoryOutputStream (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream, 48000.0, 1, 16, {}, 0));
    if (writer == nullptr)
    {
        delete stream;
        return {};
    }
    // 144000 samples at 48000 per second make the 3 s.
    juce::AudioBuffer<float> tone (1, 144000);
    for (int j = 0; j < tone.getNumSamples(); ++j)
        tone.setSample (0, j, (float) (std::sin (juce::MathConstants<double>::twoPi * 440.0 * j / 48000.0) * 0.1));
    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    // Destroying the writer finishes the WAV header and deletes the stream, which trims the block
    // to the bytes written. This has to happen before the block is returned.
    writer.reset();
    return bytes;
}
} // namespace

// Makes a fresh temporary folder with the tone in it and leaves both paths in folder and testFile.
// The folder from an earlier call is deleted first, so at most one exists per group.
bool FilePlayerTests::writeTone()
{
    removeFile();
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ravu-uitest-XXXXXX").getFullPathName().toStdString();
    // mkdtemp replaces the X characters inside the string itself, so pattern holds the real folder
    // name afterwards. It therefore needs a writable buffer, and folder is set from it only after
    // success.
    if (::mkdtemp (pattern.data()) == nullptr)
        return false;
    folder = juce::File (juce::String (pattern));
    testFile = folder.getChildFile ("fileplayer.wav");
    const auto bytes = toneWav();
    // O_EXCL makes the open fail if the name already exists, and O_NOFOLLOW if it is a symbolic
    // link. folder is already set at this point, so removeFile can clean up after a failure here.
    const int fd = ::open (testFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure, as does an empty block from toneWav.
    const bool ok = bytes.getSize() > 0 && ::write (fd, bytes.getData(), bytes.getSize()) == (ssize_t) bytes.getSize();
    ::close (fd);
    return ok;
}

void FilePlayerTests::removeFile()
{
    // The empty File means no folder was made. Both paths are reset afterwards, so a second call
    // does nothing.
    if (folder != juce::File())
        folder.deleteRecursively();
    folder = testFile = juce::File();
}

bool FilePlayerTests::atLobby() const
{
    auto* r = t.root();
    // Outside plugin mode the lobby counts as reached only when the logo blend has also come down
    // to 0, so a wait on this covers the end of VST mode as well.
    return r != nullptr && ! t.inRoom() && r->jamScreen() == nullptr && r->homeScreen().isShowing() && (plugin || theme::logoBlend() <= 0.0f);
}

// Opens the settings at page index 3, the one whose rows fileRowsCheck reads. The steps that
// follow look the modal up again through t and do not keep a pointer from here.
void FilePlayerTests::addOpenJamPageStep()
{
    step ([this] {
        if (auto* r = t.root(); r != nullptr && r->onOpenSettings)
            r->onOpenSettings (3);
    }, 700);
}

void FilePlayerTests::addCloseSettingsSteps()
{
    step ([this] {
        // Escape is handed straight to the modal, so closing does not depend on which component
        // has keyboard focus. The wait below then holds later steps until the modal is gone.
        if (auto* m = t.findSettingsModal())
            m->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 0);
    wait (utf8 ("설정 닫힘"), [this] { return t.findSettingsModal() == nullptr; }, 3000);
}

// The three checks run in one step and in this order: the first records the panel, the chat card
// and the input gap, and the other two compare against those records. The panel ends shown, ready
// for the next arrangement.
void FilePlayerTests::addOnOffBackStep (const char* text)
{
    step ([this, label = utf8 (text)] {
        auto* session = core.jamSession();
        if (! t.expect (session != nullptr, utf8 ("합주 세션")))
            return;
        filePanelOnCheck (label);
        session->setFilePlayerShown (false);
        filePanelOffCheck (label);
        session->setFilePlayerShown (true);
        filePanelBackCheck (label);
    }, 0);
}

void FilePlayerTests::resizeTo (int w, int h)
{
    auto* r = t.root();
    // The size asked for is the root's, so whatever the top-level window adds around it is kept.
    // With a window of 1280x828 around a root of 1280x800, asking for 1190x800 sets the window to
    // 1190x828.
    if (auto* top = r != nullptr ? r->getTopLevelComponent() : nullptr)
        top->setSize (top->getWidth() - r->getWidth() + w, top->getHeight() - r->getHeight() + h);
}

void FilePlayerTests::unfold()
{
    if (auto* r = t.root())
        r->sidebar().setCollapsed (false);
}

// Besides checking the shown layout, this stores the reference that filePanelOffCheck and
// filePanelBackCheck use. It has to run again after a resize, a fold or a change of the panel's
// height, or those two compare against old rectangles.
void FilePlayerTests::filePanelOnCheck (const juce::String& label)
{
    auto* j = jam();
    if (! expect (j != nullptr && j->isShowing(), utf8 ("합주 화면")))
        return;
    filePanel = j->filePlayerBounds();
    chatCard = j->chatCardBounds();
    chatInputGap = inputGap (*j);
    const auto card = j->bodyCardBounds();
    info ("fileplayer " + label + ": card " + UiSelfTest::boundsText (card) + " file " + UiSelfTest::boundsText (filePanel) + " chat "
          + UiSelfTest::boundsText (chatCard));
    check (filePanel.getWidth() >= 1 && filePanel.getHeight() >= 1, label + utf8 (": 켬 → 파일 칸 보임"));
    check (filePanel.getRight() == innerRight (card) && filePanel.getBottom() == innerBottom (card), label + utf8 (": 파일 칸은 카드 안 오른쪽 아래"));
    check (chatCard.getBottom() + 9 == filePanel.getY(), label + utf8 (": 채팅 아래 + 12 = 파일 칸 위"));
}

void FilePlayerTests::filePanelOffCheck (const juce::String& label)
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 ("합주 화면")))
        return;
    // With the panel off, the chat card should reach down to the panel's old bottom while its top,
    // left and width stay put. If the chat ran from 100 to 500 and the panel ended at 614, the
    // chat now has to end at 614.
    const auto c = j->chatCardBounds();
    auto* session = core.jamSession();
    check (j->filePlayerBounds().isEmpty() && session != nullptr && ! session->prefs().filePlayerShown, label + utf8 (": 끔 → 파일 칸 없음"));
    check (c.getBottom() == filePanel.getBottom(), label + utf8 (": 채팅 아래 = 파일 칸 아래였던 자리, 빈틈 없음 (") + juce::String (c.getBottom())
                                                     + " / " + juce::String (filePanel.getBottom()) + ")");
    check (c.getY() == chatCard.getY() && c.getX() == chatCard.getX() && c.getWidth() == chatCard.getWidth(), label + utf8 (": 채팅 위·폭 그대로"));
    // An unchanged gap shows that the input moved down with the card's bottom edge. A gap of 10 in
    // a card that grew by 114 means the input moved down by 114 too.
    const int g = inputGap (*j);
    check (g == chatInputGap, label + utf8 (": 채팅 입력이 늘어난 카드 아래에 붙음 (아래 ") + juce::String (g) + " / " + juce::String (chatInputGap) + ")");
}

void FilePlayerTests::filePanelBackCheck (const juce::String& label)
{
    auto* j = jam();
    if (! expect (j != nullptr, utf8 ("합주 화면")))
        return;
    // Whole rectangles are compared, so this holds only if the window, the sidebar and the panel's
    // content are as they were when filePanelOnCheck ran.
    check (j->filePlayerBounds() == filePanel && j->chatCardBounds() == chatCard,
           label + utf8 (": 다시 켜면 파일 칸·채팅이 끄기 전 자리 (") + UiSelfTest::boundsText (j->filePlayerBounds()) + " / "
               + UiSelfTest::boundsText (filePanel) + ")");
}

void FilePlayerTests::fileRowsCheck (const juce::String& mode)
{
    auto* modal = dynamic_cast<SettingsModal*> (t.findSettingsModal());
    if (! expect (modal != nullptr, utf8 ("설정 열림")))
        return;
    // The rows in the order they must appear. The comparison below is of whole arrays, so an
    // extra, missing or swapped row fails it.
    juce::StringArray expected { utf8 ("셀프 모니터 기본값"), utf8 ("마스터 볼륨 기억"), utf8 ("귀 테러 방지"), utf8 ("재생할 파일") };
    // Plugin and VST mode have one more row, and it comes first.
    if (core.configuration().isPlugin || core.appStore().state().vstMode)
        expected.insert (0, utf8 ("보내는 채널"));
    juce::StringArray titles;
    // A row's description is split by "|", and the part before the first one is its title.
    for (auto& row : modal->describeRows())
        titles.add (row.upToFirstOccurrenceOf ("|", false, false));
    check (titles == expected, mode + utf8 (": 설정 › 합주 줄 차례, 맨 끝이 재생할 파일 (") + titles.joinIntoString (", ") + ")");
    const auto d = modal->describeRow (utf8 ("재생할 파일"));
    check (d == utf8 ("합주 방에서 파일을 틀어 함께 들을 수 있는 칸이에요|grey"), mode + utf8 (": 설명 (") + d + ")");
    auto* t1 = dynamic_cast<Toggle*> (modal->rowControl (utf8 ("재생할 파일")));
    auto* t2 = dynamic_cast<Toggle*> (modal->rowControl (utf8 ("마스터 볼륨 기억")));
    if (! expect (t1 != nullptr && t2 != nullptr, utf8 ("재생할 파일·마스터 볼륨 기억 토글")))
        return;
    check (t1->getWidth() == 26 && t1->getHeight() == 16, mode + utf8 (": 토글 26×16 (") + juce::String (t1->getWidth()) + "x" + juce::String (t1->getHeight()) + ")");
    check (t1->getRight() == t2->getRight() && t1->isShowing(), mode + utf8 (": 토글 오른쪽 끝이 마스터 볼륨 기억 토글과 같다"));
    if (auto* session = core.jamSession())
        check (t1->isOn() && session->prefs().filePlayerShown, mode + utf8 (": 켬"));
}

// Null when the settings are closed or the row's control is not a Toggle, so callers test the
// result before clicking.
Toggle* FilePlayerTests::fileToggle() const
{
    auto* modal = dynamic_cast<SettingsModal*> (t.findSettingsModal());
    return modal != nullptr ? dynamic_cast<Toggle*> (modal->rowControl (utf8 ("재생할 파일"))) : nullptr;
}

// Expects the toggle to be on at the start and leaves it on, so the stored value ends as it began.
// Each click is checked in three places: the toggle, the session's prefs and the stored settings.
void FilePlayerTests::fileToggleTwice (Toggle& toggle, const juce::String& offText, const juce::String& onText)
{
    auto shown = [this] { auto* s = core.jamSession(); return s != nullptr && s->prefs().filePlayerShown; };
    click (toggle);
    // shown() is also false when there is no session, so the session is tested separately. Without
    // that, a missing session would pass as "off".
    check (! toggle.isOn() && core.jamSession() != nullptr && ! shown() && ! storedShown(), offText);
    click (toggle);
    check (toggle.isOn() && shown() && storedShown(), onText);
}

// Adds the sequences in the order they depend on: the first records the window bounds, the second
// enters the room, the third works in that room and restores the window, and the last plays a file
// and leaves.
void FilePlayerTests::build (UiSelfTest& t)
{
    auto player = std::make_shared<FilePlayerTests> (t);
    player->addSettingsRowSteps();
    player->addToggleWithSettingsOpenSteps();
    player->addArrangementSteps();
    player->addOpenFileSteps();
}

void FilePlayerTests::addSettingsRowSteps()
{
    t.addSection (utf8 ("재생할 파일: 설정 › 합주 줄 (장치·VST 모드)"));
    step ([this] {
        t.leaveAnyRoom();
        // Starts from device mode, since the row list differs in VST mode. A plugin does not
        // switch.
        if (! plugin)
            core.setVstMode (false, {});
    }, 0);
    wait (utf8 ("방 밖"), [this] { return atLobby(); }, 6000);
    t.addToastClosedWait();
    step ([this] {
        // Kept for the end of addArrangementSteps, which puts the window back after the resizes.
        if (auto* r = t.root(); r != nullptr && r->getTopLevelComponent() != nullptr)
            windowBounds = r->getTopLevelComponent()->getBounds();
        unfold();
        if (auto* session = core.jamSession())
        {
            if (! session->prefs().filePlayerShown)
                t.info (utf8 ("fileplayer: 꺼진 채로 시작 (저장값 ") + (storedShown() ? "1" : "0") + utf8 ("), 켜고 시작"));
            // fileRowsCheck and fileToggleTwice both expect the panel to be on, so a stored "off"
            // from before is overridden here.
            session->setFilePlayerShown (true);
        }
    }, 0);
    addOpenJamPageStep();
    step ([this] {
        fileRowsCheck (utf8 (plugin || core.appStore().state().vstMode ? "플러그인" : "장치 모드"));
        t.check (storedShown(), utf8 ("저장값 켬"));
        auto* toggle = fileToggle();
        if (! t.expect (toggle != nullptr, utf8 ("재생할 파일 토글")))
            return;
        fileToggleTwice (*toggle, utf8 ("누르면 끔·저장 (설정 파일 filePlayerShown 0)"), utf8 ("다시 누르면 켬·저장"));
        // The mode changes while the settings stay open, so the next step checks that the open
        // page gains the VST row.
        if (! plugin)
            core.setVstMode (true, "Logic Pro");
    }, 700);
    // This test runs while the steps are being added, not when they run, so a plugin never gets
    // the VST step at all.
    if (! plugin)
        step ([this] {
            if (! t.expect (core.configuration().isPlugin || core.appStore().state().vstMode, utf8 ("VST 모드")))
                return;
            fileRowsCheck (utf8 ("VST 모드"));
            auto* toggle = fileToggle();
            if (! t.expect (toggle != nullptr, utf8 ("VST 모드 재생할 파일 토글")))
                return;
            fileToggleTwice (*toggle, utf8 ("VST 모드: 누르면 끔·저장 (앱과 같은 값)"), utf8 ("VST 모드: 다시 누르면 켬"));
            core.setVstMode (false, {});
        }, 700);
    addCloseSettingsSteps();
    wait (utf8 ("로고 보통"), [this] { return plugin || theme::logoBlend() <= 0.0f; }, 3000);
    t.addToastClosedWait();
}

void FilePlayerTests::addToggleWithSettingsOpenSteps()
{
    t.addSection (utf8 ("재생할 파일: 합주 방 · 설정을 연 채로 끄고 켬"));
    t.addEnterRoomSteps (false);
    t.addToastClosedWait();
    step ([this] {
        unfold();
        resizeTo (1280, 800);
        // togglePanel would close a chat that is already open, so it is called only for a closed
        // one. The layout checks need the chat card.
        if (auto* j = t.jam(); j != nullptr && ! j->isChatOpen())
            j->togglePanel ("chat");
    }, 0);
    t.addRestWait (utf8 ("보통 1280x800"));
    // Records the reference before the settings open. The two toggle steps below compare against
    // it, so nothing between them may resize the window.
    step ([this] { filePanelOnCheck (utf8 ("보통 1280x800")); }, 0);
    addOpenJamPageStep();
    step ([this] {
        auto* toggle = fileToggle();
        auto* j = t.jam();
        if (! t.expect (toggle != nullptr && j != nullptr, utf8 ("방 화면 위 설정의 재생할 파일 토글")))
            return;
        t.check (j->isShowing(), utf8 ("설정 아래에 합주 화면"));
        t.click (*toggle);
        // Checked right after the click, with the settings still open: the room screen beneath has
        // to lay itself out at once, without waiting for the modal to close.
        filePanelOffCheck (utf8 ("보통 · 설정을 연 채로 끔"));
        t.check (! storedShown(), utf8 ("끔 저장"));
    }, 150);
    step ([this] {
        auto* toggle = fileToggle();
        auto* j = t.jam();
        if (! t.expect (toggle != nullptr && j != nullptr, utf8 ("재생할 파일 토글")))
            return;
        t.click (*toggle);
        filePanelBackCheck (utf8 ("보통 · 설정을 연 채로 켬"));
        t.check (storedShown(), utf8 ("켬 저장"));
        t.check (visibleButton (*j, utf8 ("파일 열기")) && ! visibleButton (*j, utf8 ("파일 변경")), utf8 ("다시 켜면 빈 파일 칸 (\"파일 열기\")"));
    }, 150);
    addCloseSettingsSteps();
}

void FilePlayerTests::addArrangementSteps()
{
    t.addSection (utf8 ("재생할 파일: 합주 방 · 사이드바 접힘·좁은 창·사이드바 숨김"));
    step ([this] { if (auto* r = t.root()) r->sidebar().setCollapsed (true); }, 0);
    t.addRestWait (utf8 ("사이드바 접힘"));
    addOnOffBackStep ("사이드바 접힘 1280x800");
    step ([this] {
        unfold();
        // Each size brings out a different sidebar state: hidden at 900x600 in the plugin, folded
        // to a width of 56 at 1190x800 otherwise. The steps below confirm that state before the
        // on, off and back checks rely on it.
        if (plugin)
            resizeTo (900, 600);
        else
            resizeTo (1190, 800);
    }, 500);
    if (plugin)
    {
        step ([this] {
            auto* j = t.jam();
            auto* r = t.root();
            if (! t.expect (j != nullptr && r != nullptr, utf8 ("합주 화면")))
                return;
            t.check (! r->sidebar().isVisible() && j->bodyCardBounds().getX() == 12, utf8 ("900x600: 사이드바 숨김 (카드 왼쪽 12)"));
        }, 0);
        addOnOffBackStep ("좁은 플러그인 창 900x600 (사이드바 숨김)");
    }
    else
    {
        step ([this] {
            auto* r = t.root();
            t.check (r != nullptr && r->sidebar().isVisible() && r->sidebar().currentWidth() == 56, utf8 ("1190x800: 사이드바가 잠시 접힘"));
        }, 0);
        addOnOffBackStep ("좁은 창 1190x800 (사이드바 잠시 접힘)");
        // Set directly on the jam screen, so that the layout with the card at x 12 is also covered
        // outside the plugin, where the window size used here does not lead to it.
        step ([this] { if (auto* j = t.jam()) j->setNarrow (false); }, 100);
        step ([this] {
            if (auto* j = t.jam())
                t.check (j->bodyCardBounds().getX() == 12, utf8 ("사이드바 숨김 배치: 카드 왼쪽 12"));
        }, 0);
        addOnOffBackStep ("사이드바 숨김 배치 (좁은 플러그인 창)");
        // Lays the root out again, after the layout that was forced on the jam screen.
        step ([this] { if (auto* r = t.root()) r->resized(); }, 100);
    }
    step ([this] {
        auto* r = t.root();
        // The bounds are still empty if the first sequence found no window, and then the window is
        // left alone.
        if (auto* top = r != nullptr ? r->getTopLevelComponent() : nullptr; top != nullptr && windowBounds.getWidth() > 0 && windowBounds.getHeight() > 0)
            top->setBounds (windowBounds);
    }, 500);
}

void FilePlayerTests::addOpenFileSteps()
{
    t.addSection (utf8 ("재생할 파일: 파일을 연 채로 끄면 닫힘"));
    step ([this] {
        writeTone();
        auto* session = core.jamSession();
        if (! t.expect (session != nullptr, utf8 ("합주 세션")))
            return;
        t.check (session->loadFile (testFile), utf8 ("파일 열기 (") + testFile.getFullPathName() + ")");
        session->setFilePlaying (true);
    }, 400);
    step ([this] {
        auto* j = t.jam();
        if (! t.expect (core.jamSession() != nullptr && j != nullptr, utf8 ("합주 화면")))
            return;
        auto* e = core.engine();
        // Looks at the engine itself, so the later check that the file is closed starts from one
        // that was really loaded and playing.
        t.check (e != nullptr && e->isFileLoaded() && e->isFilePlaying(), utf8 ("파일을 틀어 둠"));
        t.check (visibleButton (*j, utf8 ("파일 변경")), utf8 ("파일 칸이 연 파일 모양 (\"파일 변경\")"));
        const int height = j->filePlayerBounds().getHeight();
        t.check (height == 105, utf8 ("연 파일 칸 높이 105 (") + juce::String (height) + ")");
        // Records the reference again, now with a file open, because the off check that follows
        // needs the bottom edge and input gap of this layout.
        filePanelOnCheck (utf8 ("파일을 연 채로"));
    }, 0);
    addOpenJamPageStep();
    step ([this] {
        auto* toggle = fileToggle();
        if (! t.expect (toggle != nullptr && core.jamSession() != nullptr, utf8 ("재생할 파일 토글")))
            return;
        t.click (*toggle);
        auto* e = core.engine();
        // With no engine there is nothing that could still be playing, so that case passes.
        t.check (e == nullptr || (! e->isFileLoaded() && ! e->isFilePlaying()), utf8 ("끄면 재생이 멈추고 파일이 닫힘 (파일 칸 닫기와 같은 길)"));
        filePanelOffCheck (utf8 ("파일을 연 채로 끔"));
        t.check (! storedShown(), utf8 ("끔 저장"));
    }, 150);
    step ([this] {
        auto* toggle = fileToggle();
        auto* j = t.jam();
        if (! t.expect (toggle != nullptr && core.jamSession() != nullptr && j != nullptr, utf8 ("재생할 파일 토글")))
            return;
        t.click (*toggle);
        auto* e = core.engine();
        // Turning the panel back on must not bring the file back: the engine has none loaded and
        // the panel offers to open one.
        t.check ((e == nullptr || ! e->isFileLoaded()) && visibleButton (*j, utf8 ("파일 열기")) && ! visibleButton (*j, utf8 ("파일 변경")),
               utf8 ("다시 켜면 빈 파일 칸 (닫힌 파일은 다시 열리지 않음)"));
        // filePanelBackCheck is not used here, because its reference was recorded with a file open
        // and the panel is now empty. The position is checked against the body card and the chat
        // card instead.
        const auto panel = j->filePlayerBounds();
        const auto card = j->bodyCardBounds();
        t.check (panel.getWidth() > 0 && panel.getHeight() > 0 && panel.getBottom() == innerBottom (card) && panel.getY() == j->chatCardBounds().getBottom() + 9,
               utf8 ("빈 파일 칸이 오른쪽 아래, 채팅은 그 위 12"));
        t.check (storedShown(), utf8 ("켬 저장"));
    }, 150);
    addCloseSettingsSteps();
    step ([this] {
        auto* session = core.jamSession();
        if (session != nullptr)
        {
            // Cleans up even when an earlier step gave up halfway: the file is closed and the
            // panel shown before the stored value is checked, and the temporary folder is deleted
            // only after the file is closed.
            session->closeFile();
            session->setFilePlayerShown (true);
        }
        t.check (storedShown() && session != nullptr && session->prefs().filePlayerShown, utf8 ("끝: 켬으로 되돌림 (저장값도 켬)"));
        removeFile();
        unfold();
        t.leaveAnyRoom();
    }, 0);
    // The group ends only when the room is left, the jam screen is gone and the home screen is
    // showing, so whatever runs next starts from the lobby.
    wait (utf8 ("홈으로"), [this] {
        auto* h = t.home();
        return ! t.inRoom() && t.jam() == nullptr && h != nullptr && h->isShowing();
    }, 6000);
    t.addToastClosedWait();
}

} // namespace ravu::ui
