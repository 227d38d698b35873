#pragma once

#include "core/model/RoomFilter.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalFooter.h"
#include "ui/toolkit/Toggle.h"

#include <functional>

namespace ravu::ui
{

/** Draws a filter switch row's title and sub-line at the running y in a body of width w, then
    advances y by the row's 56 px. */
void drawToggleRowText (juce::Graphics& g, const juce::String& title, const juce::String& subLine, int& y, int width);

/** The public room list's filter: free parts, a latency limit, open seats only and friends only,
    with the apply button counting live how many listed rooms would remain. It edits a copy and
    hands it to onApply; an apply that would show no room does nothing. Message thread only. */
class FilterModal : public Modal
{
public:
    FilterModal (core::RavuCore& core, const core::RoomFilter& current);

    std::function<void (const core::RoomFilter&)> onApply;

    void readControls();
    void updateMatchCount();
    void reset();
    void apply();
    /** The rooms of the store's public list that pass the working filter. */
    int matchCount() const;
    const core::RoomFilter& workingFilter() const { return filter; }

    Choice partsChoice { 1, true, 0 };
    Choice latencyChoice { 1, false, 0 };
    Toggle openSeatsToggle, friendsToggle;
    Button resetButton { ButtonVariant::chip, juce::String::fromUTF8 ("초기화") };
    Button cancelButton { ButtonVariant::secondaryToggle, juce::String::fromUTF8 ("취소") };
    Button applyButton { ButtonVariant::primary, {} };
    ModalFooter footer;

    class Body : public juce::Component
    {
    public:
        explicit Body (FilterModal& owner) : owner (owner) {}
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        FilterModal& owner;
    };

private:
    core::RavuCore& core;
    core::RoomFilter filter;
    Body body { *this };

    JUCE_DECLARE_NON_COPYABLE (FilterModal)
};

} // namespace ravu::ui
