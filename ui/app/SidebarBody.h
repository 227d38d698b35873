#pragma once

#include "core/app/HomeController.h"
#include "ui/app/Sidebar.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Icons.h"

#include <map>
#include <vector>

namespace ravu::ui
{

enum class SidebarRowKind
{
    nav,
    sectionHeader,
    separator,
    currentRoom,
    noRoom,
    friendActive,
    friendOffline,
    offlineHeader,
    compactAction,
    invite
};

/** One row of the sidebar's body, rebuilt from the store on every rebuild. */
struct SidebarRow
{
    SidebarRowKind kind = SidebarRowKind::nav;
    juce::Rectangle<int> bounds;
    juce::String title;
    juce::String subtitle;
    Icon icon = Icon::home;
    bool selected = false;
    bool dot = false;
    bool expanded = false;
    bool hasSecondary = false;
    juce::String partId = "other";
    juce::String userId;
    juce::Rectangle<int> secondaryBounds;
    std::function<void()> onClick;
    std::function<void()> onSecondary;
    float chevronRotation = 0.0f;
    bool clipped = false;
    juce::Rectangle<int> clip;
    int rightInset = 0;

    juce::Rectangle<int> visibleArea() const { return clipped ? clip : bounds; }
};

/** How a friend's invite button reads for the home controller's invite state at nowMs (the
    scheduler's clock): "초대", or "취소" counting down the seconds until the invitation goes
    (at least 1), or the inert "초대됨". */
struct InviteButtonLook
{
    juce::String text, tooltip;
    bool pending = false, inert = false;
};
InviteButtonLook inviteButtonLook (const core::HomeController::InviteState& state, int64_t nowMs);

/** The sidebar's scrolling list: navigation, the current room, received invitations and the
    friends, each section folding with its panel, only icon entries in the compact sidebar. It
    keeps the answer and invite buttons of its rows across rebuilds while their key is shown.
    Row actions are posted to the message loop and run only while the body exists. Message
    thread only. */
class Sidebar::Body : public juce::Component
{
public:
    explicit Body (Sidebar& owner);
    ~Body() override;

    void rebuild();
    int contentHeight = 0;

    struct Hit
    {
        int row = -1;
        bool secondary = false;
    };
    Hit hitTestRow (juce::Point<int> p) const;
    void clearHover();

    bool roomsExpanded = true;
    bool friendsExpanded = true;
    bool offlineExpanded = false;

    struct SectionResult
    {
        int visible = 0, full = 0;
        float rotation = 0.0f;
        juce::Rectangle<int> band;
    };
    SectionResult rooms, friends, offline;

    const std::vector<SidebarRow>& getRows() const { return rows; }
    Button* inviteButtonFor (const juce::String& userId) const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    struct InviteButtons
    {
        std::unique_ptr<Button> accept, decline;
    };

    SidebarRow& add (SidebarRowKind kind, int x, int y, int width, int height, const juce::String& title);
    SectionResult applySectionFold (size_t firstRow, int top, int fullHeight, float progress);
    void updateInviteButton (const core::Friend& f, SidebarRow& row, int width);
    void placeButtons (const std::map<juce::String, SidebarRow*>& owners);
    void post (std::function<void()> action);
    void paintRow (juce::Graphics& g, const SidebarRow& row, bool hovered, bool hoverSecondary, float alpha, bool atRest);

    Sidebar& owner;
    std::vector<SidebarRow> rows;
    int hoverIndex = -1;
    bool hoverSecondary = false;
    std::map<juce::String, InviteButtons> inviteAnswers; // by invitation id
    std::map<juce::String, std::unique_ptr<Button>> friendInvites; // by user id
};

} // namespace ravu::ui
