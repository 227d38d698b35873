/*
 * Draws the bar for the current room and the count pills in it, and turns clicks into going back
 * to the room or leaving it. Room, members and requests are read from the app store at each paint,
 * and unread chat from the jam session, so the bar caches no counts and a repaint is enough to
 * refresh it. Layout runs from right to left: resized places the leave button, titleWidth gives
 * the title what the button and counts leave over, and paint draws from the left with the same
 * measures. Arming the button changes its width, so armedChanged runs that chain again.
 */
#include "ui/screens/RoomBar.h"

#include "core/base/Text.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/TrackedDigits.h"

namespace ravu::ui
{

using core::text::utf8;

// The 16 px are 6 before the label, 4 between label and count and 6 after. The sum is rounded up
// once, so widths of 30.2 and 7.1 give 53.3 and a pill of 54. titleWidth relies on this being the
// width drawCountPill fills.
int countPillWidth (const juce::String& label, int count)
{
    const float l = theme::stringWidth (theme::font (400, 12.0f), label);
    const float c = measureTracked (theme::font (600, 12.0f), juce::String (count));
    return (int) std::ceil (l + c + 16.0f);
}

int drawCountPill (juce::Graphics& g, int x, int centreY, const juce::String& label, int count, juce::Colour fill,
                   juce::Colour labelColour)
{
    const int w = countPillWidth (label, count);
    const float top = (float) centreY - 9.5f;
    g.setColour (fill);
    g.fillRoundedRectangle ((float) x, top, (float) w, 19.0f, 5.0f);
    const auto labelFont = theme::font (400, 12.0f);
    const float lw = theme::stringWidth (labelFont, label);
    g.setColour (labelColour);
    g.setFont (labelFont);
    // The extra pixel keeps rounding from clipping the label; the count below is placed from lw
    // without it, so the 4 px gap stays as countPillWidth reckons it.
    g.drawText (label, juce::Rectangle<float> ((float) x + 6.0f, top, lw + 1.0f, 19.0f), juce::Justification::centredLeft, false);
    g.setColour (palette::ink);
    drawTracked (g, theme::font (600, 12.0f), juce::String (count), (float) x + 6.0f + lw + 4.0f, (int) top, 19);
    return w;
}

HomeScreen::RoomBar::RoomBar (HomeScreen& o) : owner (o), jamSession (o.getCore().jamSession())
{
    setTooltip (utf8 ("합주 화면으로 돌아가기"));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (leaveButton);
    // The bar's fill depends on hover over its children too, so the button's enter and exit events
    // have to repaint the bar.
    leaveButton.addMouseListener (&hover, false);
    leaveButton.setConfirm (utf8 ("한 번 더 누르면 나가요"), false);
    leaveButton.onLabelChange = [this] { armedChanged(); };
    leaveButton.onPress = [this] {
        // Leaving is posted as a later message, so the button's press callback has returned before
        // the room goes. The weak pointer turns the message into nothing if the home screen is
        // deleted first.
        juce::Component::SafePointer<HomeScreen> weak (&owner);
        juce::MessageManager::callAsync ([weak] {
            if (weak != nullptr)
                if (auto* home = weak->getCore().homeController())
                    home->leaveRoom();
        });
    };
    if (jamSession != nullptr)
        jamSession->chat().addListener (this);
}

// The session pointer taken at construction is used again here, so the session must outlive the
// bar.
HomeScreen::RoomBar::~RoomBar()
{
    if (jamSession != nullptr)
        jamSession->chat().removeListener (this);
    // The tip belongs to the home screen and may point at another component; it is hidden only
    // when it points at this button, which is about to go.
    if (owner.tip.currentTarget() == &leaveButton)
        owner.tip.hide();
}

void HomeScreen::RoomBar::armedChanged()
{
    // The armed label has another width, so the button must be placed again before the title is
    // measured against its left edge.
    resized();
    repaint();
    const auto& s = owner.getCore().appStore().state();
    const bool host = s.currentRoom.has_value() && s.me.has_value() && s.currentRoom->hostId == s.me->id;
    if (leaveButton.isArmed() && host)
        owner.tip.show (owner, leaveButton, utf8 ("돌아올 때까지 방장 자리가 비어요"), 2);
    else if (owner.tip.currentTarget() == &leaveButton)
        owner.tip.hide();
}

juce::String HomeScreen::RoomBar::countText() const
{
    const auto& room = owner.getCore().appStore().state().currentRoom;
    return room.has_value() ? juce::String ((int) room->members.size()) + " / " + juce::String (room->capacity) : juce::String();
}

int HomeScreen::RoomBar::chatCount() const
{
    return jamSession != nullptr ? jamSession->chat().unread : 0;
}

// Anyone but the host gets 0, whatever the store's list holds.
int HomeScreen::RoomBar::requestCount() const
{
    const auto& s = owner.getCore().appStore().state();
    const bool host = s.currentRoom.has_value() && s.me.has_value() && s.currentRoom->hostId == s.me->id;
    return host ? (int) s.joinRequests.size() : 0;
}

int HomeScreen::RoomBar::titleWidth() const
{
    const auto& room = owner.getCore().appStore().state().currentRoom;
    if (! room.has_value())
        return 0;
    const int countW = (int) std::ceil (measureTracked (theme::font (400, 12.0f), countText()));
    // The 27 are three gaps of 9: title to count, count to first pill, and pill to pill. paint
    // must use the same gaps.
    const int rest = countW + countPillWidth (utf8 ("새 채팅"), chatCount()) + countPillWidth (utf8 ("입장 요청"), requestCount()) + 27;
    const int natural = (int) std::ceil (theme::stringWidth (theme::font (600, 14.0f), room->title)) + 1;
    // The 36 are the 18 px left margin and 18 px kept free before the button. With the button at
    // 500 and a rest of 250, a title 300 wide gets 214, and the last pill ends at 18 + 214 + 250 =
    // 482. The button must have been placed by resized beforehand.
    return std::max (0, std::min ({ 240, natural, leaveButton.getX() - 36 - rest }));
}

void HomeScreen::RoomBar::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasClicked() && ! e.mouseWasDraggedSinceMouseDown() && owner.onReturnToRoom)
        owner.onReturnToRoom();
}

