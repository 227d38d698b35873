#pragma once

#include "core/model/UserPublic.h"

namespace ravu::core
{

/** The name a user is shown by: the nickname when present, else the user name. Any thread. */
juce::String displayName (const UserPublic& user);

} // namespace ravu::core
