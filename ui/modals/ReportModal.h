#pragma once

#include "core/base/Liveness.h"
#include "core/model/UserProfile.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalFooter.h"
#include "ui/toolkit/TextInput.h"

#include <memory>

namespace ravu::ui
{

/** Reports another user to the service: a reason, an optional description of up to 200
    characters, and a notice of what goes along. What may be reported follows the report state
    of the user's profile; a photo-only state offers the photo reason alone. The profile
    launcher creates it and decides what follows an answer. Message thread only. */
class ReportModal : public Modal
{
public:
    enum Mode
    {
        allReasons = 0,
        photoOnly = 1,
        photoOnlyLate = 2,
        closed = 3
    };

    static constexpr int maxDescription = 200;

    ReportModal (core::RavuCore& core, const core::UserProfile& target);
    ~ReportModal() override;

    std::function<void()> onReported;
    std::function<void()> onAlreadyReported;
    bool roomWindowExpired = false;

    /** The reasons a mode offers a target, in order; closed offers what was there. */
    static juce::StringArray reasonsFor (Mode mode, const core::UserProfile& target);
    static juce::String reasonLabel (const juce::String& id);
    static Mode initialMode (const core::UserProfile& target);

    void applyMode (Mode mode);
    void refresh();
    void submit();

    Mode getMode() const { return mode; }
    const juce::String& getRoomId() const { return roomId; }
    const juce::String& getNotice() const { return notice; }
    const juce::String& getErrorText() const { return errorText; }
    const juce::StringArray& getReasonIds() const { return reasonIds; }

    class Body : public juce::Component
    {
    public:
        explicit Body (ReportModal& owner) : owner (owner) {}
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        ReportModal& owner;
    };

    Choice reasonChoice { 1, false };
    TextInput descriptionInput { {}, true };
    Button cancelButton { ButtonVariant::secondaryToggle, juce::String::fromUTF8 ("취소") };
    Button submitButton { ButtonVariant::primary, juce::String::fromUTF8 ("신고하기") };
    ModalFooter footer;

private:
    void answered (const core::Result<core::Done>& result, bool sentWithRoom);
    bool targetHasPhoto() const { return target.user.photoVersion.has_value(); }
    bool photoStillReportable() const { return targetHasPhoto() && (! target.report || ! target.report->photoReported); }

    core::RavuCore& core;
    core::UserProfile target;
    Mode mode = allReasons;
    juce::String roomId;
    bool sharedRoomIsCurrent = false;
    juce::StringArray reasonIds;
    juce::String notice;
    Body body { *this };
    juce::String errorText;
    bool submitting = false;
    core::Liveness liveness;

    JUCE_DECLARE_NON_COPYABLE (ReportModal)
};

} // namespace ravu::ui
