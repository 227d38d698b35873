#pragma once

#include "core/base/FieldReader.h" // the list reader of every record

#include <juce_core/juce_core.h>

#include <optional>

namespace ravu::core
{

/** A moderation measure taken against the user, shown as a sanction notice. The start, end
    and permanence belong to suspensions only. Plain value; any thread. */
struct SanctionItem
{
    juce::String id;
    juce::String kind;   // "warning", "suspension" or "photo_removal"
    juce::String reason;
    juce::String createdAt;
    juce::String status; // "active", "scheduled", "ended" or "voided"
    std::optional<juce::String> startsAt;
    std::optional<juce::String> endsAt; // absent when the suspension has no end
    bool permanent = false;

    bool operator== (const SanctionItem&) const = default;
};

/** "starts_at", "ends_at" (null when absent) and "permanent" only for the kind "suspension". */
juce::var toJson (const SanctionItem& sanction);

/** Reads every key whatever the kind; a missing "permanent" is false without failure. */
bool fromJson (const juce::var& value, SanctionItem& sanction);

} // namespace ravu::core
