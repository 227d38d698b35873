#pragma once
// The pan law as a 2 x 2 placement of a (left, right) source pair: g(p) = 0.596 + 0.404 |p|,
// left x (1 - p) for p > 0, right x (1 + p) for p < 0. A mono source feeds both sides; a stereo
// source places its left channel at 2p - 1 and its right channel at 2p + 1 (clamped), so at the
// centre left stays left and right stays right.
#include <algorithm>
#include <cmath>

namespace corvel {

struct PanPlacement
{
    float leftToLeft = 0.0f, rightToLeft = 0.0f, leftToRight = 0.0f, rightToRight = 0.0f;

    struct Sides { float left, right; };

    static Sides sides (float p)
    {
        if (! std::isfinite (p))
            p = 0.0f;
        const float g = 0.596f + 0.404f * std::fabs (p);
        return { g * (p > 0.0f ? 1.0f - p : 1.0f), g * (p < 0.0f ? 1.0f + p : 1.0f) };
    }

    // Both channels of a mono source carry the same signal; each contributes half.
    static PanPlacement mono (float p)
    {
        const auto s = sides (p);
        return { 0.5f * s.left, 0.5f * s.left, 0.5f * s.right, 0.5f * s.right };
    }

    static PanPlacement stereo (float p)
    {
        if (! std::isfinite (p))
            p = 0.0f;
        const auto l = sides (std::clamp (2.0f * p - 1.0f, -1.0f, 1.0f));
        const auto r = sides (std::clamp (2.0f * p + 1.0f, -1.0f, 1.0f));
        return { l.left, r.left, l.right, r.right };
    }

    static PanPlacement place (bool stereoSource, float p) { return stereoSource ? stereo (p) : mono (p); }

    float leftOf (float l, float r) const { return leftToLeft * l + rightToLeft * r; }
    float rightOf (float l, float r) const { return leftToRight * l + rightToRight * r; }
};

} // namespace corvel
