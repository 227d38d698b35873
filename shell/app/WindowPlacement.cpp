#include "shell/app/WindowPlacement.h"

namespace ravu::shell
{

namespace
{
int fitted (int size, int minimum, int available)
{
    return size < minimum ? minimum : std::min (size, std::max (minimum, available));
}
} // namespace

juce::Rectangle<int> defaultWindowBounds (int width, int height, juce::Rectangle<int> area, juce::BorderSize<int> frame,
                                          int minWidth, int minHeight)
{
    const int w = fitted (width, minWidth, area.getWidth() - frame.getLeftAndRight());
    const int h = fitted (height, minHeight, area.getHeight() - frame.getTopAndBottom());
    const int outerW = w + frame.getLeftAndRight();
    const int outerH = h + frame.getTopAndBottom();
    const int x = std::max (area.getX(), area.getX() + area.getWidth() / 2 - outerW / 2) + frame.getLeft();
    const int y = std::max (area.getY(), area.getY() + area.getHeight() / 2 - outerH / 2) + frame.getTop();
    return { x, y, w, h };
}

} // namespace ravu::shell
