#include "core/model/Block.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const Block& block)
{
    return jsonObject ({ { "user", toJson (block.user) }, { "created_at", block.createdAt } });
}

bool fromJson (const juce::var& value, Block& block)
{
    FieldReader r (value);
    readRecord (r, "user", block.user);
    readText (r, "created_at", block.createdAt);
    return r.ok;
}

} // namespace ravu::core
