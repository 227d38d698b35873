#pragma once

#include "core/base/Liveness.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalFooter.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/TextInput.h"

#include <memory>

namespace ravu::ui
{

/** Capacity options "2명" to "6명"; a capacity of 7 or more is added last, disabled. */
void fillCapacityOptions (Select& select, int capacity);

/** The host's settings of the current room: name, introduction, visibility, entry mode and
    capacity, sent as one patch of only what changed, and "방 닫기" on a second press. Compares
    against the room as it was when the dialog opened. Message thread only. */
class RoomSettingsModal : public Modal
{
public:
    explicit RoomSettingsModal (core::RavuCore& core);
    ~RoomSettingsModal() override;

    bool hasChanges() const;
    void save();
    void refresh();

    juce::String visibilityText() const;
    int bodyHeight() const;

    class Body : public juce::Component
    {
    public:
        explicit Body (RoomSettingsModal& owner) : owner (owner) {}
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        RoomSettingsModal& owner;
    };

    TextInput nameInput { {}, false };
    TextInput introInput { juce::String::fromUTF8 ("어떤 곡을, 어떤 분위기로 하는지 적어주세요"), true };
    Choice visibilityChoice { 1, false, 80 };
    Choice entryChoice { 1, false, 80 };
    Select capacitySelect;
    Button closeButton { ButtonVariant::danger, juce::String::fromUTF8 ("방 닫기") };
    Button cancelButton { ButtonVariant::secondaryToggle, juce::String::fromUTF8 ("취소") };
    Button saveButton { ButtonVariant::primary, juce::String::fromUTF8 ("저장") };
    ModalFooter footer;

private:
    bool isPublic() const { return visibilityChoice.getSelectedId() == "public"; }
    juce::String roomEntryMode() const { return room.entryMode.value_or ("instant"); }
    int capacityY() const;
    void showError (core::ErrorCode code, bool saving);
    void closeRoom();

    core::RavuCore& core;
    core::RoomDetail room;
    Body body { *this };
    bool saving = false;
    core::Liveness liveness;

    JUCE_DECLARE_NON_COPYABLE (RoomSettingsModal)
};

} // namespace ravu::ui
