#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The profile footer group: another user's profile, for each relation, presence and own room state
    the fake's data offers, shows its footer row exactly when one of its action buttons is shown. */
struct ProfileFooterTests : GroupState<ProfileFooterTests>
{
    explicit ProfileFooterTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();
};

} // namespace ravu::ui
