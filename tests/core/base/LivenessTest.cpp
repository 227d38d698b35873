/*
 * Checks that tokens and whileAlive callbacks go dead when their owner ends or is destroyed, and
 * that renewing it revives none of them.
 */
#include "core/base/Liveness.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ravu::core;

TEST (Liveness, TokensEndWithTheOwnerAndARenewalLeavesOldOnesEnded)
{
    // Held in an optional so that reset() can destroy it before its token.
    std::optional<Liveness> owner;
    owner.emplace();
    const auto first = owner->token();
    EXPECT_TRUE (first.alive());
    EXPECT_FALSE (Liveness::Token().alive());

    int ran = 0;
    const auto callback = whileAlive<Done> (*owner, [&] (Result<Done>) { ++ran; });
    callback (Done {});
    owner->end();
    callback (Done {});
    EXPECT_EQ (ran, 1);
    EXPECT_FALSE (first.alive());

    owner->renew();
    const auto second = owner->token();
    EXPECT_TRUE (second.alive());
    EXPECT_FALSE (first.alive());

    owner.reset();
    EXPECT_FALSE (second.alive());
}
