/*
 * Converts the room creation body to and from JSON with one field table, in which only
 * "entry_mode" and "description" have special forms and the other three keys are plain.
 */
#include "core/model/RoomCreate.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<RoomCreate> createFields[] = {
    field<&RoomCreate::type> ("type"),
    field<&RoomCreate::entryMode, FieldForm::omitted> ("entry_mode"),
    field<&RoomCreate::title> ("title"),
    field<&RoomCreate::description, FieldForm::ifPresent> ("description"),
    field<&RoomCreate::capacity> ("capacity"),
};
} // namespace

juce::var toJson (const RoomCreate& create) { return writeFields (createFields, create); }
bool fromJson (const juce::var& value, RoomCreate& create) { return readFields (value, createFields, create); }

} // namespace ravu::core
