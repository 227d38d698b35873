/*
 * Animates a modal's scrim and card as it opens, and hands its closing to a separate snapshot
 * component. Becoming visible or gaining a parent starts the opening once; a vblank callback and a
 * timer then both run stepAnimation(), which derives the frame from the clock and applies it to
 * the card layer. closeAnimated() photographs the card and puts a CloseGhost in its place, which
 * steps the same way and deletes itself. Modals and ghosts also register in process-wide lists,
 * from which paintScrimOverFrame() dims the window's frame.
 */
#include "ui/toolkit/ModalBase.h"

#include "ui/toolkit/AnimationClock.h"
#include "ui/toolkit/CubicBezier.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <vector>

namespace ravu::ui
{
namespace
{

// The card's motion outlasts the scrim's fade when opening, but the scrim outlasts the card when
// closing. So stepAnimation() ends on openMotionMs and the ghost on closeFadeMs; changing which is
// longer means changing those checks.
constexpr double openFadeMs = 200.0;
constexpr double openMotionMs = 240.0;
constexpr double closeFadeMs = 180.0;
constexpr double closeMotionMs = 160.0;
constexpr float riseOffset = 8.0f;
constexpr float startScale = 0.98f;
constexpr float closeOffset = 4.0f;
constexpr int stepHz = 60;

float fraction (double t, double duration)
{
    // Clamped, so a late step gets exactly 1 and the curves are never asked for progress outside 0
    // to 1.
    return (float) juce::jlimit (0.0, 1.0, t / duration);
}

/** Every modal and close snapshot there is, for the window frames that show their scrims. */
template <typename T>
std::vector<T*>& living()
{
    // One list for each type. The pointers do not own anything, so a destructor that skipped
    // forget() would leave paintScrimOverFrame() a dangling one.
    static std::vector<T*> all;
    return all;
}

template <typename T>
void forget (T* c)
{
    auto& all = living<T>();
    all.erase (std::remove (all.begin(), all.end(), c), all.end());
}

/** Repaints the frame of the window (a resizable window's border, nothing inside it); a window
    without a resize frame has nothing to dim and is left alone. */
void repaintFrameOf (juce::Component* window)
{
    auto* resizable = dynamic_cast<juce::ResizableWindow*> (window);
    if (resizable == nullptr || ! resizable->isResizable())
        return;
    const auto border = resizable->getBorderThickness();
    auto area = resizable->getLocalBounds();
    // Each call cuts its strip off the area, so the side strips do not cover the corners twice.
    resizable->repaint (area.removeFromTop (border.getTop()));
    resizable->repaint (area.removeFromBottom (border.getBottom()));
    resizable->repaint (area.removeFromLeft (border.getLeft()));
    resizable->repaint (area.removeFromRight (border.getRight()));
}

/** Fills the frame beside a backdrop, out to the window's edge on each side where the backdrop
    reaches the content's edge. */
void fillFrameBeside (juce::Graphics& g, juce::Rectangle<int> backdrop, juce::Rectangle<int> content,
                      juce::Rectangle<int> whole, juce::Colour colour)
{
    // With content from 5 to 595 in a 600 px high window, a backdrop starting at 45 below a
    // caption bar keeps its top at 45 but reaches down to 600, so the frame beside the caption
    // stays undimmed.
    auto reach = backdrop;
    if (backdrop.getX() <= content.getX())
        reach.setLeft (whole.getX());
    if (backdrop.getY() <= content.getY())
        reach.setTop (whole.getY());
    if (backdrop.getRight() >= content.getRight())
        reach.setRight (whole.getRight());
    if (backdrop.getBottom() >= content.getBottom())
        reach.setBottom (whole.getBottom());
    const juce::Graphics::ScopedSaveState saved (g);
    // Inside the content the modal or ghost paints the scrim itself; filling it here too would
    // darken it twice.
    g.excludeClipRegion (content);
    g.setColour (colour);
    g.fillRect (reach);
}

/** Plays the close animation from a snapshot of the card after the modal is gone, then removes
    and deletes itself. One still playing when the program quits is deleted with the framework's
    teardown: its own deletion waits for a message that never runs then. */
class CloseGhost : public juce::Component, private juce::Timer, private juce::DeletedAtShutdown
{
public:
    CloseGhost (juce::Image snapshotIn, float snapshotScaleIn, juce::Rectangle<int> cardIn,
                juce::Rectangle<int> backdropIn, ModalBase::AnimFrame savedIn)
        : snapshot (std::move (snapshotIn)), snapshotScale (snapshotScaleIn), card (cardIn), backdrop (backdropIn),
          saved (savedIn)
    {
        // Clicks pass through to whatever lies below while the animation plays.
        setInterceptsMouseClicks (false, false);
        setWantsKeyboardFocus (false);
        setComponentID (ModalBase::ghostId);
        // Runs beside the timer. Extra calls do no harm, because step() and paint() work from
        // elapsed time and not from a count of steps.
        vblank = std::make_unique<juce::VBlankAttachment> (this, [this] { step(); });
        living<CloseGhost>().push_back (this);
    }

