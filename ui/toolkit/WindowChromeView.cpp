/*
 * Picks which window-button view to build from a style number and hands the caller sole ownership
 * of it.
 */
#include "ui/toolkit/WindowChromeView.h"

#include "ui/toolkit/MacTrafficLights.h"
#include "ui/toolkit/WinCaptionButtons.h"

namespace ravu::ui
{

std::unique_ptr<WindowChromeView> WindowChromeView::create (int style)
{
    if (style == 1)
        return std::make_unique<WinCaptionButtons>();
    return std::make_unique<MacTrafficLights>();
}

} // namespace ravu::ui
