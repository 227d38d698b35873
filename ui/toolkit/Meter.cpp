/*
 * Maps decibel levels to positions and colours along a bar and animates a meter with them. The
 * vblank callback runs advance(), which polls the source, moves each channel's level and peak and
 * asks for a repaint when they have changed enough to see; paint() only draws that stored state.
 * The clip latch is one flag for the whole meter, set in advance() and cleared by a click.
 */
#include "ui/toolkit/Meter.h"

#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Tween.h"

#include <cmath>

namespace ravu::ui
{
namespace
{

constexpr float floorDb = -60.0f;
constexpr float fallDbPerSecond = 26.0f;
constexpr float peakFallDbPerSecond = 10.0f;
constexpr double peakHoldMs = 1500.0;

struct ScalePoint
{
    float dB, position;
};

constexpr ScalePoint scale[] = { { -60.0f, 0.0f }, { -18.0f, 0.5f }, { -6.0f, 0.75f }, { 0.0f, 0.9f }, { 6.0f, 1.0f } };

struct ColourStop
{
    float position;
    const juce::Colour* colour;
};

// The tiny step from 0.9 to 0.9001 makes the colour jump at 0 dB instead of blending. paint()
// repeats these stops in its gradient, so both must change together.
const ColourStop colourStops[] = { { 0.0f, &palette::positive }, { 0.5f, &palette::positive }, { 0.75f, &palette::levelHigh },
                                   { 0.9f, &palette::levelHot },  { 0.9001f, &palette::levelClip }, { 1.0f, &palette::levelClip } };

} // namespace

float meterPosition (float dB)
{
    if (dB <= scale[0].dB)
        return 0.0f;
    for (size_t i = 1; i < std::size (scale); ++i)
        if (dB <= scale[i].dB)
        {
            const auto& a = scale[i - 1];
            const auto& b = scale[i];
            // For -12 dB the segment is -18 to -6, giving 0.5 + 0.25 * 6 / 12 = 0.625.
            return a.position + (b.position - a.position) * (dB - a.dB) / (b.dB - a.dB);
        }
    return 1.0f;
}

juce::Colour meterColourAt (float position)
{
    if (position <= 0.0f)
        return *colourStops[0].colour;
    for (size_t i = 1; i < std::size (colourStops); ++i)
        if (position <= colourStops[i].position)
        {
            const auto& a = colourStops[i - 1];
            const auto& b = colourStops[i];
            const auto span = b.position - a.position;
            return span > 0.0f ? a.colour->interpolatedWith (*b.colour, (position - a.position) / span) : *b.colour;
        }
    return palette::levelClip;
}

// One channel exists from the start, so the meter works before setSource(). The vblank member is
// declared last and so destroyed first, which ends the callbacks before the state they use goes.
Meter::Meter()
    : states (1), vblank (this, [this] { advance (nowMs()); })
{
    setTooltip (juce::String::fromUTF8 ("레벨"));
}

void Meter::setSource (int channels, std::function<float (int)> newSource)
{
    // A count of zero or less becomes 1, so paint() never divides by zero; the clip latch stays as
    // it was.
    states.assign ((size_t) juce::jlimit (1, 2, channels), Channel {});
    source = std::move (newSource);
    repaint();
}

void Meter::setLive (bool l)
{
    // Going idle does not blank the bar: advance() then takes the floor as input and the level
    // falls to it at the usual rate.
    live = l;
}

void Meter::setMuted (bool m)
{
    if (m == muted)
        return;
    muted = m;
    repaint();
}

void Meter::advance (double now)
{
    const auto prev = lastRefresh;
    lastRefresh = now;
    if (states.empty())
        return;
    // Seconds since the last refresh: zero on the first one, and capped so that a long stall drops
    // the bar by at most 26 * 0.2 = 5.2 dB at once.
    const auto step = prev <= 0.0 ? 0.0f : (float) juce::jmin ((now - prev) / 1000.0, 0.2);

    bool needsRepaint = false;
    for (size_t i = 0; i < states.size(); ++i)
    {
        auto& c = states[i];
        float input = floorDb;
        if (live && source)
            if (const auto v = source ((int) i); v > 0.0f)
                input = juce::jmax (juce::jmax (20.0f * std::log10 (v), -100.0f), floorDb);

        const auto level = input > c.level ? input : juce::jmax (c.level - fallDbPerSecond * step, input);
        auto peak = c.peak;
        if (peak <= level)
        {
            peak = level;
            c.peakTime = now;
        }
        else if (now - c.peakTime > peakHoldMs)
            peak = juce::jmax (peak - peakFallDbPerSecond * step, level);

        bool justClipped = false;
        if (level >= 0.0f && ! clipped)
        {
            clipped = justClipped = true;
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
        }
        needsRepaint = needsRepaint || std::abs (level - c.level) > 0.05f || std::abs (peak - c.peak) > 0.05f || justClipped;
        c.level = level;
        c.peak = peak;
    }
    if (needsRepaint)
        repaint();
}

void Meter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const float top = std::floor (((float) getHeight() - 7.0f) / 2.0f);
    const auto n = (int) states.size();
    // The bars share 7 px: one channel gets all of it, two get 3 px each with a 1 px gap.
    const auto m = (7.0f - (float) (n - 1)) / (float) n;

    // Spans the full width, not the filled part, so a colour marks the same level however long the
    // bar is; the clip region below only reveals more of it.
    juce::ColourGradient gradient (palette::positive, 0.0f, 0.0f, palette::levelClip, w, 0.0f, false);
    gradient.addColour (0.5, palette::positive);
    gradient.addColour (0.75, palette::levelHigh);
    gradient.addColour (0.9, palette::levelHot);
    gradient.addColour (0.9001, palette::levelClip);

    for (int t = 0; t < n; ++t)
    {
        const auto& c = states[(size_t) t];
        const juce::Rectangle<float> bar (0.0f, top + (float) t * (m + 1.0f), w, m);
        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path rounded;
            rounded.addRoundedRectangle (bar, 1.0f);
            g.reduceClipRegion (rounded);
            g.setColour (palette::meterTrack);
            g.fillRect (bar);
            const auto p = meterPosition (c.level);
            if (c.level > floorDb && p > 0.0f)
            {
                g.reduceClipRegion (bar.withWidth (p * w).getSmallestIntegerContainer());
                if (muted)
                    g.setColour (palette::inkTertiary);
                else
                    g.setGradientFill (gradient);
                g.fillRect (bar);
            }
        }
        if (c.peak > -59.0f || clipped)
        {
            auto pos = meterPosition (c.peak);
            // A latched clip keeps the marker at 0 dB or above even after the peak has fallen.
            if (clipped)
                pos = juce::jmax (pos, 0.9f);
            g.setColour (muted ? palette::inkTertiary : clipped ? palette::levelClip : meterColourAt (pos));
            g.fillRect (juce::Rectangle<float> (w * pos - 1.0f, bar.getY(), 2.0f, m));
        }
    }
}

void Meter::mouseUp (const juce::MouseEvent&)
{
    clipped = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    for (auto& c : states)
    {
        // The hold restarts on the clock that advance() uses. A signal still at or above 0 dB
        // latches the clip again on the next refresh.
        c.peak = c.level;
        c.peakTime = lastRefresh;
    }
    repaint();
}

} // namespace ravu::ui
