#include "ui/modals/RoomSettingsModal.h"

#include "core/base/Text.h"
#include "ui/modals/DialogTexts.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

constexpr int maxNameLength = 30;
constexpr int maxIntroLength = 80;
constexpr int textWidth = 424;

const juce::String& approvalText()
{
    static const auto text = juce::String::fromUTF8 ("요청이 오면 방장이 수락해야 들어와요. 거절해도 상대에게는 알리지 않아요");
    return text;
}

using core::text::utf8;

} // namespace

void fillCapacityOptions (Select& select, int capacity)
{
    juce::StringArray ids, labels;
    for (int k = 2; k <= 6; ++k)
        ids.add (juce::String (k)), labels.add (juce::String (k) + utf8 ("명"));
    if (capacity >= 7)
        ids.add (juce::String (capacity)), labels.add (juce::String (capacity) + utf8 ("명"));
    select.setOptions (ids, labels);
    if (capacity >= 7)
        select.setOptionDisabled (juce::String (capacity), true);
}

RoomSettingsModal::RoomSettingsModal (core::RavuCore& c)
    : Modal (utf8 ("방 설정"), 460), core (c)
{
    if (const auto& current = core.appStore().state().currentRoom)
        room = *current;

    nameInput.setMaxLength (maxNameLength);
    introInput.setMaxLength (maxIntroLength);
    nameInput.setText (room.title, false);
    introInput.setText (room.description, false);

    visibilityChoice.setOptions ({ "public", "private" }, { utf8 ("공개"), utf8 ("비공개") });
    visibilityChoice.setSelectedId (room.type);
    entryChoice.setOptions ({ "instant", "approval" }, { utf8 ("바로 입장"), utf8 ("방장 승인") });
    entryChoice.setSelectedId (roomEntryMode());

    fillCapacityOptions (capacitySelect, room.capacity);
    for (int k = 2; k <= 6; ++k)
        if (k < room.memberCount)
            capacitySelect.setOptionDisabled (juce::String (k), true);
    capacitySelect.setSelectedIdQuietly (juce::String (room.capacity));

    for (auto* child : std::initializer_list<juce::Component*> { &nameInput, &introInput, &visibilityChoice, &entryChoice,
                                                                 &capacitySelect, &closeButton, &footer })
        body.addAndMakeVisible (child);
    footer.setButtons ({ &cancelButton, &saveButton });
    closeButton.setConfirm (utf8 ("한 번 더 누르면 방을 닫아요"), false);

    const auto edited = [this] { footer.setMessage ({}, palette::danger); refresh(); };
    nameInput.onChange = edited;
    introInput.onChange = edited;
    visibilityChoice.onChange = [this] { refresh(); };
    entryChoice.onChange = [this] { refresh(); };
    capacitySelect.onChange = [this] (const juce::String&) { refresh(); };
    cancelButton.onPress = [this] { if (onClose) onClose(); };
    saveButton.onPress = [this] { save(); };
    closeButton.onLabelChange = [this] { body.resized(); body.repaint(); };
    closeButton.onPress = [this] { closeRoom(); };

    setContent (&body, bodyHeight() + 57);
    refresh();
}

RoomSettingsModal::~RoomSettingsModal()
{
    liveness.end();
}

bool RoomSettingsModal::hasChanges() const
{
    if (core::text::trim (nameInput.getText()) != room.title || core::text::trim (introInput.getText()) != room.description)
        return true;
    if (visibilityChoice.getSelectedId() != room.type)
        return true;
    if (isPublic() && entryChoice.getSelectedId() != roomEntryMode())
        return true;
    return capacitySelect.getSelectedId().getIntValue() != room.capacity;
}

juce::String RoomSettingsModal::visibilityText() const
{
    if (isPublic())
        return utf8 ("공개 방 목록에 보이고 누구나 찾아 들어올 수 있어요");
    if (room.inviteCode.has_value() && room.inviteCode->isNotEmpty())
        return utf8 ("목록에서 사라져요. 입장 코드 ") + *room.inviteCode + utf8 ("로만 들어올 수 있어요");
    return utf8 ("목록에서 사라져요. 저장하면 나오는 입장 코드로만 들어올 수 있어요");
}

int RoomSettingsModal::bodyHeight() const
{
    return hintTextHeight (visibilityText(), textWidth) + (isPublic() ? hintTextHeight (approvalText(), textWidth) + 337 : 260)
         + (room.memberCount < 3 ? 134 : 158);
}

void RoomSettingsModal::refresh()
{
    saveButton.setInert (! hasChanges() || core::text::trim (nameInput.getText()).isEmpty() || saving);
    entryChoice.setVisible (isPublic());
    // The entry block comes and goes above the capacity, "방 닫기" and the footer: the card's
    // bottom stays, so that they stay under the pointer.
    setContentHeightKeepingBottom (bodyHeight() + 57);
    body.resized();
    body.repaint();
    footer.resized();
}

