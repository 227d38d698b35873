#include "ui/selftest/MeterBoxTests.h"

#include "core/base/Text.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;

/** One letter per pixel: f face, l border line, t meter track, . clear, b anything else (a bar). */
char pixelKind (juce::Colour c)
{
    auto is = [c] (juce::Colour want) { return coloursNear (c, want, 2); };
    if (c.getAlpha() < 16)
        return '.';
    return is (palette::canvas) ? 'f' : is (palette::line) ? 'l' : is (palette::meterTrack) ? 't' : 'b';
}

juce::String column (const juce::Image& image, int x, int from, int to)
{
    juce::String kinds;
    for (int y = from; y < to; ++y)
        kinds << juce::String::charToString ((juce::juce_wchar) pixelKind (image.getPixelAt (x, y)));
    return kinds;
}

/** What a fresh box draws at scale 1 where the margins check does not look: the rounded corners
    left clear, the side borders, the bottom border and, down the middle, the face above and below
    the meter's 7-px band at y 6, split by a face row for two channels. Empty when all is so. */
juce::String freshBoxShape (MeterBox& box, int channels, bool sound)
{
    const auto image = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);
    const int w = image.getWidth();
    juce::String band = channels == 2 ? "ttt" "f" "ttt" : "ttttttt";
    if (sound)
        band = band.replaceCharacter ('t', 'b');
    const juce::String middle = "lfffff" + band + "fffffl";
    juce::StringArray problems;
    if (box.meter.getBounds() != juce::Rectangle<int> (9, 6, w - 18, 7))
        problems.add (utf8 ("미터 자리 ") + box.meter.getBounds().toString() + " (9, 6, " + juce::String (w - 18) + ", 7)");
    if (const auto got = column (image, w / 2, 0, 19); got != middle)
        problems.add (utf8 ("가운데 세로 ") + got + " (" + middle + ")");
    for (const int x : { 0, w - 1 })
    {
        if (const auto got = column (image, x, 5, 14); got != "lllllllll")
            problems.add (utf8 ("옆 테두리 x=") + juce::String (x) + " " + got);
    }
    // Radius 5: each corner pixel and its two neighbours along the edges stay clear.
    for (const int x : { 0, w - 1 })
        for (const int y : { 0, 18 })
        {
            const int inX = x == 0 ? 1 : -1, inY = y == 0 ? 1 : -1;
            for (const auto p : { juce::Point<int> (x, y), juce::Point<int> (x + inX, y), juce::Point<int> (x, y + inY) })
                if (pixelKind (image.getPixelAt (p.x, p.y)) != '.')
                {
                    problems.add (utf8 ("둥근 모서리 ") + p.toString() + utf8 (" 가 비지 않음 (알파 ")
                                  + juce::String (image.getPixelAt (p.x, p.y).getAlpha()) + ")");
                    break;
                }
        }
    return problems.joinIntoString (" · ");
}
} // namespace

void MeterBoxTests::meterBoxStep1()
{
    for (int channels : { 1, 2 })
        for (float level : { 0.0f, 0.5f })
        {
            MeterBox box ({});
            box.meter.setTooltip ({});
            box.meter.setSource (channels, [level] (int) { return level; });
            box.setBounds (0, 0, 240, 19);
            box.meter.advance (1000.0);
            box.meter.advance (1100.0);
            const auto shape = freshBoxShape (box, channels, level > 0.0f);
            check (shape.isEmpty(), utf8 ("새 상자 ") + juce::String (channels) + utf8 ("채널 ") + utf8 (level > 0.0f ? "소리" : "조용")
                                        + utf8 (" 모양: 모서리·테두리·미터 띠") + (shape.isEmpty() ? juce::String() : ": " + shape));
            for (float scale : { 1.0f, 2.0f })
            {
                const auto problem = UiSelfTest::checkMeterBoxPixels (box, scale);
                check (problem.isEmpty(), utf8 ("새 상자 ") + juce::String (channels) + utf8 ("채널 ")
                                              + utf8 (level > 0.0f ? "소리" : "조용") + utf8 (" 배율 ") + juce::String ((int) scale)
                                              + (problem.isEmpty() ? juce::String() : ": " + problem));
            }
        }
}

void MeterBoxTests::meterBoxStep2 (const juce::String& scope, int least)
{
    auto* r = root();
    auto* top = r != nullptr ? r->getParentComponent() : nullptr;
    if (! expect (top != nullptr, utf8 ("앱 화면")))
        return;
    juce::Array<juce::Component*> boxes;
    UiSelfTest::collectMeterBoxes (*top, boxes);
    check (boxes.size() >= least, scope + utf8 (": 미터 ") + juce::String (boxes.size()) + utf8 ("개 (") + juce::String (least) + utf8 ("개 이상)"));
    for (auto* box : boxes)
        for (float scale : { 1.0f, 2.0f })
        {
            const auto problem = UiSelfTest::checkMeterBoxPixels (*box, scale);
            check (problem.isEmpty(), scope + " " + box->getName() + " " + juce::String (box->getWidth()) + "x19" + utf8 (" 배율 ")
                                          + juce::String ((int) scale) + (problem.isEmpty() ? juce::String() : ": " + problem));
        }
}

void MeterBoxTests::build (UiSelfTest& t) { std::make_shared<MeterBoxTests> (t)->addSteps(); }

void MeterBoxTests::addSteps()
{
    addSection (utf8 ("미터 상자: 안쪽 세로선 없음"));
    step ([this] { meterBoxStep1(); }, 0);
    t.addLeaveRoomSteps (utf8 ("홈"));
    // The lobby of this build carries no own-audio meter of its own, so the home screen may
    // show none; the room screen and the settings show the same boxes.
    step ([this] { meterBoxStep2 (utf8 ("홈"), 0); }, 300);
    t.addJoinPickedRoomSteps (utf8 ("방에 들어감"));
    step ([this] { meterBoxStep2 (utf8 ("합주 화면 (멤버 행·내 오디오·모니터)"), 3); }, 1200);
    step ([this] {
        auto* r = root();
        if (r != nullptr && r->onOpenSettings)
            r->onOpenSettings (2);
    }, 900);
    step ([this] { meterBoxStep2 (utf8 ("설정 › 오디오"), 1); }, 0);
    step ([this] {
        auto* r = root();
        auto* top = r != nullptr ? r->getParentComponent() : nullptr;
        if (top == nullptr)
            return;
        juce::Array<SettingsModal*> open;
        for (auto* c : top->getChildren())
            if (auto* s = dynamic_cast<SettingsModal*> (c))
                open.add (s);
        for (auto* s : open)
            s->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 500);
    t.addLeaveRoomSteps (utf8 ("방에서 나옴"));
}

} // namespace ravu::ui
