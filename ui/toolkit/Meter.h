#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ravu::ui
{

/** The meter's position 0..1 for a level: -60 dB and below 0, -18 dB 0.5, -6 dB 0.75, 0 dB 0.9,
    +6 dB and above 1, linear between. */
float meterPosition (float dB);
/** The meter's colour at a position, green through yellow and orange to red. */
juce::Colour meterColourAt (float position);

/** A thin level bar of one or two channels. On every display refresh it polls its source for
    each channel's linear amplitude; the bar rises at once and falls 26 dB/s, a peak marker holds
    1.5 s and then falls 10 dB/s, and reaching 0 dBFS latches a clip indicator until the meter is
    clicked. Message thread only; the source is called there and must not block. */
class Meter : public juce::Component,
              public juce::SettableTooltipClient
{
public:
    struct Channel
    {
        float level = -60.0f;
        float peak = -60.0f;
        double peakTime = 0.0;
    };

    Meter();

    void setSource (int channels, std::function<float (int)> source);
    void setLive (bool live);
    void setMuted (bool muted);
    /** One refresh step at the given time of the high-resolution millisecond counter. */
    void advance (double nowMs);

    const std::vector<Channel>& channels() const { return states; }
    bool isClipped() const { return clipped; }
    bool isMuted() const { return muted; }
    bool isLive() const { return live; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    std::vector<Channel> states;
    std::function<float (int)> source;
    bool live = true, clipped = false, muted = false;
    double lastRefresh = 0.0;
    juce::VBlankAttachment vblank;
};

} // namespace ravu::ui
