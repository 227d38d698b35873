#pragma once

#include "core/base/Liveness.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalFooter.h"

#include <functional>

namespace ravu::ui
{

/** Asks whether to leave the current room before creating or joining another, leaves it and
    then runs onLeft. A failed leave stays here as the footer message and never runs onLeft; a
    successful one runs it even when the dialog is already gone. Message thread only. */
class LeaveConfirmModal : public Modal
{
public:
    LeaveConfirmModal (core::RavuCore& core, bool creating);
    ~LeaveConfirmModal() override;

    /** What to do once the room is left; set by the host. */
    std::function<void()> onLeft;

    void confirm();
    /** The body text's height at 304 px, at least 20. */
    int textHeight() const;
    bool isBusy() const { return busy; }

    Button cancelButton { ButtonVariant::secondaryToggle, juce::String::fromUTF8 ("취소") };
    Button confirmButton;
    ModalFooter footer;

    class Body : public juce::Component
    {
    public:
        explicit Body (LeaveConfirmModal& owner) : owner (owner) {}
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        LeaveConfirmModal& owner;
    };

private:
    juce::AttributedString bodyText() const;

    core::RavuCore& core;
    juce::String roomTitle;
    Body body { *this };
    bool busy = false;
    core::Liveness alive;

    JUCE_DECLARE_NON_COPYABLE (LeaveConfirmModal)
};

} // namespace ravu::ui
