#include "core/model/DisplayName.h"

namespace ravu::core
{

juce::String displayName (const UserPublic& user)
{
    return user.nickname.value_or (user.username);
}

} // namespace ravu::core
