// The chrome group: the middle of the title row.
#include "ui/selftest/ChromeTests.h"

#include "core/base/Text.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
} // namespace

void ChromeTests::build (UiSelfTest& t) { std::make_shared<ChromeTests> (t)->addSteps(); }

void ChromeTests::addSteps()
{
    addSection (utf8 ("맥 창: 신호등 (빈 툴바 + unified)"));
    step ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        const int sideW = r->sidebar().currentWidth();
        // The middle of the space right of the sidebar: with a window of 1200 and a sidebar of
        // 240, x is 240 + 480 = 720.
        const int x = sideW + (r->getWidth() - sideW) / 2;
        // getComponentAt gives the deepest component under the point, so finding the home screen
        // itself means that none of its children covers this spot.
        auto* found = r->getComponentAt (x, 26);
        check (found == &r->homeScreen(),
               utf8 ("제목 줄 가운데는 빈 곳 (") + (found != nullptr ? UiSelfTest::className (*found) : utf8 ("없음")) + ")");
        info (utf8 ("chrome: macOS 가 아니라 나머지는 건너뜀"));
    }, 0);
}

} // namespace ravu::ui
