/*
 * Lays out and paints the folding column from the progress of four fold panels: the sidebar itself
 * and its three sections. Input changes a flag and then the panel targets; the animator answers
 * through foldChanged, which tells the owner when the sidebar's progress moved and lays out again.
 * Store changes take a shorter path through refresh. Both end in resized, which has the body
 * rebuild its rows and then sizes it to their height, so body must exist before either can run.
 */
#include "ui/app/Sidebar.h"

#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"
#include "core/model/DisplayName.h"
#include "engine/app/RavuCore.h"
#include "ui/app/SidebarBody.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Logo.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui
{
namespace
{
constexpr int openWidth = 240;
constexpr int compactWidth = 56;
// The 40 px profile button sits in this strip with 10 px above and 9 px below.
constexpr int profileArea = 59;
constexpr int captionHeight = 52;
} // namespace

Sidebar::Sidebar (core::RavuCore& c)
    : core (c), fold (*this, [this] { foldChanged(); })
{
    sidebarPanel = fold.addPanel ("sidebar", true);
    roomsPanel = fold.addPanel ("sidebarRooms", true);
    friendsPanel = fold.addPanel ("sidebarFriends", true);
    offlinePanel = fold.addPanel ("sidebarOffline", false);

    body = std::make_unique<Body> (*this);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (6);
    // Passing false leaves ownership with the unique_ptr; the viewport must not delete the body.
    viewport.setViewedComponent (body.get(), false);
    addAndMakeVisible (viewport);
    // Registered last, because a store change goes straight to refresh, which uses body.
    core.appStore().addListener (this);
}

Sidebar::~Sidebar()
{
    // The timer and the store both call into body, so both are cut off before the members are
    // destroyed, and the viewport lets go of the body it does not own.
    stopTimer();
    core.appStore().removeListener (this);
    viewport.setViewedComponent (nullptr, false);
}

float Sidebar::progress() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return fold.progress (sidebarPanel);
}

bool Sidebar::isFolding() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return fold.isAnimating();
}

int Sidebar::currentWidth() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Half open gives 56 + 92 = 148.
    return compactWidth + juce::roundToInt ((float) (openWidth - compactWidth) * progress());
}

// Works from isCompact, so the two collapse flags combine: lifting the forced collapse leaves the
// sidebar folded if collapsed is still set.
void Sidebar::applyCompact()
{
    body->clearHover();
    fold.setOpen (sidebarPanel, ! isCompact());
    syncSectionTracks();
}

void Sidebar::setCollapsed (bool c)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (collapsed == c)
        return;
    collapsed = c;
    applyCompact();
}

void Sidebar::setForcedCollapsed (bool forced)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (forcedCollapsed == forced)
        return;
    forcedCollapsed = forced;
    profileHover = 0;
    // Holds back onLayoutChanged only for fold callbacks made inside applyCompact; the flag
    // reverts on return. foldChanged does not record the progress while suppressed, so the next
    // unsuppressed callback still sees a difference and reports it.
    const juce::ScopedValueSetter<bool> quiet (suppressLayoutCallback, true);
    applyCompact();
}

// Derives the section targets from the expanded flags without altering them. In compact form the
// rooms are held open and both friend sections closed; on unfolding, each returns to its own flag.
void Sidebar::syncSectionTracks()
{
    const bool compact = isCompact();
    fold.setOpen (roomsPanel, compact || body->roomsExpanded);
    fold.setOpen (friendsPanel, ! compact && body->friendsExpanded);
    fold.setOpen (offlinePanel, ! compact && body->offlineExpanded);
}

void Sidebar::setFoldPreview (bool open, double value)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    collapsed = ! open;
    fold.pin (sidebarPanel, open, value);
    // Compact form shows the rooms regardless of their flag. Expanded rooms are therefore open at
    // both ends and stay put, while folded ones run against the sidebar: a value of 0.3 pins them
    // at 0.7.
    if (body->roomsExpanded)
        fold.snap (roomsPanel, true);
    else
        fold.pin (roomsPanel, false, 1.0 - value);
    // Friend sections are closed in compact form, so an expanded one opens in step with the
    // sidebar and a folded one stays shut.
    const auto follow = [&] (int panel, bool expanded)
    {
        if (expanded)
            fold.pin (panel, open, value);
        else
            fold.snap (panel, false);
    };
    follow (friendsPanel, body->friendsExpanded);
    follow (offlinePanel, body->offlineExpanded);
    if (onLayoutChanged)
        onLayoutChanged();
    resized();
    repaint();
}

