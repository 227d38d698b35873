#pragma once

#include <juce_core/juce_core.h>

namespace ravu::bridge
{

/** What the plug-in's editor reads from its processor and the processor's bridge endpoint.
    Message thread only, except that the peaks are raised by the DAW's audio thread: each take
    reads a peak and resets it to 0 in one atomic exchange. */
class BridgeLink
{
public:
    virtual ~BridgeLink() = default;

    /** The endpoint's link status: 0 program absent, 1 waiting for audio, 2 linked, 3 another
        track holds the link, 4 the program was updated, 5 failed. */
    virtual int status() const = 0;
    virtual juce::String errorText() const = 0;
    /** The channels the program asks for (1 mono, 2 stereo), 0 when it has not said. */
    virtual int appSendChannels() const = 0;
    /** Channel counts of the main buses, 0 when there is none. */
    virtual int mainInputChannels() const = 0;
    virtual int mainOutputChannels() const = 0;

    virtual float takeInputPeak (int channel) = 0;
    virtual float takeMonoInputPeak() = 0;
    virtual float takeOutputPeak (int channel) = 0;

    /** Starts the desktop program; false when it was not found or could not be started. */
    virtual bool launchApp() = 0;
};

} // namespace ravu::bridge
