/*
 * Checks that a change which would normally animate has already reached its end state when the
 * next step looks. The steps form a chain: one reads the result of the previous change and then
 * starts the next, so they cannot be reordered or dropped singly. The dialog comes first, then the
 * sidebar folded and unfolded, and last the audio dock moved to the lobby and back, which needs a
 * room to be entered before it.
 */
#include "ui/selftest/ReducedMotionTests.h"

#include "core/base/Text.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/SurfaceShadow.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;

// Searches direct children only and accepts a null parent, for which it returns null.
juce::Component* childWithId (juce::Component* parent, const juce::String& id)
{
    if (parent != nullptr)
        for (auto* c : parent->getChildren())
            if (c->getComponentID() == id)
                return c;
    return nullptr;
}

/** Whether the dock's shadow lies exactly around the target: the dock less the margin is it. */
bool dockAround (juce::Rectangle<int> dock, juce::Rectangle<int> target)
{
    // With a margin of 10, a dock at (90, 190) sized 320 by 112 lies around a target at (100, 200)
    // sized 300 by 92. A dock smaller than two margins counts as having an empty inside, not a
    // negative one.
    const int m = SurfaceShadow::margin();
    return dock.getX() + m == target.getX() && dock.getY() + m == target.getY()
        && juce::jmax (0, dock.getWidth() - 2 * m) == target.getWidth() && juce::jmax (0, dock.getHeight() - 2 * m) == target.getHeight();
}
} // namespace

// Runs after Escape was pressed. The dialog must be gone from the home screen and no closing
// picture may be left among the root's children; the focus noted before the key is added to the
// message only on failure.
void ReducedMotionTests::reducedMotionStep1 (const juce::String& beforeEscape)
{
    auto* r = root();
    if (! expect (r != nullptr, utf8 ("앱 화면")))
        return;
    const bool modalLeft = r->homeScreen().openModal() != nullptr;
    const bool ghostLeft = childWithId (r, ModalBase::ghostId) != nullptr;
    auto detail = utf8 ("모달: 닫기 애니메이션 없이 바로");
    if (modalLeft || ghostLeft)
        detail << utf8 (" (모달 남음 ") << (modalLeft ? "1" : "0") << utf8 (" · 닫는 그림 ") << (ghostLeft ? "1" : "0")
               << utf8 (" · Esc 전 ") << beforeEscape << ")";
    check (! modalLeft && ! ghostLeft, detail);
    // Starts the change that the next step measures, which expects the folded width, so the
    // sidebar has to be unfolded here.
    r->sidebar().setCollapsed (! r->sidebar().isCollapsed());
}

void ReducedMotionTests::build (UiSelfTest& t) { std::make_shared<ReducedMotionTests> (t)->addSteps(); }

void ReducedMotionTests::addSteps()
{
    // Carries the focus description from the step that presses Escape to the one that judges the
    // result, since the focus may have moved by then.
    auto focusBefore = std::make_shared<juce::String>();
    addSection (utf8 ("동작 줄이기"));
    step ([this] {
        check (prefersReducedMotion(), utf8 ("동작 줄이기 켜짐 (RAVU_REDUCE_MOTION=1)"));
        t.leaveAnyRoom();
    }, 0);
    wait (utf8 ("공개 방"), [this] { return t.homeShownOutsideRoom(); }, 6000);
    t.addToastClosedWait();
    step ([this] { if (auto* h = home()) h->openAddFriendModal(); }, 30);
    step ([this, focusBefore] {
        auto* h = home();
        // Without a dialog the frame is all zeros, so the check below fails without a null pointer
        // being read.
        auto* modal = dynamic_cast<ModalBase*> (h != nullptr ? h->openModal() : nullptr);
        // At rest at once: the backdrop fully in, the card at full progress, unshifted and full size.
        const auto f = modal != nullptr ? modal->currentFrame() : ModalBase::AnimFrame { 0.0f, 0.0f, 0.0f, 0.0f };
        check (modal != nullptr && ! modal->isAnimating() && f.opacity == 1.0f && f.motion == 1.0f && f.offset == 0.0f && f.scale == 1.0f,
               utf8 ("모달: 열기 애니메이션 없이 바로"));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // Tells a key that went to some other component apart from a dialog that was slow to
        // close.
        const bool inside = modal != nullptr && focused != nullptr && (focused == modal || modal->isParentOf (focused));
        *focusBefore = t.describeFocus() + utf8 (" · 모달 안 포커스 ") + (inside ? "1" : "0");
        pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 60);
    step ([this, focusBefore] { reducedMotionStep1 (*focusBefore); }, 30);
    step ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        // Both the sidebar's bounds and the width the screens beside it are laid out for.
        const int w = r->sidebar().getWidth(), laidOut = r->sidebar().currentWidth();
        // The second number is printed only when the two differ: a folded sidebar whose neighbours
        // are still laid out for the full width reads "(56, 240)".
        check (w == 56 && laidOut == 56, utf8 ("사이드바 접기: 애니메이션 없이 바로 (") + juce::String (w)
                                             + (laidOut == w ? juce::String() : ", " + juce::String (laidOut)) + ")");
        r->sidebar().setCollapsed (! r->sidebar().isCollapsed());
    }, 30);
    step ([this] {
        auto* r = root();
        if (expect (r != nullptr, utf8 ("앱 화면")))
            check (r->sidebar().getWidth() == 240 && r->sidebar().currentWidth() == 240, utf8 ("사이드바 펼치기: 바로"));
    }, 0);
    t.addEnterRoomSteps (false);
    step ([this] {
        auto* r = root();
        if (! expect (r != nullptr, utf8 ("앱 화면")))
            return;
        // Goes through the sidebar entry where it has an area to click, and otherwise minimises
        // the jam screen directly, so the dock moves either way.
        const auto b = r->sidebar().itemBounds (utf8 ("공개 방"));
        if (b.getWidth() >= 1 && b.getHeight() >= 1)
            click (r->sidebar(), b.getCentre());
        else
            r->setJamMinimised (true);
    }, 30);
    step ([this] {
        auto* r = root();
        auto* dock = r != nullptr ? r->audioDock() : nullptr;
        if (expect (dock != nullptr, utf8 ("오디오 독")))
        {
            auto& h = r->homeScreen();
            // bottomArea() is shifted by the home screen's position to compare it with the dock's
            // bounds, which are relative to its parent. The amount must be exactly 1, as any value
            // below it would mean a move still under way.
            check (dockAround (dock->getBounds(), h.bottomArea() + h.getPosition()) && dock->minimisedAmount() == 1.0f,
                   utf8 ("카드 전환: 애니메이션 없이 바로 공개 방 자리·그림자"));
        }
        // Done even when the dock was not found, so the last step starts from a restored jam
        // screen.
        if (r != nullptr)
            r->setJamMinimised (false);
    }, 30);
    step ([this] {
        auto* r = root();
        auto* dock = r != nullptr ? r->audioDock() : nullptr;
        auto* j = jam();
        if (expect (dock != nullptr && j != nullptr, utf8 ("오디오 독·합주 화면")))
            check (dockAround (dock->getBounds(), j->dockArea() + j->getPosition()) && dock->minimisedAmount() == 0.0f,
                   utf8 ("카드 전환: 바로 방 화면 자리"));
    }, 0);
}

} // namespace ravu::ui
