/*
 * Drives an update notice through its states and checks its texts, buttons, layout numbers and
 * clicks, then the line wrapping of tracked text. A fake updater supplies the answers through
 * hooks, so a test sets plain fields, calls refreshButtons() and reads the notice back. The tests
 * that build a notice first need a UI host that reports ready.
 */
#include "ui/app/UiHost.h"

#include "support/Utf8.h"
#include "ui/screens/UpdateNotice.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/TrackedDigits.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

using State = HomeScreen::UpdateHooks::State;

// The hooks capture this, so the object must outlive them and stay where it is; a copy's fields
// would not reach hooks made from the original. In return, a field changed later shows up in the
// next hook call. Tests declare updater, hooks and notice in that order, so the notice is
// destroyed first.
struct Updater
{
    State state = State::none;
    // A negative value means no known progress: the downloading text then leaves out the
    // percentage.
    float progress = -1.0f;
    bool relocation = false;
    bool daw = false;
    int proceeds = 0;

    HomeScreen::UpdateHooks hooks()
    {
        HomeScreen::UpdateHooks h;
        h.state = [this] { return state; };
        h.progress = [this] { return progress; };
        h.latestBuild = [] { return 10200; };
        h.needsRelocation = [this] { return relocation; };
        h.proceed = [this] { ++proceeds; };
        h.dawPluginActive = [this] { return daw; };
        return h;
    }
};

TEST (UpdateNotice, ProgressBarAtThreeWidths)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Updater updater;
    updater.state = State::downloading;
    updater.progress = 0.42f;
    const auto hooks = updater.hooks();
    UpdateNotice notice (host.core(), hooks, 10100);
    notice.refreshButtons();
    EXPECT_TRUE (notice.visibleButtons().empty());
    // Measured at run time because the bar's width at 300 depends on how wide the title is;
    // rounding up keeps a fraction of a pixel from being lost.
    const int title = (int) std::ceil (theme::stringWidth (theme::font (600, 13.0f), notice.title()));
    struct Case
    {
        int width, bar;
    };
    // The bar takes what the title leaves, held between 96 and 160. The widths hit the upper
    // limit, the formula itself and the lower limit.
    const Case cases[] = { { 600, 160 }, { 300, juce::jlimit (96, 160, 300 - title - 92) }, { 250, 96 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (notice.progressWidth (c.width), c.bar) << c.width;
        // The text gets the rest: 600 - 82 - 12 - 160 = 346, and 250 - 82 - 12 - 96 = 60. The
        // floor of 1 keeps the width positive.
        EXPECT_EQ (notice.textWidth (c.width), std::max (1, c.width - 82 - 12 - c.bar)) << c.width;
    }
    EXPECT_EQ (notice.detail(), u ("빌드 10200 내려받는 중 · 42%"));
}

TEST (UpdateNotice, OutsideAnAppImageOffersTheDownloadPageOnly)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Updater updater;
    updater.state = State::failed;
    updater.relocation = true; // the updater cannot install from where the program runs
    const auto hooks = updater.hooks();
    UpdateNotice notice (host.core(), hooks, 10100);
    notice.refreshButtons();
    ASSERT_TRUE (host.show (notice, 640, notice.heightFor (640)));
    ASSERT_TRUE (host.settle());
    test::expectMatchesPicture (host.picture(), "ui/screens/references/update-notice-cannot-install");
    EXPECT_EQ (notice.title(), u ("새 버전을 받지 못했어요"));
    EXPECT_EQ (notice.detail(), u ("Ravu를 응용 프로그램 폴더로 옮긴 뒤 다시 켜 주세요"));
    ASSERT_EQ (notice.visibleButtons().size(), 1u);
    EXPECT_EQ (notice.visibleButtons()[0], &notice.downloadButton);
    EXPECT_EQ (notice.downloadButton.getRight(), 640 - 19);

    juce::String opened;
    // The hook catches the address in place of a real browser launch. It holds a reference to the
    // local string, so it is cleared right after the click, before that string goes out of scope.
    urlOpenHook() = [&] (const juce::URL& url) { opened = url.toString (true); };
    notice.downloadButton.clicked();
    urlOpenHook() = nullptr;
    EXPECT_EQ (opened, UpdateNotice::downloadPage);
    // Opening the page must not start the updater as well.
    EXPECT_EQ (updater.proceeds, 0);

    // An ordinary failure offers another try instead.
    updater.relocation = false;
    notice.refreshButtons();
    EXPECT_EQ (notice.detail(), u ("빌드 10200"));
    ASSERT_EQ (notice.visibleButtons().size(), 2u);
    EXPECT_EQ (notice.updateButton.getButtonText(), u ("다시 시도"));
    notice.updateButton.clicked();
    EXPECT_EQ (updater.proceeds, 1);
}