    ~CloseGhost() override
    {
        forget (this);
        repaintFrameOf (frameWindow);
    }

    /** The scrim's alpha now, fading from the modal's. */
    float backdropAlpha() const
    {
        const double t = AnimationClock::nowMs() - startTime;
        // Starts at the opacity the modal had, so one closed halfway through opening does not
        // flash to a full scrim first.
        return (1.0f - (float) closeFadeCurve.ease (fraction (t, closeFadeMs))) * saved.opacity;
    }

    juce::Rectangle<int> backdropArea() const { return backdrop; }

    void start()
    {
        // Call only once the ghost is in its parent, since the top-level window is looked up here.
        startTime = AnimationClock::nowMs();
        startTimerHz (stepHz);
        frameWindow = getTopLevelComponent();
    }

    void paint (juce::Graphics& g) override
    {
        const double t = AnimationClock::nowMs() - startTime;
        if (const float alpha = backdropAlpha(); alpha > 0.0f)
        {
            g.setColour (palette::scrim.withMultipliedAlpha (alpha));
            g.fillRect (backdrop);
        }

        const float e = (float) motionCurve.ease (fraction (t, closeMotionMs));
        const float cardAlpha = (1.0f - e) * saved.motion;
        if (cardAlpha <= 0.0f || ! snapshot.isValid())
            return;
        // Moves from the modal's last frame to the closing one. From rest, e = 0.5 gives scale
        // 0.99, offset 2 px and alpha 0.5.
        const float s = saved.scale + (startScale - saved.scale) * e;
        const float o = saved.offset + (closeOffset - saved.offset) * e;
        const auto centre = card.toFloat().getCentre();
        g.setOpacity (cardAlpha);
        // The order matters: the snapshot's pixels are first scaled back to component units, then
        // moved onto the card, and only then shrunk about the card's centre and shifted down.
        g.drawImageTransformed (snapshot, juce::AffineTransform::scale (1.0f / snapshotScale)
                                              .translated ((float) card.getX(), (float) card.getY())
                                              .scaled (s, s, centre.x, centre.y)
                                              .translated (0.0f, o));
    }

    void parentHierarchyChanged() override
    {
        // Taken out of its parent, the ghost has nowhere left to play and must still delete
        // itself.
        if (getParentComponent() == nullptr)
            finish();
    }

private:
    void timerCallback() override { step(); }

    void step()
    {
        if (finished)
            return;
        repaint();
        repaintFrameOf (frameWindow);
        if (AnimationClock::nowMs() - startTime >= closeFadeMs)
            finish();
    }

    void finish()
    {
        // Reached from the timer, the vblank callback and the loss of the parent; the flag lets
        // only the first one queue a deletion.
        if (finished)
            return;
        finished = true;
        stopTimer();
        setVisible (false);
        repaintFrameOf (frameWindow);
        // Deleting here would destroy the timer or vblank attachment whose callback may be
        // running. The safe pointer turns the queued call into a no-op if the ghost has been
        // deleted by then.
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<CloseGhost> (this)]
                                         { delete self.getComponent(); });
    }

    juce::Image snapshot;
    float snapshotScale;
    juce::Rectangle<int> card, backdrop;
    ModalBase::AnimFrame saved;
    double startTime = 0.0;
    bool finished = false;
    juce::Component::SafePointer<juce::Component> frameWindow;
    std::unique_ptr<juce::VBlankAttachment> vblank;
};

} // namespace

ModalBase::Layer::Layer (ModalBase& m) : modal (&m)
{
    setComponentID (layerId);
    // The layer covers the whole modal, so clicks on it must fall through to the modal's own mouse
    // handlers while its children still get theirs.
    setInterceptsMouseClicks (false, true);
}

