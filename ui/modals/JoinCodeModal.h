#pragma once

#include "core/base/ApiError.h"
#include "core/base/Liveness.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalFooter.h"
#include "ui/toolkit/OtpInput.h"

#include <functional>

namespace ravu::ui
{

/** Joining a room by its six-character invite code. A code that opens no room marks the field
    and stays here; every other failure goes to onJoinError. When the user is in a room the host
    is asked first through confirmLeave. Message thread only. */
class JoinCodeModal : public Modal
{
public:
    explicit JoinCodeModal (core::RavuCore& core);
    ~JoinCodeModal() override;

    std::function<void (const core::ApiError&)> onJoinError;
    /** (creating, room id, then): the host's question whether to leave the current room first. */
    std::function<void (bool, const juce::String&, std::function<void()>)> confirmLeave;

    void submit();
    void join();
    void updateButton();
    bool isBusy() const { return busy; }
    bool hasCodeError() const { return codeError; }
    /** The line under the field: the entry hint, or the error once a code opened no room. */
    juce::String hintText() const;

    OtpInput codeInput { 0, 1 };
    Button cancelButton { ButtonVariant::secondaryToggle, juce::String::fromUTF8 ("취소") };
    Button joinButton { ButtonVariant::primary, juce::String::fromUTF8 ("입장") };
    ModalFooter footer;

    class Body : public juce::Component
    {
    public:
        explicit Body (JoinCodeModal& owner) : owner (owner) {}
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        JoinCodeModal& owner;
    };

private:
    core::RavuCore& core;
    Body body { *this };
    bool busy = false;
    bool codeError = false;
    core::Liveness alive;

    JUCE_DECLARE_NON_COPYABLE (JoinCodeModal)
};

} // namespace ravu::ui
