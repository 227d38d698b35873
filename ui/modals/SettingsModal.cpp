/*
 * Lays out and paints a card with a tab column and one scrollable page, and routes mouse, Escape,
 * timer and room events to it. Every page change runs through showPage, which builds the page,
 * hands it to the viewport and calls resized, which in turn calls layoutPage to stack the rows
 * from top to bottom. Row heights come from the same text measurement that paints them, so layout
 * and drawing must change together. Above the card sit at most one overlay and one toast, with the
 * toast kept in front. Callbacks that may run late hold safe pointers, because onClose can remove
 * the dialog while they are pending.
 */
#include "ui/modals/SettingsModal.h"

#include "core/base/Text.h"
#include "engine/app/RavuCore.h"
#include "ui/modals/account/AccountPage.h"
#include "ui/modals/ProfileLauncher.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/settings/AudioPage.h"
#include "ui/modals/settings/ProfilePage.h"
#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/SurfaceShadow.h"

namespace ravu::ui
{
using namespace theme;

namespace
{
using core::text::utf8;

constexpr int navWidth = 200;
constexpr int headerHeight = 57;

// Shared by measuring and drawing, so that a text wraps at the same places in both; a changed
// font, spacing or wrap mode here moves both together.
juce::TextLayout makeLayout (const juce::String& text, float width, float fontSize, int weight, float lineSpacing,
                             juce::Colour colour)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (lineSpacing);
    s.append (text, font (weight, fontSize), colour);
    juce::TextLayout layout;
    layout.createLayout (s, width);
    return layout;
}
} // namespace

int wrappedTextHeight (const juce::String& text, int width, float fontSize, int weight, float lineSpacing)
{
    if (text.isEmpty() || width < 1)
        return 0;
    // The colour does not affect the size, so an empty one is passed. Rounding up keeps the last
    // line inside its area: a height of 14.2 gives 15.
    return (int) std::ceil (makeLayout (text, (float) width, fontSize, weight, lineSpacing, {}).getHeight());
}

void drawWrappedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour,
                      float fontSize, int weight, float lineSpacing)
{
    if (text.isEmpty() || area.getWidth() < 1)
        return;
    makeLayout (text, (float) area.getWidth(), fontSize, weight, lineSpacing, colour).draw (g, area.toFloat());
}

//==============================================================================
SettingsModal::Row::Row (const juce::String& t, const juce::String& v) : title (t), value (v) {}

// The panel is not owned by the row and is added without being made visible. While it is hidden,
// resized gives it no height and layoutPage reserves no space for it.
void SettingsModal::Row::setSub (juce::Component& panel, std::function<int (int)> height)
{
    sub = &panel;
    subHeight = std::move (height);
    addChildComponent (panel);
}

// Height of the title and value without padding: 17 for the title alone, or the wrapped value plus
// 20, which is the title and a gap of 3. A visible control narrows the text by its width plus 18
// and sets a minimum height. A value 15 high gives 35, and a control 19 high leaves that
// unchanged.
int SettingsModal::Row::contentHeight (int width) const
{
    int h = 17;
    if (value.isNotEmpty())
        h = wrappedTextHeight (value, width - (controlShown() ? controlWidth + 18 : 0), 12.0f, 400, 6.0f) + 20;
    return controlShown() ? juce::jmax (h, controlHeight) : h;
}

void SettingsModal::Row::resized()
{
    const int w = getWidth();
    const int c = contentHeight (w);
    // The control is centred on the content, below the 9 pixels of top padding. With content 35
    // high and a control 19 high, its y is 8 + 9 = 17.
    if (control != nullptr)
        control->setBounds (w - controlWidth, (c - controlHeight) / 2 + 9, controlWidth, controlHeight);
    // The panel starts 21 below the content height. layoutPage adds 18 for the row and 12 for the
    // panel, so 9 pixels stay free under it; these three numbers belong together.
    if (sub != nullptr)
        sub->setBounds (0, c + 21, w, sub->isVisible() && subHeight ? subHeight (w) : 0);
}

