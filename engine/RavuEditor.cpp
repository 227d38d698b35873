/*
 * Starts the processor's core, when there is one, as the editor is built, and paints plain black.
 */
#include "engine/RavuEditor.h"

#include "engine/RavuProcessor.h"

RavuEditor::RavuEditor (RavuProcessor& processor) : juce::AudioProcessorEditor (processor)
{
    if (auto* core = processor.getOrCreateCore())
        core->start();
    setSize (1280, 800);
}

void RavuEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
