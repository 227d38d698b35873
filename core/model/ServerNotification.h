#pragma once

#include "core/model/UserPublic.h"

#include <optional>

namespace ravu::core
{

/** An entry of the user's notification list: a praise milestone or the news that a report by
    the user was acted upon. Other types are kept as read. Plain value; any thread. */
struct ServerNotification
{
    juce::String id;
    juce::String type; // "praise_milestone" or "report_actioned"
    juce::String createdAt;
    bool unread = false;
    std::optional<int> count;       // praise milestone: how many people left praise
    std::optional<UserPublic> user; // report actioned: the user acted against

    bool operator== (const ServerNotification&) const = default;
};

/** "count" and "user" only when present. */
juce::var toJson (const ServerNotification& notification);

/** "unread" is true only for JSON true; a "user" that does not read is left out without failure. */
bool fromJson (const juce::var& value, ServerNotification& notification);

} // namespace ravu::core
