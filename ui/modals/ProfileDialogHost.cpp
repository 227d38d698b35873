/*
 * Keeps one dialog at a time in a full-size layer and swaps it whenever the launcher presents the
 * next. The launcher's callbacks are wired first and the profile is opened last, because the
 * launcher opens nothing while present is unset. Closing or dismissing a dialog goes to the
 * screen's close callback, which may end this object.
 */
#include "ui/modals/ProfileDialogHost.h"

#include "ui/modals/ProfileModal.h"

namespace ravu::ui
{

ProfileDialogHost::ProfileDialogHost (core::RavuCore& core, const core::UserPublic& user, int inRoom, Hooks h,
                                      std::function<void()> closeSlot)
    : launcher (&core), hooks (std::move (h)), close (std::move (closeSlot))
{
    // Clicks outside the child dialog pass through the layer itself, while the dialog still
    // receives its own.
    setInterceptsMouseClicks (false, true);
    launcher.inRoom = inRoom;
    launcher.present = [this] (std::unique_ptr<Modal> next)
    {
        // The outgoing dialog has to be handed to the close animation before the assignment below
        // destroys it.
        if (dialog != nullptr)
            ModalBase::closeAnimated (*dialog);
        dialog = std::move (next);
        dialog->onClose = [this] { if (close) close(); };
        addAndMakeVisible (*dialog);
        dialog->setBounds (getLocalBounds());
        dialog->grabKeyboardFocus();
    };
    launcher.dismiss = [this] { if (close) close(); };
    launcher.onReported = [this] { if (hooks.onReported) hooks.onReported(); };
    launcher.onReviewed = [this] { if (hooks.onReviewed) hooks.onReviewed(); };
    launcher.onProfileOpened = [this] (ProfileModal& profile)
    {
        profile.joinHook = hooks.joinHook;
        profile.onJoinFailed = hooks.onJoinFailed;
    };
    launcher.openProfile (user);
}

ProfileDialogHost::~ProfileDialogHost()
{
    // The host goes with its dialog, so the close animation plays in the host's parent.
    if (dialog != nullptr)
        if (auto* parent = getParentComponent())
            ModalBase::closeAnimated (*dialog, parent);
    dialog.reset();
}

void ProfileDialogHost::resized()
{
    if (dialog != nullptr)
        dialog->setBounds (getLocalBounds());
}

} // namespace ravu::ui
