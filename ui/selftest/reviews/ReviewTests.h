/*
 * Holds the review group's shared state, the small queries and actions its steps use, and the
 * declarations of its sequences. The sequences queue steps that run later, so results pass between
 * them through the fields here and not through local variables. Most helpers look up the window,
 * profile or toast afresh on each call and return null or do nothing when it is absent. Steps
 * therefore act first and then wait on one of the queries before reading the screen.
 */
#pragma once

#include "core/model/DisplayName.h"
#include "ui/modals/SettingsModal.h"
#include "ui/selftest/reviews/ReviewParts.h"

#include <map>

namespace ravu::ui::reviews
{

/** The review group: its state (the room and member it picked, what it changed to put back), the
    questions its steps ask of the window and the fake service, and its sequences. */
struct ReviewTests : GroupState<ReviewTests>
{
    explicit ReviewTests (UiSelfTest& owner) : GroupState (owner) {}

    /** Adds the group's steps (only a remark in the plug-in). */
    static void build (UiSelfTest& t);

    juce::String roomId;
    // The room member whose profile the pick sequence opens and rates; the recent members check
    // uses the name again.
    core::UserPublic member;
    // Number of friend requests just before one is simulated, the baseline for noticing its
    // arrival.
    int requestCount = 0;
    std::optional<core::RoomDetail> savedRoom;
    juce::String longNameId, newcomerId;
    core::FakeRavuServer::PublishResult published;
    juce::StringArray reviewers;

    /** The room the prompt sequence left last, and its other members by id. */
    struct PromptRun
    {
        juce::String roomId, roomTitle;
        // Keyed by user id, so the first entry is the one with the smallest id, not the first to
        // join.
        std::map<juce::String, juce::String> names;
        int count = 0;
    };
    PromptRun run;

    // Gives an empty string while no user is signed in, so callers that need a real id have to
    // test for that.
    juce::String myId() const
    {
        const auto& me = core.appStore().state().me;
        return me.has_value() ? me->id : juce::String();
    }

    // Searches the friends, then the current room, then the fake service's recent members, and
    // returns the first match. An id found nowhere comes back unchanged, so a failed lookup shows
    // up as a raw id in the compared text.
    juce::String nameOf (const juce::String& id) const
    {
        const auto& state = core.appStore().state();
        for (const auto& f : state.friends)
            if (f.user.id == id)
                return core::displayName (f.user);
        if (state.currentRoom.has_value())
            for (const auto& m : state.currentRoom->members)
                if (m.user.id == id)
                    return core::displayName (m.user);
        if (auto* fake = core.fakeServer(); fake != nullptr && state.me.has_value())
            for (const auto& m : fake->recentMembersOf (state.me->id))
                if (m.user.id == id)
                    return core::displayName (m.user);
        return id;
    }

    ProfileModal* jamProfile() const
    {
        auto* j = t.jam();
        return j != nullptr ? UiSelfTest::findOfType<ProfileModal> (j->openModal()) : nullptr;
    }

    ProfileModal* homeProfile() const
    {
        auto* h = t.home();
        return h != nullptr ? UiSelfTest::findOfType<ProfileModal> (h->openModal()) : nullptr;
    }

    // An empty id never matches, so a wait for the own profile cannot pass before myId() is known.
    bool loadedWith (const juce::String& id) const
    {
        auto* m = jamProfile();
        return m != nullptr && m->isLoaded() && id.isNotEmpty() && m->getUser().id == id;
    }

    void openProfileFromRoom (const juce::String& id) const
    {
        if (auto* j = t.jam())
        {
            // Just the id is filled in. The other details have to come from loading, which is why
            // callers wait for loadedWith before they read the profile.
            core::UserPublic u;
            u.id = id;
            j->showProfileFor (u);
        }
    }

    void closeJamProfile() const
    {
        auto* j = t.jam();
        if (j == nullptr || j->openModal() == nullptr)
            return;
        // The closing animation needs the modal itself, so it is started before showModal
        // (nullptr) takes it off the screen.
        if (auto* modal = dynamic_cast<ModalBase*> (j->openModal()))
            ModalBase::closeAnimated (*modal, j);
        j->showModal (nullptr);
    }

    SettingsModal* settings() const { return dynamic_cast<SettingsModal*> (t.findSettingsModal()); }

    void openSettings (int pageId) const
    {
        if (auto* r = t.root(); r != nullptr && r->onOpenSettings)
            r->onOpenSettings (pageId);
    }

    // Finds the prompt by the start of its key, whatever follows it. The toast still belongs to
    // the root's list, so look it up again in each step instead of keeping the pointer.
    Toast* promptToast() const
    {
        if (auto* r = t.root())
            for (auto& toast : r->toasts())
                if (toast->key.startsWith ("review-prompt:"))
                    return toast.get();
        return nullptr;
    }

    bool pending() const { return core.appStore().state().pendingReviews.has_value(); }

