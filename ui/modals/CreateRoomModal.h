#pragma once

#include "core/base/Liveness.h"
#include "core/model/RoomCreate.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalFooter.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/TextInput.h"

namespace ravu::ui
{

/** Creating a room: name, optional introduction, public or private, for a public room instant or
    approved entry, and the capacity. Failures stay in the footer; on success the room becomes the
    current one and the root closes the lobby's dialogs. Message thread only. */
class CreateRoomModal : public Modal
{
public:
    explicit CreateRoomModal (core::RavuCore& core);
    ~CreateRoomModal() override;

    void submit();
    void updateSubmitButton();
    /** The body's height without the footer. */
    int contentHeight() const;
    /** The record the dialog would send now. */
    core::RoomCreate record() const;
    bool isBusy() const { return busy; }
    juce::String visibilityHint() const;

    TextInput titleInput { juce::String::fromUTF8 ("예: 금요일 밤 홍대 밴드 합주"), false };
    TextInput introInput { juce::String::fromUTF8 ("어떤 곡을, 어떤 분위기로 하는지 적어주세요"), true };
    Choice visibilityChoice { 1, false, 80 };
    Choice entryChoice { 1, false, 80 };
    Select capacitySelect;
    Button cancelButton { ButtonVariant::secondaryToggle, juce::String::fromUTF8 ("취소") };
    Button createButton { ButtonVariant::primary, juce::String::fromUTF8 ("방 만들기") };
    ModalFooter footer;

    class Body : public juce::Component
    {
    public:
        explicit Body (CreateRoomModal& owner) : owner (owner) {}
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        CreateRoomModal& owner;
    };

private:
    bool isPublic() const { return visibilityChoice.getSelectedId() == "public"; }

    core::RavuCore& core;
    Body body { *this };
    bool busy = false;
    core::Liveness alive;

    JUCE_DECLARE_NON_COPYABLE (CreateRoomModal)
};

} // namespace ravu::ui
