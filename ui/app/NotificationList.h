#pragma once

#include "core/app/AppStore.h"
#include "core/model/Friend.h"
#include "core/model/SanctionItem.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ravu::core
{
class RavuCore;
}

namespace ravu::ui
{

/** The content of the "알림" popover: one row per sanction notice, then the friend requests and
    the service's notifications merged newest first, then the received invitations, with the
    buttons that answer them. Rebuilt from the store whenever one of those lists changes; keeps
    no read state. Answers go to the home controller; the invitation and "보기" actions are
    posted so a rebuild during them cannot delete the running code. Message thread only. */
class NotificationList : public juce::Component,
                         private core::AppStore::Listener
{
public:
    class Row;
    class SanctionRow;

    explicit NotificationList (core::RavuCore& core);
    ~NotificationList() override;

    std::function<void()> onContentChanged;
    std::function<void (const core::UserPublic&)> onOpenProfile;
    std::function<void()> onUploadPhoto;
    std::function<void (const juce::String& inviteId)> onAcceptInvite;

    /** The rows' heights plus 12, or 53 for the empty list. */
    int contentHeight() const;

    // Probes for the UI self-test.
    int sanctionRowCount() const;
    /** Each row's title, "#sanction" for a sanction row. */
    juce::StringArray describeRows() const;
    /** Presses "보기" of the n-th row that has one; false when there is none. */
    bool pressRowAction (int n);
    struct RowInfo
    {
        juce::String prefix, name, suffix;
        float prefixX = 0, nameX = 0, suffixX = 0, nameWidth = 0;
        float textStart = 0, textEnd = 0;
        int visibleButtons = 0;
    };
    /** One entry per report row. */
    std::vector<RowInfo> rowInfos() const;

    const std::vector<std::unique_ptr<juce::Component>>& getRows() const { return rows; }
    core::RavuCore& getCore() const { return core; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Runs the action later, while the list still exists. */
    void post (std::function<void()> action);

private:
    void storeChanged (core::AppStore::Change change) override;
    void rebuild();
    int rowHeight (const juce::Component& row, int width) const;

    core::RavuCore& core;
    std::vector<std::unique_ptr<juce::Component>> rows;
};

/** A friend request, praise notice, report notice or invitation in the notification list. */
class NotificationList::Row : public juce::Component
{
public:
    enum class Kind
    {
        friendRequest,
        praise,
        report,
        invitation
    };

    Row (NotificationList& list, Kind kind, const juce::String& recordId, const core::UserPublic& person);

    const Kind kind;
    const juce::String recordId; // the friend request's or the invitation's id
    const core::UserPublic person; // the sender, inviter or reported user
    juce::String title, subtitle;

    Button* actionButton() const { return second.get(); }
    Button* declineButton() const { return decline.get(); }
    NotificationList::RowInfo info() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    float textEnd() const;

    NotificationList& list;
    std::unique_ptr<Avatar> avatar;
    std::unique_ptr<Button> decline, second;
};

} // namespace ravu::ui