    bool recentLoaded() const
    {
        auto* s = settings();
        if (s == nullptr)
            return false;
        const auto list = s->describeRecentMembers();
        // An empty list counts as not loaded yet, as does the "loading" placeholder in first
        // place.
        return ! list.isEmpty() && list[0] != "loading";
    }

    void clickOwnRow() const
    {
        if (! t.expect (t.jam() != nullptr && myId().isNotEmpty(), utf8 ("합주 화면")))
            return;
        // The name's line opens the profile; the avatar child takes its own clicks.
        const auto p = t.memberRowOf (myId());
        if (t.expect (p.row != nullptr, utf8 ("내 멤버 행")))
            t.click (*p.row, p.nameArea.getCentre());
    }

    /** Up to three seeded users who have not reviewed the signed-in user yet. */
    juce::StringArray furtherReviewers() const
    {
        juce::StringArray ids;
        auto* fake = core.fakeServer();
        if (fake == nullptr)
            return ids;
        // Goes down from 40 and stops at three ids. The number is padded to two digits, so 7
        // becomes "u_seed_07". Fewer than three come back if too few seeded users qualify.
        for (int n = 40; n >= 1 && ids.size() < 3; --n)
        {
            const auto id = "u_seed_" + juce::String (n).paddedLeft ('0', 2);
            if (id != myId() && fake->isSeeded (id) && ! fake->reviewStateFor (id, myId()).mine.has_value())
                ids.add (id);
        }
        return ids;
    }

    void reviewAll (const juce::StringArray& ids) const
    {
        if (auto* account = core.accountService())
            for (const auto& id : ids)
                account->review (id, "like", { "kind" }, [] (auto) {});
    }

    bool menuOpen() const
    {
        auto* r = t.root();
        return r != nullptr && r->profileMenu() != nullptr;
    }

    void openMenu() const
    {
        auto* r = t.root();
        // With the menu already open nothing is clicked, so calling this twice is harmless.
        if (r == nullptr || r->profileMenu() != nullptr)
            return;
        const auto b = r->sidebar().profileButtonBounds();
        t.click (r->sidebar(), { b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2 });
    }

    void menuClickRow (int row) const
    {
        auto* r = t.root();
        auto* menu = r != nullptr ? r->profileMenu() : nullptr;
        if (menu == nullptr)
            return;
        const auto box = menu->menuBounds;
        // Aims at the middle of the row: 6 of padding plus half of 32 is 22, and each further row
        // adds 34. Row 1 is thus hit 56 below the top of the box.
        t.click (*menu, { box.getX() + (box.getWidth() - 12) / 2 + 6, box.getY() + 34 * row + 22 });
    }

    bool homeProfileShown() const
    {
        auto* m = homeProfile();
        // The menu must be gone as well, since clicking one of its rows is expected to close it.
        return m != nullptr && m->isLoaded() && ! menuOpen();
    }

    // Makes the checks common to the three places the menu is used from. The place goes in front
    // of the messages, and the expected status line is passed in because it differs between them.
    void checkOwnProfile (const juce::String& where, const juce::String& status, ProfileModal* m) const
    {
        if (! t.expect (m != nullptr, where + utf8 (": 내 프로필 창")))
            return;
        t.check (! menuOpen(), where + utf8 (": 누르면 메뉴는 닫힘"));
        t.check (m->isMe() && ! m->reviewButton.isVisible() && ! m->moreButton.isShowing() && ! m->requestButton.isVisible()
                        && ! m->blockButton.isVisible(),
                    where + utf8 (": 평가·⋯·친구 요청·차단 없음"));
        t.check (m->reviewBox.isVisible() && m->reviewBox.summaryText() == mySummary, where + utf8 (": 받은 평가 요약 ") + m->reviewBox.summaryText());
        t.check (m->statusText() == status, where + utf8 (": 상태 줄 \"") + m->statusText() + utf8 ("\" (기대 \"") + status + "\")");
    }

    /** Writes the window content at scale 2 as "reviews-" + name + ".png" where RAVU_UICAPS asks. */
    void captureReviewsPng (const juce::String& name);

    // The sequences, in the order they run.
    void addReviewJoinedWait();
    void addReviewRoomSetupSteps();
    void addSproutDrawingSteps();
    void addSproutRowSteps();
    void addReviewSummarySteps();
    void addReviewPickSteps();
    void addOwnReviewsSteps();
    void addRecentMembersReviewSteps();
    void addPraiseNoticeSteps();
    void addNewcomerStateSteps();
    // Fills run, which addReviewReenterSteps and the toast checks read, so it goes before them in
    // every round.
    void addReviewLeaveAndRecordSteps();
    void addReviewReenterSteps();
    void addReviewPromptSteps();
    void addProfileMenuRowSteps (int row);
    void addProfileMenuOwnProfileSteps();
};

} // namespace ravu::ui::reviews