void Sidebar::setActiveSection (int section)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (activeSection == section)
        return;
    activeSection = section;
    body->rebuild();
    body->repaint();
}

void Sidebar::setChromeKind (int kind)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (chromeKind == kind)
        return;
    chromeKind = kind;
    resized();
    repaint();
}

void Sidebar::setTrafficLightsInset (int inset)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (trafficLightsInset == inset)
        return;
    trafficLightsInset = inset;
    resized();
    repaint();
}

void Sidebar::setProfileMenuOpen (bool open)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    profileMenuOpen = open;
    repaint (profileButtonBounds().expanded (2));
}

void Sidebar::toggleSection (const juce::String& name)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (name == "rooms")
        body->roomsExpanded = ! body->roomsExpanded;
    else if (name == "friends")
        body->friendsExpanded = ! body->friendsExpanded;
    else if (name == "offline")
        body->offlineExpanded = ! body->offlineExpanded;
    else
        return;
    // In compact form a toggled flag is only remembered; the targets stay as they are until the
    // sidebar opens.
    syncSectionTracks();
    body->rebuild();
    resized();
    body->repaint();
}

juce::Rectangle<int> Sidebar::toggleBounds() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (chromeKind == 0)
        return { trafficLightsInset, 10, 32, 32 };
    // Keeps 44 px from the left of the button to the sidebar's right edge: x is 196 at 240 px wide
    // and 12 at 56 px. Narrower widths also use 12.
    if (chromeKind == 1)
        return { getWidth() >= compactWidth ? juce::jmin (getWidth() - 44, 196) : 12, 10, 32, 32 };
    return {};
}

int Sidebar::headerOffset() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (chromeKind != 0)
        return 18;
    // Slides right as the sidebar folds: with an inset of 84 it goes from 18 when open to 18 + 54
    // = 72 when folded.
    return 18 + juce::roundToInt ((1.0f - progress()) * (float) (trafficLightsInset - 30));
}

int Sidebar::chromeInset() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return chromeKind == 0 ? juce::roundToInt (32.0f * progress()) : 0;
}

int Sidebar::topBarHeight() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return chromeKind == 1 ? captionHeight - juce::roundToInt (10.0f * progress()) : captionHeight;
}

juce::Rectangle<int> Sidebar::profileButtonBounds() const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return { 9, getHeight() - 49, getWidth() - 19, 40 };
}

void Sidebar::foldChanged()
{
    const float p = progress();
    // lastReportedProgress starts at -1, outside the progress range, so the first unsuppressed
    // call reports. Section panels move without changing this value, which is why the layout and
    // repaint below run regardless.
    if (! suppressLayoutCallback && p != lastReportedProgress)
    {
        lastReportedProgress = p;
        if (onLayoutChanged)
            onLayoutChanged();
    }
    resized();
    repaint();
}

void Sidebar::refresh()
{
    body->rebuild();
    resized();
    repaint();
    body->repaint();
}

void Sidebar::storeChanged (core::AppStore::Change change)
{
    using C = core::AppStore;
    // Only changes that affect the rows, the profile button or its badge cause a rebuild; new
    // store data shown here needs its own case.
    switch (change)
    {
        case C::me: case C::friends: case C::friendRequests: case C::invites:
        case C::currentRoom: case C::joinRequests: case C::sanctionNotices:
            refresh();
            break;
        default:
            break;
    }
}

void Sidebar::timerCallback()
{
    body->rebuild();
    body->repaint();
}

