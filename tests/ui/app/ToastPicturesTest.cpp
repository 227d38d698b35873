/*
 * Stacks three toasts on a plain board, checks two of their heights and compares the whole board
 * with one reference picture.
 */
#include "UiHost.h"

#include "support/Utf8.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/Toast.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

TEST (ToastsOnHost, BothStyles)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    const int m = SurfaceShadow::margin();

    struct Board : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFFF7F7F7)); }
    } board;

    Toast plain (u ("김민준님이 방에 들어오고 싶어 해요"), u ("🎸 기타 · 지연 12ms"), u ("수락"));
    plain.addSecondaryButton (u ("거절"));
    Toast accent (u ("이서연님이 초대했어요"), u ("토요일 밤 재즈 잼 🎷 — 지금 들어가면 두 번째 곡부터 함께할 수 있어요"), u ("입장"));
    accent.style = 1;
    Toast quiet (u ("초대를 보냈어요"), {}, {});

    int y = 0;
    for (auto* toast : { &plain, &accent, &quiet })
    {
        const int h = toast->heightFor (Toast::cardWidth);
        // The bounds include the shadow margin m on every side, but y moves on by h + 8 only.
        // Neighbouring margins therefore overlap and the cards themselves stand 8 px apart. The
        // extra 2 * m in the board's height keeps the last shadow in the picture.
        toast->setBounds (0, y, Toast::cardWidth + 2 * m, h + 2 * m);
        board.addAndMakeVisible (*toast);
        y += h + 8;
    }
    EXPECT_EQ (quiet.heightFor (Toast::cardWidth), 41);
    EXPECT_GT (accent.heightFor (Toast::cardWidth), 60) << "the accent body wraps";
    ASSERT_TRUE (host.show (board, Toast::cardWidth + 2 * m, y + 2 * m));
    test::expectMatchesPicture (host.picture(), "ui/app/references/toasts");
}

} // namespace
} // namespace ravu::ui
