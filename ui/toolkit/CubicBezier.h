#pragma once

namespace ravu::ui
{

/** An easing curve: the cubic Bezier from (0, 0) to (1, 1) with the control points (x1, y1) and
    (x2, y2), read as y over x the way CSS reads cubic-bezier(). Immutable; any thread. */
class CubicBezier
{
public:
    constexpr CubicBezier (double x1, double y1, double x2, double y2) noexcept
        : cx (3.0 * x1), bx (3.0 * (x2 - x1) - 3.0 * x1), ax (1.0 - 3.0 * x1 - (3.0 * (x2 - x1) - 3.0 * x1)),
          cy (3.0 * y1), by (3.0 * (y2 - y1) - 3.0 * y1), ay (1.0 - 3.0 * y1 - (3.0 * (y2 - y1) - 3.0 * y1))
    {
    }

    /** The curve's y where its x is x: exactly 0 at and below 0, exactly 1 at and above 1. */
    double ease (double x) const noexcept;

private:
    double sampleX (double t) const noexcept { return ((ax * t + bx) * t + cx) * t; }
    double sampleY (double t) const noexcept { return ((ay * t + by) * t + cy) * t; }
    double slopeX (double t) const noexcept { return (3.0 * ax * t + 2.0 * bx) * t + cx; }

    double cx, bx, ax, cy, by, ay;
};

/** The card's motion when a modal opens (240 ms) or closes (160 ms), and a panel's fold. */
inline constexpr CubicBezier motionCurve { 0.2, 0.0, 0.0, 1.0 };
/** The backdrop fading in (200 ms). */
inline constexpr CubicBezier opacityCurve { 0.0, 0.0, 0.58, 1.0 };
/** The backdrop fading out (180 ms). */
inline constexpr CubicBezier closeFadeCurve { 0.42, 0.0, 1.0, 1.0 };

} // namespace ravu::ui
