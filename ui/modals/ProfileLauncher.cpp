/*
 * Builds profile and report dialogs and moves between them by handing each new one to the host's
 * present callback. Steps that replace or dismiss a dialog are posted to a later message, since
 * they start inside a callback of the very dialog that is about to go.
 */
#include "ui/modals/ProfileLauncher.h"

#include "ui/modals/ProfileModal.h"
#include "ui/modals/ReportModal.h"

namespace ravu::ui
{

ProfileLauncher::ProfileLauncher (core::RavuCore* c) : core (c) {}

ProfileLauncher::~ProfileLauncher()
{
    liveness.end();
}

// The raw pointer is used only after the token says the launcher still exists; its destructor ends
// the token.
void ProfileLauncher::post (std::function<void (ProfileLauncher&)> call)
{
    auto* self = this;
    juce::MessageManager::callAsync ([token = liveness.token(), self, call = std::move (call)]
    {
        if (token.alive())
            call (*self);
    });
}

void ProfileLauncher::openProfile (const core::UserPublic& user)
{
    if (! present)
        return;
    auto dialog = std::make_unique<ProfileModal> (core, user, inRoom);
    if (onProfileOpened)
        onProfileOpened (*dialog);
    dialog->onReport = [this] (const core::UserProfile& profile)
    {
        post ([profile] (ProfileLauncher& l) { l.openReport (profile); });
    };
    dialog->onReviewed = [this, token = liveness.token()]
    {
        if (token.alive() && onReviewed)
            onReviewed();
    };
    present (std::move (dialog));
}

void ProfileLauncher::openReport (const core::UserProfile& profile)
{
    if (! present)
        return;
    auto dialog = std::make_unique<ReportModal> (*core, profile);
    auto* report = dialog.get();
    // Copied so that the way back to the profile does not depend on the caller's record or on the
    // dialog's lifetime.
    const auto target = profile.user;
    report->onAlreadyReported = [this, target] { post ([target] (ProfileLauncher& l) { l.openProfile (target); }); };
    report->onReported = [this]
    {
        post ([] (ProfileLauncher& l)
        {
            // Dismissing may end the host and this launcher with it.
            auto reportedHook = l.onReported;
            if (l.dismiss)
                l.dismiss();
            if (reportedHook)
                reportedHook();
        });
    };
    // The host owns the dialog once it is presented and may already have destroyed it, so the raw
    // pointer is used only after this check.
    juce::Component::SafePointer<ReportModal> kept (report);
    present (std::move (dialog));
    if (kept == nullptr)
        return;
    // Set after present because a host may assign its own onClose there, as ProfileDialogHost
    // does; set earlier, this route back to the profile would be overwritten.
    report->onClose = [this, report, target]
    {
        // Read now, while the report still exists, because the posted call may run after it is
        // gone.
        const bool expired = report->roomWindowExpired;
        post ([expired, target] (ProfileLauncher& l)
        {
            if (expired && l.onReportWindowExpired)
            {
                auto expiredHook = l.onReportWindowExpired;
                if (l.dismiss)
                    l.dismiss();
                expiredHook();
                return;
            }
            l.openProfile (target);
        });
    };
}

} // namespace ravu::ui
