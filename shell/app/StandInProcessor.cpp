/*
 * Acts as a silent stereo processor whose editor paints one centred word. The first editor opens
 * the log and sets the crash handler, and the destructor closes that log.
 */
#include "shell/app/StandInProcessor.h"

#include "core/base/AppLog.h"
#include "shell/app/CrashHandler.h"

namespace ravu::shell
{

namespace
{

class StandInEditor : public juce::AudioProcessorEditor
{
public:
    explicit StandInEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        setResizeLimits (640, 400, 4096, 4096);
        setSize (1024, 680);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);
        g.setFont (32.0f);
        g.drawText ("Ravu", getLocalBounds(), juce::Justification::centred);
    }
};

} // namespace

StandInProcessor::StandInProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

StandInProcessor::~StandInProcessor()
{
    // Without an editor no log was opened here, so there is none to close.
    if (logOpened)
        core::AppLog::close();
}

juce::AudioProcessorEditor* StandInProcessor::createEditor()
{
    // The flag keeps a second editor, made after the first was closed, from opening the log again.
    if (! logOpened)
    {
        core::AppLog::open (core::logsFolder().getChildFile ("app.log"));
        logOpened = true;
        installCrashHandler();
        crashHandlerStatus (10);
    }

    return new StandInEditor (*this);
}

} // namespace ravu::shell
