#pragma once

#include "core/base/Liveness.h"
#include "core/model/Social.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/TextInput.h"

#include <memory>
#include <optional>
#include <vector>

namespace ravu::ui
{

/** The settings page's block of links to the user's outside profiles: up to three rows of a
    platform, a handle (a pasted profile address becomes the handle) and a remove button, a red
    line under a faulty row, and a save through the account service whenever a row is
    committed. Links of platforms it does not know are kept in place and count against the
    three. Message thread only. */
class SocialLinksEditor : public juce::Component
{
public:
    class Row : public juce::Component
    {
    public:
        Row (int id, core::social::Platform platform);
        ~Row() override;

        const int id;
        core::social::Platform platform;
        Select platformSelect;
        TextInput handleInput { juce::String::fromUTF8 ("아이디"), false };
        IconButton removeButton { Icon::closeSmall, IconButtonStyle::plain, 10.0f };
        bool committed = false;
        std::optional<core::social::HandleError> serverError;

        void setPlatform (core::social::Platform platform);
        std::optional<core::social::HandleError> currentError() const;
        void resized() override;
    };

    explicit SocialLinksEditor (core::RavuCore& core);
    ~SocialLinksEditor() override;

    std::function<void()> onHeightChanged;
    std::function<void (const juce::String& text, bool isError)> onStatus;
    /** Told the error text of a save whose failure comes after the editor has gone; it may be
        called then, so it must not lean on the editor's owner. */
    std::function<void (const juce::String& text)> onFailureAfterClosing;

    void setLinks (const std::vector<core::SocialLink>& links);
    /** Sends the rows as a commit of them does, with no word back but a failure's through
        onFailureAfterClosing: for an owner that is about to delete the editor. */
    void sendBeforeClosing();
    int preferredHeight() const;
    static juce::String socialHint();

    int rowCount() const { return (int) rows.size(); }
    Select* rowPlatformSelect (int index) const;
    TextInput* rowHandleInput (int index) const;
    IconButton* rowRemoveButton (int index) const;
    bool rowHasError (int index) const;
    juce::String rowErrorText (int index) const;
    juce::String rowMessage (int index) const;
    juce::Rectangle<float> rowErrorBounds (int index) const;
    juce::Rectangle<int> hintBounds() const;
    juce::StringArray describeRows() const;
    Button& getAddButton() { return addButton; }
    int getSaveCount() const { return saveCount; }
    const juce::String& getLastSentSummary() const { return lastSentSummary; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Collected
    {
        std::vector<core::SocialLink> links;
        std::vector<int> rowIds; // per link, 0 for a kept link
    };

    void addLink();
    Row& addRow (core::social::Platform platform, const juce::String& handle);
    void removeRow (int rowId);
    void refreshControls();
    void relayout();
    std::optional<Collected> collectLinks() const;
    void save (Row* row);
    void handleSaveResult (const core::Result<core::Me>& result, int targetRowId, const std::vector<core::SocialLink>& sent);
    Row* rowWithId (int rowId) const;
    int linkCount() const { return (int) (rows.size() + otherLinks.size()); }
    juce::Rectangle<int> errorLineArea (const Row& row) const;
    static int errorLineOffset();

    core::RavuCore& core;
    std::vector<std::unique_ptr<Row>> rows;
    std::vector<core::social::KeptLink> otherLinks;
    Button addButton { ButtonVariant::chip, juce::String::fromUTF8 ("링크 추가") };
    std::vector<core::SocialLink> savedLinks;
    std::optional<std::vector<core::SocialLink>> pendingLinks;
    juce::String lastSentSummary;
    int saveCount = 0;
    core::Liveness liveness;

    JUCE_DECLARE_NON_COPYABLE (SocialLinksEditor)
};

} // namespace ravu::ui
