#pragma once

#include "core/base/ErrorCode.h"
#include "core/model/Review.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/SurfaceComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ravu::ui
{

/** The summary of the reviews a user received: a title, one sentence of the most picked items
    and an info button that opens the details when there are any. The owner sets onInfo and
    feeds it with setSummary. Message thread only. */
class ReviewBox : public juce::Component
{
public:
    class Info : public juce::Component
    {
    public:
        Info();
        std::function<void()> onClick;
        bool open = false;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        bool hover = false;
    };

    ReviewBox();

    std::function<void()> onInfo;

    void setSummary (const core::ReviewSummary& summary, bool isMe);
    void setInfoOpen (bool open);
    bool hasDetails() const { return details; }
    bool isMuted() const { return muted; }
    const juce::String& summaryText() const { return text; }
    int heightForWidth (int width) const;
    juce::Rectangle<int> infoBounds() const { return info.getBounds(); }
    Info& infoButton() { return info; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    Info info;
    juce::String text;
    bool muted = false;
    bool details = false;
};

/** The details of a summary: each picked item with its icon and count; the disliked items only
    on one's own profile. Message thread only. */
class ReviewInfoPopover : public SurfaceComponent
{
public:
    ReviewInfoPopover (const core::ReviewSummary& summary, bool isMe);

    int preferredHeight() const;
    juce::StringArray describeRows() const;
    void paint (juce::Graphics& g) override;

private:
    void paintRow (juce::Graphics& g, const core::ReviewItemCount& row, float x, float y, float w);

    std::vector<core::ReviewItemCount> praise, negative;
};

/** The review form: up to three items of one side, a counter and "완료". The owner sends what
    onSubmit gives and answers with setSending and setError. Message thread only. */
class ReviewPickPopover : public SurfaceComponent
{
public:
    explicit ReviewPickPopover (const core::ReviewState& state);

    std::function<void (const juce::String& rating, const juce::StringArray& items)> onSubmit;
    std::function<void()> onLayoutChange;

    struct RowBox
    {
        juce::String key;
        juce::Rectangle<int> bounds;
    };

    int preferredHeight() const;
    void setSending (bool sending);
    bool isSending() const { return sending; }
    void setError (const juce::String& text);
    const juce::String& getError() const { return error; }
    void toggleTag (const juce::String& key);
    void submit();
    bool hasTag (const juce::String& key) const;
    juce::String countText() const;
    const juce::StringArray& getPicks() const { return picks; }
    std::vector<RowBox> rowBounds() const;
    juce::String tagAt (juce::Point<int> p) const;
    Button& getDoneButton() { return done; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void clearError();

    juce::StringArray picks, positive, negativeRows;
    Button done { ButtonVariant::primary, juce::String::fromUTF8 ("완료") };
    juce::String error, hovered;
    bool sending = false;
};

/** A transparent layer over its owner holding one popover; a press outside the popover asks the
    owner, on a later turn of the message loop, to close it. Message thread only. */
class ReviewLayer : public juce::Component
{
public:
    explicit ReviewLayer (std::unique_ptr<juce::Component> popover);

    std::function<void()> onDismiss;

    juce::Component* getPopover() const { return popover.get(); }
    void placePopover (juce::Rectangle<int> anchor, int width, int height, bool preferAbove, int gap);
    void mouseDown (const juce::MouseEvent& e) override;

private:
    std::unique_ptr<juce::Component> popover;
};

/** What an owner does with a refused review: close the picker without a word (the review is no
    longer possible) or keep it open, no longer sending, with the text. */
struct ReviewFailure
{
    bool closes = false;
    juce::String text;
};

ReviewFailure reviewFailureFor (core::ErrorCode code);

/** Sets up an owner's review button from the state: hidden (false returned), "평가하기",
    "평가 수정", or locked with the unlock hint; active while the owner's picker is open. */
bool applyReviewButtonState (Button& button, const core::ReviewState& state, int64_t nowMs, bool active);

} // namespace ravu::ui
