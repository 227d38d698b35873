#pragma once

#include "core/base/Liveness.h"
#include "core/model/UserProfile.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Modal.h"

#include <functional>
#include <memory>

namespace ravu::ui
{

class ProfileModal;

/** The one way screens open the profile dialog and the report dialog: it builds each dialog,
    leads from a profile to its report and from a closed report back to that profile, and
    hands every dialog to its host through present. The host owns a dialog from then on and
    keeps one at a time. A plain object owned by its host; message thread only. */
class ProfileLauncher
{
public:
    explicit ProfileLauncher (core::RavuCore* core);
    ~ProfileLauncher();

    std::function<void (std::unique_ptr<Modal>)> present;
    std::function<void()> dismiss;
    std::function<void()> onReported;
    std::function<void()> onReviewed;
    std::function<void()> onReportWindowExpired;
    std::function<void (ProfileModal&)> onProfileOpened;
    int inRoom = 0;

    void openProfile (const core::UserPublic& user);
    void openReport (const core::UserProfile& profile);

private:
    /** Runs the call on a later turn of the message loop unless the launcher is gone by then. */
    void post (std::function<void (ProfileLauncher&)> call);

    core::RavuCore* core;
    core::Liveness liveness;

    JUCE_DECLARE_NON_COPYABLE (ProfileLauncher)
};

} // namespace ravu::ui