void HomeScreen::RoomBar::resized()
{
    const int b = leaveButton.preferredWidth();
    leaveButton.setBounds (getWidth() - b - 18, 13, b, 32);
}

void HomeScreen::RoomBar::paint (juce::Graphics& g)
{
    const bool over = isMouseOverOrDragging (true);
    g.fillAll (over ? palette::rowHover : palette::surface);
    g.setColour (palette::line);
    drawHLine (g, *this, 0.0f, 0.0f, (float) getWidth());

    const auto& room = owner.getCore().appStore().state().currentRoom;
    if (! room.has_value())
        return;
    const int titleW = titleWidth();
    g.setColour (palette::ink);
    g.setFont (theme::font (600, 14.0f));
    g.drawText (room->title, juce::Rectangle<int> (18, 13, titleW, 32), juce::Justification::centredLeft, true);

    const auto count = countText();
    const auto countFont = theme::font (400, 12.0f);
    // 18 px margin plus a gap of 9 after the title.
    const int countX = titleW + 27;
    g.setColour (palette::inkSecondary);
    drawTracked (g, countFont, count, (float) countX, 13, 32);

    const int chatX = countX + (int) std::ceil (measureTracked (countFont, count)) + 9;
    // 29 is the middle of the row from 13 to 45 that the title and button share.
    const int chatW = drawCountPill (g, chatX, 29, utf8 ("새 채팅"), chatCount(), palette::fill, palette::inkSecondary);
    const int requests = requestCount();
    drawCountPill (g, chatX + chatW + 9, 29, utf8 ("입장 요청"), requests, requests > 0 ? palette::accent : palette::fill,
                   requests > 0 ? palette::ink : palette::inkSecondary);
}

} // namespace ravu::ui
