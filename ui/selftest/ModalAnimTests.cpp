/*
 * Opens five kinds of dialog and closes each in three ways, then runs a shorter open and Esc cycle
 * on the filter dialog and on two dialogs inside a room. A full round freezes the opening at 60 ms
 * to compare its frame and pixels, lets it finish, closes the dialog, and checks that the modal is
 * gone at once while a picture of it plays out. The send time of the close and the time the
 * picture vanished are kept in shared fields and compared at the end of the round, so the rounds
 * must run one after another.
 */
#include "ui/selftest/ModalAnimTests.h"

#include "core/base/Text.h"
#include "ui/modals/ProfileDialogHost.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalBase.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;

// The position in these two arrays is the kind and way number used throughout. The order must
// match the switch in addSteps(), the lookups by kind and the branches on way in modalAnimStep1,
// and the loops there count to 5 and 3 by hand.
const char* const modalNames[] = { "설정", "방 만들기", "친구 추가", "코드로 입장", "친구 프로필" };
const char* const closeWays[] = { "Esc", "닫기 버튼", "바깥 누름" };

juce::String fixed3 (float v) { return juce::String (v, 3); }

/** The dialog a screen's slot shows: a profile slot holds its dialog inside a host layer. */
juce::Component* dialogIn (juce::Component* slot)
{
    // An empty slot fails the cast and is returned as the null it is, so callers can read null as
    // "closed".
    if (auto* host = dynamic_cast<ProfileDialogHost*> (slot))
        return host->shown();
    return slot;
}
} // namespace

juce::Component* ModalAnimTests::modalAnimStep4 (int kind) const
{
    if (kind == 0)
        return t.findSettingsModal();
    auto* h = home();
    return h != nullptr ? dialogIn (h->openModal()) : nullptr;
}

juce::Component* ModalAnimTests::modalAnimStep5 (int kind) const
{
    auto* r = root();
    // The picture of the closed settings dialog is searched among the children of the root's
    // parent, that of the others among the root's own. The search covers direct children and does
    // not descend.
    auto* under = r == nullptr ? nullptr : kind == 0 ? r->getParentComponent() : r;
    if (under != nullptr)
        for (auto* c : under->getChildren())
            if (c->getComponentID() == ModalBase::ghostId)
                return c;
    return nullptr;
}

void ModalAnimTests::modalAnimStep3 (juce::Component* component, const juce::String& label)
{
    auto* modal = dynamic_cast<ModalBase*> (component);
    if (! expect (modal != nullptr, label + utf8 (" 모달")))
        return;
    modal->pinAnimationAt (60.0);
    const auto f = ModalBase::openFrameAt (60.0);
    const auto b = modal->currentFrame();
    // The frame must equal the one computed for the same moment, and the motion must also lie
    // clearly between start and end; otherwise a dialog without animation could pass.
    check (modal->isAnimating() && std::abs (b.opacity - f.opacity) < 0.0001f && std::abs (b.motion - f.motion) < 0.0001f
               && b.motion > 0.1f && b.motion < 0.95f,
           label + utf8 (": 60ms 에 멈춤 (덮개 ") + fixed3 (b.opacity) + utf8 (", 상자 ") + fixed3 (b.motion) + ")");
    // The box starts 8 px low at 98% and reaches its place at full size. At a motion of 0.5 that
    // gives an offset of 4 px and a scale of 0.99.
    check (std::abs (b.offset - (1.0f - b.motion) * 8.0f) < 0.001f && std::abs (b.scale - (0.98f + 0.02f * b.motion)) < 0.0001f,
           label + utf8 (": 60ms 에 8px 아래·98% 에서 오르는 중 (아래 ") + fixed3 (b.offset) + utf8 (", 크기 ") + fixed3 (b.scale) + ")");

    auto* layer = modal->getNumChildComponents() == 1 ? modal->getChildComponent (0) : nullptr;
    // The alpha may differ by one 8-bit step, as a component does not keep it more finely than
    // that.
    check (layer != nullptr && layer->getComponentID() == ModalBase::layerId && std::abs (layer->getAlpha() - b.motion) <= 1.0f / 255.0f
               && layer->isTransformed(),
           label + utf8 (": 직계 자식은 상자 층 하나, 투명도 = 상자 (직계 자식 ") + juce::String (modal->getNumChildComponents()) + ")");

    const auto image = modal->createComponentSnapshot (modal->getLocalBounds(), true, 1.0f);
    // A point just inside the backdrop's corner shows the scrim alone, which gives the scrim's
    // share for the expected value below.
    const auto corner = modal->backdropBounds().getTopLeft() + juce::Point<int> (2, 2);
    const float scrimAlpha = image.getPixelAt (corner.x, corner.y).getFloatAlpha();
    const auto card = modal->cardBounds().reduced (9).toFloat();
    // The card as the layer's transform shows it: scaled about its UiSelfTest::centre, then moved down.
    const auto mapped = card.withSizeKeepingCentre (card.getWidth() * b.scale, card.getHeight() * b.scale).translated (0.0f, b.offset);
    // The area is pulled in from the card's edges, so rounded corners and blended border pixels
    // stay out of the sample, and clipped to the image so that no pixel outside it is read.
    const auto area = mapped.reduced (2.0f).getSmallestIntegerContainer().getIntersection (image.getBounds()).reduced (1);
    int lo = 255, hi = 0, count = 0;
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const int a = image.getPixelAt (x, y).getAlpha();
            lo = juce::jmin (lo, a);
            hi = juce::jmax (hi, a);
            sum += a;
            ++count;
        }
    // The card fades in over the scrim, so their alphas combine: with a scrim of 0.4 and a motion
    // of 0.5 the result is (0.6 * 0.5 + 0.4) * 255 = 178.5. Parts fading separately would overlap
    // and spread the values, which the limit of 2 between lowest and highest catches. The minimum
    // count keeps an empty area from passing.
    const double expected = ((1.0 - scrimAlpha) * b.motion + scrimAlpha) * 255.0;
    const double mean = count > 0 ? sum / count : 0.0;
    check (count >= 1001 && hi - lo <= 2 && std::abs (mean - expected) <= 3.0,
           label + utf8 (": 열리는 동안 상자 안이 한 장 (알파 ") + juce::String (lo) + "~" + juce::String (hi) + utf8 (", 기대 ")
               + juce::String (expected, 1) + utf8 (", 픽셀 ") + juce::String (count) + ")");
    // The pin has to be released here, or the wait for the end of the opening would time out.
    modal->pinAnimationAt (-1.0);
}