TEST (UpdateNotice, LaterHidesAnAvailableBuildAndButtonsStandAtTheRight)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Updater updater;
    updater.state = State::available;
    const auto hooks = updater.hooks();
    UpdateNotice notice (host.core(), hooks, 10100);
    // Two heights that differ by two pixels must give the same button top.
    for (const int h : { 58, 60 })
    {
        notice.setSize (600, h);
        notice.refreshButtons();
        EXPECT_EQ (notice.laterButton.getY(), 20) << h;
    }
    // 581 is 600 - 19, the same right margin as the download button has at width 640.
    EXPECT_EQ (notice.updateButton.getRight(), 581);
    EXPECT_EQ (notice.laterButton.getRight(), notice.updateButton.getX() - 9);
    EXPECT_EQ (notice.textWidth (600), 600 - 82 - 12 - notice.laterButton.preferredWidth() - 9 - notice.updateButton.preferredWidth());
    EXPECT_EQ (notice.heightFor (600), 63);
    // Dismissing must also give the space back, so the height drops from 63 to 0.
    notice.laterButton.clicked();
    EXPECT_FALSE (notice.isShown());
    EXPECT_EQ (notice.heightFor (600), 0);
}

TEST (UpdateNotice, EachStateShowsItsWholeTextsAndItsButtons)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    struct Case
    {
        State state;
        float progress;
        bool daw, relocation;
        const char* title;
        const char* detail;
        const char* buttons; // the visible buttons' texts, in order, joined by "|"
    };
    const Case cases[] = {
        { State::available, -1.0f, false, false, "새 버전이 나왔어요", "빌드 10200", "나중에|업데이트" },
        { State::available, -1.0f, true, false, "새 버전이 나왔어요",
          "빌드 10200 · DAW 에서 Ravu 플러그인을 쓰는 동안에는 업데이트할 수 없어요", "나중에|업데이트" },
        { State::downloading, -1.0f, false, false, "새 버전이 나왔어요", "빌드 10200 내려받는 중", "" },
        { State::downloading, 0.999f, false, false, "새 버전이 나왔어요", "빌드 10200 내려받는 중 · 99%", "" },
        { State::installing, -1.0f, false, false, "새 버전이 나왔어요", "설치를 마쳤어요 · 다시 시작하는 중…", "" },
        { State::downloaded, -1.0f, false, false, "새 버전이 나왔어요", "빌드 10200 · 새 버전을 받아 두었어요", "설치" },
        { State::downloaded, -1.0f, true, false, "새 버전이 나왔어요",
          "빌드 10200 · 새 버전을 받아 두었어요. DAW 에서 Ravu 플러그인을 빼면 설치할 수 있어요", "설치" },
        { State::failed, -1.0f, false, false, "새 버전을 받지 못했어요", "빌드 10200", "직접 내려받기|다시 시도" },
        { State::failed, -1.0f, false, true, "새 버전을 받지 못했어요", "Ravu를 응용 프로그램 폴더로 옮긴 뒤 다시 켜 주세요", "직접 내려받기" },
    };
    for (const auto& c : cases)
    {
        Updater updater;
        updater.state = c.state;
        updater.progress = c.progress;
        updater.daw = c.daw;
        updater.relocation = c.relocation;
        const auto hooks = updater.hooks();
        UpdateNotice notice (host.core(), hooks, 10100);
        notice.refreshButtons();
        juce::StringArray buttons;
        for (auto* b : notice.visibleButtons())
            buttons.add (b->getButtonText());
        const auto label = u (c.detail);
        EXPECT_EQ (notice.title(), u (c.title)) << label;
        EXPECT_EQ (notice.detail(), label);
        EXPECT_EQ (buttons.joinIntoString ("|"), u (c.buttons)) << label;
    }
}

TEST (UpdateNotice, WrapTrackedLines)
{
    // No UI host exists here, so this pointer keeps the shared fonts alive while the text is
    // measured.
    juce::SharedResourcePointer<theme::Fonts> fonts;
    const auto f = theme::font (400, 12.0f);
    const float word = measureTracked (f, u ("내려받는"));
    // Blank input still yields one empty line, not an empty list.
    EXPECT_EQ (wrapTrackedLines ("   ", 100.0f), juce::StringArray (juce::String()));
    // A word wider than the limit stays whole on its own line.
    EXPECT_EQ (wrapTrackedLines (u ("아주긴한단어하나"), 1.0f).size(), 1);
    // The limit is one word plus a pixel, too narrow for both words.
    EXPECT_EQ (wrapTrackedLines (u ("내려받는 내려받는"), word + 1.0f), juce::StringArray (u ("내려받는"), u ("내려받는")));
    // Here the double space collapses to one.
    EXPECT_EQ (wrapTrackedLines (u ("내려받는  내려받는"), 1000.0f), juce::StringArray (u ("내려받는 내려받는")));
}

} // namespace
} // namespace ravu::ui
