#pragma once

#include "ui/toolkit/PhotoSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The process-wide avatar store: users' photos (or the default avatar) scaled once to each
    device-pixel size and grey state they are drawn at, drawn round with a hairline ring. The
    cached photos are dropped whenever the bound photo cache announces a change. Message thread
    only. */
namespace ravu::ui::avatars
{

/** Binds the photo cache (null unbinds) and refreshes as after a change of its photos. */
void bindPhotoCache (PhotoSource* cache);

/** The bound cache's photo for the user; empty for an empty id or without a cache. */
juce::Image photoFor (const juce::String& userId);

/** The user's avatar (the default one without a photo) round in the area. */
void draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& userId, float alpha, bool grey);

/** The image clipped to the circle inside the area's 1-pixel ring, then the ring. */
void drawImageRound (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& image, float alpha);

/** Announces (asynchronously) that avatars changed. */
juce::ChangeBroadcaster& changes();

/** The embedded picture of a user without a photo. */
const juce::Image& defaultAvatar();

/** The device sizes cached for a text key ("default" or "<id>#<version>"), for the self-test. */
std::vector<int> cachedSizes (const juce::String& textKey, bool grey);

} // namespace ravu::ui::avatars

namespace ravu::ui
{

/** The image reduced to size x size by repeated halving and one high-quality resize, desaturated
    with grey; empty for an invalid image or size. */
juce::Image downscaleImage (const juce::Image& image, int size, bool grey);

} // namespace ravu::ui
