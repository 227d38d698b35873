/*
 * Shows the join requests for the current room as rows with accept and decline buttons, above a
 * line of advice. The store is the only source: a change to the room or the requests posts a
 * rebuild, which replaces all the rows and then tells the host that the height may differ. Rows
 * keep no state across a rebuild, and the answer buttons talk to the room controller instead of
 * editing the list.
 */
#include "ui/modals/JoinRequestList.h"

#include "core/model/DisplayName.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

JoinRequestList::JoinRequestList (core::RavuCore& c) : core (c)
{
    core.appStore().addListener (this);
    rebuild();
}

JoinRequestList::~JoinRequestList()
{
    // Ended first, so a rebuild already posted finds the token dead and leaves the list alone.
    alive.end();
    core.appStore().removeListener (this);
    rows.clear();
}

int JoinRequestList::preferredHeight() const
{
    // 6 px above and below the rows and 38 for the line and the hint: three rows give 182, the
    // last ending at 138 and the line at 144. Empty, a 41 px text takes the rows' place.
    return rows.isEmpty() ? 91 : rows.size() * 44 + 50;
}

bool JoinRequestList::isRoomFull() const
{
    const auto& room = core.appStore().state().currentRoom;
    // Without a current room the answer is no.
    return room.has_value() && room->memberCount >= room->capacity;
}

void JoinRequestList::storeChanged (core::AppStore::Change change)
{
    // The room matters as well as the requests: its id selects the rows, and its member count
    // decides whether accepting is possible.
    if (change != core::AppStore::currentRoom && change != core::AppStore::joinRequests)
        return;
    // Later: an answer button's own click changes the store, and its row must outlive that click.
    juce::MessageManager::callAsync ([this, token = alive.token()] {
        if (token.alive())
            rebuild();
    });
}

void JoinRequestList::rebuild()
{
    rows.clear();
    const auto& state = core.appStore().state();
    if (state.currentRoom.has_value())
        for (const auto& request : state.joinRequests)
            if (request.roomId.isEmpty() || request.roomId == state.currentRoom->id)
                addAndMakeVisible (rows.add (new Row (*this, request)));
    resized();
    // The hint depends on the member count and must be redrawn even when the rows look the same.
    repaint();
    // Comes last, so a host that asks for preferredHeight here gets the height for the new rows.
    if (onLayoutChanged)
        onLayoutChanged();
}

void JoinRequestList::resized()
{
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, 6 + 44 * i, getWidth(), 44);
}

void JoinRequestList::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (rows.isEmpty())
        theme::drawTextEllipsized (g, juce::String::fromUTF8 ("새 입장 요청이 없어요"), theme::font (400, 13.0f), palette::inkTertiary,
                                   juce::Rectangle<int> (18, 6, w - 36, 41).toFloat(), juce::Justification::centredLeft);
    g.setColour (palette::line);
    g.fillRect (0, h - 38, w, 1);
    const char* hint = isRoomFull() ? "방이 가득 찼어요. 자리가 나야 수락할 수 있어요" : "거절해도 상대에게는 알리지 않아요";
    theme::drawTextEllipsized (g, juce::String::fromUTF8 (hint), theme::font (400, 12.0f), palette::inkSecondary,
                               juce::Rectangle<int> (18, h - 37, w - 36, 37).toFloat(), juce::Justification::centredLeft);
}

JoinRequestList::Row::Row (JoinRequestList& o, const core::JoinRequest& r) : AnswerRow (r.user.id, 18), request (r), owner (o)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Decided once for the row's life; a later change to the room brings new rows through rebuild.
    acceptButton.setEnabled (! owner.isRoomFull());
    auto& core = owner.core;
    const auto id = request.id;
    // Both handlers hold the core and a copy of the id instead of the row, which a rebuild
    // deletes. The controller is looked up at the press, and without one the press does nothing.
    declineButton.onPress = [&core, id] {
        if (auto* rooms = core.roomController())
            rooms->declineJoinRequest (id);
    };
    acceptButton.onPress = [&core, id] {
        if (auto* rooms = core.roomController())
            rooms->acceptJoinRequest (id, [] (auto) {});
    };
}

void JoinRequestList::Row::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // true counts the child components too, so the highlight stays while the pointer is over the
    // buttons.
    if (isMouseOverOrDragging (true))
    {
        g.setColour (palette::rowHover);
        g.fillRoundedRectangle (juce::Rectangle<int> (9, 0, w - 18, h).toFloat(), 6.0f);
    }
    const auto& user = request.user;
    const auto name = core::displayName (user);
    // The room between x 59 and 9 px before the decline button, never below zero: a button at 200
    // leaves 132.
    const float textWidth = (float) juce::jmax (0, declineButton.getX() - 9 - 59);
    theme::drawTextEllipsized (g, name, theme::emojiFont (600, 13.0f), palette::ink, { 59.0f, 6.0f, textWidth, 17.0f },
                               juce::Justification::centredLeft);
    // A part that is absent and one that is empty both read as "other".
    auto line = partLabel (user.part.value_or ("other").isEmpty() ? juce::String ("other") : user.part.value_or ("other"));
    if (request.viaInvite)
        line += juce::String::fromUTF8 (" · 초대받음");
    theme::drawTextEllipsized (g, line, theme::font (400, 12.0f), palette::inkSecondary, { 59.0f, 26.0f, textWidth, 16.0f },
                               juce::Justification::centredLeft);
}

// A release after a drag is not taken as a click, and presses on the buttons go to them, not to
// the row.
void JoinRequestList::Row::mouseUp (const juce::MouseEvent& e)
{
    // Copies are passed and called: showing the profile closes the popover, which deletes this list.
    if (auto open = owner.onOpenProfile; open && ! e.mouseWasDraggedSinceMouseDown())
        open (core::UserPublic (request.user));
}

} // namespace ravu::ui
