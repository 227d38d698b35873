#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The microphone permission group: through the shell's faked permission, the prompt comes at
    most once and only outside VST mode, an allowed permission reopens the device once, and a
    refused one shows a warning toast on entering a room and a warning on the audio page. */
struct MicPermissionTests : GroupState<MicPermissionTests>
{
    explicit MicPermissionTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    bool micNoticeState() const;
    int micToastCount() const;
};

} // namespace ravu::ui