void SettingsModal::Row::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int c = contentHeight (w);
    const int textWidth = w - (controlShown() ? controlWidth + 18 : 0);
    const int v = value.isEmpty() ? 0 : wrappedTextHeight (value, textWidth, 12.0f, 400, 6.0f);
    // Zero when the text itself decides the content height. When a taller control decides it, the
    // text block is centred: a title alone beside a control 19 high starts at (19 - 17) / 2 = 1,
    // plus the padding of 9.
    const int top = (c - (value.isNotEmpty() ? v + 3 : 0) - 17) / 2;
    drawTextEllipsized (g, title, font (500, 14.0f), palette::ink, juce::Rectangle<int> (0, top + 9, textWidth, 17).toFloat(),
                        juce::Justification::centredLeft);
    if (value.isNotEmpty())
        drawWrappedText (g, value, { 0, top + 29, textWidth, v }, valueColour, 12.0f, 400, 6.0f);
}

//==============================================================================
const juce::StringArray& SettingsModal::pageKeys()
{
    // The position in this list is the page id, so the order must match the names in tabName and
    // the ids compared elsewhere, such as 2 for audio.
    static const juce::StringArray keys { "account", "profile", "audio", "jam", "privacy", "notif", "keys", "about" };
    return keys;
}

int SettingsModal::pageForKey (const juce::String& key)
{
    // indexOf gives -1 for an unknown key, which is raised to 0.
    return juce::jmax (0, pageKeys().indexOf (key));
}

juce::String SettingsModal::tabName (int id)
{
    static const char* const names[] = { "계정", "프로필", "오디오", "합주", "친구 · 개인정보", "알림", "단축키", "정보" };
    // An id outside 0 to 7 gives an empty string instead of reading past the array.
    return id >= 0 && id < 8 ? utf8 (names[id]) : juce::String();
}

// The result maps a tab's position to its page id. The two differ once audio is hidden: the list
// is then 0, 1, 3, 4, 5, 6, 7, and position 2 holds page 3.
std::vector<int> SettingsModal::tabsFor (bool hide)
{
    std::vector<int> ids;
    for (int id = 0; id < 8; ++id)
        if (! (hide && id == 2))
            ids.push_back (id);
    return ids;
}

SettingsModal::SettingsModal (core::RavuCore& c, UpdateHooks&& hooks, int initialPage)
    : core (c), updateHooks (std::move (hooks)), closeButton (Icon::closeSmall, IconButtonStyle::plain, 10.0f)
{
    hideAudio = audioHidden();
    tabs = tabsFor (hideAudio);

    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle (utf8 ("설정"));
    closeButton.setTooltip (utf8 ("닫기"));
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (8);
    addAndMakeVisible (viewport);

    // An initial page that is not listed, such as audio while it is hidden, falls back to the
    // account page. The tab list must therefore be filled before this line.
    currentPage = std::find (tabs.begin(), tabs.end(), initialPage) != tabs.end() ? initialPage : 0;
    page = makePage (currentPage);
    // The false leaves ownership with the page pointer; the viewport must not delete the page as
    // well.
    viewport.setViewedComponent (page.get(), false);
    resized();
    repaint();
    startTimer (250);

    // The room already joined at opening is the baseline, so storeChanged does not take it for a
    // newly entered one.
    lastRoomId = currentRoomId();
    core.appStore().addListener (this);
}

// First fills the shared slot, so that tellers which outlive the dialog can still show their
// message. Then events are stopped before the children go, and the viewport releases the page
// before it is destroyed.
SettingsModal::~SettingsModal()
{
    *afterClosing = showToastAfterClosing;
    core.appStore().removeListener (this);
    stopTimer();
    overlay.reset();
    toast.reset();
    viewport.setViewedComponent (nullptr, false);
    page.reset();
    launcher.reset();
}

bool SettingsModal::audioHidden() const
{
    return core.configuration().isPlugin || core.appStore().state().vstMode;
}

juce::String SettingsModal::currentRoomId() const
{
    const auto& room = core.appStore().state().currentRoom;
    return room.has_value() ? room->id : juce::String();
}

std::unique_ptr<SettingsModal::Page> SettingsModal::makePage (int id)
{
    return makeSettingsPage (id, *this);
}

// An id outside 0 to 7 keeps the present page and merely attaches it again. Showing the current id
// rebuilds it, which discards whatever state the page object held.
void SettingsModal::showPage (int id)
{
    // Detached first, because the assignment below destroys the page the viewport is showing.
    viewport.setViewedComponent (nullptr, false);
    if (id >= 0 && id < 8)
    {
        // Set before the page is built, so a page that asks for the current id during construction
        // gets its own.
        currentPage = id;
        auto fresh = makePage (id);
        page = std::move (fresh);
    }
    viewport.setViewedComponent (page.get(), false);
    resized();
    repaint();
}

