#pragma once

#include "core/model/Me.h"
#include "core/model/UserPublic.h"

namespace ravu::core
{

/** The name a user is shown by: the nickname when present and not empty, else the user name.
    One rule for every record that carries both. Any thread. */
juce::String displayName (const UserPublic& user);
juce::String displayName (const Me& user);

} // namespace ravu::core
