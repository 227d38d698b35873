/*
 * Drives the settings and profile windows through input and direct calls, and reads the outcome
 * back from the windows, the fake server and the app's store. Steps are added up front and run
 * later, so window pointers are not kept: settings(), links() and profile() look them up on each
 * call and give null when there is none, and the readers built on them then return an empty, zero
 * or false value. That lets a wait poll while a window opens or closes. What has to last from one
 * step to another is held in opened, sent and userId.
 */
#pragma once

#include "ui/modals/ProfileModal.h"
#include "ui/modals/SettingsModal.h"
#include "ui/modals/SocialLinkButton.h"
#include "ui/modals/SocialLinksEditor.h"
#include "ui/selftest/sns/SnsParts.h"

namespace ravu::ui::sns
{

/** The social links group's state and the readers its steps share. Every step it adds keeps it
    alive; it lives on the message thread with the self-test that owns the steps. */
struct SnsTests : GroupState<SnsTests>
{
    explicit SnsTests (UiSelfTest& owner) : GroupState (owner) {}

    /** Adds the group's steps (only a remark in the plug-in). */
    static void build (UiSelfTest& t);
    /** Writes the image as "sns-" + name + ".png" where RAVU_UICAPS asks. */
    static void captureSnsPng (const juce::Image& image, const juce::String& name);

    // Addresses opened by the link buttons, in click order. Steps clear it before they click, so
    // that it holds one round.
    juce::StringArray opened;
    // The editor's save count at the last snapshotSent(); if sentCount() still equals it, nothing
    // was sent in between.
    int sent = 0;
    // The own account's id. Read it inside a step or predicate, not while steps are being added,
    // when it may still be empty.
    juce::String userId;

    // The settings' links editor.
    SettingsModal* settings() const { return dynamic_cast<SettingsModal*> (t.findSettingsModal()); }
    // Null when settings are closed, and also when they are open without a links row, as with a
    // service that knows no links; settings() tells the two apart.
    SocialLinksEditor* links() const
    {
        auto* s = settings();
        return s != nullptr ? s->socialLinksEditor() : nullptr;
    }
    int rows() const
    {
        auto* e = links();
        return e != nullptr ? e->rowCount() : 0;
    }
    juce::String rowTexts() const
    {
        auto* e = links();
        return e != nullptr ? e->describeRows().joinIntoString (" / ") : juce::String();
    }
    // An index past the last row gives an empty text, since juce::StringArray returns an empty
    // string when out of range.
    juce::String rowText (int i) const
    {
        auto* e = links();
        return e != nullptr ? e->describeRows()[i] : juce::String();
    }
    TextInput* field (int i) const
    {
        auto* e = links();
        return e != nullptr && i < e->rowCount() ? e->rowHandleInput (i) : nullptr;
    }
    /** The row texts as describeRows gives them, but with the platforms each row's list itself
        shows dimmed, found by their names. */
    juce::String rowTextsAsShown() const
    {
        auto* e = links();
        if (e == nullptr)
            return {};
        juce::StringArray out;
        for (int i = 0; i < e->rowCount(); ++i)
        {
            auto* select = e->rowPlatformSelect (i);
            juce::StringArray dimmed;
            // The outer loop follows social::platforms(), so the dimmed ids come in that order and
            // not in the list's own. checkDimmedAsShown() compares whole texts, so the order
            // counts.
            for (auto platform : social::platforms())
                for (int k = 0; k < select->getNumItems(); ++k)
                    if (select->getItemText (k) == social::platformName (platform) && ! select->isItemEnabled (select->getItemId (k)))
                        dimmed.add (social::platformId (platform));
            out.add (select->getSelectedId() + "|" + e->rowHandleInput (i)->getText() + "|" + dimmed.joinIntoString (","));
        }
        return out.joinIntoString (" / ");
    }
    void checkDimmedAsShown (const juce::String& label)
    {
        // Sets what the editor reports as blocked against the items its lists really disable, so
        // that neither can change without the other.
        check (rowTextsAsShown() == rowTexts(), label + utf8 (": 목록에 흐리게 보이는 항목 ") + rowTextsAsShown());
    }
    juce::String fieldText (int i) const
    {
        auto* f = field (i);
        return f != nullptr ? f->getText() : juce::String();
    }
    bool hasError (int i) const
    {
        auto* e = links();
        return e != nullptr && i < e->rowCount() && e->rowHasError (i);
    }
    // Gives the short kind of the fault, such as chars, despite the name of the call it uses; the
    // sentence under the row comes from message().
    juce::String errorKind (int i) const
    {
        auto* e = links();
        return e != nullptr && i < e->rowCount() ? e->rowErrorText (i) : juce::String();
    }
    juce::String message (int i) const
    {
        auto* e = links();
        return e != nullptr && i < e->rowCount() ? e->rowMessage (i) : juce::String();
    }
    // Joins the stored links in their order, for example
    // instagram:seoyeon.music,soundcloud:seoyeon-music. Without a fake server the text is empty,
    // just as it is for an account without links.
    juce::String serverText() const
    {
        juce::StringArray out;
        if (auto* fake = core.fakeServer())
            for (const auto& l : fake->socialLinksOf (userId))
                out.add (l.platform + ":" + l.handle);
        return out.joinIntoString (",");
    }
    std::function<bool()> serverIs (juce::String expected)
    {
        // The expected text is copied because the predicate outlives this call, while serverText()
        // is read afresh at every poll.
        return [this, expected] { return serverText() == expected; };
    }
    // The row's description and its colour, parted by |, so that one comparison covers both: the
    // ending is |grey when idle and |red after a failed save.
    juce::String description() const
    {
        auto* s = settings();
        return s != nullptr ? s->describeRow (utf8 ("SNS 링크")) : juce::String();
    }
    int sentCount() const
    {
        auto* e = links();
        return e != nullptr ? e->getSaveCount() : 0;
    }
    // Asks the account service and not the editor, so it still answers when settings were closed
    // during a save.
    bool saving() const
    {
        auto* a = core.accountService();
        return a != nullptr && a->socialSaveBusy();
    }
    bool noSettings() const { return settings() == nullptr; }

