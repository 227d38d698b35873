#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** The dark tooltip bubble, one line or a title with a body, placed by its owner below or
    above a target (0 below and centred, 1 below and right-aligned, 2 above and right-aligned)
    and kept inside the owner horizontally. Takes no clicks. Message thread only. */
class Tip : public juce::Component
{
public:
    Tip();

    void show (juce::Component& owner, juce::Component& target, const juce::String& text, int placement);
    void showTitled (juce::Component& owner, juce::Component& target, const juce::String& title, const juce::String& body,
                     int placement, int offset);
    void hide();
    juce::Component* currentTarget() const { return target.get(); }
    /** The first line of a titled bubble (empty for a one-line one) and its second line. */
    juce::String titleText() const { return titled ? text : juce::String(); }
    /** The line of a one-line bubble (empty for a titled one). */
    juce::String lineText() const { return titled ? juce::String() : text; }
    const juce::String& bodyText() const { return secondLine; }

    void paint (juce::Graphics& g) override;

private:
    void place (juce::Component& owner, juce::Component& target, int w, int h, int placement, int offset);

    juce::String text, secondLine;
    bool titled = false;
    juce::WeakReference<juce::Component> target;
};

} // namespace ravu::ui