void SettingsModal::showAccountPage()
{
    if (currentPage != 0)
        showPage (0);
    // Set after showPage, whose own layout therefore does not scroll. The layout that follows
    // does, and the flag stays set until the page reports that it is loaded.
    scrollPending = true;
    layoutPage();
}

//==============================================================================
juce::Rectangle<int> SettingsModal::cardBounds() const
{
    const int aw = juce::jmax (0, getWidth() - 36), ah = juce::jmax (0, getHeight() - 36);
    const int w = juce::jmin (860, aw), h = juce::jmin (620, ah);
    return { 18 + aw / 2 - w / 2, 18 + ah / 2 - h / 2, w, h };
}

// Takes the position in the tab list, not the page id. Tabs are 34 apart and 32 high, which leaves
// 2 pixels between them that belong to no tab.
juce::Rectangle<int> SettingsModal::tabBounds (int index) const
{
    const auto card = cardBounds();
    return { card.getX() + 9, card.getY() + 50 + 34 * index, 182, 32 };
}

void SettingsModal::paintCard (juce::Graphics& g)
{
    const auto card = cardBounds();
    const int x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();
    g.setColour (palette::surface);
    g.fillRoundedRectangle (card.toFloat(), 6.0f);

    juce::Path nav;
    // Only the left corners are rounded, to follow the card's own corners; the right edge meets
    // the page area straight.
    nav.addRoundedRectangle ((float) x, (float) y, (float) juce::jmin (navWidth, w), (float) h, 6.0f, 6.0f,
                             true, false, true, false);
    g.setColour (palette::canvas);
    g.fillPath (nav);
    g.setColour (palette::line);
    drawVLine (g, *this, (float) (x + navWidth - 1), (float) y, (float) h);

    g.setColour (palette::ink);
    g.setFont (font (600, 16.0f));
    g.drawText (utf8 ("설정"), x + 18, y + 12, 164, 32, juce::Justification::centredLeft, true);

    for (int i = 0; i < (int) tabs.size(); ++i)
    {
        const bool current = tabs[(size_t) i] == currentPage;
        const auto box = tabBounds (i);
        if (current || i == hoveredTab)
        {
            g.setColour (palette::fillPressed);
            g.fillRoundedRectangle (box.toFloat(), 6.0f);
        }
        g.setColour (current || i == hoveredTab ? palette::ink : palette::inkSecondary);
        g.setFont (font (current ? 600 : 500, 13.0f));
        // Repeats the vertical numbers of tabBounds, so the label and its clickable box have to be
        // changed together.
        g.drawText (tabName (tabs[(size_t) i]), x + 18, y + 50 + 34 * i, 164, 32, juce::Justification::centredLeft, true);
    }

    g.setColour (palette::ink);
    g.setFont (font (600, 16.0f));
    g.drawText (tabName (currentPage), x + 218, y, juce::jmax (0, w - 236), headerHeight, juce::Justification::centredLeft,
                true);
    g.setColour (palette::line);
    drawHLine (g, *this, (float) (x + navWidth), (float) (y + 56), (float) juce::jmax (0, w - navWidth));
}

void SettingsModal::resized()
{
    const auto card = cardBounds();
    const int x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();
    closeButton.setBounds (x + w - 42, y + 16, 24, 24);
    // The page area starts 18 to the right of the navigation and ends 18 before the card's edge,
    // hence 236. A card of 860 by 620 leaves a viewport of 624 by 562.
    viewport.setBounds (x + 218, y + headerHeight, juce::jmax (0, w - 236), juce::jmax (0, h - 58));
    layoutPage();
    if (overlay != nullptr)
        overlay->setBounds (getLocalBounds());
    positionToast();
}