void ModalBase::Layer::paint (juce::Graphics& g)
{
    if (modal->frame.motion > 0.0f)
        modal->paintCard (g);
}

void ModalBase::Layer::parentSizeChanged()
{
    // A new size also moves the card's centre, about which a running animation scales.
    modal->applyFrame();
}

std::unique_ptr<juce::AccessibilityHandler> ModalBase::Layer::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::ignored);
}

ModalBase::ModalBase()
{
    addAndMakeVisible (layer);
    living<ModalBase>().push_back (this);
}

ModalBase::~ModalBase()
{
    // Both sources of steps stop before the rest is torn down.
    fallback.stopTimer();
    vblank.reset();
    forget (this);
    repaintFrameOf (frameWindow);
}

void ModalBase::followWindow()
{
    juce::Component* now = isShowing() ? getTopLevelComponent() : nullptr;
    // The window just left needs a repaint to lose its scrim, the new one to gain it. A hidden
    // modal follows no window, and repaintFrameOf() ignores null.
    if (frameWindow != now)
        repaintFrameOf (frameWindow);
    frameWindow = now;
    repaintFrameOf (now);
}

void ModalBase::paintScrimOverFrame (juce::Graphics& g, juce::ResizableWindow& window)
{
    const auto whole = window.getLocalBounds();
    const auto content = window.getContentComponent() != nullptr ? window.getContentComponent()->getBounds()
                                                                 : window.getBorderThickness().subtractedFrom (whole);
    // Modals and ghosts are both drawn. There is no double dimming at a close, because
    // closeAnimated() leaves the modal's opacity at 0 as the ghost takes over.
    for (auto* modal : living<ModalBase>())
        if (modal->frameWindow == &window && modal->isShowing() && modal->frame.opacity > 0.0f)
            fillFrameBeside (g, window.getLocalArea (modal, modal->backdropBounds()), content, whole,
                             palette::scrim.withMultipliedAlpha (modal->frame.opacity));
    for (auto* ghost : living<CloseGhost>())
        if (ghost->isShowing() && ghost->getTopLevelComponent() == &window)
            if (const float alpha = ghost->backdropAlpha(); alpha > 0.0f)
                fillFrameBeside (g, window.getLocalArea (ghost, ghost->backdropArea()), content, whole,
                                 palette::scrim.withMultipliedAlpha (alpha));
}

juce::Rectangle<int> ModalBase::backdropBounds() const
{
    return getLocalBounds();
}

ModalBase::AnimFrame ModalBase::openFrameAt (double t)
{
    AnimFrame f;
    f.opacity = (float) opacityCurve.ease (fraction (t, openFadeMs));
    f.motion = (float) motionCurve.ease (fraction (t, openMotionMs));
    // At progress 0 the card sits 8 px low at scale 0.98, at 0.5 it is 4 px low at about 0.99, and
    // at 1 it is in place.
    f.offset = (1.0f - f.motion) * riseOffset;
    f.scale = f.motion * 0.01999998f + startScale;
    return f;
}

void ModalBase::paint (juce::Graphics& g)
{
    if (frame.opacity <= 0.0f)
        return;
    g.setColour (palette::scrim.withMultipliedAlpha (frame.opacity));
    g.fillRect (backdropBounds());
}

void ModalBase::visibilityChanged()
{
    beginOpenAnimation();
    followWindow();
}

void ModalBase::parentHierarchyChanged()
{
    // A modal may be made visible before or after it gets a parent, so both callbacks try;
    // openStarted stops the second one.
    beginOpenAnimation();
    followWindow();
}

void ModalBase::childrenChanged()
{
    // Moving a child changes this list again and calls back in here.
    if (movingChildren)
        return;
    const juce::ScopedValueSetter<bool> moving (movingChildren, true);
    // Collected first, because removing children while walking the live list would upset the loop.
    juce::Array<juce::Component*> content;
    for (auto* child : getChildren())
        if (child != &layer)
            content.add (child);
    for (auto* child : content)
    {
        removeChildComponent (child);
        layer.addChildComponent (child); // keeps the child's own visibility
    }
}

void ModalBase::beginOpenAnimation()
{
    // The opening plays once in a modal's life: hiding and showing it again does not repeat it.
    if (openStarted || ! isShowing())
        return;
    openStarted = true;
    // The frame still holds its resting defaults, so the modal simply appears finished.
    if (prefersReducedMotion())
        return;

    animating = true;
    startTime = AnimationClock::nowMs();
    // The first frame is applied before anything is painted, so the card does not flash at full
    // size.
    frame = { 0.0f, 0.0f, riseOffset, startScale };
    applyFrame();
    startStepping();
    repaint();
}

