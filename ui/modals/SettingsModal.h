#pragma once

#include "core/app/AppStore.h"
#include "core/base/ApiError.h"
#include "ui/toolkit/DelayedCalls.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Toast.h"
#include "ui/toolkit/UpdateHooks.h"

#include <functional>
#include <memory>
#include <vector>

namespace ravu::core
{
class RavuCore;
}

namespace ravu::ui
{

class ProfileLauncher;
class ReviewPickPopover;
class SocialLinksEditor;

/** The settings dialog: a card over the whole window with the tab list on the left and the
    selected page, scrollable, on the right. It hosts the profile dialogs a page opens and its
    own short-lived toasts. Exactly one page object exists; switching tabs builds a fresh one.
    The owner fills onClose and removes the dialog when asked. Message thread only. */
class SettingsModal : public ModalBase,
                      private juce::Timer,
                      private core::AppStore::Listener
{
public:
    /** One labelled setting line: title, a value or description under it, an optional control
        on the right and an optional panel under the line. */
    class Row : public juce::Component
    {
    public:
        Row (const juce::String& title, const juce::String& value);

        juce::String title, value;
        juce::Colour valueColour = palette::inkSecondary;
        juce::Component* control = nullptr;
        int controlWidth = 0, controlHeight = 19;
        juce::Component* sub = nullptr;
        std::function<int (int)> subHeight;

        void setSub (juce::Component& panel, std::function<int (int)> height);
        int contentHeight (int width) const;

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        bool controlShown() const { return control != nullptr && control->isVisible(); }
    };

    /** A settings page: the rows in display order (owned by the page). */
    class Page : public juce::Component
    {
    public:
        explicit Page (SettingsModal& owner) : owner (owner) {}

        virtual void refresh() {}
        virtual juce::Component* scrollTarget() { return nullptr; }
        virtual bool isLoaded() { return true; }

        SettingsModal& owner;
        std::vector<Row*> rows;
    };

    using UpdateHooks = SettingsUpdateHooks;

    SettingsModal (core::RavuCore& core, UpdateHooks&& hooks, int initialPage);
    ~SettingsModal() override;

    std::function<void()> onClose;
    std::function<void (const core::ApiError&)> onJoinError;
    /** Opens the system's microphone settings; empty where the shell has none. */
    std::function<void()> openMicSettings;
    /** Shows a toast (title, body) where the user is once this dialog has gone; empty: nowhere. */
    std::function<void (const juce::String&, const juce::String&)> showToastAfterClosing;

    void showPage (int id);
    void showAccountPage();
    void showToast (const juce::String& title, const juce::String& body, int durationMs);
    /** The toast's title and body for a choice the preferences file did not take. */
    static std::pair<juce::String, juce::String> notSavedText();
    /** Says with the not-saved title and the text as body that a save did not go through: in
        this dialog while it is open, else through showToastAfterClosing. It may outlive the
        dialog and the page that took it, for a save whose answer comes after they went. */
    std::function<void (const juce::String&)> notSavedTeller();
    ProfileLauncher& profileLauncher();
    void setOverlay (std::unique_ptr<juce::Component> component);
    void clearOverlay();
    void layoutPage();

    juce::Rectangle<int> tabBounds (int index) const;
    static juce::String tabName (int id);
    /** The page keys in id order ("account" ... "about"), for the developer command. */
    static const juce::StringArray& pageKeys();
    /** The page a developer command's key names ("audio" gives 2); the account page for any other. */
    static int pageForKey (const juce::String& key);
    /** The page ids in display order: all eight, without the audio page when it is hidden. */
    static std::vector<int> tabsFor (bool hideAudio);

    int getCurrentPage() const { return currentPage; }
    const std::vector<int>& getTabs() const { return tabs; }
    Page* getPage() const { return page.get(); }
    juce::Viewport& getViewport() { return viewport; }

    // Probes for the UI self-test and the tests.
    juce::String toastText() const;
    juce::String describeMicNotice() const;
    void pressMicSettingsButton();
    juce::String describeAudioDevices() const;
    juce::String describeAudioNotice() const;
    juce::Button& getCloseButton() { return closeButton; }
    juce::String describeRow (const juce::String& title) const;
    bool hasRow (const juce::String& title) const;
    juce::StringArray describeRows() const;
    juce::Component* rowControl (const juce::String& title) const;
    bool isAccountMarkVisible();
    /** Hands an image file to the profile page's photo control as if the user had picked it. */
    void pickPhotoFile (const juce::File& file);
    juce::String describePhotoControl() const;
    SocialLinksEditor* socialLinksEditor() const;
    juce::StringArray describeRecentMembers() const;
    juce::StringArray describeRecentRows() const;
    void openRecentMemberProfile (const juce::String& userId);
    void clickRecentRate (const juce::String& name);
    ReviewPickPopover* recentReviewPopover() const;
    juce::String describeAccountErrors() const;
    juce::StringArray describeSanctions() const;

    juce::Rectangle<int> cardBounds() const override;
    void paintCard (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    core::RavuCore& core;
    UpdateHooks updateHooks;

private:
    void timerCallback() override;
    void storeChanged (core::AppStore::Change change) override;
    bool audioHidden() const;
    std::unique_ptr<Page> makePage (int id);
    void positionToast();
    int tabAt (juce::Point<int> p) const;
    Row* findRow (const juce::String& title) const;
    juce::String currentRoomId() const;

    bool hideAudio = false;
    int currentPage = 0;
    std::vector<int> tabs;
    int hoveredTab = -1;
    IconButton closeButton;
    juce::Viewport viewport;
    std::unique_ptr<Page> page;
    std::unique_ptr<juce::Component> overlay;
    std::unique_ptr<Toast> toast;
    std::unique_ptr<ProfileLauncher> launcher;
    /** Takes showToastAfterClosing as the dialog goes, for the tellers that outlive it. */
    std::shared_ptr<std::function<void (const juce::String&, const juce::String&)>> afterClosing =
        std::make_shared<std::function<void (const juce::String&, const juce::String&)>>();
    juce::String lastRoomId;
    bool scrollPending = false;
    DelayedCalls delayedCalls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsModal)
};

/** Height of the text laid out in the program font of that weight and size with the extra line
    spacing, wrapped to the width; 0 for an empty text or a width below 1. */
int wrappedTextHeight (const juce::String& text, int width, float fontSize, int weight, float lineSpacing);
/** Draws the layout wrappedTextHeight measures into the area. */
void drawWrappedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour,
                      float fontSize, int weight, float lineSpacing);

} // namespace ravu::ui
