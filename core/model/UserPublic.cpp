/*
 * Converts a user to and from JSON through one table; other records embed this one, so a key
 * changed here changes the user object inside them too.
 */
#include "core/model/UserPublic.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<UserPublic> userFields[] = {
    field<&UserPublic::id> ("id"),
    field<&UserPublic::username> ("username"),
    field<&UserPublic::nickname> ("nickname"),
    field<&UserPublic::part> ("part"),
    field<&UserPublic::photoVersion> ("photo_version"),
};
} // namespace

juce::var toJson (const UserPublic& user) { return writeFields (userFields, user); }
bool fromJson (const juce::var& value, UserPublic& user) { return readFields (value, userFields, user); }

} // namespace ravu::core
