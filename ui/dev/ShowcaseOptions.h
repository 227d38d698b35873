#pragma once

#include <juce_core/juce_core.h>

namespace ravu::ui::dev
{

/** The showcase's developer options read once, each key compared without case; a value that
    cannot be read takes the nearest allowed one. Pure. */
struct ShowcaseOptions
{
    juce::String scene = "jam";
    juce::String mode = "still"; // "video" or "still"
    juce::File outputFolder;
    double stillAtMs = 0.0;
    int frameCount = 360;
    int frameWaitMs = 450;
    juce::String captureName;
    juce::String chatCase;
    int width = 0, height = 0;
    float scale = 2.0f;

    bool isVideo() const { return mode == "video"; }

    /** The options of the map; paths are resolved against the working folder. */
    static ShowcaseOptions read (const juce::StringPairArray& options, const juce::File& workingFolder);
};

/** Video frames per second of the capture clock. */
inline constexpr int captureFps = 30;

/** The frame of the still time: ms × 30 / 1000 rounded to the nearest, halves to even. */
int stillFrame (double stillAtMs);

/** The frame file's name: the number left-padded with "0" to four digits, then ".png". */
juce::String frameFileName (int frame);

} // namespace ravu::ui::dev
