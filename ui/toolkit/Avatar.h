#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** A user's round avatar with an optional presence dot, repainted whenever the avatar store
    announces new photos. Message thread only. */
class Avatar : public juce::Component, private juce::ChangeListener
{
public:
    Avatar (float size, float radius);
    ~Avatar() override;

    std::function<void()> onClick;

    void setUserId (const juce::String& id);
    /** Drawn at alpha 0.4 unless an alpha below 1 is set. */
    void setDim (bool shouldBeDim);
    /** Drawn faded: dimmed or given an alpha below 1. */
    bool isDimmed() const { return dim || alpha < 1.0f; }
    /** 0 none, 1 and 2 online, 3 away, anything else an invisible dot. */
    void setStatus (int newStatus);
    void setLargeDot (bool large);
    /** Drawn in place of the user's photo while valid. */
    void setOverrideImage (const juce::Image& image);
    void setAvatarAlpha (float newAlpha);

    /** The same drawing as avatars::draw, for lists that paint avatars without components. */
    static void drawFor (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& userId, float alpha, bool grey);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

    juce::String userId;
    bool dim = false;
    int status = 0;
    bool largeDot = false;
    juce::Image overrideImage;
    float alpha = 1.0f;
    float size, radius;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Avatar)
};

} // namespace ravu::ui
