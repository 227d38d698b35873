#pragma once

#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** One link to the user's profile on an outside service, as stored and sent under
    "social_links". A platform text that names no known platform is kept unchanged.
    Plain value; the codec keeps no state and may be called from any thread. */
struct SocialLink
{
    juce::String platform; // "instagram", "threads", "youtube" or "soundcloud"
    juce::String handle;   // without a leading "@"

    bool operator== (const SocialLink&) const = default;
};

/** {"platform", "handle"}, in this order. */
juce::var toJson (const SocialLink& link);

/** Reads both keys as required texts; false when the value is no object or a key is no string. */
bool fromJson (const juce::var& value, SocialLink& link);

/** An array with one link object per entry, in list order. */
juce::var toJson (const std::vector<SocialLink>& links);

/** Writes "social_links" on a record object: the array when the list is present (an empty list
    gives []), nothing when it is absent. Hands the object back as the writer's result. */
juce::var putSocialLinks (juce::var object, const std::optional<std::vector<SocialLink>>& links);

/** The one lenient list: when the object holds the key as an array, a present list of every
    element that reads as a link, in order (the others are skipped); in every other case absent.
    Never fails the record. */
void readSocialLinks (const juce::var& object, const juce::Identifier& key,
                      std::optional<std::vector<SocialLink>>& out);

} // namespace ravu::core