// Has to run again whenever a row's visibility, text, control or panel changes, since rows are
// placed one below the other and hidden ones take no space.
void SettingsModal::layoutPage()
{
    if (page == nullptr)
        return;
    // Leaves room for the scroll bar of 8 and a gap of 2. In a very narrow window this is
    // negative; text then measures 0 high and the widths below are clamped to 0.
    const int a = viewport.getWidth() - 10;
    int y = 9;
    for (auto* row : page->rows)
    {
        if (! row->isVisible())
            continue;
        // The 18 is 9 pixels of padding above and below. Content 35 high makes a row of 53, so a
        // first row at 9 puts the next one at 62.
        int height = row->contentHeight (a) + 18;
        if (row->sub != nullptr && row->sub->isVisible() && row->subHeight)
            height += row->subHeight (a) + 12;
        row->setBounds (0, y, juce::jmax (0, a), height);
        y += height;
    }
    page->setSize (juce::jmax (0, a), juce::jmax (y + 18, viewport.getHeight()));
    // setBounds does not call resized when the size is unchanged, but a control or panel may have
    // been shown, hidden or resized meanwhile, so each row places its children again.
    for (auto* row : page->rows)
        row->resized();
    page->repaint();

    // Runs after the page has its new size, because the viewport limits the position to the page's
    // extent. While the page is still loading, each layout scrolls again, since arriving content
    // can move the target.
    if (scrollPending)
        if (auto* target = page->scrollTarget())
        {
            viewport.setViewPosition (0, juce::jmax (0, target->getY() - 9));
            if (page->isLoaded())
                scrollPending = false;
        }
}

//==============================================================================
int SettingsModal::tabAt (juce::Point<int> p) const
{
    for (int i = 0; i < (int) tabs.size(); ++i)
        if (tabBounds (i).contains (p))
            return i;
    return -1;
}

