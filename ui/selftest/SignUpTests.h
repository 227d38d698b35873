#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The sign-up group: a new account made on the sign-in form with real clicks and keys through the
    display (the program must start signed out on the fake service), the mailed code read from the
    fake's state file, through every sign-in step to home. */
struct SignUpTests : GroupState<SignUpTests>
{
    explicit SignUpTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();
};

} // namespace ravu::ui
