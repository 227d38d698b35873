#pragma once

#include "core/base/Text.h"
#include "core/fake/FakeRavuServer.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/ReviewWidgets.h"
#include "ui/selftest/UiSelfTest.h"
#include "ui/toolkit/SurfaceShadow.h"

/** What the review group's sequences share: the texts the screens show, whole, its colours and
    fixtures, and small readers of the profile and member rows. */
namespace ravu::ui::reviews
{
using core::text::utf8;

inline juce::String fixed (float v, int decimals) { return juce::String (v, decimals); }
inline juce::String boxText (juce::Rectangle<float> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " " + juce::String (r.getHeight());
}
inline juce::String boxText (juce::Rectangle<int> r) { return UiSelfTest::boundsText (r); }
inline juce::String hex (juce::Colour c) { return c.toDisplayString (false).toUpperCase(); }

// Inert buttons keep the normal cursor; active ones show the pointing hand.
inline bool isInert (juce::Component& b) { return b.getMouseCursor() == juce::MouseCursor::NormalCursor || ! b.isEnabled(); }

inline bool showsMark (const MemberRowProbe& p) { return p.row != nullptr && p.sproutBox.getWidth() > 0 && p.sproutBox.getHeight() > 0; }

inline void escapeTo (juce::Component* c)
{
    if (c != nullptr)
        c->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

inline juce::Component* layerPopover (ProfileModal* m)
{
    auto* layer = m != nullptr ? m->getReviewLayer() : nullptr;
    return layer != nullptr ? layer->getPopover() : nullptr;
}

/** The popover's drawn surface, inside its shadow's margin. */
inline juce::Rectangle<int> surface (juce::Component& popover)
{
    const auto b = popover.getBounds().reduced (SurfaceShadow::margin());
    return juce::Rectangle<int> (b.getX(), b.getY(), juce::jmax (0, b.getWidth()), juce::jmax (0, b.getHeight()));
}

inline bool profileShowsMark (const ProfileModal& m) { return m.isLoaded() && m.isNewcomer(); }

/** Where a profile's name line ends, where its sprout is drawn and where the next item starts. */
struct NameLine
{
    float nameEnd = 0.0f;
    juce::Rectangle<float> mark;
    int nextX = -1;
};

inline NameLine profileNameLine (ProfileModal& m)
{
    NameLine l;
    if (auto* body = UiSelfTest::findOfType<ProfileModal::Body> (&m))
    {
        l.nameEnd = body->nameEnd();
        if (profileShowsMark (m))
            l.mark = sproutMarkArea (l.nameEnd + 3.0f, (float) body->nameBounds().getY() + 9.5f, 16.0f).ink;
    }
    for (juce::Component* c : { (juce::Component*) &m.friendTag, (juce::Component*) &m.unfriendButton,
                                (juce::Component*) &m.blockButton, (juce::Component*) &m.unblockButton })
        if (c->isVisible())
        {
            l.nextX = c->getX();
            break;
        }
    return l;
}

inline const juce::String mySummary = utf8 ("친절하고 분위기를 편하게 만들어요. 또 같이 하고 싶다는 평이 많아요.");
// The review texts the screens show, whole, so a changed word in the shared texts shows here.
inline const juce::String unlockHint = utf8 ("5분 같이 연주하면 평가할 수 있어요");
inline const juce::String noTopItems = utf8 ("아직 많이 고른 항목은 없어요");
inline const juce::String submitted = utf8 ("평가를 남겼어요");
inline const juce::String rateText = utf8 ("평가하기");
inline juce::String reviewableCount (int n) { return utf8 ("같이 연주한 ") + juce::String (n) + utf8 ("명을 평가할 수 있어요"); }
// The sprout's green on the member rows.
inline const juce::Colour sproutGreen (125, 191, 63);
// The profile menu's icon ink and its notification badge.
inline const juce::Colour menuIconInk (0xFF767676), badgeRed (0xFFF2545B);
inline constexpr const char* fixtureA = core::FakeRavuServer::fixtureGreyPhotoUser;
inline constexpr const char* fixtureB = core::FakeRavuServer::fixturePhotoUser;
inline constexpr const char* fixtureC = core::FakeRavuServer::fixtureFewReviewsUser;
inline constexpr const char* memberH = core::FakeRavuServer::fixtureWeekendUnreviewed;
inline constexpr const char* memberS = core::FakeRavuServer::fixtureWeekendReviewed;
inline constexpr const char* memberJ = core::FakeRavuServer::fixtureWeekendShort;

} // namespace ravu::ui::reviews
