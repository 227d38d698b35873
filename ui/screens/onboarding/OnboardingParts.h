#pragma once

#include "core/base/Text.h"
#include "core/model/Rules.h"
#include "engine/app/RavuCore.h"
#include "ui/screens/OnboardingScreen.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Checkbox.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/TextInput.h"

#include <functional>
#include <memory>
#include <vector>

/** What the onboarding steps share: the pages they link to, the title block, labelled field,
    note line, footer, rich description and check row, and the helpers that open links and run
    the sign-in controller's answers. Message thread only. */
namespace ravu::ui::onboarding
{

using core::ErrorCode;
using core::rules::Verdict;
using core::text::utf8;
using Step = core::AuthController::Step;

inline constexpr const char* termsPage = "https://ravu.kr/terms";
inline constexpr const char* privacyPage = "https://ravu.kr/privacy";
inline constexpr const char* downloadPage = "https://ravu.kr/download";
inline constexpr const char* downloadHost = "ravu.kr";
inline constexpr const char* communityInvite = "https://discord.gg/ravu";
inline constexpr const char* exampleEmail = "name@example.com";

/** Opens the address in the system's browser, through the allow-list. */
void open (const juce::String& address);
/** Opens the community invite the service gave, else the built-in one. */
void openCommunity (core::RavuCore& core);
core::AuthController& auth (core::RavuCore& core);

/** Runs the answer only while the view still exists. */
template <typename View, typename T, typename F>
std::function<void (core::Result<T>)> answer (View* view, F&& f)
{
    return [safe = juce::Component::SafePointer<View> (view), f = std::forward<F> (f)] (core::Result<T> r) mutable {
        if (safe != nullptr)
            f (*safe, r);
    };
}

class TitleBlock : public juce::Component
{
public:
    TitleBlock (const juce::String& t, const juce::String& sub)
        : title (t, 600, 18.0f, palette::ink), subtitle (sub, 400, 13.0f, palette::inkSecondary)
    {
        setInterceptsMouseClicks (false, false);
        addAndMakeVisible (title);
        subtitle.lineHeight = 19.5f;
        subtitle.justification = juce::Justification::topLeft;
        subtitle.ellipsis = false;
        setSubtitle (sub);
    }

    void setSubtitle (const juce::String& sub)
    {
        subtitle.setText (sub);
        if (sub.isNotEmpty())
            addAndMakeVisible (subtitle);
        else
            removeChildComponent (&subtitle);
    }

    int heightFor (int w) const { return subtitle.getParentComponent() == nullptr ? 22 : subtitle.heightForWidth (w) + 28; }

    void resized() override
    {
        title.setBounds (0, 0, getWidth(), 22);
        subtitle.setBounds (0, 28, getWidth(), getHeight() - 28);
    }

    Text title, subtitle;
};

class Field : public juce::Component
{
public:
    Field (const juce::String& l, const juce::String& placeholder)
        : label (l, 500, 12.0f, palette::inkSecondary), aside ({}, 400, 12.0f, palette::inkTertiary), input (placeholder, false)
    {
        aside.justification = juce::Justification::centredRight;
        addAndMakeVisible (label);
        addAndMakeVisible (aside);
        addAndMakeVisible (input);
    }

    void resized() override
    {
        label.setBounds (0, 0, getWidth(), 15);
        aside.setBounds (0, 0, getWidth(), 15);
        input.setBounds (0, 21, getWidth(), 32);
    }

    Text label, aside;
    TextInput input;
};

class Note : public Text
{
public:
    Note() : Text ({}, 400, 12.0f, palette::danger) { setVisible (false); }
};

void showNote (Note& note, const juce::String& text, juce::Colour colour = palette::danger);

class Footer : public juce::Component
{
public:
    Footer (const juce::String& t, const juce::String& link) : text (t, 400, 12.0f, palette::inkSecondary), button (ButtonVariant::linkUnderline, link)
    {
        addAndMakeVisible (text);
        addAndMakeVisible (button);
    }

    void resized() override
    {
        const int a = text.preferredWidth(), b = button.preferredWidth();
        const int x = (getWidth() - b - a - 6) / 2;
        text.setBounds (x, 12, a, 17);
        button.setBounds (x + a + 6, 12, b, 17);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (palette::line);
        drawHLine (g, *this, -18.0f, 0.0f, (float) getWidth() + 36.0f);
    }

    Text text;
    Button button;
};

class RichDesc : public juce::Component
{
public:
    juce::AttributedString text;

    float heightFor (int w) const
    {
        juce::TextLayout layout;
        layout.createLayout (text, (float) w);
        return layout.getHeight();
    }

    void paint (juce::Graphics& g) override
    {
        juce::TextLayout layout;
        layout.createLayout (text, (float) getWidth());
        layout.draw (g, getLocalBounds().toFloat());
    }
};

/** A check box followed by coloured runs of text; a click anywhere on the row ticks it. */
class CheckRow : public juce::Component
{
public:
    struct Run
    {
        juce::String text;
        juce::Colour colour;
        bool underline = false;
    };

    explicit CheckRow (std::vector<Run> r) : runs (std::move (r))
    {
        addAndMakeVisible (box);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    /** The run under x, or -1. */
    int runAt (float x) const
    {
        const auto f = theme::font (400, 12.0f);
        float left = 25.0f;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            const float w = theme::stringWidth (f, runs[i].text);
            if (x >= left && x < left + w)
                return (int) i;
            left += w;
        }
        return -1;
    }

    void resized() override { box.setBounds (0, 1, 16, 16); }

    void paint (juce::Graphics& g) override
    {
        const auto f = theme::font (400, 12.0f);
        g.setFont (f);
        float x = 25.0f;
        for (const auto& run : runs)
        {
            const float w = theme::stringWidth (f, run.text);
            g.setColour (run.colour);
            g.drawText (run.text, juce::Rectangle<float> (x, 0.0f, w + 1.0f, 18.0f), juce::Justification::centredLeft, false);
            if (run.underline)
                g.fillRect (x, 15.0f, w, 1.0f);
            x += w;
        }
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (onRunClicked && onRunClicked (runAt ((float) e.x)))
            return;
        if (onRunClicked || ! e.mouseWasDraggedSinceMouseDown())
            box.setToggleState (! box.getToggleState(), juce::sendNotification);
    }

    /** Returns true when the run's click is handled (the box stays as it was). */
    std::function<bool (int run)> onRunClicked;
    Checkbox box;
    std::vector<Run> runs;
};

/** The sign-up agreement: the two underlined names open their pages, the rest ticks the box. */
std::unique_ptr<CheckRow> makeAgreeRow();
std::unique_ptr<CheckRow> makeAgeRow();

/** A text that wraps: the line height (0: the font's), the justification and no ellipsis. */
void styleWrapped (Text& t, float lineHeight, juce::Justification j);

} // namespace ravu::ui::onboarding