    // Input into the editor.
    void press (int keyCode) { t.pressKey (juce::KeyPress (keyCode)); }
    void focusRow (int i)
    {
        if (auto* f = field (i))
            f->grabFocus();
    }
    // With the whole text selected, the next typing replaces the handle; after caretToEnd() it is
    // added to it.
    void selectAll (int i)
    {
        if (auto* f = field (i))
        {
            f->grabFocus();
            f->getEditor().selectAll();
        }
    }
    void caretToEnd (int i)
    {
        if (auto* f = field (i))
        {
            f->grabFocus();
            f->getEditor().moveCaretToEnd();
        }
    }
    // Inserts the text in one piece at the caret and does not take the focus. Call focusRow()
    // first where leaving the field has to set off a save.
    void paste (int i, const juce::String& text)
    {
        if (auto* f = field (i))
            f->getEditor().insertTextAtCaret (text);
    }
    void setRow (int i, const juce::String& text, bool notify)
    {
        if (auto* f = field (i))
            f->setText (text, notify);
    }
    void setPlatform (int i, const juce::String& id)
    {
        auto* e = links();
        if (e != nullptr && i < e->rowCount())
            e->rowPlatformSelect (i)->setSelectedId (id, true);
    }
    void clickAdd()
    {
        if (auto* e = links())
            click (e->getAddButton());
    }
    void clickRemove (int i)
    {
        auto* e = links();
        if (e != nullptr && i < e->rowCount())
            click (*e->rowRemoveButton (i));
    }
    void snapshotSent() { sent = sentCount(); }
    // Hands Escape to the settings window directly, so it works wherever the keyboard focus is.
    void escapeSettings()
    {
        if (auto* s = settings())
            s->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }
    void openSettingsProfile()
    {
        if (auto* r = t.root(); r != nullptr && r->onOpenSettings)
            r->onOpenSettings (1);
    }

    // Captures.
    juce::Component* topLevel() const
    {
        auto* r = t.root();
        return r != nullptr ? r->getTopLevelComponent() : nullptr;
    }
    void captureWindow (const juce::String& name)
    {
        if (auto* top = topLevel())
            captureSnsPng (snapshot (*top, top->getLocalBounds(), 2.0f), name);
    }
    void captureRegion (juce::Component& c, juce::Rectangle<int> area, const juce::String& name)
    {
        // The area is in c's coordinates and may reach beyond c, so it is converted to the
        // window's and cut to its bounds.
        if (auto* top = topLevel())
            captureSnsPng (snapshot (*top, top->getLocalArea (&c, area).getIntersection (top->getLocalBounds()), 2.0f), name);
    }
    void captureEditorArea (const juce::String& name)
    {
        // Takes in some of the surroundings: 10 on the left and right (20 in all), 62 above, and
        // 74 - 62 = 12 below.
        if (auto* e = links())
            captureRegion (*e, { -10, -62, e->getWidth() + 20, e->getHeight() + 74 }, name);
    }

