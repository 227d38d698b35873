#pragma once

#include "ui/toolkit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The large rounded card (25 px corners) in which the home and room screens scroll their main
    content: its background, four corner masks that sit above the scrolled content so that it is
    clipped to the rounded shape, and a viewport whose vertical scroll bar keeps its ends free.
    Message thread only. */
namespace ravu::ui::contentcard
{

constexpr float cornerRadius = 25.0f;

/** The card's shape for an area of the component, its edges on whole physical pixels. */
juce::Path cardShape (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area);
void paintBackground (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area);

/** The four corner masks, top-left, top-right, bottom-left, bottom-right. */
class Corners
{
public:
    class Mask : public juce::Component
    {
    public:
        Mask();
        /** The card's rectangle in the mask's own coordinates. */
        juce::Rectangle<float> card;
        void paint (juce::Graphics& g) override;
    };

    Corners();
    ~Corners();

    void attachTo (juce::Component& parent);
    void layout (juce::Rectangle<int> area);
    void setVisible (bool visible);
    void toFront();
    const Mask& mask (int index) const { return *masks[(size_t) index]; }

private:
    std::array<std::unique_ptr<Mask>, 4> masks;
};

/** A viewport whose vertical scroll bar leaves bottomPadding pixels free at both ends (no thumb,
    no clicks there), so that the bar stays inside the card's rounded corners. */
class Viewport : public juce::Viewport
{
public:
    class Bar : public juce::ScrollBar
    {
    public:
        class Lnf : public LookAndFeel
        {
        public:
            explicit Lnf (int inset) : inset (inset) {}
            bool areScrollbarButtonsVisible() override { return inset > 0; }
            int getScrollbarButtonSize (juce::ScrollBar&) override { return inset; }
            void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool) override {}

        private:
            const int inset;
        };

        Bar (bool vertical, int inset);
        ~Bar() override;
        bool hitTest (int x, int y) override;

    private:
        const int inset;
        Lnf lnf;
    };

    void setBottomPadding (int px);
    int getBottomPadding() const { return bottomPadding; }

    juce::ScrollBar* createScrollBarComponent (bool isVertical) override;

private:
    int bottomPadding = 0;
};

} // namespace ravu::ui::contentcard
