// The link buttons on profiles.
#include "ui/selftest/sns/SnsTests.h"

namespace ravu::ui::sns
{

// Opens the profiles of three friends and of the own account in turn and checks their link buttons
// against the expected handles. The steps wait until a profile is loaded and, before a capture,
// until its opening animation has ended. The first friend's buttons also go through hover, tooltip
// and click checks, with the clicked addresses gathered in opened. Each profile is closed before
// the next one opens, and the own links must be those the pending-save sequence left.
void SnsTests::addProfileButtonSteps()
{
    // The link buttons on profiles.
    step ([this] { openProfile (friend1); }, 0);
    wait (utf8 ("이서연 프로필"), loaded (friend1), 4000);
    wait (utf8 ("프로필 창 열림 끝"), [this] { return profileAtRest(); }, 4000);
    step ([this] {
        checkProfile (utf8 ("이서연"), { "instagram:" + handleA, "youtube:" + handleB, "soundcloud:" + handleS });
        captureWindow ("profile-" + juce::String (k1));
    }, 300);
    step ([this] {
        if (auto* m = profile(); m != nullptr && ! buttonsOf (*m).empty())
            t.sendMouse (t.toRootPoint (*buttonsOf (*m).front()), 0);
    }, 100);
    // The last callback is the fallback for a tooltip that did not appear: it notes this and shows
    // the button's own text through displayTip, so that the picture still has a tooltip.
    waitOr (utf8 ("마우스를 올리면 툴팁"), [this] {
        auto* m = profile();
        auto* tip = tooltipWindow();
        return m != nullptr && ! buttonsOf (*m).empty() && tip != nullptr && tip->isVisible()
               && tip->getTipFor (*buttonsOf (*m).front()) == utf8 ("인스타그램 · ") + handleA;
    }, 3000, [this] {
        info (utf8 ("sns 툴팁: 마우스를 올려도 툴팁 창이 뜨지 않아 그림은 displayTip 으로"));
        auto* m = profile();
        auto* tip = tooltipWindow();
        if (m != nullptr && ! buttonsOf (*m).empty() && tip != nullptr)
        {
            auto* b = buttonsOf (*m).front();
            tip->displayTip (b->localPointToGlobal (b->getLocalBounds().getCentre()), b->getTooltip());
        }
    });
    step ([this] {
        auto* m = profile();
        if (! expect (m != nullptr && ! buttonsOf (*m).empty(), utf8 ("링크 버튼")))
            return;
        auto* b = buttonsOf (*m).front();
        const auto face = snapshot (*b, b->getLocalBounds(), 2.0f);
        // At scale 2 the 22-wide button is 44 pixels wide, so pixel (22, 0) lies in the middle of
        // its top border. The mouse sent earlier must still count as over the button, or the
        // border has its normal colour.
        check (b->isOver() && coloursNear (face.getPixelAt (22, 0), juce::Colour (0xFFD5D5D5u), 6),
               utf8 ("호버 테두리 #D5D5D5 (") + hex (face.getPixelAt (22, 0)) + ")");
        if (auto* body = UiSelfTest::findOfType<ProfileModal::Body> (m))
            captureRegion (*body, body->getLocalBounds(), "profile-" + juce::String (k1) + "-hover");
    }, 0);
    step ([this] {
        // Cleared first so that opened holds this round alone. The buttons are pressed in row
        // order, and the next step compares the joined addresses in that order.
        opened.clear();
        clickLinks (true);
    }, 300);
    step ([this] {
        const auto want = juce::StringArray { urlOf (social::Platform::instagram, handleA), urlOf (social::Platform::youtube, handleB),
                                              urlOf (social::Platform::soundcloud, handleS) }
                              .joinIntoString (" ");
        const auto got = opened.joinIntoString (" ");
        check (got == want, utf8 ("누르면 주소: ") + got);
        check (profile() != nullptr, utf8 ("눌러도 프로필 창은 그대로"));
    }, 0);
    step ([this] {
        // The tooltip window is found under the top-level window, not inside the profile, so it is
        // hidden separately before the profile closes.
        if (auto* tip = tooltipWindow())
            tip->hideTip();
        closeProfile();
    }, 400);

    step ([this] { openProfile (friend2); }, 0);
    wait (utf8 ("김민준 프로필"), loaded (friend2), 4000);
    wait (utf8 ("프로필 창 열림 끝"), [this] { return profileAtRest(); }, 4000);
    step ([this] {
        checkProfile (utf8 ("김민준"), { "threads:" + handleC });
        captureWindow ("profile-" + juce::String (k2));
    }, 300);
    step ([this] {
        opened.clear();
        clickLinks (false);
    }, 300);
    step ([this] {
        const auto got = opened.joinIntoString (" ");
        check (got == urlOf (social::Platform::threads, handleC), utf8 ("스레드 주소: ") + got);
        closeProfile();
    }, 400);

    step ([this] { openProfile (friend3); }, 0);
    wait (utf8 ("박도윤 프로필"), loaded (friend3), 4000);
    step ([this] {
        checkProfile (utf8 ("박도윤 (링크 없음)"), {});
        closeProfile();
    }, 400);

    step ([this] { openProfile (userId); }, 0);
    // userId is read each time the predicate runs. loaded (userId) would instead copy the value it
    // has while the steps are being added, which may be before a step has filled it.
    wait (utf8 ("내 프로필"), [this] {
        auto* m = profile();
        return m != nullptr && m->isLoaded() && m->getUser().id == userId;
    }, 4000);
    wait (utf8 ("프로필 창 열림 끝"), [this] { return profileAtRest(); }, 4000);
    step ([this] {
        checkProfile (utf8 ("나"), { "instagram:" + handleA, "soundcloud:" + handleS, "threads:" + handleC });
        captureWindow ("profile-me");
        closeProfile();
    }, 400);
}

} // namespace ravu::ui::sns