    // The account as the store has it.
    void refreshMe()
    {
        // The answer is ignored here; steps wait for the store to change instead.
        if (auto* a = core.accountService())
            a->refreshMe ([] (auto) {});
    }
    std::optional<std::vector<core::SocialLink>> meLinks() const
    {
        // No value can mean either that the store has no account yet or that the account came
        // without links, which is why linksAbsent() also asks for the account itself.
        return core.appStore().state().me.has_value() ? core.appStore().state().me->socialLinks : std::nullopt;
    }
    bool meLinksEmpty() const
    {
        const auto l = meLinks();
        return l.has_value() && l->empty();
    }
    void linksSupport (bool on)
    {
        if (auto* fake = core.fakeServer())
            fake->socialLinksEnabled = on;
        // The store keeps the account as last fetched, so the switch shows there only after a
        // refresh.
        refreshMe();
    }
    bool linksAbsent() const { return core.appStore().state().me.has_value() && ! meLinks().has_value(); }

    // Profiles and their link buttons.
    ProfileModal* profile() const
    {
        auto* h = t.home();
        return h != nullptr ? UiSelfTest::findOfType<ProfileModal> (h->openModal()) : nullptr;
    }
    void openProfile (const juce::String& id)
    {
        if (auto* h = t.home())
        {
            // Only the id is filled in, so steps wait for loaded() before they read anything else
            // from the profile.
            core::UserPublic u;
            u.id = id;
            h->showProfile (u);
        }
    }
    std::function<bool()> loaded (const juce::String& id)
    {
        // The id is compared as well, so a profile left open from an earlier step cannot end the
        // wait.
        return [this, id] {
            auto* m = profile();
            return m != nullptr && m->isLoaded() && m->getUser().id == id;
        };
    }
    bool profileAtRest() const
    {
        auto* m = profile();
        return m != nullptr && ! m->isAnimating();
    }
    void closeProfile()
    {
        if (auto* h = t.home())
            h->closeModals();
    }
    juce::TooltipWindow* tooltipWindow() const { return UiSelfTest::findOfType<juce::TooltipWindow> (topLevel()); }
    static std::vector<SocialLinkButton*> buttonsOf (ProfileModal& m)
    {
        // The modal keeps ownership of the buttons, so the pointers must not be held beyond its
        // life; steps fetch them anew.
        std::vector<SocialLinkButton*> out;
        for (auto& b : m.getSocialButtons())
            out.push_back (b.get());
        return out;
    }
    static social::Platform platformOf (const SocialLinkButton& b) { return static_cast<social::Platform> (b.platform); }
    static juce::String urlOf (social::Platform p, const juce::String& handle)
    {
        // The tail matters for instagram, whose address ends in a slash; for the other platforms
        // it is empty.
        return juce::String (textsOf (p).urlHead) + handle + textsOf (p).urlTail;
    }
    void clickLinks (bool all)
    {
        if (auto* m = profile())
            for (auto* b : buttonsOf (*m))
            {
                click (*b);
                if (! all)
                    break;
            }
    }
    void checkProfile (const juce::String& l, const juce::StringArray& x);
    // The right end of the ink must lie within 2 of the full text's width, so a hint that is cut
    // short fails. The last pixel column is raised by one and halved because the image has scale
    // 2.
    void checkHintInk (SocialLinksEditor& e);
    // errorLine and fieldX are in e's coordinates. The strip starts at fieldX - 8 and is drawn at
    // scale 2, so red first found in column 17 lies at fieldX + 0.5, inside the allowed range of
    // less than 1.
    void checkErrorInkLeft (SocialLinksEditor& e, juce::Rectangle<float> errorLine, int fieldX);

    // The sequences, in the order they run.
    void addStartSteps();
    void addEmptyEditorSteps();
    void addFirstLinkSteps();
    void addPastedAddressSteps();
    void addFaultyHandleSteps();
    void addServerErrorSteps();
    void addPlatformListSteps();
    void addDotsAndEdgesSteps();
    // Needs a third row to type into, and leaves it as threads with handle C, which the own
    // profile's check and the old-server sequence expect.
    void addPendingSaveSteps();
    void addProfileButtonSteps();
    void addOldServerSteps();
};

} // namespace ravu::ui::sns
