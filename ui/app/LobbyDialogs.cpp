/*
 * Fills in the callbacks through which the home screen and the app root create their dialogs. Each
 * factory builds a modal, connects its callbacks and hands ownership to the caller as a plain
 * component. The home screen's factories keep a reference to the core, so it must outlive them.
 */
#include "ui/app/LobbyDialogs.h"

#include "ui/app/AppRoot.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/FilterModal.h"
#include "ui/modals/JoinCodeModal.h"
#include "ui/modals/JoinFailDialog.h"
#include "ui/modals/LeaveConfirmModal.h"
#include "ui/modals/AddFriendModal.h"

namespace ravu::ui
{
namespace
{

/** Gives the keyboard focus on the next turn, once the dialog is hosted. */
template <typename Fn>
void focusLater (juce::Component& dialog, Fn focus)
{
    // The dialog may be gone by the time the queued call runs. The weak pointer is checked first,
    // which is what lets callers capture a raw pointer to the dialog in their focus function.
    juce::Component::SafePointer<juce::Component> weak (&dialog);
    juce::MessageManager::callAsync ([weak, focus] {
        if (weak != nullptr)
            focus();
    });
}

} // namespace

void installLobbyDialogs (AppRoot& root, core::RavuCore& core)
{
    auto& home = root.homeScreen();
    juce::Component::SafePointer<HomeScreen> weakHome (&home);

    home.dialogs.leaveConfirm = [&core] (bool creating, std::function<void()> then, std::function<void()> close) {
        auto modal = std::make_unique<LeaveConfirmModal> (core, creating);
        modal->onLeft = std::move (then);
        modal->onClose = std::move (close);
        return std::unique_ptr<juce::Component> (std::move (modal));
    };
    home.dialogs.joinCode = [&core, weakHome] (std::function<void()> close) {
        auto modal = std::make_unique<JoinCodeModal> (core);
        // Copied, not moved, because the join error handler below needs the same callback.
        modal->onClose = close;
        modal->confirmLeave = [weakHome] (bool creating, const juce::String& roomId, std::function<void()> then) {
            // If the home screen has gone, the request is dropped and the continuation does not
            // run.
            if (weakHome != nullptr)
                weakHome->confirmLeaveThen (creating, roomId, std::move (then));
        };
        modal->onJoinError = [weakHome, close] (const core::ApiError& error) {
            // Waits for a later turn so that the modal's own callback has returned before close()
            // runs. The captures are copies, so nothing here depends on the modal still existing.
            // The dialog closes first, then the home screen reports the error.
            juce::MessageManager::callAsync ([weakHome, close, error] {
                close();
                if (weakHome != nullptr && weakHome->onJoinError)
                    weakHome->onJoinError (error);
            });
        };
        // Taken before the modal is moved into the return value, which leaves the local pointer
        // empty.
        auto* m = modal.get();
        focusLater (*m, [m] { m->codeInput.focusFirst(); });
        return std::unique_ptr<juce::Component> (std::move (modal));
    };
    home.dialogs.createRoom = [&core] (std::function<void()> close) {
        auto modal = std::make_unique<CreateRoomModal> (core);
        modal->onClose = std::move (close);
        auto* m = modal.get();
        focusLater (*m, [m] { m->titleInput.grabFocus(); });
        return std::unique_ptr<juce::Component> (std::move (modal));
    };
    home.dialogs.filter = [&core] (const core::RoomFilter& current, std::function<void (core::RoomFilter)> apply,
                                   std::function<void()> close) {
        auto modal = std::make_unique<FilterModal> (core, current);
        // The handler holds its own copy of apply, so it can be called after this factory has
        // returned.
        modal->onApply = [apply] (const core::RoomFilter& chosen) { apply (chosen); };
        modal->onClose = std::move (close);
        return std::unique_ptr<juce::Component> (std::move (modal));
    };
    home.dialogs.addFriend = [&core] (std::function<void()> close) {
        auto modal = std::make_unique<AddFriendModal> (core);
        modal->onClose = std::move (close);
        auto* m = modal.get();
        focusLater (*m, [m] { m->idInput.grabFocus(); });
        return std::unique_ptr<juce::Component> (std::move (modal));
    };

    root.dialogs.joinFail = [] (int kind, std::function<void()> close, std::function<void()> update) {
        auto dialog = std::make_unique<JoinFailDialog>();
        dialog->onClose = std::move (close);
        dialog->onUpdate = std::move (update);
        dialog->setKind (kind);
        return std::unique_ptr<juce::Component> (std::move (dialog));
    };
    root.dialogs.preferredHeight = [] (juce::Component& dialog) {
        // Only the join failure dialog works out a height of its own; other dialogs keep the
        // height they already have.
        if (auto* d = dynamic_cast<JoinFailDialog*> (&dialog))
            return d->preferredHeight();
        return dialog.getHeight();
    };
}

} // namespace ravu::ui
