#include "core/model/RoomPatch.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

namespace ravu::core
{
juce::var toJson (const RoomPatch& patch)
{
    auto* o = new juce::DynamicObject();
    putIfPresent (*o, "title", patch.title);
    putIfPresent (*o, "description", patch.description);
    putIfPresent (*o, "capacity", patch.capacity);
    putIfPresent (*o, "type", patch.type);

    if (patch.changesEntryMode)
        putOptional (*o, "entry_mode", patch.entryMode);

    return juce::var (o);
}

bool fromJson (const juce::var& value, RoomPatch& patch)
{
    FieldReader r (value);
    if (r.object == nullptr)
        return false;

    readChange (r, "title", patch.title);
    readChange (r, "description", patch.description);
    readChange (r, "type", patch.type);
    readChange (r, "capacity", patch.capacity);

    if (r.has ("entry_mode"))
    {
        patch.changesEntryMode = true;
        readOptionalText (r, "entry_mode", patch.entryMode);
    }

    return r.ok;
}

} // namespace ravu::core
