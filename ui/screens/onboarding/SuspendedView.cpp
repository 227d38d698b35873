/*
 * Tells a suspended user why and until when the account is barred, and offers an appeal by mail
 * and a way to sign out. Layout drives the data: layoutInWidth first runs refresh, which copies
 * the user and the suspension from the app store into the child components, then measures those
 * fresh texts to stack them in a CardColumn. The appeal sentence gets its link in refresh, while
 * its clickable area comes out of its own paint, so its mouse handling depends on a paint having
 * happened.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "core/base/IsoTime.h"
#include "ui/screens/onboarding/CardColumn.h"
#include "ui/screens/onboarding/OnboardingParts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/KoreanDate.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/SanctionTexts.h"

#include <cmath>

namespace ravu::ui::onboarding
{
namespace
{

// Writes the time on a 12-hour clock after the date. Hours 0 and 12 both leave a remainder of 0
// and must read as 12, so 00:05 gives "오전 12:05" and 13:30 gives "오후 1:30"; the minutes are padded
// to two digits.
juce::String koreanDateTime (juce::Time t, juce::Time now)
{
    const int hour = t.getHours();
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return koreanDate (t, now) + " " + utf8 (hour >= 12 ? "오후 " : "오전 ") + juce::String (h12) + ":" + juce::String (t.getMinutes()).paddedLeft ('0', 2);
}

class SuspendedView : public OnboardingScreen::StepView
{
public:
    explicit SuspendedView (OnboardingScreen& s) : StepView (s)
    {
        styleWrapped (title, 25.2f, juce::Justification::centredTop);
        styleWrapped (description, 19.5f, juce::Justification::centredTop);
        for (auto* c : std::initializer_list<juce::Component*> { &badge, &title, &description, &info, &appeal, &signOut })
            addAndMakeVisible (c);
        signOut.onPress = [this] { auth (screen.getCore()).logout(); };
    }

    int layoutInWidth (int w) override
    {
        // Must come first: the heights below are measured from the texts that this call sets.
        refresh();
        CardColumn col (w);
        col.addCentred (badge, 48, 48, CardColumn::fieldGap);
        col.add (title, title.heightForWidth (w), CardColumn::fieldGap);
        col.add (description, description.heightForWidth (w), CardColumn::noteGap);
        // InfoBox::resized starts the account text at the reason height plus 60, and 12 pixels of
        // bottom padding make up the 72. The width less 24 is the one it wraps to there, so the
        // two places have to change together.
        col.add (info, info.reason.heightForWidth (w - 24) + info.account.heightForWidth (w - 24) + 72, CardColumn::groupGap);
        col.add (appeal, (int) std::ceil (appeal.heightFor (w)), CardColumn::groupGap);
        col.add (signOut, 40, CardColumn::groupGap);
        return col.bottom();
    }

private:
    void refresh()
    {
        const auto& me = screen.getCore().appStore().state().me;
        const core::Suspension suspension = me.has_value() && me->suspension.has_value() ? *me->suspension : core::Suspension();
        // A suspension without an end time counts as permanent, which also guarantees that the
        // branch below finds a value in until.
        badge.permanent = suspension.permanent || ! suspension.until.has_value();
        if (badge.permanent)
        {
            title.setText (utf8 ("이용이 영구 정지됐어요"));
            description.setText (utf8 ("이 계정으로는 다시 로그인할 수 없어요"));
        }
        else
        {
            const auto end = juce::Time (core::parseIsoTime (*suspension.until));
            title.setText (koreanDateTime (end, juce::Time::getCurrentTime()) + utf8 ("까지 이용이 정지됐어요"));
            description.setText (utf8 ("정지가 끝나면 다시 로그인할 수 있어요"));
        }
        info.reason.setText (sanctionReasonLabel (suspension.reason));
        const auto userName = me.has_value() ? me->username : juce::String();
        // Without a user the line stays empty instead of showing a lone "@".
        info.account.setText (me.has_value() ? "@" + userName : juce::String());
        appeal.link = appealMailLink (userName, utf8 ("정지"), {});
        // The icon is picked in paint from the plain permanent field, so a change to it needs a
        // repaint of its own.
        badge.repaint();
    }

    struct Badge : public juce::Component
    {
        bool permanent = true;
        void paint (juce::Graphics& g) override
        {
            const auto square = getLocalBounds().toFloat().withSizeKeepingCentre (48.0f, 48.0f);
            g.setColour (palette::line);
            g.drawEllipse (square.getX() + 0.5f, square.getY() + 0.5f, 47.0f, 47.0f, 1.0f);
            drawIcon (g, permanent ? Icon::lockLight : Icon::clock, square.withSizeKeepingCentre (24.0f, 24.0f), palette::inkSecondary);
        }
    };

    struct InfoBox : public juce::Component
    {
        InfoBox()
        {
            styleWrapped (reason, 19.5f, juce::Justification::topLeft);
            styleWrapped (account, 19.5f, juce::Justification::topLeft);
            for (auto* c : { &reasonLabel, &reason, &accountLabel, &account })
                addAndMakeVisible (c);
        }

        void resized() override
        {
            const int iw = getWidth() - 24, h1 = reason.heightForWidth (iw), h2 = account.heightForWidth (iw);
            reasonLabel.setBounds (12, 12, iw, 15);
            reason.setBounds (12, 30, iw, h1);
            // The reason ends at 30 + h1, followed by a gap of 12, a label of 15 and a gap of 3.
            // With h1 = 20 the label sits at 62 and the account text at 80.
            accountLabel.setBounds (12, h1 + 42, iw, 15);
            account.setBounds (12, h1 + 60, iw, h2);
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (palette::canvas);
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);
        }

        Text reasonLabel { utf8 ("사유"), 500, 12.0f, palette::inkSecondary };
        Text reason { {}, 400, 13.0f, palette::ink };
        Text accountLabel { utf8 ("계정"), 500, 12.0f, palette::inkSecondary };
        Text account { {}, 400, 13.0f, palette::ink };
    };

    /** The appeal sentence; its middle run is the mail link. */
    struct AppealLine : public juce::Component
    {
        juce::String link;
        // Bounds of the link in local coordinates, rebuilt by paint. It is empty before the first
        // paint, so the mouse handlers find no link until then.
        juce::Rectangle<float> hit;

        // Used for both measuring and drawing, so the height reserved by the parent fits the lines
        // that paint lays out at the same width.
        juce::AttributedString buildText() const
        {
            juce::AttributedString a;
            a.setJustification (juce::Justification::centredTop);
            a.setWordWrap (juce::AttributedString::byWord);
            a.setLineSpacing (18.0f - theme::font (400, 12.0f).getHeight());
            a.append (utf8 ("잘못된 조치라고 생각되면 "), theme::font (400, 12.0f), palette::inkSecondary);
            a.append (utf8 ("이의 신청 메일"), theme::font (500, 12.0f), palette::ink);
            a.append (utf8 ("을 보내 주세요. 메일 제목에 아이디가 미리 들어가요."), theme::font (400, 12.0f), palette::inkSecondary);
            return a;
        }

        float heightFor (int w) const
        {
            juce::TextLayout layout;
            layout.createLayout (buildText(), (float) w);
            return layout.getHeight();
        }

        void paint (juce::Graphics& g) override
        {
            juce::TextLayout layout;
            layout.createLayout (buildText(), (float) getWidth());
            layout.draw (g, getLocalBounds().toFloat());
            // Character offsets of the link within the whole sentence: 14 and 22. The two literals
            // have to match the first two runs in buildText, or the underline and the hit area
            // move off the link.
            const int first = utf8 ("잘못된 조치라고 생각되면 ").length(), last = first + utf8 ("이의 신청 메일").length();
            hit = {};
            g.setColour (palette::ink);
            for (const auto& line : layout)
                for (const auto* run : line.runs)
                {
                    // Ranges are half open, so the run before the link, ending at 14, is skipped,
                    // as is the one starting at 22.
                    if (run->stringRange.getStart() >= last || run->stringRange.getEnd() <= first)
                        continue;
                    for (const auto& glyph : run->glyphs)
                    {
                        const float x = line.lineOrigin.x + glyph.anchor.x, base = line.lineOrigin.y;
                        const juce::Rectangle<float> box (x, base - line.ascent, glyph.width, line.ascent + line.descent);
                        g.fillRect (x, base + 2.0f, glyph.width, 1.0f);
                        hit = hit.isEmpty() ? box : hit.getUnion (box);
                    }
                }
        }

        void mouseMove (const juce::MouseEvent& e) override
        {
            setMouseCursor (hit.contains (e.position) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        }

        void mouseUp (const juce::MouseEvent& e) override
        {
            if (hit.contains (e.position) && link.isNotEmpty())
                openUrl (juce::URL::createWithoutParsing (link));
        }
    };

    Badge badge;
    Text title { {}, 600, 18.0f, palette::ink };
    Text description { {}, 400, 13.0f, palette::inkSecondary };
    InfoBox info;
    AppealLine appeal;
    Button signOut { ButtonVariant::secondaryLarge, utf8 ("로그아웃") };
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeSuspendedView (OnboardingScreen& screen)
{
    return std::make_unique<SuspendedView> (screen);
}

} // namespace ravu::ui::onboarding
