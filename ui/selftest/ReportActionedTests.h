#pragma once

#include "core/base/Text.h"
#include "ui/app/NotificationList.h"
#include "ui/selftest/UiSelfTest.h"

#include <vector>

namespace ravu::ui
{

/** The report actioned group: the notice of a report acted on arrives in real time at the top of
    the lobby's notification list beside the praise notice, is marked read on opening, lays its
    title out as prefix, name and suffix (a long name cut, the suffix whole), takes no clicks, and
    a second one shows at the top of the open list. Snapshots go to RAVU_UICAPS as "report-".
    Every step a sequence adds keeps the state alive. */
struct ReportActionedTests : GroupState<ReportActionedTests>
{
    explicit ReportActionedTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    /** One report row of the open list and where its title's parts were laid out. */
    struct ReportRow
    {
        NotificationList::Row* row = nullptr;
        NotificationList::RowInfo info;
        float nameMax = 0, nameEnd = 0, suffixEnd = 0;
        bool elided = false;
    };

    juce::String targetId, secondTargetId;
    std::vector<core::ServerNotification> savedNotifications;
    const juce::String longName = core::text::utf8 ("베이스치는새벽의합주요정");

    core::AppStore& store() const { return core.appStore(); }
    /** The lobby's open notification list; null while it is not showing. */
    NotificationList* list() const;
    std::vector<ReportRow> rows() const;
    bool firstIsReportOn (const juce::String& id) const;
    /** Whether no notification is unread, neither in the store nor on the fake server. */
    bool readEverywhere() const;
    /** Checks the row's title parts sit in order inside the text column and it offers no buttons. */
    void geometry (const ReportRow& r, const juce::String& label) const;
    void capture (const juce::String& name) const;
    void togglePanel() const;

    /** The group's steps: all the sequences, in the order they run; a note alone in the plug-in. */
    void addSteps();
    // The sequences, in the order they run.
    void addReportPraiseSetupSteps();
    void addReportArrivalSteps();
    void addReportRowSteps();
    void addReportNoClickSteps();
    void addReportLongNameSteps();
    void addReportLiveSecondSteps();
};

} // namespace ravu::ui