void Sidebar::resized()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const int w = getWidth(), h = getHeight();
    const float p = progress();
    // Equals topBarHeight plus chromeInset, so the three must change together. From folded to open
    // it runs 52 to 42 for kind 1 and 52 to 84 for kind 0; other kinds stay at 52.
    int top = captionHeight;
    if (chromeKind == 1)
        top = captionHeight - juce::roundToInt (10.0f * p);
    else if (chromeKind == 0)
        top += juce::roundToInt (32.0f * p);
    const int y = juce::jmin (h, top);
    const int remaining = h - y;
    // The inner jmin keeps the height from going negative in a short window. With h = 600 and y =
    // 42, the viewport gets 558 - 59 = 499.
    viewport.setBounds (0, y, juce::jmax (w - 1, 0), remaining - juce::jmin (profileArea, remaining));
    // The height of 10 is provisional: the width has to be set before rebuild, and contentHeight
    // is read only after it. The final height is at least the viewport's, so the body fills it
    // when there are few rows.
    body->setSize (juce::jmax (w - 1, 0), 10);
    body->rebuild();
    body->setSize (body->getWidth(), juce::jmax (viewport.getHeight(), body->contentHeight));
}

void Sidebar::paint (juce::Graphics& g)
{
    using core::text::utf8;
    const int w = getWidth(), h = getHeight();
    const float p = progress();
    g.fillAll (palette::surface);
    g.setColour (palette::line);
    drawHLine (g, *this, 0.0f, (float) (h - profileArea), (float) (w - 1));

    const auto background = profileMenuOpen ? palette::sidebarHover : profileHover == 2 ? palette::fill : palette::surface;
    if (profileMenuOpen || profileHover == 2)
    {
        g.setColour (background);
        g.fillRoundedRectangle (profileButtonBounds().toFloat(), 6.0f);
    }

    const auto& state = core.appStore().state();
    Avatar::drawFor (g, { 14.0f, (float) h - 43.0f, 28.0f, 28.0f }, state.me ? state.me->id : juce::String(), 1.0f, false);

    // One dot stands for pending friend requests, invites or unseen sanctions.
    if (! state.friendRequests.empty() || ! state.invites.empty() || core.appStore().unseenSanctionCount() > 0)
    {
        const juce::Point<float> centre (38.0f, (float) h - 38.0f);
        // A ring in the button's current background separates the dot from the avatar, 1.5 px wide
        // all round, so it has to follow the hover and menu colours.
        g.setColour (background);
        g.fillEllipse (juce::Rectangle<float> (9.5f, 9.5f).withCentre (centre));
        g.setColour (palette::badge);
        g.fillEllipse (juce::Rectangle<float> (6.5f, 6.5f).withCentre (centre));
    }

    if (p > 0.001f && w > 82)
    {
        juce::String name, part = "other";
        if (state.me)
        {
            name = core::displayName (*state.me);
            part = state.me->part.value_or ("other");
        }
        // While a fold runs, the text is laid out in a very wide area and cut by the clip, so the
        // ellipsis does not jump as the width changes. At rest it is shortened normally.
        const auto draw = [&] (const juce::String& text, const juce::Font& font, juce::Colour colour, juce::Rectangle<float> area)
        {
            if (! fold.isAnimating())
                theme::drawTextEllipsized (g, text, font, colour, area, juce::Justification::centredLeft);
            else
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (area.getSmallestIntegerContainer());
                theme::drawTextEllipsized (g, text, font, colour, area.withWidth (100000.0f), juce::Justification::centredLeft);
            }
        };
        draw (name, theme::font (600, 13.0f), palette::ink.withMultipliedAlpha (p), { 51.0f, (float) h - 44.0f, (float) w - 97.0f, 15.0f });
        draw (partLabel (part), theme::font (400, 12.0f), palette::inkSecondary.withMultipliedAlpha (p),
              { 51.0f, (float) h - 28.0f, (float) w - 97.0f, 14.0f });
        drawIcon (g, Icon::chevronUpDown, { (float) w - 34.0f, (float) h - 36.0f, 14.0f, 14.0f }, palette::inkSecondary.withMultipliedAlpha (p));
    }
}

