/*
 * Collects a new room's settings and sends them through the home controller. Body places the
 * controls and paints the labels, counters and hints around them from the same vertical
 * arithmetic, so a position changed in one must change in the other and in contentHeight. Text
 * edits and the two choices end in updateSubmitButton, which brings the button, the entry block
 * and the height in line with the state. submit holds busy until the reply comes and shows a
 * failure in the footer.
 */
#include "ui/modals/CreateRoomModal.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "ui/modals/DialogTexts.h"
#include "ui/modals/RoomSettingsModal.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

using core::text::utf8;

// The modal's 460 less the 18 px that Body leaves on each side, so contentHeight can measure the
// hint before the body is laid out.
constexpr int hintWidth = 424;

void drawHint (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setFont (theme::font (400, 12.0f));
    g.setColour (palette::inkTertiary);
    g.drawFittedText (text, area, juce::Justification::topLeft, 3, 1.0f);
}

void drawCounter (juce::Graphics& g, const TextInput& input, int limit, juce::Rectangle<int> area)
{
    g.setFont (theme::font (400, 12.0f));
    g.setColour (palette::inkTertiary);
    g.drawText (juce::String (input.getText().length()) + " / " + juce::String (limit), area,
                juce::Justification::centredRight, false);
}

} // namespace

CreateRoomModal::CreateRoomModal (core::RavuCore& c)
    : Modal (utf8 ("새 합주실"), 460), core (c)
{
    showClose = false;
    titleInput.setMaxLength (30);
    introInput.setMaxLength (80);
    visibilityChoice.setOptions ({ "public", "private" }, { utf8 ("공개"), utf8 ("비공개") });
    visibilityChoice.setSelectedId ("public");
    entryChoice.setOptions ({ "instant", "approval" }, { utf8 ("바로 입장"), utf8 ("방장 승인") });
    entryChoice.setSelectedId ("instant");
    fillCapacityOptions (capacitySelect, 0);
    capacitySelect.setSelectedIdQuietly ("6");

    for (auto* child : std::initializer_list<juce::Component*> { &titleInput, &introInput, &visibilityChoice, &entryChoice,
                                                                 &capacitySelect, &footer })
        body.addAndMakeVisible (child);
    footer.setButtons ({ &cancelButton, &createButton });

    // The handlers go on after the initial selections above, so those cannot reach
    // updateSubmitButton before the content is set. A text edit also clears the failure left by
    // the last attempt.
    const auto edited = [this] {
        footer.setMessage ({}, palette::danger);
        updateSubmitButton();
    };
    titleInput.onChange = edited;
    introInput.onChange = edited;
    titleInput.onReturn = [this] { submit(); };
    visibilityChoice.onChange = [this] { updateSubmitButton(); };
    entryChoice.onChange = [this] { updateSubmitButton(); };
    cancelButton.onPress = [this] { if (onClose) onClose(); };
    createButton.onPress = [this] { submit(); };

    setContent (&body, contentHeight() + 57);
    updateSubmitButton();
}

CreateRoomModal::~CreateRoomModal()
{
    // A reply that comes after this point must not run its handler, which captures this.
    alive.end();
}

juce::String CreateRoomModal::visibilityHint() const
{
    return utf8 (isPublic() ? "공개 방 목록에 보이고 누구나 들어올 수 있어요"
                                : "목록에 보이지 않아요. 방을 만들면 나오는 입장 코드로만 들어올 수 있어요");
}

// Follows Body::resized: the capacity select's bottom plus 18. With an 18 px hint a public room
// gives 444, its select spanning 394 to 426; a private one lacks the 95 px entry block and gives
// 349.
int CreateRoomModal::contentHeight() const
{
    return (isPublic() ? 426 : 331) + hintTextHeight (visibilityHint(), hintWidth);
}

core::RoomCreate CreateRoomModal::record() const
{
    core::RoomCreate r;
    r.type = isPublic() ? "public" : "private";
    // A private room leaves entryMode at its default, whatever entryChoice held when it was
    // hidden.
    if (isPublic())
        r.entryMode = entryChoice.getSelectedId();
    r.title = core::text::trim (titleInput.getText());
    r.description = core::text::trim (introInput.getText());
    r.capacity = capacitySelect.getSelectedId().getIntValue();
    return r;
}

