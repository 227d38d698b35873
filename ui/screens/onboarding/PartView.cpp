/*
 * Offers six instrument parts as tiles and saves the chosen one through the auth controller. A
 * tile click, the stored part and the busy flag all go through select(), which keeps the tiles'
 * toggle states and the start button in step with the selected id. An empty id means no choice yet
 * and blocks submit().
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "ui/screens/onboarding/CardColumn.h"
#include "ui/screens/onboarding/OnboardingParts.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/Icons.h"

namespace ravu::ui::onboarding
{
namespace
{

class PartTile : public juce::Button
{
public:
    // The id does three jobs: it picks the icon and the label when painting, and it is the value
    // PartView saves.
    explicit PartTile (const juce::String& id) : juce::Button (id), partId (id) { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

    void paintButton (juce::Graphics& g, bool, bool) override
    {
        const auto r = getLocalBounds().toFloat();
        const bool on = getToggleState();
        g.setColour (on ? palette::accentSoft : palette::surface);
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (on ? palette::accent : palette::line);
        // Moved in by half a pixel so the 1 px stroke stays inside the tile; jmax keeps the size
        // from going negative before the tile has bounds.
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f), juce::jmax (r.getHeight() - 1.0f, 0.0f), 6.0f, 1.0f);
        const auto colour = isEnabled() ? palette::ink : palette::inkTertiary;
        // Icon and label form a 53 px block around the centre. In an 84 px tile the icon spans
        // 15.5 to 43.5 and the label 52.5 to 68.5.
        drawPartIcon (g, partId, { r.getCentreX() - 14.0f, r.getCentreY() - 26.5f, 28.0f, 28.0f }, 28.0f, colour, true);
        g.setColour (colour);
        g.setFont (theme::font (500, 13.0f));
        g.drawText (partLabel (partId), juce::Rectangle<float> (r.getX(), r.getCentreY() + 10.5f, r.getWidth(), 16.0f), juce::Justification::centred, false);
    }

    const juce::String partId;
};

class PartView : public OnboardingScreen::StepView
{
public:
    explicit PartView (OnboardingScreen& s) : StepView (s)
    {
        addAndMakeVisible (title);
        for (const char* id : { "guitar", "bass", "drums", "keys", "vocal", "other" })
        {
            auto& tile = *tiles.add (new PartTile (id));
            addAndMakeVisible (tile);
            tile.onClick = [this, &tile] { select (tile.partId); };
        }
        addAndMakeVisible (back);
        addAndMakeVisible (start);
        addChildComponent (note);
        back.onPress = [this] { auth (screen.getCore()).showNickname(); };
        start.onPress = [this] { submit(); };
        if (const auto& me = s.getCore().appStore().state().me; me.has_value() && me->part.has_value())
            selected = *me->part;
        // Called even when nothing is stored, as this is what makes the start button inert at
        // first.
        select (selected);
    }

    int layoutInWidth (int w) override
    {
        CardColumn col (w);
        col.add (title, title.heightFor (w), 0);
        // Three columns with two 9 px gaps: a width of 318 gives tiles of 100. Adding 2 before
        // dividing rounds the rows up, so six tiles need 2 and a seventh would need 3.
        const int c = (w - 18) / 3, rows = (tiles.size() + 2) / 3;
        // A row is 84 px plus a 9 px gap, and the last row has no gap: 2 rows take 177.
        const int top = col.reserve (93 * rows - 9, CardColumn::groupGap);
        for (int i = 0; i < tiles.size(); ++i)
            tiles[i]->setBounds ((c + 9) * (i % 3), top + 93 * (i / 3), c, 84);
        col.addNote (note, CardColumn::noteGap);
        const int p = back.preferredWidth(), y = col.reserve (40, CardColumn::groupGap);
        back.setBounds (0, y, p, 40);
        start.setBounds (p + 9, y, w - p - 9, 40);
        return col.bottom();
    }

private:
    void select (const juce::String& id)
    {
        // The id may refer to selected itself, as in select (selected); assigning a juce::String
        // to itself leaves it intact.
        selected = id;
        for (auto* tile : tiles)
            tile->setToggleState (tile->partId == id, juce::dontSendNotification);
        start.setInert (selected.isEmpty() || busy);
    }

    void submit()
    {
        if (selected.isEmpty() || busy)
            return;
        busy = true;
        // The choice stays the same; the call is made to apply busy to the start button.
        select (selected);
        auth (screen.getCore()).savePart (selected, answer<PartView, core::Done> (this, [] (PartView& v, auto& r) {
            v.busy = false;
            v.select (v.selected);
            if (! r.ok())
                showNote (v.note, errorText (r.error));
            v.screen.relayout();
        }));
    }

    TitleBlock title { utf8 ("주로 맡는 파트는요?"), utf8 ("이름 옆에 표시돼요. 나중에 설정에서 바꿀 수 있어요") };
    juce::OwnedArray<PartTile> tiles;
    Button back { ButtonVariant::secondaryLarge, utf8 ("이전") };
    Button start { ButtonVariant::primaryLarge, utf8 ("시작하기") };
    Note note;
    juce::String selected;
    bool busy = false;
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makePartView (OnboardingScreen& screen)
{
    return std::make_unique<PartView> (screen);
}

} // namespace ravu::ui::onboarding
