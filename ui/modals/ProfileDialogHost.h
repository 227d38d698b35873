#pragma once

#include "ui/modals/ProfileLauncher.h"

namespace ravu::ui
{

/** A screen's dialog slot for one person: a transparent full-size layer that owns a profile
    launcher and shows the dialog it presents, so the profile, its report and the way back
    stay in the one slot the screen gave. The screen's close callback ends it. Message thread only. */
class ProfileDialogHost : public juce::Component
{
public:
    struct Hooks
    {
        std::function<void()> onReported, onReviewed;
        std::function<void (const core::ApiError&)> onJoinFailed;
        std::function<void (bool creating, const juce::String& roomId, std::function<void()> then)> joinHook;
    };

    ProfileDialogHost (core::RavuCore& core, const core::UserPublic& user, int inRoom, Hooks hooks, std::function<void()> close);
    ~ProfileDialogHost() override;

    Modal* shown() const { return dialog.get(); }
    ProfileLauncher& getLauncher() { return launcher; }
    void resized() override;

private:
    ProfileLauncher launcher;
    std::unique_ptr<Modal> dialog;
    Hooks hooks;
    std::function<void()> close;
};

} // namespace ravu::ui
