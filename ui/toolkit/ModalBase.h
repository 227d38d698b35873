#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ravu::ui
{

/** The base of every modal window: covers its parent with the translucent scrim and shows a card
    on top. It plays the open animation (backdrop fades in, card rises 8 px, grows from 98 % and
    fades in) and, through closeAnimated(), leaves a short-lived snapshot that plays the close
    animation after the modal is gone. Children added to a modal move into its card layer, so
    they fade and scale with the card. Reduced motion shows and hides at once.
    Message thread only. */
class ModalBase : public juce::Component
{
public:
    /** One frame of the open animation: the backdrop's opacity, the card's progress (also its
        alpha), its downward shift in pixels and its scale about its centre. */
    struct AnimFrame
    {
        float opacity = 1.0f;
        float motion = 1.0f;
        float offset = 0.0f;
        float scale = 1.0f;
    };

    ModalBase();
    ~ModalBase() override;

    /** The card's area in the modal's coordinates. */
    virtual juce::Rectangle<int> cardBounds() const = 0;
    /** The area the scrim covers; the whole modal by default. */
    virtual juce::Rectangle<int> backdropBounds() const;
    /** Paints the card (its content children are painted above it by the layer). */
    virtual void paintCard (juce::Graphics& g) = 0;

    /** Call immediately before deleting or removing the modal: starts the close animation when
        one is wanted and leaves the modal at rest. Never removes or deletes the modal. The
        snapshot plays in the modal's parent, or in ghostParent (an ancestor) when the parent
        goes with the modal. */
    static void closeAnimated (ModalBase& modal, juce::Component* ghostParent = nullptr);

    /** Paints, over the frame of the window (the part of it outside its content), the scrim of
        every showing modal and close snapshot in it whose backdrop reaches the content's edge,
        so the frame dims with the content instead of framing it in white. The look and feel
        calls it as it fills the window's background. */
    static void paintScrimOverFrame (juce::Graphics& g, juce::ResizableWindow& window);

    /** For the scripted self-test: ms >= 0 shows the open animation frozen at ms; a negative
        value releases the pin and the animation continues from the pinned time. */
    void pinAnimationAt (double ms);

    /** The open animation's frame t milliseconds after it started. */
    static AnimFrame openFrameAt (double t);

    AnimFrame currentFrame() const { return frame; }
    bool isAnimating() const { return animating; }

    /** The component ID of the card layer and of the close snapshot. */
    static constexpr const char* layerId = "modalDialogLayer";
    static constexpr const char* ghostId = "modalCloseGhost";
    /** A parent whose property of this name is true gets no close animation. */
    static constexpr const char* noCloseAnimationProperty = "ravuNoCloseAnimation";

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void childrenChanged() override;

private:
    class Fallback : public juce::Timer
    {
    public:
        explicit Fallback (ModalBase& m) : modal (&m) {}
        void timerCallback() override { modal->stepAnimation(); }

    private:
        ModalBase* modal;
    };

    class Layer : public juce::Component
    {
    public:
        explicit Layer (ModalBase& m);
        void paint (juce::Graphics& g) override;
        void parentSizeChanged() override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        ModalBase* modal;
    };

    void beginOpenAnimation();
    void followWindow();
    void stepAnimation();
    void applyFrame();
    void startStepping();

    Fallback fallback { *this };
    std::unique_ptr<juce::VBlankAttachment> vblank;
    bool openStarted = false;
    bool animating = false;
    bool movingChildren = false;
    double startTime = 0.0;
    AnimFrame frame;
    double pinnedTime = -1.0;
    Layer layer { *this };
    juce::Component::SafePointer<juce::Component> frameWindow; // the window whose frame shows the scrim

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalBase)
};

} // namespace ravu::ui
