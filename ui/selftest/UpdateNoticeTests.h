#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The update notice group: a section heading that keeps the home screen banner's place in a run. */
struct UpdateNoticeTests : GroupState<UpdateNoticeTests>
{
    explicit UpdateNoticeTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();
};

} // namespace ravu::ui