void ModalAnimTests::modalAnimStep1 (int kind, const juce::String& label, int way)
{
    // Both times are cleared first, so a round that fails to close reports -1 instead of the times
    // of the round before.
    closeSentMs = ghostGoneMs = -1;
    auto* component = modalAnimStep4 (kind);
    auto* modal = dynamic_cast<ModalBase*> (component);
    if (modal == nullptr)
        return;
    const auto f = modal->currentFrame();
    bool plain = true;
    for (auto* child : modal->getChildren())
        plain = plain && ! child->isTransformed() && child->getAlpha() == 1.0f;
    // The comparison is exact on purpose: a scale of 0.9999 would still leave a transform on the
    // finished dialog.
    check (! modal->isAnimating() && f.opacity == 1.0f && f.motion == 1.0f && f.offset == 0.0f && f.scale == 1.0f && plain,
           label + utf8 (": 열기 끝 → 변환 없음 (정확히 100%), 불투명"));
    // The clock is read before the input is sent, so the measured time includes the handling of
    // the close.
    closeSentMs = t.clock();
    if (way == 0)
    {
        pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        return;
    }
    if (way == 2)
    {
        // A point 6 px from the left edge at half height lies on the backdrop beside the box.
        click (*modal, { 6, modal->getHeight() / 2 });
        return;
    }
    juce::Button* close = nullptr;
    // The settings dialog has its own close button. Other dialogs use theirs if it is showing, and
    // one without it is closed by its cancel button.
    if (auto* settings = dynamic_cast<SettingsModal*> (modal))
        close = &settings->getCloseButton();
    else if (auto* m = dynamic_cast<Modal*> (modal); m != nullptr && m->getCloseButton().isShowing())
        close = &m->getCloseButton();
    else
        close = UiSelfTest::findButtonByText (*modal, utf8 ("취소"));
    check (close != nullptr, label + utf8 (": 닫기(취소) 버튼"));
    if (close != nullptr)
        click (*close);
}

void ModalAnimTests::modalAnimStep2 (int kind, const juce::String& label)
{
    check (modalAnimStep4 (kind) == nullptr, label + utf8 (": 닫힘 (모달은 바로 빠진다)"));
    auto* ghost = modalAnimStep5 (kind);
    check (ghost != nullptr, label + utf8 (": 닫히는 그림이 남아 있다"));
    if (ghost == nullptr)
        return;
    bool self = false, children = false;
    ghost->getInterceptsMouseClicks (self, children);
    auto* parent = ghost->getParentComponent();
    // The hit test asks the parent at the picture's centre, as a real press would, so it also
    // covers what lies beneath.
    auto* hit = parent != nullptr ? parent->getComponentAt (ghost->getBounds().getCentre()) : nullptr;
    check (hit != ghost && ! self, label + utf8 (": 닫히는 동안 누름을 받지 않는다"));
}

// find is called anew in each step, because the dialog it returned before may have been deleted
// since.
void ModalAnimTests::addModalCycleSteps (const juce::String& name, std::function<void()> open, std::function<juce::Component*()> find)
{
    step (open, 0);
    wait (name + utf8 (": 열림"), [find] { return find() != nullptr; }, 2000);
    step ([this, find, name] { modalAnimStep3 (find(), name); }, 0);
    wait (name + utf8 (": 열기 끝"), [find] {
        auto* m = dynamic_cast<ModalBase*> (find());
        // A dialog that has vanished counts as finished, so the cycle moves on instead of waiting
        // out the limit.
        return m == nullptr || ! m->isAnimating();
    }, 2000);
    step ([this, find] {
        if (auto* m = find())
        {
            // Esc goes to the focused component, so the dialog takes the focus first.
            m->grabKeyboardFocus();
            pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        }
    }, 300);
    wait (name + utf8 (": 닫힘"), [find] { return find() == nullptr; }, 2000);
}