void Sidebar::paintOverChildren (juce::Graphics& g)
{
    const float p = progress();
    if (p <= 0.001f)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    // The 140 px logo keeps its size while folding and is cut at the sidebar's edge, as it fades
    // with the progress.
    g.reduceClipRegion (0, 0, getWidth() - 1, getHeight());
    const float y = chromeKind == 0 ? 56.0f : 14.0f;
    theme::drawLogo (g, { 18.0f, y, 140.0f, 24.0f }, 24.0f, palette::ink.withMultipliedAlpha (p), juce::Justification::centredLeft, 0);
}

bool Sidebar::onProfileArea (juce::Point<int> pos) const
{
    const int h = getHeight();
    // Must match profileButtonBounds: both cover x from 9 up to but excluding width - 10, and y
    // from height - 49 up to height - 9.
    return pos.x > 8 && pos.x < getWidth() - 10 && pos.y >= h - 49 && pos.y < h - 9;
}

void Sidebar::mouseMove (const juce::MouseEvent& e)
{
    const int hover = onProfileArea (e.getPosition()) ? 2 : 0;
    setMouseCursor (hover == 2 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (hover == profileHover)
        return;
    profileHover = hover;
    repaint (profileButtonBounds().expanded (2));
}

void Sidebar::mouseExit (const juce::MouseEvent&)
{
    if (profileHover == 0)
        return;
    profileHover = 0;
    repaint (profileButtonBounds().expanded (2));
}

void Sidebar::mouseDown (const juce::MouseEvent& e)
{
    if (e.getPosition().y < captionHeight && onCaptionMouseDown)
        onCaptionMouseDown();
}

void Sidebar::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown() || ! onProfileArea (e.getMouseDownPosition()) || ! onProfileArea (e.getPosition()))
        return;
    // Posted so that the callback runs after this mouse event has finished; the SafePointer covers
    // the sidebar being deleted before the message arrives.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Sidebar> (this)]
    {
        if (safe != nullptr && safe->onProfileButton)
            safe->onProfileButton();
    });
}

// Finds a clickable row by its title and returns it only if it can be seen whole. A match that is
// partly folded away or scrolled out is passed over and the search goes on, so an empty result
// means either no such row or none fully visible.
juce::Rectangle<int> Sidebar::itemBounds (const juce::String& title) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    for (const auto& row : body->getRows())
    {
        const bool item = row.kind == SidebarRowKind::nav || row.kind == SidebarRowKind::currentRoom
                          || row.kind == SidebarRowKind::friendActive || row.kind == SidebarRowKind::friendOffline
                          || row.kind == SidebarRowKind::compactAction;
        if (! item || row.title != title)
            continue;
        const auto inSidebar = getLocalArea (body.get(), row.bounds);
        // A clip equal to the bounds cuts nothing off, so the row counts as whole.
        if (! row.clipped || row.clip == row.bounds)
            if (viewport.getBounds().contains (inSidebar))
                return inSidebar;
    }
    return {};
}

juce::Rectangle<int> Sidebar::labelBounds (const juce::String& title) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Headers are searched apart from the rows above, so a title shared by a header and an item
    // stays unambiguous.
    for (const auto& row : body->getRows())
        if ((row.kind == SidebarRowKind::sectionHeader || row.kind == SidebarRowKind::offlineHeader) && row.title == title)
        {
            const auto inSidebar = getLocalArea (body.get(), row.bounds);
            if ((! row.clipped || row.clip == row.bounds) && viewport.getBounds().contains (inSidebar))
                return inSidebar;
        }
    return {};
}

Sidebar::SectionState Sidebar::sectionBounds (const juce::String& name) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto& section = name == "rooms" ? body->rooms : name == "friends" ? body->friends : body->offline;
    return { section.visible, section.full, section.rotation, getLocalArea (body.get(), section.band) };
}

float Sidebar::sectionProgress (const juce::String& name) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return fold.progress (name == "rooms" ? roomsPanel : name == "friends" ? friendsPanel : offlinePanel);
}

juce::Component* Sidebar::itemComponent (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return body->inviteButtonFor (userId);
}

} // namespace ravu::ui
