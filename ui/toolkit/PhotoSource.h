#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ravu::ui
{

/** What the avatar store needs of the application's photo cache: each user's current photo, the
    photo version known for the user, and a broadcaster that fires on the message thread when a
    photo arrives, is removed or a known version changes. Message thread only. */
class PhotoSource
{
public:
    virtual ~PhotoSource() = default;

    /** The user's photo when it is ready, else an empty image (asking may start loading it). */
    virtual juce::Image getImage (const juce::String& userId) = 0;
    virtual std::optional<juce::String> knownVersion (const juce::String& userId) const = 0;
    virtual juce::ChangeBroadcaster& photoChanges() = 0;
};

} // namespace ravu::ui
