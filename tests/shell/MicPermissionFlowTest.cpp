/*
 * Feeds sequences of faked microphone permission readings to the flow and counts how often it
 * wants to prompt or to reopen the device. The flow keeps state between readings, so each sequence
 * gets a new object and reports the device opening first. The flow only returns an action; the
 * tests play the part of the program that would carry it out.
 */
#include "shell/app/MicPermissionFlow.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using ravu::shell::MicPermissionFlow;
using Action = MicPermissionFlow::Action;

struct Reading
{
    int status;
    bool inputFromElsewhere;
};

struct Row
{
    const char* name;
    int statusAtOpen;
    bool openedWithInput;
    std::vector<Reading> readings; // a prompt's answer is the next reading
    // The two kinds of reopening are counted apart: a device opened with its input is just
    // reopened, while one opened without it needs the input put back.
    int asks, reopens, reopensWithInput;
};

// The device opens at start-up (status 0 on a system that never asks), then the faked status
// is read as the program reads it: at a new fake, on the prompt's answer, on coming back.
const Row rows[] {
    { "not asked: one prompt, the answer allows, one reopening", 0, true,
      { { 1, false }, { 2, false }, { 2, false } }, 1, 1, 0 },
    { "not asked, read again before the answer: still one prompt", 0, true,
      { { 1, false }, { 1, false }, { 3, false } }, 1, 0, 0 },
    { "denied: no prompt, no reopening", 0, true,
      { { 3, false }, { 3, false } }, 0, 0, 0 },
    { "allowed after a refusal at start: one reopening with the input put back", 3, false,
      { { 3, false }, { 2, false }, { 2, false } }, 0, 0, 1 },
    { "allowed after a refusal while open: one reopening", 0, true,
      { { 3, false }, { 2, false }, { 2, false } }, 0, 1, 0 },
    { "VST mode: no prompt and no reopening", 0, true,
      { { 1, true }, { 2, true } }, 0, 0, 0 },
    { "leaving VST mode not asked: the prompt, then one reopening", 0, true,
      { { 1, true }, { 1, false }, { 2, false } }, 1, 1, 0 },
};

TEST (MicPermissionFlow, EachFakedSequenceAsksAndReopensAsOften)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        MicPermissionFlow flow;
        flow.deviceOpened (row.statusAtOpen, row.openedWithInput);
        int asks = 0, reopens = 0, withInput = 0;
        for (const auto& r : row.readings)
        {
            // Repeated readings must not repeat an action. In the first row, 1 asks, the first 2
            // reopens and the second 2 does nothing.
            const auto a = flow.next (r.status, r.inputFromElsewhere);
            asks += a == Action::ask ? 1 : 0;
            reopens += a == Action::reopen ? 1 : 0;
            withInput += a == Action::reopenWithInput ? 1 : 0;
        }
        EXPECT_EQ (asks, row.asks);
        EXPECT_EQ (reopens, row.reopens);
        EXPECT_EQ (withInput, row.reopensWithInput);
        // This holds for the denied row too, since that device was opened with its input; a
        // refusal read later does not mark the input as left out.
        EXPECT_FALSE (flow.inputIsLeftOut());
    }
}

TEST (MicPermissionFlow, AFreshStartAsksAgainOnceAndARefusedInputStaysOutUntilAllowed)
{
    MicPermissionFlow flow;
    flow.deviceOpened (3, false);
    EXPECT_TRUE (flow.inputIsLeftOut());
    EXPECT_EQ (flow.next (1, false), Action::ask);
    EXPECT_EQ (flow.next (1, false), Action::none);
    // Only this call allows a second prompt; the same reading just before it gave none. It does
    // not touch the left-out input, which is checked after the new prompt.
    flow.restartAsking();
    EXPECT_EQ (flow.next (1, false), Action::ask);
    EXPECT_TRUE (flow.inputIsLeftOut());
    // Returning this action already clears the left-out state, with no further deviceOpened call.
    EXPECT_EQ (flow.next (2, false), Action::reopenWithInput);
    EXPECT_FALSE (flow.inputIsLeftOut());
}

} // namespace
