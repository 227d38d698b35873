#pragma once

#include "ClientRig.h"

#include <gtest/gtest.h>

#include <functional>

namespace jamnet::test
{

/** With alice in "band" under "pw1" and bob logged in: each refusal the server's rules give,
    answered with its text. Any server that follows the rules. */
inline void expectGroupRefusals (ClientRig& alice, ClientRig& bob)
{
    struct Case { ClientRig& rig; EventType answer; const char* text; std::function<int()> request; };
    const Case cases[] = {
        { bob, EventType::groupJoin, "wrong password", [&] { return bob.client().joinGroup ("band", "pw2"); } },
        { alice, EventType::groupJoin, "wrong password", [&] { return alice.client().joinGroup ("band", "pw2"); } },
        { alice, EventType::groupJoin, "already a group member", [&] { return alice.client().joinGroup ("band", "pw1"); } },
        { alice, EventType::groupLeave, "couldn't find group", [&] { return alice.client().leaveGroup ("other"); } },
        { bob, EventType::groupLeave, "not a group member", [&] { return bob.client().leaveGroup ("band"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ASSERT_EQ (c.request(), Client::queued);
        const auto answer = c.rig.waitFor (c.answer);
        ASSERT_TRUE (answer);
        EXPECT_EQ (answer->result, 0);
        EXPECT_EQ (answer->errorText, c.text);
    }
}

} // namespace jamnet::test
