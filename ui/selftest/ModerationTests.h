#pragma once

#include "ui/modals/ProfileModal.h"
#include "ui/modals/ReportModal.h"
#include "ui/modals/SettingsModal.h"
#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The moderation group: reports from the chat, a member's profile and the recent members,
    the resend and flood limits, notices, photo removal and suspension. Its state is what the
    sequences pick and put back. */
struct ModerationTests : GroupState<ModerationTests>
{
    explicit ModerationTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    juce::String chosenRoomId;
    core::UserPublic chosenMember;
    int reportsBefore = 0;
    bool floodLimitBefore = true;
    core::UserProfile memberProfile; // as the profile showed it when its report entry was chosen
    juce::String photoFriendId, plainFriendId; // friends never played with

    void addModerationChatSteps();
    void addModerationRoomReportSteps();
    /** The moderation group's sending, failed send, resend and flood-limit sequence. */
    void addModerationResendSteps();
    void addModerationNoticeSteps();
    void addModerationRecentSteps();
    void addModerationStrangerSteps();
    void addModerationPhotoRemovalSteps();
    void addModerationSuspensionSteps();
    /** The room screen's open dialog (the one inside a profile slot), null when none. */
    Modal* roomDialog() const;
    ProfileModal* roomProfile() const;
    ReportModal* roomReport() const;
    void closeRoomDialog();
    SettingsModal* openSettingsModal() const;
    /** The profile or report dialog shown over the settings card, null when none. */
    Modal* settingsDialogShown() const;
    void openMoreMenu (ProfileModal* profile);
    /** Clicks the single row of the profile's more-menu, when it is open. */
    void clickMenuRow (ProfileModal* profile);
    static void chooseReason (ReportModal& modal, const juce::String& reason);
};

} // namespace ravu::ui
