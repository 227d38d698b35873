#pragma once

#include "engine/app/RavuCore.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Modal.h"

namespace ravu::ui
{

/** The host's dialog for one member of the room: hand the host role over (second press within
    the button's arming time) or remove the member. It sends and asks its owner to close it at
    once; the answer is not awaited. Message thread only. */
class ManageMemberModal : public Modal
{
public:
    ManageMemberModal (core::RavuCore& core, const core::JamSession::Member& member);
    ~ManageMemberModal() override;

    const core::JamSession::Member& getMember() const { return member; }

    class Body : public juce::Component
    {
    public:
        explicit Body (ManageMemberModal& owner) : owner (owner) {}
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        ManageMemberModal& owner;
    };

    Avatar avatar { 48.0f, 24.0f };
    Button transferButton { ButtonVariant::chip, juce::String::fromUTF8 ("방장 넘기기") };
    Button kickButton { ButtonVariant::chipDanger, juce::String::fromUTF8 ("내보내기") };

private:
    void closeSoon();

    core::RavuCore& core;
    core::JamSession::Member member;
    Body body { *this };

    JUCE_DECLARE_NON_COPYABLE (ManageMemberModal)
};

} // namespace ravu::ui
