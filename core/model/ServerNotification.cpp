#include "core/model/ServerNotification.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const ServerNotification& n)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("id", n.id);
    o->setProperty ("type", n.type);
    o->setProperty ("created_at", n.createdAt);
    o->setProperty ("unread", n.unread);
    putIfPresent (*o, "count", n.count);

    if (n.user.has_value())
        o->setProperty ("user", toJson (*n.user));

    return juce::var (o);
}

bool fromJson (const juce::var& value, ServerNotification& n)
{
    FieldReader r (value);
    readText (r, "id", n.id);
    readText (r, "type", n.type);
    readText (r, "created_at", n.createdAt);
    n.unread = lenientFlag (r, "unread");
    readOptionalInt (r, "count", n.count);

    readLeniently (r, "user", n.user);
    return r.ok;
}

} // namespace ravu::core
