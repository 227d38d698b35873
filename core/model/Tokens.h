#pragma once

#include "core/model/Me.h"

namespace ravu::core
{

/** The signed-in user's token pair; both empty when signed out. */
struct Tokens
{
    juce::String accessToken;
    juce::String refreshToken;
};

/** The answer of a login or sign-up: the new pair and the signed-in user. */
struct AuthResult
{
    Tokens tokens;
    Me me;
};

} // namespace ravu::core
