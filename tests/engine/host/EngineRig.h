#pragma once

#include "engine/host/CorvelEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ravu::test
{

/** Options of an engine host that has no network side and no device manager. */
inline engine::CorvelEngine::Options offlineOptions()
{
    engine::CorvelEngine::Options options;
    options.udpPort = -1;
    return options;
}

/** A device block of two channels: channel 0 carries a sine of that amplitude (the input), and
    the engine writes its output over both. Keeps the sine's phase across blocks. */
class BlockSource
{
public:
    explicit BlockSource (float amplitude, double hz = 440.0, double rate = 48000.0) : level (amplitude), tone (hz)
    {
        setRate (rate);
    }

    void setRate (double rate) { step = 2.0 * M_PI * tone / rate; }

    juce::AudioBuffer<float>& next (int frames)
    {
        buffer.setSize (2, frames, false, false, true);

        for (int i = 0; i < frames; ++i)
        {
            buffer.setSample (0, i, level * float (std::sin (phase)));
            buffer.setSample (1, i, 0.0f);
            phase = std::fmod (phase + step, 2.0 * M_PI);
        }

        return buffer;
    }

    float level;

private:
    double tone, step = 0.0, phase = 0.0;
    juce::AudioBuffer<float> buffer { 2, 4096 };
};

/** The frequency of a tone from the median distance of its upward zero crossings, so that
    gaps (a late block, a lost frame) do not move it. A crossing counts only once the signal
    went below -0.05 since the last one: the low-level noise of a concealed gap crosses zero at
    nearly every sample and is no tone. */
inline double toneFrequency (const std::vector<float>& samples, double rate)
{
    std::vector<double> periods;
    double last = -1.0;
    bool armed = false;

    for (size_t i = 1; i < samples.size(); ++i)
    {
        armed = armed || samples[i - 1] < -0.05f;

        if (armed && samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            const auto at = double (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);

            if (last >= 0.0)
                periods.push_back (at - last);

            last = at;
            armed = false;
        }
    }

    if (periods.empty())
        return 0.0;

    std::nth_element (periods.begin(), periods.begin() + long (periods.size() / 2), periods.end());
    return rate / periods[periods.size() / 2];
}

} // namespace ravu::test
