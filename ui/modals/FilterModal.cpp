/*
 * Edits a working copy of the room filter and shows how many rooms it would leave. The constructor
 * fills the controls from the copy; after that, a change to a control runs readControls, which
 * rewrites the copy from all of them and recounts. reset goes the other way and sets both copy and
 * controls. A new filter field therefore needs its control handled in the constructor,
 * readControls and reset alike.
 */
#include "ui/modals/FilterModal.h"

#include "core/base/Text.h"
#include "ui/modals/DialogTexts.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

using core::text::utf8;

void drawToggleRowText (juce::Graphics& g, const juce::String& title, const juce::String& subLine, int& y, int width)
{
    // The text ends at width - 62, which leaves 18 px before the switch that Body places at width
    // - 44.
    const int w = width - 80;
    g.setColour (palette::ink);
    g.setFont (theme::font (500, 14.0f));
    g.drawText (title, juce::Rectangle<int> (18, y, w, 17), juce::Justification::centredLeft, false);
    g.setColour (palette::inkSecondary);
    g.setFont (theme::font (400, 12.0f));
    g.drawText (subLine, juce::Rectangle<int> (18, y + 20, w, 18), juce::Justification::centredLeft, false);
    y += 56;
}

FilterModal::FilterModal (core::RavuCore& c, const core::RoomFilter& current)
    : Modal (utf8 ("방 필터"), 420), core (c), filter (current)
{
    showClose = false;
    partsChoice.partIcons = true;
    partsChoice.setOptions ({ "guitar", "bass", "drums", "keys", "vocal" },
                            { utf8 ("기타"), utf8 ("베이스"), utf8 ("드럼"), utf8 ("키보드"), utf8 ("보컬") });
    latencyChoice.setOptions ({ "0", "10", "20" }, { utf8 ("전체"), utf8 ("10ms 이하"), utf8 ("20ms 이하") });
    partsChoice.setSelectedIds (filter.parts);
    // The option ids are the limits in milliseconds written as text, so 10 selects "10", and
    // readControls turns the id back into a number. "0" is the choice for all rooms.
    latencyChoice.setSelectedId (juce::String (filter.maxLatencyMs));
    openSeatsToggle.setOn (filter.hideFull, false);
    friendsToggle.setOn (filter.friendsOnly, false);

    for (auto* child : std::initializer_list<juce::Component*> { &partsChoice, &latencyChoice, &openSeatsToggle, &friendsToggle, &footer })
        body.addAndMakeVisible (child);
    footer.setButtons ({ &cancelButton, &applyButton });
    resetButton.setSize (resetButton.preferredWidth(), 19);
    setHeaderAccessory (&resetButton, 9);

    // Installed after the controls are filled: readControls reads all of them at once, and a call
    // halfway through would overwrite the filter with values not yet set.
    partsChoice.onChange = [this] { readControls(); };
    latencyChoice.onChange = partsChoice.onChange;
    openSeatsToggle.onChange = [this] (bool) { readControls(); };
    friendsToggle.onChange = openSeatsToggle.onChange;
    resetButton.onPress = [this] { reset(); };
    cancelButton.onPress = [this] { if (onClose) onClose(); };
    applyButton.onPress = [this] { apply(); };

    // Two 56 px rows from y 184 end at 296; the footer's 57 makes 353.
    setContent (&body, 353);
    updateMatchCount();
}

// Reads the store afresh at each call, so the count follows the public list as it stands now.
// Without a signed-in user the id in the context is empty.
int FilterModal::matchCount() const
{
    const auto& s = core.appStore().state();
    core::RoomFilterContext context;
    context.myId = s.me.has_value() ? s.me->id : juce::String();
    context.myRttMs = s.myRttMs;
    context.latencyCoefficient = s.latencyCoefficient;
    return core::countMatching (s.publicRooms, filter, context);
}

void FilterModal::readControls()
{
    filter.parts = partsChoice.getSelectedIds();
    filter.maxLatencyMs = latencyChoice.getSelectedId().getIntValue();
    filter.hideFull = openSeatsToggle.isOn();
    filter.friendsOnly = friendsToggle.isOn();
    updateMatchCount();
}

void FilterModal::updateMatchCount()
{
    const int n = matchCount();
    applyButton.setButtonText (n <= 0 ? utf8 ("맞는 방이 없어요") : utf8 ("방 ") + juce::String (n) + utf8 ("개 보기"));
    applyButton.setInert (n <= 0);
    resetButton.setInert (filter.isEmpty());
    // The label's length changes with the count, so the footer has to place its buttons again.
    footer.resized();
}

void FilterModal::reset()
{
    if (filter.isEmpty())
        return;
    // The copy is cleared directly, so the result does not rest on the setters below calling back.
    filter = {};
    partsChoice.setSelectedIds ({});
    latencyChoice.setSelectedId ("0");
    openSeatsToggle.setOn (false, true);
    friendsToggle.setOn (false, true);
    updateMatchCount();
}

void FilterModal::apply()
{
    // Counted again, since the store's list may have changed after the button was last updated.
    // Closing the dialog is left to onApply.
    if (matchCount() != 0 && onApply)
        onApply (filter);
}

void FilterModal::Body::resized()
{
    const int W = getWidth(), w = W - 36;
    owner.partsChoice.setBounds (18, 39, w, 32);
    owner.latencyChoice.setBounds (18, 134, w, 32);
    // Each switch sits 11 px below the top of its painted row: the rows start at 184 and 240, the
    // switches at 195 and 251. Moving one means moving the other.
    owner.openSeatsToggle.setBounds (W - 44, 195, 26, 16);
    owner.friendsToggle.setBounds (W - 44, 251, 26, 16);
    owner.footer.setBounds (0, getHeight() - 57, W, 57);
}

void FilterModal::Body::paint (juce::Graphics& g)
{
    const int W = getWidth(), w = W - 36;
    drawFieldLabel (g, utf8 ("비어 있는 파트"), { 18, 18, w, 15 }, utf8 ("· 여러 개 선택"));
    g.setFont (theme::font (400, 12.0f));
    g.setColour (palette::inkTertiary);
    g.drawFittedText (utf8 ("고른 파트를 아직 아무도 맡지 않은 방만 보여요"), { 18, 77, w, 18 }, juce::Justification::topLeft, 3, 1.0f);
    drawFieldLabel (g, utf8 ("지연 시간"), { 18, 113, w, 15 }, {});
    int y = 184;
    drawToggleRowText (g, utf8 ("빈자리 있는 방만"), utf8 ("가득 찬 방은 숨겨요"), y, W);
    drawToggleRowText (g, utf8 ("친구가 있는 방만"), utf8 ("친구가 들어가 있는 방만 보여요"), y, W);
}

} // namespace ravu::ui
