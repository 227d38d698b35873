/*
 * Runs the dialog that lists received friend requests above a field for sending one by id. Typing
 * updates the request button and clears the old status; send() checks the id and hands it to the
 * home controller, and requestFinished() turns the answer into status text. A friendRequests
 * change in the store leads to rebuildRequests(), which creates the rows anew. Changes in rows or
 * status go through relayout(), which sizes the card from contentHeight() and then places the
 * parts. contentHeight(), listHeight() and layoutContent() share the same measurements and must be
 * changed together.
 */
#include "ui/modals/AddFriendModal.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "ui/modals/DialogTexts.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Parts.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui
{
namespace
{

using core::text::utf8;

constexpr int textWidth = 304;
constexpr int maxIdLength = 16;

int roundEven (double v) { return (int) std::nearbyint (v); }

} // namespace

// Recovers the line count from the measured block, whose last line carries no leading. With a font
// 16 high and lines of 19.5, the leading is 3.5; a block of 35.5 plus 3.5, divided by 19.5, gives
// 2 lines and a height of 39. Empty text still counts as one line.
int wrappedLinesHeight (const juce::String& text, const juce::Font& font, int width, float lineHeight)
{
    const float leading = std::max (0.0f, lineHeight - font.getHeight());
    const float block = theme::textBlockHeight (text, font, (float) width, lineHeight);
    const int lines = std::max (1, roundEven ((block + leading) / (leading + font.getHeight())));
    return roundEven (lines * lineHeight);
}

AddFriendModal::AddFriendModal (core::RavuCore& c)
    : Modal (utf8 ("친구 추가"), 340), core (c)
{
    description.setStyle (400, 13.0f, palette::inkSecondary);
    description.lineHeight = 19.5f;
    description.ellipsis = false;
    description.justification = juce::Justification::topLeft;
    status.setStyle (400, 12.0f, palette::inkSecondary);
    status.lineHeight = 14.0f;
    status.ellipsis = false;
    status.justification = juce::Justification::topLeft;

    idInput.setFont (14.0f, 400);
    idInput.setMaxLength (maxIdLength);
    idInput.transform = [] (const juce::String& text) { return text.toLowerCase(); };
    idInput.onChange = [this] {
        refreshRequestButton();
        if (status.isVisible())
        {
            status.setText ({});
            status.setStyle (400, 12.0f, palette::inkSecondary);
            status.setVisible (false);
            relayout();
        }
    };
    // Return also ends an input method composition, as when typing Hangul, and must not send a
    // half-composed id.
    idInput.onReturn = [this] {
        if (! idInput.isImeComposing())
            send();
    };

    content.addAndMakeVisible (description);
    content.addAndMakeVisible (idInput);
    content.addChildComponent (status);
    content.addAndMakeVisible (footer);
    footer.setButtons ({ &cancelButton, &requestButton });
    // A press with an empty id still has to reach send(), which then shows the hint asking for
    // one.
    requestButton.clickableWhenInert = true;
    cancelButton.onPress = [this] { if (onClose) onClose(); };
    requestButton.onPress = [this] { send(); };

    core.appStore().addListener (this);
    // No rows exist yet, so this first height covers the form alone; rebuildRequests() then adds
    // the rows and corrects it.
    setContent (&content, contentHeight());
    rebuildRequests();
    refreshRequestButton();
}

AddFriendModal::~AddFriendModal()
{
    // Ends the token first, so that rebuilds already queued and answers still on their way find it
    // dead and leave the dialog alone.
    alive.end();
    core.appStore().removeListener (this);
}

// "  @@Mina " becomes "Mina". Case is left as it is; the field's transform does the lowering while
// typing.
juce::String AddFriendModal::normaliseId (const juce::String& typed)
{
    auto id = typed.trim();
    while (id.startsWithChar ('@'))
        id = id.substring (1);
    return id;
}

void AddFriendModal::storeChanged (core::AppStore::Change change)
{
    if (change != core::AppStore::friendRequests)
        return;
    // Later: an answer button's own click changes the store, and its row must outlive that click.
    juce::MessageManager::callAsync ([this, token = alive.token()] {
        // The token is tested before any member is touched, because the dialog may be gone by the
        // time the message runs.
        if (token.alive())
            rebuildRequests();
    });
}

void AddFriendModal::refreshRequestButton()
{
    requestButton.setInert (normaliseId (idInput.getText()).isEmpty());
    footer.resized();
}

void AddFriendModal::send()
{
    const auto id = normaliseId (idInput.getText());
    if (id.isEmpty())
    {
        status.setText (utf8 ("아이디를 입력해 주세요"));
        status.setStyle (400, 12.0f, palette::danger);
        status.setVisible (true);
        relayout();
        return;
    }
    auto* home = core.homeController();
    if (home == nullptr)
    {
        showStatus (errorText (core::ErrorCode::unknown), true);
        return;
    }
    home->sendFriendRequest (id, core::whileAlive<juce::String> (alive, [this, id] (core::Result<juce::String> r) {
        requestFinished (id.toLowerCase(), std::move (r));
    }));
}

// A failed request leaves the typed id in the field, so it can be sent again. An error code with
// an empty text hides the status line.
void AddFriendModal::requestFinished (const juce::String& id, core::Result<juce::String> r)
{
    if (! r.ok())
    {
        const auto text = friendRequestErrorText (r.error.code);
        status.setText (text);
        status.setStyle (400, 12.0f, palette::danger);
        status.setVisible (text.isNotEmpty());
        relayout();
        return;
    }
    // A successful answer can still be a refusal: "not_found" and "self" keep the id and are shown
    // in the danger colour. A missing value is treated as an empty result.
    const auto result = r.value.value_or (juce::String());
    if (result == "sent" || result == "accepted")
        idInput.setText ({}, false);
    refreshRequestButton();
    showStatus (friendRequestResultText (result, id), result == "not_found" || result == "self");
}

void AddFriendModal::showStatus (const juce::String& text, bool isError)
{
    status.setText (text);
    status.setStyle (400, 12.0f, isError ? palette::danger : palette::inkSecondary);
    status.setVisible (text.isNotEmpty());
    relayout();
}

// 47 pixels for heading and margins plus 49.5 a row: one request gives 96, two give 146, none
// gives 0.
int AddFriendModal::listHeight() const
{
    return requestRows.empty() ? 0 : roundEven (47 + 49.5 * (double) requestRows.size());
}

// The 63 is 18 above the description, 9 below it and the 36 high field; the 75 is an 18 gap and
// the 57 high footer. Without requests or status, a one-line description gives 20 + 63 + 75 = 158;
// a one-line status adds 14 + 9.
int AddFriendModal::contentHeight() const
{
    const int descH = wrappedLinesHeight (description.getText(), theme::font (400, 13.0f), textWidth, 19.5f);
    const int statusH = status.isVisible() ? wrappedLinesHeight (status.getText(), theme::font (400, 12.0f), textWidth, 14.0f) + 9 : 0;
    return listHeight() + descH + 63 + statusH + 75;
}

// Destroys the old rows together with their buttons, so it must not run inside a row button's own
// click.
void AddFriendModal::rebuildRequests()
{
    requestRows.clear();
    for (const auto& request : core.appStore().state().friendRequests)
    {
        requestRows.push_back (std::make_unique<RequestRow> (*this, request));
        content.addAndMakeVisible (*requestRows.back());
    }
    relayout();
}

void AddFriendModal::relayout()
{
    // The status line and the request rows grow or shrink the card above the footer: its bottom
    // stays, so that "요청", the id field and the rows below an answered one stay under the pointer.
    setContentHeightKeepingBottom (contentHeight());
    // Called directly because a new status text of the same height leaves the content's size
    // unchanged, and then resized() does not run.
    layoutContent();
    content.repaint();
}

void AddFriendModal::layoutContent()
{
    const int W = content.getWidth(), H = content.getHeight();
    for (size_t i = 0; i < requestRows.size(); ++i)
    {
        // Both edges are rounded rather than the height, so the half pixels do not add up down the
        // list: the first row spans 39 to 86, the second 88 to 136.
        const int top = roundEven (39 + 49.5 * (double) i);
        requestRows[i]->setBounds (9, top, W - 18, roundEven (86.5 + 49.5 * (double) i) - top);
    }
    const int listH = listHeight();
    const int descH = wrappedLinesHeight (description.getText(), theme::font (400, 13.0f), textWidth, 19.5f);
    description.setBounds (18, listH + 18, textWidth, descH);
    idInput.setBounds (18, listH + descH + 27, textWidth, 36);
    if (status.isVisible())
        status.setBounds (18, listH + descH + 72, textWidth,
                          wrappedLinesHeight (status.getText(), theme::font (400, 12.0f), textWidth, 14.0f));
    footer.setBounds (0, H - 57, W, 57);
}

void AddFriendModal::Content::resized()
{
    owner.layoutContent();
}

void AddFriendModal::Content::paint (juce::Graphics& g)
{
    const auto n = owner.requestRows.size();
    if (n == 0)
        return;
    g.setColour (palette::inkSecondary);
    g.setFont (theme::font (500, 12.0f));
    g.drawText (utf8 ("받은 요청 ") + juce::String ((int) n), juce::Rectangle<int> (18, 9, getWidth() - 36, 28),
                juce::Justification::centredLeft, true);
    g.setColour (palette::line);
    // Drawn at the height where the form begins, under the last row.
    drawHLine (g, *this, 0.0f, (float) owner.listHeight(), (float) getWidth());
}

AddFriendModal::RequestRow::RequestRow (AddFriendModal& owner, const core::FriendRequest& request)
    : AnswerRow (request.from.id, 9), requestId (request.id)
{
    name = core::displayName (request.from);
    const int part = parts::indexOf (request.from.part.value_or ("other"));
    // A missing part, or one that parts does not know, is shown with the label of "other".
    partText = parts::labelAt (part >= 0 ? part : parts::indexOf ("other"));
    auto* home = owner.core.homeController();
    // The handlers hold their own copy of the id and do not refer to the row. The answer's result
    // is not used here; the list follows the store's change instead.
    declineButton.onPress = [home, id = requestId] { if (home != nullptr) home->declineFriendRequest (id, {}); };
    acceptButton.onPress = [home, id = requestId] { if (home != nullptr) home->acceptFriendRequest (id, {}); };
}

void AddFriendModal::RequestRow::paint (juce::Graphics& g)
{
    const float ty = ((float) getHeight() - 35.5f) / 2.0f;
    // The texts start at 50, after the 9 inset, the 32 avatar and a 9 gap, and end 9 before the
    // decline button.
    const float w = (float) (declineButton.getX() - 59);
    g.setColour (palette::ink);
    g.setFont (theme::font (600, 13.0f));
    g.drawText (name, juce::Rectangle<float> (50.0f, ty, w, 16.9f), juce::Justification::centredLeft, true);
    g.setColour (palette::inkSecondary);
    g.setFont (theme::font (400, 12.0f));
    g.drawText (partText, juce::Rectangle<float> (50.0f, ty + 19.9f, w, 15.6f), juce::Justification::centredLeft, true);
}

} // namespace ravu::ui
