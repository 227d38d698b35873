/*
 * Converts a RoomPatch to and from JSON, tracking whether a key is present apart from its value,
 * because a missing key means no change.
 */
#include "core/RoomPatch.h"

#include "core/FieldReader.h"
#include "core/Json.h"

namespace ravu::core
{
namespace
{
// Gives out a value whenever the key exists, even if reading it went wrong, so a patch is
// meaningful only when fromJson returns true.
void readChangedText (FieldReader& r, const juce::Identifier& key, std::optional<juce::String>& out)
{
    if (! r.has (key))
        return;

    juce::String text;
    readText (r, key, text);
    out = text;
}
} // namespace

juce::var toJson (const RoomPatch& patch)
{
    auto* o = new juce::DynamicObject();
    putIfPresent (*o, "title", patch.title);
    putIfPresent (*o, "description", patch.description);
    putIfPresent (*o, "capacity", patch.capacity);
    putIfPresent (*o, "type", patch.type);

    // An empty entryMode is itself a change: with the flag set it goes out as null, without the
    // flag the key is left out.
    if (patch.changesEntryMode)
        putOptional (*o, "entry_mode", patch.entryMode);

    return juce::var (o);
}

bool fromJson (const juce::var& value, RoomPatch& patch)
{
    FieldReader r (value);
    if (r.object == nullptr)
        return false;

    readChangedText (r, "title", patch.title);
    readChangedText (r, "description", patch.description);
    readChangedText (r, "type", patch.type);

    if (r.has ("capacity"))
    {
        int capacity = 0;
        readInt (r, "capacity", capacity);
        patch.capacity = capacity;
    }

    if (r.has ("entry_mode"))
    {
        patch.changesEntryMode = true;
        readOptionalText (r, "entry_mode", patch.entryMode);
    }

    return r.ok;
}

} // namespace ravu::core
