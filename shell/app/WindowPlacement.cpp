/*
 * Computes window positions as pure integer geometry, with no state kept between calls. Rectangles
 * come in and go out without the frame, which is added only to centre or test them, and both
 * functions cut sizes through one helper.
 */
#include "shell/app/WindowPlacement.h"

namespace ravu::shell
{

namespace
{
// The minimum beats the available space: 500 with minimum 300 and 200 available gives 300, which
// overflows the area.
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
    // An oversized window starts at the area's left edge and overflows rightwards.
    const int x = std::max (area.getX(), area.getX() + area.getWidth() / 2 - outerW / 2) + frame.getLeft();
    const int y = std::max (area.getY(), area.getY() + area.getHeight() / 2 - outerH / 2) + frame.getTop();
    return { x, y, w, h };
}

juce::Rectangle<int> onScreenWindowBounds (juce::Rectangle<int> bounds, const juce::Array<juce::Rectangle<int>>& workAreas,
                                           juce::BorderSize<int> frame, int minWidth, int minHeight)
{
    const auto outer = frame.addedTo (bounds);
    juce::RectangleList<int> screens;
    for (const auto& a : workAreas)
        screens.addWithoutMerging (a);

    // The areas count as one region, so a window straddling two adjoining displays stays put.
    if (workAreas.isEmpty() || screens.containsRectangle (outer))
        return bounds;

    auto area = workAreas.getFirst();
    juce::int64 most = 0;
    // Strict comparison keeps the earlier area on ties; 64-bit products avoid overflow.
    for (const auto& a : workAreas)
        if (const auto common = a.getIntersection (outer); (juce::int64) common.getWidth() * common.getHeight() > most)
            area = a, most = (juce::int64) common.getWidth() * common.getHeight();

    const int w = fitted (bounds.getWidth(), minWidth, area.getWidth() - frame.getLeftAndRight());
    const int h = fitted (bounds.getHeight(), minHeight, area.getHeight() - frame.getTopAndBottom());
    // With area 0 to 800, frame 10 and width 300, x 700 becomes 490. The outer max lets the left
    // edge win.
    const int x = std::max (area.getX() + frame.getLeft(), std::min (bounds.getX(), area.getRight() - frame.getRight() - w));
    const int y = std::max (area.getY() + frame.getTop(), std::min (bounds.getY(), area.getBottom() - frame.getBottom() - h));
    return { x, y, w, h };
}

} // namespace ravu::shell
