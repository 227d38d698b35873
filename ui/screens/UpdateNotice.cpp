/*
 * Shows the update banner by asking the updater's hooks for state, progress and build each time it
 * measures or paints. Nothing here listens for changes, so after a new state refreshButtons must
 * run first: the visible buttons set textWidth, which sets the line breaks and so heightFor. The
 * owner is told through onLayoutChanged only when the user postpones the update; other changes of
 * height it has to ask for. An unset hook counts as no update, unknown progress or a condition
 * that doesn't hold.
 */
#include "ui/screens/UpdateNotice.h"

#include "core/base/Text.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/TrackedDigits.h"

namespace ravu::ui
{
namespace
{

using core::text::utf8;

// Wrapping and painting share this font, so lines break at the widths they are drawn with. It is
// built on the first call and kept.
const juce::Font& detailFont()
{
    static const auto f = theme::font (400, 12.0f);
    return f;
}

} // namespace

// Fills lines greedily, a word at a time. Runs of spaces collapse to one, as empty pieces are
// dropped.
juce::StringArray wrapTrackedLines (const juce::String& text, float maxWidth)
{
    juce::StringArray pieces, lines;
    pieces.addTokens (text, " ", {});
    pieces.removeEmptyStrings();
    juce::String line;
    for (const auto& piece : pieces)
    {
        const auto candidate = line.isEmpty() ? piece : line + " " + piece;
        // The check for an empty line lets a word that is too wide through by itself, instead of
        // adding an empty line before it.
        if (line.isNotEmpty() && measureTracked (detailFont(), candidate) > maxWidth)
        {
            lines.add (line);
            line = piece;
        }
        else
            line = candidate;
    }
    // Empty text still gives one empty line, so the height reckoned from the line count keeps room
    // for it.
    if (line.isNotEmpty() || lines.isEmpty())
        lines.add (line);
    return lines;
}

// The hooks are held by reference and must outlive the banner.
UpdateNotice::UpdateNotice (core::RavuCore& c, const HomeScreen::UpdateHooks& h, int build)
    : core (c), hooks (h), ownBuild (build)
{
    setTitle (utf8 ("업데이트 알림"));
    // Clicks beside the buttons pass through to what lies behind the banner.
    setInterceptsMouseClicks (false, true);
    for (auto* b : { &downloadButton, &laterButton, &updateButton })
        addChildComponent (b);
    downloadButton.onPress = [] { openUrl (juce::URL::createWithoutParsing (downloadPage)); };
    laterButton.onPress = [this] {
        // Set before refreshButtons, which reads it through isShown. The owner then has to lay out
        // again, as heightFor now gives 0 unless the state has moved on or the build is below the
        // minimum.
        dismissed = true;
        refreshButtons();
        if (onLayoutChanged)
            onLayoutChanged();
        repaint();
    };
    updateButton.onPress = [this] {
        if (hooks.proceed)
            hooks.proceed();
    };
    refreshButtons();
}

UpdateNotice::State UpdateNotice::state() const
{
    return hooks.state ? hooks.state() : State::none;
}

float UpdateNotice::progress() const
{
    return hooks.progress ? hooks.progress() : -1.0f;
}

bool UpdateNotice::isShown() const
{
    const auto s = state();
    if (s == State::none)
        return false;
    // Postponing hides only the offer of a new build; a download, an install or a failure shows
    // again. With ownBuild 40 and a minBuild of 42 the offer can't be hidden at all.
    return s != State::available || ! dismissed || ownBuild < core.appStore().state().minBuild;
}

juce::String UpdateNotice::title() const
{
    return utf8 (state() == State::failed ? "새 버전을 받지 못했어요" : "새 버전이 나왔어요");
}

juce::String UpdateNotice::detail() const
{
    const auto build = utf8 ("빌드 ") + juce::String (hooks.latestBuild ? hooks.latestBuild() : 0);
    switch (state())
    {
        case State::available:
            return build + (dawActive() ? utf8 (" · DAW 에서 Ravu 플러그인을 쓰는 동안에는 업데이트할 수 없어요") : juce::String());
        case State::downloading:
        {
            auto text = build + utf8 (" 내려받는 중");
            // Negative progress means unknown and leaves out the percentage. Rounding down turns
            // 0.999 into 99%, so 100% waits for the full download.
            if (progress() >= 0.0f)
                text << utf8 (" · ") << (int) std::floor (progress() * 100.0f) << "%";
            return text;
        }
        case State::installing: return utf8 ("설치를 마쳤어요 · 다시 시작하는 중…");
        case State::downloaded:
            return build + utf8 (" · 새 버전을 받아 두었어요")
                 + (dawActive() ? utf8 (". DAW 에서 Ravu 플러그인을 빼면 설치할 수 있어요") : juce::String());
        case State::failed: return relocation() ? utf8 ("Ravu를 응용 프로그램 폴더로 옮긴 뒤 다시 켜 주세요") : build;
        case State::none: break;
    }
    return {};
}

void UpdateNotice::refreshButtons()
{
    const bool shown = isShown();
    const auto s = state();
    laterButton.setVisible (shown && s == State::available && ownBuild >= core.appStore().state().minBuild);
    // After a failure that needs the app moved, a retry isn't offered and only the download button
    // stays.
    updateButton.setVisible (shown && (s == State::available || s == State::downloaded || (s == State::failed && ! relocation())));
    updateButton.setButtonText (utf8 (s == State::failed ? "다시 시도" : s == State::downloaded ? "설치" : "업데이트"));
    // An active plugin blocks starting an update or install, but not a retry after a failure.
    updateButton.setInert ((s == State::available || s == State::downloaded) && dawActive());
    downloadButton.setVisible (shown && s == State::failed);
    resized();
}

// The order is left to right on screen; resized walks it backwards from the right edge.
std::vector<Button*> UpdateNotice::visibleButtons() const
{
    std::vector<Button*> v;
    for (auto* b : { &downloadButton, &laterButton, &updateButton })
        if (b->isVisible())
            v.push_back (const_cast<Button*> (b));
    return v;
}

int UpdateNotice::progressWidth (int width) const
{
    const int t = (int) std::ceil (theme::stringWidth (theme::font (600, 13.0f), title()));
    // At a width of 300 a title of 120 leaves 88, raised to 96; at 400 it leaves 188, cut to 160.
    return juce::jlimit (96, 160, width - t - 92);
}

int UpdateNotice::textWidth (int width) const
{
    // The 82 are margins of 19 on both sides, the 32 px icon and 12 px after it. With buttons of
    // 50 and 70 at a width of 600, the text gets 600 - 82 - 12 - 129 = 377.
    int t = width - 82;
    if (state() == State::downloading)
        t -= 12 + progressWidth (width);
    int b = 0;
    for (auto* button : visibleButtons())
        b += button->preferredWidth() + (b > 0 ? 9 : 0);
    if (b > 0)
        t -= 12 + b;
    return std::max (1, t);
}

int UpdateNotice::heightFor (int width) const
{
    if (! isShown() || width <= 0)
        return 0;
    const int lines = wrapTrackedLines (detail(), (float) textWidth (width)).size();
    // One line gives 16.8 + 19.9 + 26 = 62.7, so 63; three give 96.3, so 96. paint centres its
    // text block with the same 16.8 and 19.9, so change them together.
    return (int) std::nearbyint (std::max (32.0, lines * 16.8 + 19.9) + 26.0);
}

void UpdateNotice::resized()
{
    const int y = (int) std::nearbyint ((getHeight() - 19) / 2.0);
    // At a width of 600, buttons of 50 and 70 start at 452 and 511, and the text from 63 ends at
    // 440, 12 px short of them.
    int x = getWidth() - 19;
    const auto buttons = visibleButtons();
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    {
        const int w = (*it)->preferredWidth();
        x -= w;
        (*it)->setBounds (x, y, w, 19);
        x -= 9;
    }
}

void UpdateNotice::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.setColour (palette::surface);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    g.setColour (palette::line);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) std::max (0, W - 1), (float) std::max (0, H - 1), 6.0f, 1.0f);

    const int iy = (H - 32) / 2;
    g.setColour (palette::surface);
    g.fillEllipse (19.0f, (float) iy, 32.0f, 32.0f);
    g.setColour (palette::line);
    g.drawEllipse (19.5f, iy + 0.5f, 31.0f, 31.0f, 1.0f);
    const bool failed = state() == State::failed;
    drawIcon (g, failed ? Icon::alert : Icon::download, { 27.0f, iy + 8.0f, 16.0f, 16.0f },
              failed ? palette::danger : palette::inkSecondary, 0.0f);

    const int tw = textWidth (W);
    const auto lines = wrapTrackedLines (detail(), (float) tw);
    const float y0 = H / 2.0f - (16.8f * (float) lines.size() + 19.9f) / 2.0f;
    g.setColour (palette::ink);
    g.setFont (theme::font (600, 13.0f));
    g.drawText (title(), juce::Rectangle<float> (63.0f, y0, (float) tw, 16.9f), juce::Justification::centredLeft, false);
    g.setColour (palette::inkSecondary);
    for (int i = 0; i < lines.size(); ++i)
        drawTracked (g, detailFont(), lines[i], 63.0f, (int) std::lround (y0 + 19.9f + 16.8f * (float) i), 17);

    if (state() != State::downloading)
        return;
    // The track takes the right end, where the buttons stand in other states; refreshButtons shows
    // none while downloading.
    const int bw = progressWidth (W);
    const juce::Rectangle<float> trackArea ((float) (W - 19 - bw), (float) ((H - 4) / 2), (float) bw, 4.0f);
    g.setColour (palette::track);
    g.fillRoundedRectangle (trackArea, 2.0f);
    const float p = progress();
    // Unknown progress leaves the track empty; a known value is clamped so that the fill stays
    // inside it.
    if (p >= 0.0f)
    {
        g.setColour (palette::ink);
        g.fillRoundedRectangle (trackArea.withWidth (juce::jlimit (0.0f, 1.0f, p) * (float) bw), 2.0f);
    }
}

} // namespace ravu::ui