void RoomSettingsModal::save()
{
    const auto name = core::text::trim (nameInput.getText());
    if (saving || ! hasChanges() || name.isEmpty())
        return;

    core::RoomPatch patch;
    if (name != room.title)
        patch.title = name;
    const auto intro = core::text::trim (introInput.getText());
    if (intro != room.description)
        patch.description = intro;
    const auto type = visibilityChoice.getSelectedId();
    if (type != room.type)
    {
        patch.type = type;
        patch.changesEntryMode = true;
        if (type == "public")
            patch.entryMode = entryChoice.getSelectedId();
    }
    else if (type == "public" && entryChoice.getSelectedId() != roomEntryMode())
    {
        patch.changesEntryMode = true;
        patch.entryMode = entryChoice.getSelectedId();
    }
    const int capacity = capacitySelect.getSelectedId().getIntValue();
    if (capacity != room.capacity)
        patch.capacity = capacity;

    auto* rooms = core.roomController();
    if (rooms == nullptr)
        return showError (core::ErrorCode::unknown, true);
    saving = true;
    refresh();
    const auto token = liveness.token();
    rooms->updateRoom (patch, [this, token] (core::Result<core::RoomDetail> result) {
        if (! token.alive())
            return;
        saving = false;
        if (result.ok())
        {
            if (onClose)
                onClose();
            return;
        }
        showError (result.error.code, true);
        refresh();
    });
}

void RoomSettingsModal::closeRoom()
{
    auto* rooms = core.roomController();
    if (rooms == nullptr)
        return showError (core::ErrorCode::unknown, false);
    const auto token = liveness.token();
    rooms->closeRoom ([this, token] (core::Result<core::Done> result) {
        if (token.alive() && ! result.ok())
            showError (result.error.code, false);
    });
}

void RoomSettingsModal::showError (core::ErrorCode code, bool whileSaving)
{
    const auto text = whileSaving && code == core::ErrorCode::capacityBelowMembers
                        ? utf8 ("지금 인원보다 적게는 줄일 수 없어요")
                        : errorText (code);
    footer.setMessage (text, palette::danger);
}

int RoomSettingsModal::capacityY() const
{
    const int c = body.getWidth() > 36 ? body.getWidth() - 36 : textWidth;
    const int v = hintTextHeight (visibilityText(), c);
    const int e = hintTextHeight (approvalText(), c);
    return isPublic() ? v + e + 337 : v + 260;
}

void RoomSettingsModal::Body::resized()
{
    auto& o = owner;
    const int w = getWidth(), c = w - 36;
    const int v = hintTextHeight (o.visibilityText(), c);
    o.nameInput.setBounds (18, 39, c, 32);
    o.introInput.setBounds (18, 110, c, 55);
    o.visibilityChoice.setBounds (18, 204, c, 32);
    o.entryChoice.setBounds (18, v + 281, c, 32);
    const int y = o.capacityY();
    o.capacitySelect.setBounds (18, y + 21, 120, 32);
    const int s = y + (o.room.memberCount > 2 ? 95 : 71);
    const int bw = o.closeButton.preferredWidth();
    o.closeButton.setBounds (w - bw - 18, s + 16, bw, 32);
    o.footer.setBounds (0, getHeight() - 57, w, 57);
}

void RoomSettingsModal::Body::paint (juce::Graphics& g)
{
    auto& o = owner;
    const int w = getWidth(), c = w - 36;
    const auto counter = [&] (int length, int limit, int y) {
        g.setColour (palette::inkTertiary);
        g.setFont (theme::font (400, 12.0f));
        g.drawText (juce::String (length) + " / " + juce::String (limit), 18, y, c, 15, juce::Justification::centredRight, false);
    };
    const auto hint = [&] (const juce::String& text, int y, int h) {
        g.setColour (palette::inkTertiary);
        g.setFont (theme::font (400, 12.0f));
        g.drawFittedText (text, 18, y, c, h, juce::Justification::topLeft, 3, 1.0f);
    };

    drawFieldLabel (g, utf8 ("방 이름"), { 18, 18, c, 15 }, {});
    counter (o.nameInput.getText().length(), maxNameLength, 18);
    drawFieldLabel (g, utf8 ("소개"), { 18, 89, c, 15 }, utf8 ("· 선택"));
    counter (o.introInput.getText().length(), maxIntroLength, 89);
    drawFieldLabel (g, utf8 ("공개 설정"), { 18, 183, c, 15 }, {});
    const int v = hintTextHeight (o.visibilityText(), c);
    hint (o.visibilityText(), 242, v);
    if (o.isPublic())
    {
        drawFieldLabel (g, utf8 ("입장 방식"), { 18, v + 260, c, 15 }, {});
        hint (o.entryChoice.getSelectedId() == "approval" ? approvalText() : utf8 ("누구든 입장 버튼을 누르면 바로 들어와요"),
              v + 319, hintTextHeight (approvalText(), c));
    }
    const int y = o.capacityY();
    drawFieldLabel (g, utf8 ("최대 인원"), { 18, y, c, 15 }, {});
    const bool note = o.room.memberCount > 2;
    if (note)
        hint (utf8 ("지금 ") + juce::String (o.room.memberCount) + utf8 ("명이 있어서 그보다 적게는 줄일 수 없어요"), y + 59, 18);
    const int s = y + (note ? 95 : 71);
    g.setColour (palette::line);
    g.fillRect (0, s, w, 1);
    g.setColour (palette::ink);
    g.setFont (theme::font (500, 14.0f));
    g.drawText (utf8 ("방 닫기"), 18, s + 12, w - 186, 17, juce::Justification::centredLeft, false);
    theme::drawTextEllipsized (g, utf8 ("멤버 모두 홈으로 돌아가고 방이 목록에서 사라져요"), theme::font (400, 12.0f),
                               palette::inkSecondary,
                               juce::Rectangle<int> (18, s + 32, juce::jmax (0, o.closeButton.getX() - 36), 18).toFloat(),
                               juce::Justification::centredLeft);
}

} // namespace ravu::ui
