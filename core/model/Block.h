#pragma once

#include "core/model/UserPublic.h"

namespace ravu::core
{

/** One entry of the user's list of blocked users. Plain value; any thread. */
struct Block
{
    UserPublic user;
    juce::String createdAt;

    bool operator== (const Block&) const = default;
};

/** {"user", "created_at"}. */
juce::var toJson (const Block& block);

/** Both keys required; a user that does not read fails the block. */
bool fromJson (const juce::var& value, Block& block);

} // namespace ravu::core
