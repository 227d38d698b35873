/*
 * Draws and hit-tests a three-entry menu within a larger component, so a release beside the menu
 * can be noticed as well. Painting, hovering and clicking all take the entry rectangles from
 * itemBounds(), which derives them from menuBounds, so the owner has to set that first. A release
 * picks one callback and posts it, because the owner may delete the menu in response.
 */
#include "ui/app/ProfileMenu.h"

#include "core/base/Text.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{
// itemText() and itemIcon() treat every index above 1 as the settings entry, so a fourth entry
// needs cases there and in mouseUp().
constexpr int itemCount = 3;
juce::Font badgeFont() { return theme::font (600, 10.0f); }
} // namespace

ProfileMenu::ProfileMenu (int c) : count (c)
{
    setInterceptsMouseClicks (true, false);
}

juce::String ProfileMenu::itemText (int index)
{
    using core::text::utf8;
    return index == 0 ? utf8 ("내 프로필") : index == 1 ? utf8 ("알림") : utf8 ("설정");
}

Icon ProfileMenu::itemIcon (int index)
{
    return index == 0 ? Icon::user : index == 1 ? Icon::bellLight : Icon::settingsLight;
}

juce::Rectangle<int> ProfileMenu::itemBounds (int index) const
{
    // Entries are 32 high at a step of 34: the second covers 40 to 72 from the menu's top and the
    // third starts at 74. The gap of 2 belongs to no entry.
    return { menuBounds.getX() + 6, menuBounds.getY() + 6 + 34 * index, menuBounds.getWidth() - 12, 32 };
}

juce::Rectangle<float> ProfileMenu::badgeBounds() const
{
    if (count <= 0)
        return {};
    const auto entry = itemBounds (1).toFloat();
    // Grows with the number but never gets narrower than it is high: a text 5 wide gives 16, one
    // 14 wide gives 22.
    const float width = juce::jmax (16.0f, theme::stringWidth (badgeFont(), juce::String (count)) + 8.0f);
    return { entry.getRight() - 7.0f - width, entry.getY() + 8.0f, width, 16.0f };
}

int ProfileMenu::itemAt (juce::Point<int> p) const
{
    for (int i = 0; i < itemCount; ++i)
        if (itemBounds (i).contains (p))
            return i;
    return -1;
}

void ProfileMenu::paint (juce::Graphics& g)
{
    // The component can cover far more than the menu, so repaints that miss the menu and its
    // shadow are skipped.
    if (! g.getClipBounds().intersects (menuBounds.expanded (SurfaceShadow::margin())))
        return;
    shadow.drawDefault (g, *this, menuBounds.toFloat());

    for (int i = 0; i < itemCount; ++i)
    {
        const auto entry = itemBounds (i).toFloat();
        if (i == hoverIndex)
        {
            g.setColour (palette::fill);
            g.fillRoundedRectangle (entry, 5.0f);
        }
        drawIcon (g, itemIcon (i), { (float) menuBounds.getX() + 16.0f, entry.getY() + 7.0f, 18.0f, 18.0f }, palette::inkSecondary);
        theme::drawTextEllipsized (g, itemText (i), theme::font (400, 14.0f), palette::ink,
                                   entry.withLeft ((float) menuBounds.getX() + 44.0f), juce::Justification::centredLeft);
    }

    if (const auto badge = badgeBounds(); ! badge.isEmpty())
    {
        g.setColour (palette::badge);
        g.fillRoundedRectangle (badge, 4.0f);
        g.setColour (palette::surface);
        g.setFont (badgeFont());
        g.drawText (juce::String (count), badge, juce::Justification::centred, false);
    }
}

void ProfileMenu::mouseMove (const juce::MouseEvent& e)
{
    const int index = itemAt (e.getPosition());
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Repaints only when the pointer reaches another entry, not on every move.
    if (index == hoverIndex)
        return;
    hoverIndex = index;
    repaint (menuBounds);
}

void ProfileMenu::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex < 0)
        return;
    hoverIndex = -1;
    repaint (menuBounds);
}

void ProfileMenu::mouseUp (const juce::MouseEvent& e)
{
    std::function<void()> action;
    switch (itemAt (e.getPosition()))
    {
        case 0: action = onProfile; break;
        case 1: action = onNotifications; break;
        case 2: action = onSettings; break;
        default:
            // The padding and the gaps inside the menu do nothing; only a release outside
            // dismisses it.
            if (! menuBounds.contains (e.getPosition()))
                action = onDismiss;
            break;
    }
    if (! action)
        return;
    // The callback was copied out of the menu, so it can delete the menu while it runs. If the
    // menu is gone earlier, the choice is dropped.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ProfileMenu> (this), action = std::move (action)]
    {
        if (safe != nullptr)
            action();
    });
}

} // namespace ravu::ui
