#pragma once

#include "core/base/Text.h"
#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The profile photo group: preparing picked files for upload, the settings dialog's photo
    control through uploads and deletes that the fake makes slow or fail, and the default avatar
    picture. It holds the test files (in a folder removed with it) and the probes of the photo
    control; every step a sequence adds keeps it alive. */
struct PhotoTests : GroupState<PhotoTests>
{
    explicit PhotoTests (UiSelfTest& owner) : GroupState (owner) {}
    ~PhotoTests();

    static void build (UiSelfTest& t);

    juce::TemporaryFile folder { ".ravuphoto" };
    juce::File png, jpg, gif, big, bad;
    juce::String avatarFriendId; // a friend with a photo
    const juce::String note = core::text::utf8 ("합주실과 친구 목록에 보여요 · JPG, PNG 5MB 이하");
    const juce::String noPhoto = note + core::text::utf8 ("|올리기|0|grey|기본 이미지로|on|0");
    const juce::String withPhoto = note + core::text::utf8 ("|변경|1|grey|기본 이미지로|on|0");

    SettingsModal* settings() const;
    /** The settings' photo control as its describing text; empty while the settings are closed. */
    juce::String probe() const;
    void pick (const juce::File& f) const;
    /** Makes the fake fail its next count photo changes as kind says (0 no answer, else the status). */
    void failNext (int count, int kind) const;
    void clickText (const char* text) const;
    std::optional<juce::String> myPhoto() const;
    juce::String myId() const;
    std::function<bool()> probeIs (const juce::String& wanted) const;

    // The sequences, in the order they run.
    void addPhotoPrepareSteps();
    void addPhotoUploadSteps();
    void addPhotoBusySteps();
    void addPhotoUploadFailureSteps();
    void addPhotoDeleteFailureSteps();
    void addPhotoFirstUploadFailureSteps();
    void addFriendAvatarSteps();
};

} // namespace ravu::ui