void ModalBase::startStepping()
{
    if (vblank == nullptr)
        vblank = std::make_unique<juce::VBlankAttachment> (this, [this] { stepAnimation(); });
    fallback.startTimerHz (stepHz);
}

void ModalBase::stepAnimation()
{
    if (! animating)
        return;
    // A pinned time replaces the clock, so repeated steps keep producing the same frame.
    const double t = pinnedTime >= 0.0 ? pinnedTime : AnimationClock::nowMs() - startTime;
    frame = openFrameAt (t);
    repaintFrameOf (frameWindow);
    if (t >= openMotionMs)
    {
        animating = false;
        // Resets to the exact resting values rather than relying on the last computed frame.
        frame = {};
        applyFrame();
        fallback.stopTimer();
    }
    else
    {
        applyFrame();
    }
    repaint();
}

void ModalBase::applyFrame()
{
    layer.setBounds (getLocalBounds());
    if (animating)
    {
        // Scaling about the card's centre, not the modal's, keeps a card placed off centre from
        // drifting sideways.
        const auto card = cardBounds().toFloat();
        const auto centre = juce::Point<float> (card.getX() + card.getWidth() * 0.5f, card.getY() + card.getHeight() * 0.5f);
        layer.setTransform (juce::AffineTransform::scale (frame.scale, frame.scale, centre.x, centre.y)
                                .translated (0.0f, frame.offset));
        layer.setAlpha (frame.motion);
    }
    else
    {
        layer.setTransform ({});
        layer.setAlpha (1.0f);
    }
}

void ModalBase::pinAnimationAt (double ms)
{
    if (ms >= 0.0)
    {
        openStarted = true;
        animating = true;
        pinnedTime = ms;
        // The animation may have finished and stopped its timer, so stepping is started again.
        startStepping();
        stepAnimation();
        return;
    }
    if (pinnedTime >= 0.0)
        startTime = AnimationClock::nowMs() - pinnedTime;
    pinnedTime = -1.0;
}

void ModalBase::closeAnimated (ModalBase& modal, juce::Component* ghostParent)
{
    auto* parent = ghostParent != nullptr ? ghostParent : modal.getParentComponent();
    // In these cases nothing is changed and no ghost is made. The ghost's parent must be an
    // ancestor of the modal, or the climb below would run past the top of the hierarchy.
    if (parent == nullptr || ! parent->isParentOf (&modal) || ! modal.isShowing() || prefersReducedMotion()
        || (bool) parent->getProperties().getWithDefault (noCloseAnimationProperty, false))
        return;

    const auto saved = modal.frame;
    modal.animating = false;
    // For the snapshot, opacity 0 keeps the scrim out of the picture and motion 1 lets the layer
    // paint the card. The real frame is saved beforehand for the ghost to start from.
    modal.frame = { 0.0f, 1.0f, 0.0f, 1.0f };
    modal.applyFrame();
    modal.fallback.stopTimer();

    float displayScale = 1.0f;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (modal.getScreenBounds()))
        displayScale = (float) display->scale;
    // On a display at 1.5 a 400 px wide card becomes a 600 px image, so it stays sharp; the ghost
    // divides by the same factor.
    const float snapshotScale = juce::jmax (juce::Component::getApproximateScaleFactorForComponent (&modal) * displayScale, 1.0f);
    const auto card = modal.cardBounds();
    auto snapshot = modal.createComponentSnapshot (card, true, snapshotScale);

    auto* ghost = new CloseGhost (std::move (snapshot), snapshotScale, card, modal.backdropBounds(), saved);
    juce::Component* above = &modal;
    // Climbs to the direct child of the parent that contains the modal, so the ghost goes just
    // above that branch and below anything stacked higher.
    while (above->getParentComponent() != parent)
        above = above->getParentComponent();
    parent->addChildComponent (ghost, parent->getIndexOfChildComponent (above) + 1);
    // Covering the modal's own area keeps the card and backdrop rectangles, which are in modal
    // coordinates, valid inside the ghost.
    ghost->setBounds (parent->getLocalArea (modal.getParentComponent(), modal.getBounds()));
    ghost->setVisible (true);
    ghost->start();
}

} // namespace ravu::ui