void ModalAnimTests::build (UiSelfTest& t) { std::make_shared<ModalAnimTests> (t)->addSteps(); }

void ModalAnimTests::addSteps()
{
    // The pointer leads into the store's friend list, so it is fetched inside the step that uses
    // it and not kept across steps.
    auto firstFriend = [this]() -> const core::UserPublic* {
        const auto& friends = core.appStore().state().friends;
        return friends.empty() ? nullptr : &friends.front().user;
    };
    addSection (utf8 ("모달 애니메이션"));
    t.addLeaveRoomSteps (utf8 ("공개 방"));
    t.addToastClosedWait();

    for (int kind = 0; kind < 5; ++kind)
        for (int way = 0; way < 3; ++way)
        {
            const auto label = utf8 (modalNames[kind]) + utf8 (" · ") + utf8 (closeWays[way]);
            step ([this, kind, firstFriend] {
                auto* h = home();
                auto* r = root();
                if (h == nullptr || r == nullptr)
                    return;
                switch (kind)
                {
                    case 0: if (r->onOpenSettings) r->onOpenSettings (0); break;
                    case 1: h->openCreateRoom(); break;
                    case 2: h->openAddFriendModal(); break;
                    case 3: h->openJoinCodeModal(); break;
                    // Without a friend no profile opens, and the wait below reports it.
                    default: if (auto* f = firstFriend()) h->showProfile (*f); break;
                }
            }, 0);
            wait (label + utf8 (": 열림"), [this, kind] { return modalAnimStep4 (kind) != nullptr; }, 2000);
            step ([this, kind, label] { modalAnimStep3 (modalAnimStep4 (kind), label); }, 0);
            wait (label + utf8 (": 열기 끝"), [this, kind] {
                auto* m = dynamic_cast<ModalBase*> (modalAnimStep4 (kind));
                return m == nullptr || ! m->isAnimating();
            }, 2000);
            // The picture of a closed modal plays only briefly: it is read on the first tick that
            // finds the modal gone, not after a pause a loaded machine can stretch past its end.
            step ([this, kind, label, way] { modalAnimStep1 (kind, label, way); }, 0);
            // The same checks run when the wait succeeds and when it times out; in the second case
            // they report that the modal is still open.
            waitOr (label + utf8 (": 닫힘"), [this, kind, label] {
                if (modalAnimStep4 (kind) != nullptr)
                    return false;
                modalAnimStep2 (kind, label);
                return true;
            }, 2000, [this, kind, label] { modalAnimStep2 (kind, label); });
            // The wait allows a loaded machine its time; how long the picture stayed is measured.
            wait (label + utf8 (": 닫는 그림 끝"), [this, kind] {
                if (modalAnimStep5 (kind) != nullptr)
                    return false;
                ghostGoneMs = t.clock();
                return true;
            }, 2000);
            step ([this, kind, label] {
                // The limit grows with the machine's time factor: a factor of 1.5 allows 1500 ms.
                // A missing time gives -1, which fails the check.
                const int most = juce::roundToInt (1000 * UiSelfTest::timeFactor());
                const auto ms = closeSentMs < 0 || ghostGoneMs < 0 ? -1 : ghostGoneMs - closeSentMs;
                check (modalAnimStep5 (kind) == nullptr && ms >= 0 && ms <= most,
                       label + utf8 (": 닫기부터 ") + juce::String (most) + utf8 (" ms 안에 화면에서 빠진다 (") + juce::String (ms) + " ms)");
            }, 100);
        }

    addModalCycleSteps (utf8 ("필터"), [this] { if (auto* h = home()) h->openFilterModal(); },
                        [this]() -> juce::Component* { auto* h = home(); return h != nullptr ? h->openModal() : nullptr; });
    t.addEnterRoomSteps (false);
    // Inside a room the dialog sits in the room screen's slot, not the home screen's, and the
    // profile again comes wrapped in a host layer.
    auto roomModal = [this]() -> juce::Component* { auto* j = jam(); return j != nullptr ? dialogIn (j->openModal()) : nullptr; };
    addModalCycleSteps (utf8 ("방 설정"), [this] { if (auto* j = jam()) j->openRoomSettings(); }, roomModal);
    addModalCycleSteps (utf8 ("방 안 프로필"), [this, firstFriend] {
        auto* j = jam();
        if (auto* f = firstFriend(); j != nullptr && f != nullptr)
            j->showProfileFor (*f);
    }, roomModal);
    t.addLeaveRoomSteps (utf8 ("모달 시험 방에서 나감"));
}

} // namespace ravu::ui