void SettingsModal::mouseMove (const juce::MouseEvent& e)
{
    const int tab = tabAt (e.getPosition());
    if (tab != hoveredTab)
    {
        hoveredTab = tab;
        repaint();
    }
    setMouseCursor (tab >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SettingsModal::mouseExit (const juce::MouseEvent&)
{
    if (hoveredTab >= 0)
    {
        hoveredTab = -1;
        repaint();
    }
}

void SettingsModal::mouseUp (const juce::MouseEvent& e)
{
    // A release inside the card never closes the dialog, and one on the current tab leaves the
    // page as it is. A release outside the card asks the owner to close.
    if (cardBounds().contains (e.getPosition()))
    {
        const int tab = tabAt (e.getPosition());
        if (tab >= 0 && tabs[(size_t) tab] != currentPage)
            showPage (tabs[(size_t) tab]);
        return;
    }
    if (onClose)
        onClose();
}

bool SettingsModal::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unhandled, so they can travel on to a parent.
    if (key != juce::KeyPress::escapeKey)
        return false;
    // Escape closes one layer at a time: a modal overlay through its own close callback, any other
    // overlay directly, and the dialog itself only when no overlay is open.
    if (auto* modal = dynamic_cast<Modal*> (overlay.get()); modal != nullptr && modal->onClose)
        modal->onClose();
    else if (overlay != nullptr)
        clearOverlay();
    else if (onClose)
        onClose();
    return true;
}

void SettingsModal::timerCallback()
{
    const bool hide = audioHidden();
    // Plugin or VST state can change while the dialog is open, so the tabs are compared on each
    // tick. If the audio page was showing and is now hidden, page 3 takes its place; any other
    // page stays selected but is rebuilt.
    if (hide != hideAudio)
    {
        hideAudio = hide;
        tabs = tabsFor (hideAudio);
        const bool listed = std::find (tabs.begin(), tabs.end(), currentPage) != tabs.end();
        showPage (listed ? currentPage : 3);
    }
    if (page != nullptr)
        page->refresh();
}

void SettingsModal::storeChanged (core::AppStore::Change change)
{
    if (change != core::AppStore::Change::currentRoom)
        return;
    const auto id = currentRoomId();
    // Closes when a different room is entered after the profile launcher has been created. Without
    // a launcher the new id is just recorded.
    if (id.isNotEmpty() && id != lastRoomId && launcher != nullptr && onClose)
    {
        // Stored before the callback, as the owner may delete the dialog inside it; nothing may
        // touch a member afterwards.
        lastRoomId = id;
        onClose();
        return;
    }
    // Leaving a room stores an empty id, so entering the same room again counts as a new entry.
    lastRoomId = id;
}

//==============================================================================
std::pair<juce::String, juce::String> SettingsModal::notSavedText()
{
    return { utf8 ("설정을 저장하지 못했어요"), utf8 ("설정 폴더에 쓸 수 없어요") };
}

std::function<void (const juce::String&)> SettingsModal::notSavedTeller()
{
    // The safe pointer tells whether the dialog still exists, and the shared slot survives it. The
    // slot is empty until the destructor fills it, and stays empty if the owner set no callback;
    // the message is then dropped.
    return [self = juce::Component::SafePointer<SettingsModal> (this), outside = afterClosing] (const juce::String& text) {
        const auto title = notSavedText().first;
        if (self != nullptr)
            self->showToast (title, text, 6000);
        else if (*outside)
            (*outside) (title, text);
    };
}

void SettingsModal::showToast (const juce::String& title, const juce::String& body, int durationMs)
{
    // Replaces a toast still on screen, which turns the weak pointers held for the old one null.
    toast = std::make_unique<Toast> (title, body, juce::String());
    juce::Component::SafePointer<Toast> weakToast (toast.get());
    juce::Component::SafePointer<SettingsModal> self (this);
    toast->onClose = [self, weakToast] {
        // Deferred, because the toast calls this from its own code and must not be destroyed while
        // that is still running.
        juce::MessageManager::callAsync ([self, weakToast] {
            if (self != nullptr && weakToast != nullptr && self->toast.get() == weakToast.getComponent())
                self->toast.reset();
        });
    };
    addAndMakeVisible (*toast);
    positionToast();
    delayedCalls.after (durationMs, [this, weakToast] {
        // A timer removes just the toast it was started for. If one starts at 0 for 6000 ms and
        // another replaces it at 3000 for 4000 ms, the first timer finds its toast gone and the
        // second ends at 7000.
        if (weakToast != nullptr && toast.get() == weakToast.getComponent())
            toast.reset();
    });
}

void SettingsModal::positionToast()
{
    if (toast == nullptr)
        return;
    const int hT = toast->heightFor (280);
    const int s = SurfaceShadow::margin();
    // The bounds include the shadow margin on all sides, while the visible toast is 280 wide and
    // ends 12 from the right and bottom edges. In a window 1000 wide it spans 708 to 988 whatever
    // the margin is.
    toast->setBounds (getWidth() - s - 292, getHeight() - hT - s - 12, juce::jmax (0, 280 + 2 * s), juce::jmax (0, hT + 2 * s));
    toast->toFront (false);
}

juce::String SettingsModal::toastText() const
{
    return toast != nullptr ? toast->title : juce::String();
}

// Takes ownership and destroys any earlier overlay; a null component just removes it.
void SettingsModal::setOverlay (std::unique_ptr<juce::Component> component)
{
    overlay = std::move (component);
    if (overlay == nullptr)
        return;
    if (auto* modal = dynamic_cast<Modal*> (overlay.get()))
    {
        juce::Component::SafePointer<SettingsModal> self (this);
        // Replaces any close callback the modal already had. Removal is deferred, since the modal
        // may be calling this from one of its own handlers.
        modal->onClose = [self] {
            juce::MessageManager::callAsync ([self] {
                if (self != nullptr)
                    self->clearOverlay();
            });
        };
    }
    addAndMakeVisible (*overlay);
    overlay->setBounds (getLocalBounds());
    overlay->toFront (false);
    if (toast != nullptr)
        toast->toFront (false);
}

void SettingsModal::clearOverlay()
{
    overlay.reset();
    // Focus may have been inside the removed overlay; taking it back lets Escape reach this dialog
    // again.
    grabKeyboardFocus();
}

// Created on first use and kept until the dialog goes. Its existence is also what storeChanged
// checks, so creating it earlier would make more room changes close the dialog.
ProfileLauncher& SettingsModal::profileLauncher()
{
    if (launcher != nullptr)
        return *launcher;
    launcher = std::make_unique<ProfileLauncher> (&core);
    juce::Component::SafePointer<SettingsModal> self (this);
    launcher->present = [self] (std::unique_ptr<Modal> modal) {
        if (self != nullptr)
            self->setOverlay (std::move (modal));
    };
    launcher->dismiss = [self] {
        if (self != nullptr)
            self->clearOverlay();
    };
    launcher->onReported = [self] {
        if (self != nullptr)
            self->showToast (utf8 ("신고했어요"), utf8 ("확인한 뒤 조치할게요"), 4000);
    };
    launcher->onReviewed = [self] {
        if (self == nullptr)
            return;
        self->showToast (utf8 ("평가를 남겼어요"), {}, 6000);
        if (self->page != nullptr)
            account::reloadRecentMembers (*self->page);
    };
    launcher->onProfileOpened = [self] (ProfileModal& profile) {
        profile.inviteAllowed = false;
        // Refreshed after the flag is set, so the already opened profile takes it into account.
        profile.refresh();
        profile.onJoinFailed = [self] (const core::ApiError& error) {
            // The error is captured by value, as the reference passed in need not last until the
            // deferred call runs.
            juce::MessageManager::callAsync ([self, error] {
                if (self == nullptr)
                    return;
                // Copied to a local first, because onClose may destroy the dialog together with
                // its onJoinError. Closing comes before forwarding, so the owner handles the error
                // with the dialog already asked to go.
                auto forward = self->onJoinError;
                if (self->onClose)
                    self->onClose();
                if (forward)
                    forward (error);
            });
        };
    };
    return *launcher;
}

//==============================================================================
SettingsModal::Row* SettingsModal::findRow (const juce::String& title) const
{
    if (page != nullptr)
        for (auto* row : page->rows)
            if (row->title == title)
                return row;
    return nullptr;
}

juce::String SettingsModal::describeRow (const juce::String& title) const
{
    if (auto* row = findRow (title))
        return row->value + "|" + (row->valueColour == palette::danger ? "red" : "grey");
    return {};
}

bool SettingsModal::hasRow (const juce::String& title) const
{
    return findRow (title) != nullptr;
}

juce::StringArray SettingsModal::describeRows() const
{
    juce::StringArray out;
    if (page != nullptr)
        for (auto* row : page->rows)
            if (row->isVisible())
                out.add (row->title + "|" + juce::String (row->getY()) + "|" + juce::String (row->getHeight()));
    return out;
}

juce::Component* SettingsModal::rowControl (const juce::String& title) const
{
    auto* row = findRow (title);
    return row != nullptr ? row->control : nullptr;
}

juce::String SettingsModal::describeMicNotice() const
{
    // The id check makes sure the audio helper receives an audio page. It relies on showPage
    // changing the id and the page object together, as do the similar probes below.
    return currentPage == 2 && page != nullptr ? settings::describeAudioMicNotice (*page) : juce::String();
}

void SettingsModal::pressMicSettingsButton()
{
    if (currentPage == 2 && page != nullptr)
        settings::pressAudioMicButton (*page);
}

juce::String SettingsModal::describeAudioDevices() const
{
    return currentPage == 2 && page != nullptr ? settings::describeAudioPageDevices (*page) : juce::String();
}

juce::String SettingsModal::describeAudioNotice() const
{
    return currentPage == 2 && page != nullptr ? settings::describeAudioPageNotice (*page) : juce::String();
}

bool SettingsModal::isAccountMarkVisible()
{
    auto* target = currentPage == 0 && page != nullptr ? page->scrollTarget() : nullptr;
    if (target == nullptr)
        return false;
    // The target counts as visible when its full width and its top 60 pixels, or all of a shorter
    // one, lie inside the view. One 200 high at y 500 needs 500 to 560 to be showing.
    const auto top = target->getBounds().withHeight (juce::jmin (target->getHeight(), 60));
    return viewport.getViewArea().contains (top);
}

void SettingsModal::pickPhotoFile (const juce::File& file)
{
    if (currentPage == 1 && page != nullptr)
        settings::pickPhotoFile (*page, file);
}

juce::String SettingsModal::describePhotoControl() const
{
    return currentPage == 1 && page != nullptr ? settings::describePhotoControl (*page) : juce::String();
}

SocialLinksEditor* SettingsModal::socialLinksEditor() const
{
    return currentPage == 1 && page != nullptr ? settings::socialLinksEditorOf (*page) : nullptr;
}

juce::StringArray SettingsModal::describeRecentMembers() const
{
    return currentPage == 0 && page != nullptr ? account::describeRecentMembers (*page) : juce::StringArray();
}

juce::StringArray SettingsModal::describeRecentRows() const
{
    return currentPage == 0 && page != nullptr ? account::describeRecentRows (*page) : juce::StringArray();
}

void SettingsModal::openRecentMemberProfile (const juce::String& userId)
{
    if (currentPage == 0 && page != nullptr)
        account::openRecentMemberProfile (*page, userId);
}

void SettingsModal::clickRecentRate (const juce::String& name)
{
    if (currentPage == 0 && page != nullptr)
        account::clickRecentRate (*page, name);
}

ReviewPickPopover* SettingsModal::recentReviewPopover() const
{
    return currentPage == 0 && page != nullptr ? account::recentReviewPopover (*page) : nullptr;
}

juce::String SettingsModal::describeAccountErrors() const
{
    return currentPage == 0 && page != nullptr ? account::describeAccountErrors (*page) : juce::String();
}

juce::StringArray SettingsModal::describeSanctions() const
{
    return currentPage == 0 && page != nullptr ? account::describeSanctions (*page) : juce::StringArray();
}

} // namespace ravu::ui
