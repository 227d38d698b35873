/*
 * Converts a block entry to and from JSON through one field table, so both directions use the same
 * keys.
 */
#include "core/model/Block.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<Block> blockFields[] = {
    field<&Block::user> ("user"),
    field<&Block::createdAt> ("created_at"),
};
} // namespace

juce::var toJson (const Block& block) { return writeFields (blockFields, block); }
bool fromJson (const juce::var& value, Block& block) { return readFields (value, blockFields, block); }

} // namespace ravu::core
