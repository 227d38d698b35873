#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The modal animation group: every kind of dialog's open animation frozen at 60 ms (scrim and
    card on the curve, one card layer, the card drawn as one sheet), its end state, three ways of
    closing it and the close snapshot that plays on without taking clicks. */
struct ModalAnimTests : GroupState<ModalAnimTests>
{
    explicit ModalAnimTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    juce::Component* modalAnimStep4 (int kind) const;
    juce::Component* modalAnimStep5 (int kind) const;
    void modalAnimStep3 (juce::Component* modal, const juce::String& label);
    void modalAnimStep1 (int kind, const juce::String& label, int way);
    void modalAnimStep2 (int kind, const juce::String& label);
    void addModalCycleSteps (const juce::String& name, std::function<void()> open, std::function<juce::Component*()> find);

    /** When the last close was sent and when its picture was first seen gone, on t.clock (-1: not yet). */
    juce::int64 closeSentMs = -1, ghostGoneMs = -1;
};

} // namespace ravu::ui
