#include "core/model/RoomCreate.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const RoomCreate& create)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", create.type);
    putIfPresent (*o, "entry_mode", create.entryMode);
    o->setProperty ("title", create.title);
    o->setProperty ("description", create.description);
    o->setProperty ("capacity", create.capacity);
    return juce::var (o);
}

bool fromJson (const juce::var& value, RoomCreate& create)
{
    FieldReader r (value);
    readText (r, "type", create.type);
    readIfPresent (r, "entry_mode", create.entryMode, readOptionalText);
    readText (r, "title", create.title);
    readIfPresent (r, "description", create.description, readText);
    readInt (r, "capacity", create.capacity);
    return r.ok;
}

} // namespace ravu::core
