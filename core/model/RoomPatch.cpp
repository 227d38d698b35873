#include "core/model/RoomPatch.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
// The entry mode's change has its own flag, so that a patch can clear the mode.
void readEntryModeChange (FieldReader& r, const juce::Identifier& key, RoomPatch& patch)
{
    if (! r.has (key))
        return;

    patch.changesEntryMode = true;
    readOptionalText (r, key, patch.entryMode);
}

void writeEntryModeChange (juce::DynamicObject& o, const juce::Identifier& key, const RoomPatch& patch)
{
    if (patch.changesEntryMode)
        putOptional (o, key, patch.entryMode);
}

constexpr Field<RoomPatch> patchFields[] = {
    field<&RoomPatch::title, FieldForm::change> ("title"),
    field<&RoomPatch::description, FieldForm::change> ("description"),
    field<&RoomPatch::capacity, FieldForm::change> ("capacity"),
    field<&RoomPatch::type, FieldForm::change> ("type"),
    { "entry_mode", readEntryModeChange, writeEntryModeChange },
};
} // namespace

juce::var toJson (const RoomPatch& patch) { return writeFields (patchFields, patch); }

// A body that is no object holds no key, so the patch stays as it was.
bool fromJson (const juce::var& value, RoomPatch& patch) { return readFields (value, patchFields, patch); }

} // namespace ravu::core
