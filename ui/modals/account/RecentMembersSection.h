#pragma once

#include "core/base/Text.h"
#include "ui/modals/account/AccountParts.h"
#include "ui/toolkit/DelayedCalls.h"

#include <memory>
#include <optional>
#include <vector>

namespace ravu::ui
{
class ReviewLayer;
class ReviewPickPopover;
}

namespace ravu::ui::account
{

/** The account page's "최근 함께한 멤버": the members of the last 24 hours, each row opening the
    profile, with its "평가하기" button and the review popover it opens over the dialog. The list
    says when it loads slowly or fails (with "다시 시도"). Answers after the page is gone do
    nothing. Message thread only. */
class RecentMembersSection
{
public:
    RecentMembersSection (SettingsModal::Page& page, core::RavuCore& core);
    ~RecentMembersSection();

    void load();
    void openProfile (const core::UserPublic& user);
    void togglePopover (int index);
    void closePopover();
    /** "loading", "failed", "empty", or each member's name and how long ago, joined with "|". */
    juce::StringArray describe() const;

    class List : public juce::Component, private juce::Timer
    {
    public:
        explicit List (RecentMembersSection& section);

        int state = 0; // 0 loading, 1 failed, 2 loaded
        bool slow = false;
        std::vector<core::RecentMember> items;
        int64_t loadedAt = 0;
        int hovered = -1;
        Button retry { ButtonVariant::chip, core::text::utf8 ("다시 시도") };
        std::vector<std::unique_ptr<Button>> rateButtons;
        std::vector<int> buttonStates;
        juce::String openId;

        int heightFor() const { return state == 2 && ! items.empty() ? 54 * (int) items.size() : 19; }
        int rowAt (juce::Point<int> p) const;
        void syncRows();

        void resized() override;
        void paint (juce::Graphics& g) override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        void timerCallback() override;

        RecentMembersSection& section;
    };

    SettingsModal::Row row { core::text::utf8 ("최근 함께한 멤버"),
                             core::text::utf8 ("최근 24시간 동안 같은 방에 있었던 멤버예요. 24시간이 지나면 목록에서 빠져요") };
    List list { *this };
    std::unique_ptr<ReviewLayer> reviewLayer;
    ReviewPickPopover* picker = nullptr;

private:
    core::AccountService* account() { return core.accountService(); }
    void loaded (core::Result<std::vector<core::RecentMember>> result);
    void positionPopover();
    void reviewDone (const juce::String& userId, const ReviewPickPopover* from, core::Result<core::ReviewState> result);

    SettingsModal& owner;
    core::RavuCore& core;
    core::Liveness alive;
    DelayedCalls delayed;
    int generation = 0;
};

/** "지금" without a time, "방금", "N분 전" up to 59 minutes, then "N시간 전" capped at 23. */
juce::String recentAgoText (const std::optional<juce::String>& isoTime, int64_t nowMs);

} // namespace ravu::ui::account
