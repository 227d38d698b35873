/*
 * Applies one naming rule to both user records: an absent or empty nickname falls back to the user
 * name, so changes belong in shownName.
 */
#include "core/model/DisplayName.h"

namespace ravu::core
{
namespace
{

juce::String shownName (const std::optional<juce::String>& nickname, const juce::String& username)
{
    return nickname.has_value() && nickname->isNotEmpty() ? *nickname : username;
}

} // namespace

juce::String displayName (const UserPublic& user) { return shownName (user.nickname, user.username); }

juce::String displayName (const Me& user) { return shownName (user.nickname, user.username); }

} // namespace ravu::core
