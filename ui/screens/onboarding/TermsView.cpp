/*
 * Asks the user to accept changed terms before going on. Both check boxes feed canAgree, which
 * decides whether the button is live and is checked again in submit; submit locks the form with
 * busy, sends the acceptance and unlocks the form if the answer is an error. The two documents
 * open from a hand-drawn list whose painting and hit testing rely on the same row geometry.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "ui/screens/onboarding/CardColumn.h"
#include "ui/screens/onboarding/OnboardingParts.h"
#include "ui/toolkit/Icons.h"

namespace ravu::ui::onboarding
{
namespace
{

class TermsView : public OnboardingScreen::StepView
{
public:
    explicit TermsView (OnboardingScreen& s) : StepView (s)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &title, &links, termsRow.get(), ageRow.get(), &agree, &signOut })
            addAndMakeVisible (c);
        addChildComponent (note);
        // Both boxes share one handler: a click clears the note left by a failed attempt, and the
        // layout is redone because the note may have taken up space.
        termsRow->box.onClick = ageRow->box.onClick = [this] {
            showNote (note, {});
            updateButton();
            screen.relayout();
        };
        agree.onPress = [this] { submit(); };
        signOut.onPress = [this] { auth (screen.getCore()).logout(); };
        updateButton();
    }

    int layoutInWidth (int w) override
    {
        CardColumn col (w);
        col.add (title, title.heightFor (w), 0);
        col.add (links, 73, CardColumn::groupGap);
        col.add (*termsRow, 18, CardColumn::groupGap);
        col.add (*ageRow, 18, CardColumn::pairGap);
        col.add (agree, 40, CardColumn::groupGap);
        col.addNote (note, CardColumn::noteGap);
        col.addLink (signOut, signOut.preferredWidth(), CardColumn::fieldGap);
        return col.bottom();
    }

private:
    struct LinkList : public juce::Component
    {
        LinkList() { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

        // Row 0 covers y 0 to 35, the divider at 36 belongs to neither row, and row 1 covers 37 to
        // 72, which makes up the 73 pixels given by layoutInWidth. A release after dragging off
        // the list can arrive with a position outside it, so x is checked too, and -1 opens
        // nothing.
        int rowAt (juce::Point<int> p) const
        {
            if (p.x < 0 || p.x >= getWidth())
                return -1;
            return p.y >= 0 && p.y <= 35 ? 0 : p.y >= 37 && p.y <= 72 ? 1 : -1;
        }

        void setHovered (int row)
        {
            if (row != hovered)
            {
                hovered = row;
                repaint();
            }
        }

        void mouseMove (const juce::MouseEvent& e) override { setHovered (rowAt (e.getPosition())); }
        void mouseExit (const juce::MouseEvent&) override { setHovered (-1); }
        void mouseUp (const juce::MouseEvent& e) override
        {
            const int row = rowAt (e.getPosition());
            if (row >= 0)
                open (row == 0 ? termsPage : privacyPage);
        }

        void paint (juce::Graphics& g) override
        {
            const auto bounds = getLocalBounds().toFloat();
            juce::Path clip;
            clip.addRoundedRectangle (bounds, 6.0f);
            g.saveState();
            // Cuts the square corners of the hover fill to the box shape. The state is restored
            // before the outline is drawn, so the clip does not shave the outline.
            g.reduceClipRegion (clip);
            const float w = bounds.getWidth();
            const auto small = theme::font (400, 12.0f);
            const auto view = utf8 ("바뀐 내용 보기");
            for (int i = 0; i < 2; ++i)
            {
                const float y = 37.0f * (float) i;
                if (hovered == i)
                {
                    g.setColour (juce::Colour (0xFFF8F8F8u));
                    g.fillRect (0.0f, y, w, 36.0f);
                }
                g.setColour (palette::ink);
                g.setFont (theme::font (500, 13.0f));
                g.drawText (utf8 (i == 0 ? "이용약관" : "개인정보 처리방침"), juce::Rectangle<float> (12.0f, y, juce::jmax (w - 24.0f, 0.0f), 36.0f),
                            juce::Justification::centredLeft, false);
                drawIcon (g, Icon::externalLink, { w - 22.0f, y + 13.0f, 10.0f, 10.0f }, palette::inkSecondary);
                const float vw = theme::stringWidth (small, view);
                g.setColour (palette::inkSecondary);
                g.setFont (small);
                // The text ends 26 pixels from the right edge, 4 short of the icon; the extra
                // pixel of width leaves room for rounding.
                g.drawText (view, juce::Rectangle<float> (w - 26.0f - vw, y, vw + 1.0f, 36.0f), juce::Justification::centredLeft, false);
            }
            g.setColour (palette::line);
            drawHLine (g, *this, 0.0f, 36.0f, w);
            g.restoreState();
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, bounds, 6.0f);
        }

        int hovered = -1;
    };

    // Requires both ticks and no request in flight, so a second press cannot send the acceptance
    // twice.
    bool canAgree() const { return termsRow->box.getToggleState() && ageRow->box.getToggleState() && ! busy; }

    void updateButton()
    {
        agree.setButtonText (utf8 (busy ? "동의하는 중…" : "동의하고 계속"));
        agree.setInert (! canAgree());
        agree.setEnabled (canAgree());
    }

    void submit()
    {
        if (! canAgree())
            return;
        busy = true;
        showNote (note, {});
        updateButton();
        // The handler works through v and captures nothing. On success it leaves busy set, so the
        // button stays locked; the error path has to clear busy before updateButton reads it.
        auth (screen.getCore()).acceptTerms (answer<TermsView, core::Done> (this, [] (TermsView& v, auto& r) {
            if (r.ok())
                return;
            v.busy = false;
            if (r.error.code == ErrorCode::termsOutdated)
            {
                // Newer terms void the consent to the old ones but not the age statement, so one
                // tick is removed. No notification is sent, so the shared click handler does not
                // run; the updateButton call below disables the button instead.
                v.termsRow->box.setToggleState (false, juce::dontSendNotification);
                showNote (v.note, utf8 ("약관이 또 바뀌었어요. 다시 읽고 동의해 주세요"));
            }
            else
                showNote (v.note, utf8 ("동의하지 못했어요. 다시 시도해 주세요"));
            v.updateButton();
            v.screen.relayout();
        }));
    }

    TitleBlock title { utf8 ("약관이 바뀌었어요"), utf8 ("약관과 개인정보 처리방침이 바뀌었어요. Ravu를 계속 쓰려면 읽어 보고 동의해 주세요.") };
    LinkList links;
    // Created with the member, before the constructor body adds the row and sets its handler.
    std::unique_ptr<CheckRow> termsRow = std::make_unique<CheckRow> (std::vector<CheckRow::Run> {
        { utf8 ("바뀐 "), palette::inkSecondary },
        { utf8 ("이용약관"), palette::ink },
        { utf8 ("과 "), palette::inkSecondary },
        { utf8 ("개인정보 처리방침"), palette::ink },
        { utf8 ("을 읽었고 동의해요"), palette::inkSecondary } });
    std::unique_ptr<CheckRow> ageRow = makeAgeRow();
    Button agree { ButtonVariant::primaryLarge, utf8 ("동의하고 계속") };
    Note note;
    Button signOut { ButtonVariant::link, utf8 ("로그아웃") };
    bool busy = false;
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeTermsView (OnboardingScreen& screen)
{
    return std::make_unique<TermsView> (screen);
}

} // namespace ravu::ui::onboarding