void CreateRoomModal::updateSubmitButton()
{
    createButton.setButtonText (utf8 (busy ? "만드는 중…" : "방 만들기"));
    // Spaces alone count as no title, the same test submit makes. busy changes only the label;
    // submit itself turns a second press away.
    createButton.setInert (core::text::trim (titleInput.getText()).isEmpty());
    entryChoice.setVisible (isPublic());
    // The entry block comes and goes above the capacity and the footer: the card's bottom stays,
    // so that they stay under the pointer and the old places above fall on the card, not beside it.
    setContentHeightKeepingBottom (contentHeight() + 57);
    // Called outright because JUCE runs resized only when a size changes, while the blocks may
    // have moved and the button's label may have a new width.
    body.resized();
    body.repaint();
    footer.resized();
}

void CreateRoomModal::submit()
{
    if (busy || core::text::trim (titleInput.getText()).isEmpty())
        return;
    auto* home = core.homeController();
    if (home == nullptr)
    {
        core::AppLog::write ("ui", "create room: no home controller");
        return;
    }
    // Set before the call, so that even a reply delivered within createRoom would leave it false
    // in the end.
    busy = true;
    updateSubmitButton();
    home->createRoom (record(), core::whileAlive<core::RoomDetail> (alive, [this] (core::Result<core::RoomDetail> r) {
        busy = false;
        // alreadyInRoom gets its own words because errorText would give it the general failure
        // line.
        if (! r.ok())
            footer.setMessage (r.error.code == core::ErrorCode::alreadyInRoom ? utf8 ("이미 다른 방에 있어요")
                                                                               : errorText (r.error.code),
                               palette::danger);
        updateSubmitButton();
    }));
}

void CreateRoomModal::Body::resized()
{
    const int w = getWidth() - 36;
    const int h = hintTextHeight (owner.visibilityHint(), w);
    owner.titleInput.setBounds (18, 39, w, 32);
    owner.introInput.setBounds (18, 110, w, 55);
    owner.visibilityChoice.setBounds (18, 204, w, 32);
    // The capacity label's y: 18 px below the hint for a private room, 95 px further down for a
    // public one.
    int next = h + 260;
    if (owner.isPublic())
    {
        owner.entryChoice.setBounds (18, h + 281, w, 32);
        next = h + 355;
    }
    owner.capacitySelect.setBounds (18, next + 21, 120, 32);
    owner.footer.setBounds (0, getHeight() - 57, getWidth(), 57);
}

void CreateRoomModal::Body::paint (juce::Graphics& g)
{
    const int w = getWidth() - 36;
    const int h = hintTextHeight (owner.visibilityHint(), w);
    // The limits given to drawCounter must equal those set in the constructor. Each control starts
    // 21 px below its label's top, as with 18 and 39 here.
    drawFieldLabel (g, utf8 ("방 이름"), { 18, 18, w, 15 }, {});
    drawCounter (g, owner.titleInput, 30, { 18, 18, w, 15 });
    drawFieldLabel (g, utf8 ("소개"), { 18, 89, w, 15 }, utf8 ("· 선택"));
    drawCounter (g, owner.introInput, 80, { 18, 89, w, 15 });
    drawFieldLabel (g, utf8 ("공개 설정"), { 18, 183, w, 15 }, {});
    drawHint (g, owner.visibilityHint(), { 18, 242, w, h });
    int next = h + 260;
    if (owner.isPublic())
    {
        drawFieldLabel (g, utf8 ("입장 방식"), { 18, h + 260, w, 15 }, {});
        drawHint (g, utf8 (owner.entryChoice.getSelectedId() == "approval" ? "들어오려는 사람이 입장 요청을 보내고, 방장이 수락하면 들어와요"
                                                                              : "누구든 입장 버튼을 누르면 바로 들어와요"),
                  { 18, h + 319, w, 18 });
        next = h + 355;
    }
    drawFieldLabel (g, utf8 ("최대 인원"), { 18, next, w, 15 }, {});
}

} // namespace ravu::ui
