// The review group: the newcomer sprout on member rows and profiles, review summaries and their
// tag counts, rating a member once the five minutes together are reached, the recent members in
// the settings, praise notices, the newcomer state as reviews come and are published, the prompt
// after leaving a room, and the own profile from the sidebar's profile menu.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "core/model/ReviewItems.h"
#include "ui/app/NotificationList.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/ReviewWidgets.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/SurfaceShadow.h"

#include <map>

namespace ravu::ui
{
using core::text::utf8;

namespace
{
// Rounds to a fixed number of decimals for check labels, so 62.456 with 2 decimals prints as
// 62.46. The checks compare the unrounded floats, so a label can look exact while its check fails.
juce::String fixed (float v, int decimals) { return juce::String (v, decimals); }
juce::String boxText (juce::Rectangle<float> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " " + juce::String (r.getHeight());
}
juce::String boxText (juce::Rectangle<int> r) { return UiSelfTest::boundsText (r); }
// toDisplayString (false) leaves the alpha out, so 0xFFFCFCFC prints as FCFCFC.
juce::String hex (juce::Colour c) { return c.toDisplayString (false).toUpperCase(); }

// Inert buttons keep the normal cursor; active ones show the pointing hand.
bool isInert (juce::Component& b) { return b.getMouseCursor() == juce::MouseCursor::NormalCursor || ! b.isEnabled(); }

bool showsMark (const MemberRowProbe& p) { return p.row != nullptr && p.sproutBox.getWidth() > 0 && p.sproutBox.getHeight() > 0; }

// Calls keyPressed directly, so the component needs no keyboard focus. Null is accepted, which
// lets callers pass a lookup such as settings() straight in.
void escapeTo (juce::Component* c)
{
    if (c != nullptr)
        c->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

// The popover currently open in a profile's review layer, or null when the profile, its layer or
// the popover is absent. Callers dynamic_cast the result to the kind they expect, and a null stays
// null through that cast, so one test covers both nothing open and the wrong popover.
juce::Component* layerPopover (ProfileModal* m)
{
    auto* layer = m != nullptr ? m->getReviewLayer() : nullptr;
    return layer != nullptr ? layer->getPopover() : nullptr;
}

/** The popover's drawn surface, inside its shadow's margin. */
juce::Rectangle<int> surface (juce::Component& popover)
{
    // getBounds() is relative to the popover's parent, so the result is in the parent's
    // coordinates. The shadow margin is taken off because the checks measure distances to the
    // visible edge, not to the component's edge.
    const auto b = popover.getBounds().reduced (SurfaceShadow::margin());
    return juce::Rectangle<int> (b.getX(), b.getY(), juce::jmax (0, b.getWidth()), juce::jmax (0, b.getHeight()));
}

// Answers from the loaded user data, not from pixels. Until the profile has loaded it is false, so
// steps wait for loadedWith before relying on it.
bool profileShowsMark (const ProfileModal& m) { return m.isLoaded() && m.isNewcomer(); }

/** Where a profile's name line ends, where its sprout is drawn and where the next item starts. */
struct NameLine
{
    float nameEnd = 0.0f;
    juce::Rectangle<float> mark;
    // Stays -1 when none of the four candidates is visible, and the newcomer check tests nextX >=
    // 0 first for that reason.
    int nextX = -1;
};

NameLine profileNameLine (ProfileModal& m)
{
    NameLine l;
    if (auto* body = UiSelfTest::findOfType<ProfileModal::Body> (&m))
    {
        l.nameEnd = body->nameEnd();
        if (profileShowsMark (m))
            l.mark = sproutMarkArea (l.nameEnd + 3.0f, (float) body->nameBounds().getY() + 9.5f, 16.0f).ink;
    }
    // The casts give the braces one common pointer type. The search stops at the first visible
    // candidate, so the order of this list decides which control's left edge is measured.
    for (juce::Component* c : { (juce::Component*) &m.friendTag, (juce::Component*) &m.unfriendButton,
                                (juce::Component*) &m.blockButton, (juce::Component*) &m.unblockButton })
        if (c->isVisible())
        {
            l.nextX = c->getX();
            break;
        }
    return l;
}

// The summary expected on the signed-in user's own profile, compared both when it is opened from
// the member row and when it is opened from the profile menu. It has to match what the fake
// server's seeded reviews produce.
const juce::String mySummary = utf8 ("친절하고 분위기를 편하게 만들어요. 또 같이 하고 싶다는 평이 많아요.");
// The review texts the screens show, whole, so a changed word in the shared texts shows here.
const juce::String unlockHint = utf8 ("5분 같이 연주하면 평가할 수 있어요");
const juce::String noTopItems = utf8 ("아직 많이 고른 항목은 없어요");
const juce::String submitted = utf8 ("평가를 남겼어요");
const juce::String rateText = utf8 ("평가하기");
// Expected body of the prompt toast. For n = 3 it gives "같이 연주한 3명을 평가할 수 있어요"; the prompt
// sequence compares it once with the full count and once with the count less one.
juce::String reviewableCount (int n) { return utf8 ("같이 연주한 ") + juce::String (n) + utf8 ("명을 평가할 수 있어요"); }
// The sprout's green on the member rows.
const juce::Colour sproutGreen (125, 191, 63);
// The profile menu's icon ink and its notification badge.
const juce::Colour menuIconInk (0xFF767676), badgeRed (0xFFF2545B);
constexpr const char* fixtureA = core::FakeRavuServer::fixtureGreyPhotoUser;
constexpr const char* fixtureB = core::FakeRavuServer::fixturePhotoUser;
constexpr const char* fixtureC = core::FakeRavuServer::fixtureFewReviewsUser;
constexpr const char* memberH = core::FakeRavuServer::fixtureWeekendUnreviewed;
constexpr const char* memberS = core::FakeRavuServer::fixtureWeekendReviewed;
constexpr const char* memberJ = core::FakeRavuServer::fixtureWeekendShort;
} // namespace

/** What the review group's sequences share: the room and member it picked, what it changed to put
    back, and the questions its steps ask of the window and the fake service. */
struct UiSelfTest::Reviews
{
    explicit Reviews (UiSelfTest& t) : test (t) {}

    UiSelfTest& test;
    // Picked in the room set-up and used again at the very end, when the profile menu sequence
    // joins the same room a second time.
    juce::String roomId;
    // Filled by pickJoinableRoom together with roomId. The rating sequence reviews this member,
    // and the settings sequence afterwards expects the edit button on the same member's row, so
    // the two must run in that order.
    core::UserPublic member;
    // Number of friend requests just before the praise sequence adds its own. The arrival wait
    // needs more than this number, and the clean-up wait needs exactly this number again after
    // declining.
    int requestCount = 0;
    // Copy of the room taken before a member's nickname is swapped for a long one, put back into
    // the store once the long name has been measured.
    std::optional<core::RoomDetail> savedRoom;
    juce::String longNameId, newcomerId;
    // Result of publishing the held reviews, kept because it is produced in one step and checked
    // only after a wait in between.
    core::FakeRavuServer::PublishResult published;
    // The users whose held reviews were added, so a later step can ask for the state between the
    // signed-in user and the first of them.
    juce::StringArray reviewers;

    /** The room the prompt sequence left last, and its other members by id. */
    struct PromptRun
    {
        juce::String roomId, roomTitle;
        // The other members' display names by id, without the signed-in user. The settings list is
        // clicked by name while the pending prompt holds ids, and this map joins the two.
        std::map<juce::String, juce::String> names;
        // Size of names, which is the number the prompt toast should announce. In a room with the
        // signed-in user and three others it is 3.
        int count = 0;
    };
    PromptRun run;

    // Empty while nobody is signed in. Steps test for that before using it, since an empty id
    // would otherwise be compared or sent like a real one.
    juce::String myId() const
    {
        const auto& me = test.core.appStore().state().me;
        return me.has_value() ? me->id : juce::String();
    }

    // Looks through friends, then the current room, then the fake server's recent members, and
    // takes the first match. An id found nowhere comes back unchanged, so labels still say who was
    // meant. Wait labels built from it are evaluated while the sequence is being added, before its
    // steps have run.
    juce::String nameOf (const juce::String& id) const
    {
        const auto& state = test.core.appStore().state();
        for (const auto& f : state.friends)
            if (f.user.id == id)
                return core::displayName (f.user);
        if (state.currentRoom.has_value())
            for (const auto& m : state.currentRoom->members)
                if (m.user.id == id)
                    return core::displayName (m.user);
        // Covers people who are neither friends nor in the current room but still appear in the
        // settings' recent list, whose rows are matched by display name.
        if (auto* fake = test.core.fakeServer(); fake != nullptr && state.me.has_value())
            for (const auto& m : fake->recentMembersOf (state.me->id))
                if (m.user.id == id)
                    return core::displayName (m.user);
        return id;
    }

    // Looked up afresh in each step instead of being kept, because the modal can be closed or
    // replaced between steps. Null means no jam screen or no profile open on it, so callers test
    // it before use.
    ProfileModal* jamProfile() const
    {
        auto* j = test.jam();
        return j != nullptr ? findOfType<ProfileModal> (j->openModal()) : nullptr;
    }

    ProfileModal* homeProfile() const
    {
        auto* h = test.home();
        return h != nullptr ? findOfType<ProfileModal> (h->openModal()) : nullptr;
    }

    // The empty id is refused explicitly, so a wait on a member that was never picked times out
    // instead of passing on a profile whose user id is empty too.
    bool loadedWith (const juce::String& id) const
    {
        auto* m = jamProfile();
        return m != nullptr && m->isLoaded() && id.isNotEmpty() && m->getUser().id == id;
    }

    void openProfileFromRoom (const juce::String& id) const
    {
        if (auto* j = test.jam())
        {
            // Just the id is filled in, so this user carries no nickname or other details. Steps
            // that follow wait for loadedWith before they read anything from the profile.
            core::UserPublic u;
            u.id = id;
            j->showProfileFor (u);
        }
    }

    // Closes whatever modal the jam screen has open, profile or not, and does nothing when there
    // is none. That makes it usable as clean-up in steps that cannot know whether a profile is
    // still up.
    void closeJamProfile() const
    {
        auto* j = test.jam();
        if (j == nullptr || j->openModal() == nullptr)
            return;
        // The modal is handed to closeAnimated while the jam screen still has it open; after
        // showModal (nullptr) it can no longer be reached through openModal().
        if (auto* modal = dynamic_cast<ModalBase*> (j->openModal()))
            ModalBase::closeAnimated (*modal, j);
        j->showModal (nullptr);
    }

    SettingsModal* settings() const { return dynamic_cast<SettingsModal*> (test.findSettingsModal()); }

    void openSettings (int pageId) const
    {
        // Goes through the same callback the window uses to open its settings. When no callback is
        // set nothing opens, and the wait that follows reports it.
        if (auto* r = test.root(); r != nullptr && r->onOpenSettings)
            r->onOpenSettings (pageId);
    }

    // Finds the prompt by the prefix of its key, so the room-dependent rest of the key does not
    // matter and other toasts are ignored. The pointer belongs to the window's toast list, so it
    // is fetched again in each step.
    Toast* promptToast() const
    {
        if (auto* r = test.root())
            for (auto& t : r->toasts())
                if (t->key.startsWith ("review-prompt:"))
                    return t.get();
        return nullptr;
    }

    // Whether the store still holds a prompt. Checked beside promptToast(), because a toast gone
    // from the window does not by itself show that the state behind it was cleared.
    bool pending() const { return test.core.appStore().state().pendingReviews.has_value(); }

    // Needs at least one line whose first entry is not "loading". An empty list does not count as
    // loaded, so a wait on it times out rather than letting the row checks run on nothing.
    bool recentLoaded() const
    {
        auto* s = settings();
        if (s == nullptr)
            return false;
        const auto list = s->describeRecentMembers();
        return ! list.isEmpty() && list[0] != "loading";
    }

    void clickOwnRow() const
    {
        if (! test.expect (test.jam() != nullptr && myId().isNotEmpty(), utf8 ("합주 화면")))
            return;
        // The name's line opens the profile; the avatar child takes its own clicks.
        const auto p = test.memberRowOf (myId());
        // Clicks the centre of the name area inside the row, with coordinates relative to the row
        // component.
        if (test.expect (p.row != nullptr, utf8 ("내 멤버 행")))
            test.click (*p.row, p.nameArea.getCentre());
    }

    /** Up to three seeded users who have not reviewed the signed-in user yet. */
    juce::StringArray furtherReviewers() const
    {
        juce::StringArray ids;
        auto* fake = test.core.fakeServer();
        if (fake == nullptr)
            return ids;
        // Goes down from u_seed_40 to u_seed_01 and stops after three hits; padding to two digits
        // turns 7 into u_seed_07. Someone whose review of the signed-in user already exists is
        // skipped, because a repeated review would not add a further reviewer. Fewer than three
        // ids, or none, can come back.
        for (int n = 40; n >= 1 && ids.size() < 3; --n)
        {
            const auto id = "u_seed_" + juce::String (n).paddedLeft ('0', 2);
            if (id != myId() && fake->isSeeded (id) && ! fake->reviewStateFor (id, myId()).mine.has_value())
                ids.add (id);
        }
        return ids;
    }

    // Sends a "like" with the single item "kind" for each id through the account service, as the
    // app would, and ignores the answers. Callers judge the outcome by the toast and the pending
    // state instead.
    void reviewAll (const juce::StringArray& ids) const
    {
        if (auto* account = test.core.accountService())
            for (const auto& id : ids)
                account->review (id, "like", { "kind" }, [] (auto) {});
    }

    bool menuOpen() const
    {
        auto* r = test.root();
        return r != nullptr && r->profileMenu() != nullptr;
    }

    void openMenu() const
    {
        auto* r = test.root();
        // With the menu already open no click is sent, so calling this twice cannot send the
        // profile button a second click.
        if (r == nullptr || r->profileMenu() != nullptr)
            return;
        const auto t = r->sidebar().profileButtonBounds();
        test.click (r->sidebar(), { t.getX() + t.getWidth() / 2, t.getY() + t.getHeight() / 2 });
    }

    void menuClickRow (int row) const
    {
        auto* r = test.root();
        auto* menu = r != nullptr ? r->profileMenu() : nullptr;
        if (menu == nullptr)
            return;
        // Rows are 32 high with 2 between them, inside a padding of 6. The vertical centre is
        // therefore 34 * row + 6 + 16: 22 for the first row, 56 for the second and 90 for the
        // third. Horizontally it is the middle of the box; a width of 200 gives 94 + 6 = 100.
        const auto box = menu->menuBounds;
        test.click (*menu, { box.getX() + (box.getWidth() - 12) / 2 + 6, box.getY() + 34 * row + 22 });
    }

    // Also requires the menu to have gone, so the wait covers both halves of choosing a menu row:
    // the profile opening and the menu closing.
    bool homeProfileShown() const
    {
        auto* m = homeProfile();
        return m != nullptr && m->isLoaded() && ! menuOpen();
    }

    // Shared by the three places the menu is used from. The profile's content must be the same in
    // each; just the status line differs, so the caller passes the expected one. A null profile is
    // reported and ends the checks, because the rest read from it.
    void checkOwnProfile (const juce::String& where, const juce::String& status, ProfileModal* m) const
    {
        if (! test.expect (m != nullptr, where + utf8 (": 내 프로필 창")))
            return;
        test.check (! menuOpen(), where + utf8 (": 누르면 메뉴는 닫힘"));
        test.check (m->isMe() && ! m->reviewButton.isVisible() && ! m->moreButton.isShowing() && ! m->requestButton.isVisible()
                        && ! m->blockButton.isVisible(),
                    where + utf8 (": 평가·⋯·친구 요청·차단 없음"));
        test.check (m->reviewBox.isVisible() && m->reviewBox.summaryText() == mySummary, where + utf8 (": 받은 평가 요약 ") + m->reviewBox.summaryText());
        test.check (m->statusText() == status, where + utf8 (": 상태 줄 \"") + m->statusText() + utf8 ("\" (기대 \"") + status + "\")");
    }
};

juce::StringArray UiSelfTest::profileInfoLabels (const ProfileModal& modal)
{
    // infoRows gives pairs whose first half is the label. The values are dropped, since the checks
    // ask which rows exist and not what they say.
    juce::StringArray labels;
    for (const auto& row : modal.infoRows())
        labels.add (row.first);
    return labels;
}

// Takes the whole top-level window at double scale, so popovers and modals over the screen are
// included. Without RAVU_UICAPS set to something non-empty no snapshot is rendered, and an
// ordinary run does not pay for it.
void UiSelfTest::captureReviewsPng (const juce::String& name)
{
    auto* r = root();
    auto* top = r != nullptr ? r->getTopLevelComponent() : nullptr;
    if (top != nullptr && juce::SystemStats::getEnvironmentVariable ("RAVU_UICAPS", {}).isNotEmpty())
        writeCapturePng (top->createComponentSnapshot (top->getLocalBounds(), true, 2.0f), "reviews-" + name);
}

void UiSelfTest::addReviewTests()
{
    // In the plug-in the group adds one informational step and returns, so no sequence below runs
    // there.
    if (core.configuration().isPlugin)
    {
        addStep ([this] { info (utf8 ("reviews: 플러그인이라 건너뜀")); }, 0);
        return;
    }
    // The steps run after this function has returned, so each lambda that needs the shared state
    // captures the shared_ptr by value and keeps it alive. The order of the calls below matters:
    // later sequences build on the room joined, the member rated and the reviews changed by
    // earlier ones.
    auto shared = std::make_shared<Reviews> (*this);
    addReviewRoomSetupSteps (shared);
    addSproutDrawingSteps();
    addSproutRowSteps (shared);
    addReviewSummarySteps (shared);
    addReviewPickSteps (shared);
    addOwnReviewsSteps (shared);
    addRecentMembersReviewSteps (shared);
    addPraiseNoticeSteps (shared);
    addNewcomerStateSteps (shared);
    addReviewPromptSteps (shared);
    addProfileMenuOwnProfileSteps (shared);
}

void UiSelfTest::addReviewJoinedWait()
{
    // Being in the room is not enough, because the jam screen may still be on its way; both must
    // hold before a step looks at member rows. Toasts from joining are waited out so they do not
    // show up in captures or toast checks.
    addWait (utf8 ("방에 들어감"), [this] {
        auto* j = jam();
        return inRoom() && j != nullptr && j->isShowing();
    }, 6000);
    addToastClosedWait();
}

void UiSelfTest::addReviewRoomSetupSteps (std::shared_ptr<Reviews> shared)
{
    addSection (utf8 ("평가"));
    addStep ([this] { leaveAnyRoom(); }, 0);
    addWait (utf8 ("방 밖"), [this] { return homeShownOutsideRoom(); }, 6000);
    addToastClosedWait();

    // Room set-up.
    addStep ([this, shared] {
        // The fixtures are seeded before a room is picked. pickJoinableRoom returns the room's id
        // and writes one of its members to shared->member; both are checked before joining, and
        // with no room the join is skipped.
        if (auto* fake = core.fakeServer())
        {
            fake->seedReviewFixtureFriends();
            fake->seedReviewFixtureRoom();
        }
        shared->roomId = pickJoinableRoom (true, {}, &shared->member);
        check (shared->roomId.isNotEmpty() && shared->member.id.isNotEmpty(), utf8 ("멤버가 있는 공개 방"));
        if (shared->roomId.isNotEmpty())
            if (auto* hc = core.homeController())
                hc->joinRoom (shared->roomId, [] (auto) {});
    }, 0);
    addReviewJoinedWait();
}

// The sprout's own drawing.
void UiSelfTest::addSproutDrawingSteps()
{
    addStep ([this] {
        // The same sprout twice: with the gap between its leaves cut out, and whole. Comparing
        // them pixel by pixel shows where the gap is without hard-coding its position.
        const auto cut = renderSproutImage (48, true), whole = renderSproutImage (48, false);
        int gap = 0, white = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
            {
                const auto a = cut.getPixelAt (x, y), b = whole.getPixelAt (x, y);
                // A gap pixel is nearly solid in the whole sprout and nearly clear in the cut one.
                // The thresholds 230 and 25 leave out antialiased edges, which lie in between.
                gap += b.getAlpha() > 230 && a.getAlpha() < 25 ? 1 : 0;
                // Looks for red and blue both above 200 in a mostly opaque pixel. The sprout's
                // green, 125, 191, 63, is far below that in both, so a hit would mean the gap had
                // been painted white rather than left clear.
                white += a.getAlpha() > 128 && a.getRed() > 200 && a.getBlue() > 200 ? 1 : 0;
            }
        check (gap > 3, utf8 ("두 잎 사이는 투명 (") + juce::String (gap) + ")");

        // At 480 pixels for the 24-unit grid one pixel is 0.05 units, fine enough to measure the
        // outline. The limits start reversed, so the first solid pixel sets both ends.
        const auto big = renderSproutImage (480, true);
        int minX = 480, minY = 480, maxX = -1, maxY = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 480; ++x)
                if (big.getPixelAt (x, y).getAlpha() >= 128)
                {
                    minX = juce::jmin (minX, x), maxX = juce::jmax (maxX, x);
                    minY = juce::jmin (minY, y), maxY = juce::jmax (maxY, y);
                }
        // The maximum is the last covered pixel, hence the + 1. Pixels 50 to 429, for example,
        // give a left edge of 2.5 and a width of 380 * 0.05 = 19.
        const juce::Rectangle<float> drawn (minX * 0.05f, minY * 0.05f, (maxX - minX + 1) * 0.05f, (maxY - minY + 1) * 0.05f);
        const auto box = sproutMarkBox();
        // Compares the drawn extent with the box the layout code uses. A tolerance of 0.15 units
        // is three pixels here, enough for antialiasing; a larger difference would put the spacing
        // around the mark off on rows and profiles.
        check (std::abs (drawn.getX() - box.getX()) < 0.15f && std::abs (drawn.getRight() - box.getRight()) < 0.15f
                   && std::abs (drawn.getY() - box.getY()) < 0.15f && std::abs (drawn.getBottom() - box.getBottom()) < 0.15f,
               utf8 ("보이는 모양 (24 그리드) 경로 ") + boxText (box) + utf8 (" / 그림 ") + boxText (drawn));
        check (box.getX() > 2.0f && box.getX() < 3.0f, utf8 ("왼쪽 빈 여백 (왼쪽 잎 끝 − 선 반폭) ") + fixed (box.getX(), 3));
        check (white == 0, utf8 ("흰색을 칠하지 않음 (") + juce::String (white) + ")");

        // Three light backgrounds, so the gap is shown to let the real background through rather
        // than a colour that happens to match one of them.
        for (auto argb : { 0xFFFCFCFCu, 0xFFF5F5F5u, 0xFFFDEEF3u })
        {
            const juce::Colour bg (argb);
            juce::Image image (juce::Image::RGB, 56, 56, true);
            {
                // The block ends the Graphics object's life before the pixels are read, so the
                // drawing is complete in the image by then.
                juce::Graphics g (image);
                g.fillAll (bg);
                drawSproutMark (g, { 4.0f, 4.0f, 48.0f, 48.0f });
            }
            int lighter = 0, between = 0;
            for (int y = 0; y < 56; ++y)
                for (int x = 0; x < 56; ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    // Counts pixels brighter than the background by more than 2 in some channel.
                    // On FCFCFC a pure white pixel is 255 - 252 = 3 above it, so even there a
                    // white fringe is caught.
                    lighter += p.getRed() - bg.getRed() > 2 || p.getGreen() - bg.getGreen() > 2 || p.getBlue() - bg.getBlue() > 2 ? 1 : 0;
                    // The mark is drawn 4 px in from each side, so subtracting 4 maps a pixel back
                    // to the whole sprout. A pixel that is solid there but shows the background
                    // here lies in the gap.
                    if (x >= 4 && x < 52 && y >= 4 && y < 52 && whole.getPixelAt (x - 4, y - 4).getAlpha() > 200 && coloursNear (p, bg, 8))
                        ++between;
                }
            check (lighter == 0 && between > 0, utf8 ("바탕 ") + hex (bg) + utf8 (": 바탕보다 밝은 점 ") + juce::String (lighter)
                                                     + utf8 (", 잎 사이에 바탕 ") + juce::String (between));
        }
    }, 0);
}

// The marks on the member rows.
void UiSelfTest::addSproutRowSteps (std::shared_ptr<Reviews> shared)
{
    addStep ([this, shared] {
        auto* fake = core.fakeServer();
        const auto& state = core.appStore().state();
        if (! expect (jam() != nullptr && fake != nullptr && state.me.has_value() && state.currentRoom.has_value(), utf8 ("합주 화면")))
            return;
        juce::StringArray list;
        int marked = 0;
        const auto box = sproutMarkBox();
        for (const auto& m : state.currentRoom->members)
        {
            const auto label = m.user.nickname.value_or (m.user.id);
            const auto p = memberRowOf (m.user.id);
            const auto summary = fake->reviewSummaryFor (shared->myId(), m.user.id);
            const bool shown = showsMark (p);
            list.add (label + (shown ? "+" : "-"));
            // Three sources must agree for each member: the flag in the store's room, the fake
            // server's summary and the mark on the row. The flag must also be present, so a room
            // payload without it fails instead of reading as not a newcomer.
            check (p.row != nullptr && m.newcomer.has_value() && *m.newcomer == summary.newcomer && shown == summary.newcomer,
                   label + utf8 (": 새싹 ") + (shown ? "1" : "0"));
            if (! shown)
                continue;
            const auto mark = p.sproutBox;
            const auto area = p.sproutArea.getSmallestIntegerContainer();
            // The visible shape starts 3 px after the name and the next item follows 5 px after
            // it, with its size scaled from the 24 grid to 14 px. With a name ending at 60, the
            // mark starts at 63; if it ends at 75.4, the next item belongs at 80.4 and 80 is
            // within the half pixel allowed. The last condition makes the row's minimum width
            // include the mark.
            check (std::abs (mark.getX() - p.nameEnd - 3.0f) < 0.01f && std::abs (p.afterSprout - mark.getRight() - 5.0f) <= 0.5f
                       && std::abs (mark.getWidth() - box.getWidth() * 14.0f / 24.0f) < 0.01f && area.getWidth() <= 15
                       && std::abs ((float) area.getY() + (float) area.getHeight() * 0.5f - 17.5f) <= 0.5f
                       && (float) p.minimumWidth >= mark.getRight(),
                   utf8 ("행: 이름 끝 ") + fixed (p.nameEnd, 2) + utf8 (" 새싹 모양 ") + boxText (mark) + utf8 (" · ") + fixed (p.afterSprout, 1));

            // Two extra pixels on each side, so a mark drawn slightly off its place is still
            // inside the snapshot and can be measured.
            const auto grab = area.expanded (2);
            const auto snap = p.row->createComponentSnapshot (grab, true, 2.0f);
            int coloured = 0, firstGreen = -1;
            // Columns are the outer loop, so the first greenish pixel met is in the leftmost
            // column that has one. Scanning row by row would give the topmost instead.
            for (int x = 0; x < snap.getWidth(); ++x)
                for (int y = 0; y < snap.getHeight(); ++y)
                {
                    const auto c = snap.getPixelAt (x, y);
                    // Accepts blends with the background as well, which the left edge needs: the
                    // full green leads red by 66 and blue by 128, so 40 leaves room for
                    // antialiasing. Just the pixels close to the full colour count towards
                    // coloured.
                    if (c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40)
                    {
                        if (firstGreen < 0)
                            firstGreen = x;
                        coloured += coloursNear (c, sproutGreen, 12) ? 1 : 0;
                    }
                }
            check (coloured > 40, utf8 ("행에 새싹을 그림 (") + juce::String (coloured) + ")");
            // Halved to undo the snapshot's double scale, then moved from the snapshot to the row:
            // column 5 in a snapshot that starts at 60 is 62.5.
            const float left = (float) firstGreen * 0.5f + (float) grab.getX();
            check (firstGreen >= 0 && std::abs (left - mark.getX()) <= 1.0f,
                   utf8 ("그림의 새싹 왼쪽 끝 ") + fixed (left, 2) + " / " + fixed (mark.getX(), 2));
            ++marked;
        }
        check (! showsMark (memberRowOf (shared->myId())), utf8 ("나 (12명): 새싹 없음"));
        // Without a single marked member the geometry checks above would have been skipped
        // altogether, so at least one is required.
        check (marked > 0, utf8 ("방에 새로 온 사람: ") + list.joinIntoString (", "));
        captureReviewsPng ("sprout-rows");
    }, 300);

    // A long name keeps its mark after the ellipsis.
    addStep ([this, shared] {
        auto room = core.appStore().state().currentRoom;
        if (! expect (room.has_value() && shared->myId().isNotEmpty(), utf8 ("지금 방")))
            return;
        // The local room is a copy, so saving it before the nickname changes keeps the real name
        // for putting back.
        shared->savedRoom = room;
        for (auto& m : room->members)
            if (m.newcomer.value_or (false) && m.user.id != shared->myId())
            {
                m.user.nickname = utf8 ("아주아주긴이름을가진새로온멤버입니다요");
                shared->longNameId = m.user.id;
                break;
            }
        if (! expect (shared->longNameId.isNotEmpty(), utf8 ("새로 온 멤버")))
            return;
        // Changes the store alone; the fake server still has the real name. A room update from the
        // server in between would overwrite the long one.
        core.appStore().setCurrentRoom (room);
    }, 0);
    addWait (utf8 ("긴 이름"), [this, shared] {
        // The natural width is that of the uncut text. More than 200 px means the row has taken
        // over the long name; the wait after the restore uses the same limit the other way round.
        return jam() != nullptr && shared->longNameId.isNotEmpty() && memberRowOf (shared->longNameId).nameNaturalWidth > 200;
    }, 3000);
    addStep ([this, shared] {
        if (expect (jam() != nullptr, utf8 ("합주 화면")))
        {
            const auto p = memberRowOf (shared->longNameId);
            const auto mark = p.sproutBox;
            // An area narrower than the natural width means the name was cut. The mark must then
            // follow the end of the ellipsis, not the end of the full text, and still fit in both
            // the row's minimum and its actual width.
            check (p.row != nullptr && p.nameArea.getWidth() < p.nameNaturalWidth && showsMark (p)
                       && std::abs (mark.getX() - p.nameEnd - 3.0f) < 0.01f && p.nameEnd <= (float) p.nameArea.getRight()
                       && mark.getRight() <= (float) p.minimumWidth && mark.getRight() <= (float) p.row->getWidth(),
                   utf8 ("줄임표 + 새싹: 이름 ") + boxText (p.nameArea) + utf8 (" 줄임표 끝 ") + fixed (p.nameEnd, 1) + utf8 (" 글자 ")
                       + juce::String (p.nameNaturalWidth) + utf8 (" 새싹 ") + boxText (mark));
            captureReviewsPng ("sprout-long");
        }
        // Outside the block above, so the room is put back even when the jam screen was not there
        // to measure. Later sequences find members by their real names.
        if (shared->savedRoom.has_value())
            core.appStore().setCurrentRoom (shared->savedRoom);
    }, 300);
    addWait (utf8 ("이름 되돌림"), [this, shared] {
        if (jam() == nullptr)
            return false;
        const auto p = memberRowOf (shared->longNameId);
        return p.row != nullptr && p.nameNaturalWidth < 200;
    }, 3000);
}

// Fixture friends' profiles.
void UiSelfTest::addReviewSummarySteps (std::shared_ptr<Reviews> shared)
{
    addStep ([shared] { shared->openProfileFromRoom (fixtureA); }, 0);
    addWait (shared->nameOf (fixtureA) + utf8 (" 프로필"), [shared] { return shared->loadedWith (fixtureA); }, 4000);
    addStep ([this, shared] {
        auto* m = shared->jamProfile();
        if (! expect (m != nullptr, utf8 ("프로필 창")))
            return;
        auto& box = m->reviewBox;
        check (box.isShowing() && ! box.isMuted(), utf8 ("요약 상자"));
        check (box.summaryText() == utf8 ("박자가 안정적이고 처음 온 사람을 잘 챙겨요. 세팅도 잘 되어 있어요."),
               utf8 ("요약 문장: ") + box.summaryText());
        check (box.hasDetails() && box.infoButton().isShowing(), utf8 ("i 버튼"));
        check (core::review::receivedTitle() == utf8 ("받은 평가") && box.infoButton().getTitle() == utf8 ("받은 평가 자세히 보기"),
               utf8 ("이름 \"받은 평가\" (2026-12-05), i 접근성 이름: ") + box.infoButton().getTitle());
        check (! profileShowsMark (*m), shared->nameOf (fixtureA) + utf8 (" (14명): 새싹 없음"));
        captureReviewsPng ("profile-summary");
        // Opens the popover at the end of this step; its rows and position are read in the next
        // one, after it has had time to lay out.
        m->toggleReviewInfo();
    }, 300);
    addStep ([this, shared] {
        auto* m = shared->jamProfile();
        auto* info = dynamic_cast<ReviewInfoPopover*> (layerPopover (m));
        if (! expect (info != nullptr, utf8 ("i 팝오버")))
            return;
        check (info->getTitle() == core::review::receivedTitle(), utf8 ("i 팝오버 접근성 이름: ") + info->getTitle());
        const auto rows = info->describeRows();
        // Each row reads "label|count", and the size is tested first. A heading starts with "#",
        // so the next check can show that another person's profile has no section for what was
        // lacking by looking for that character.
        check (rows.size() == 4 && rows[0] == utf8 ("박자가 안정적이에요|14명") && rows[1] == utf8 ("처음 온 사람을 잘 챙겨요|11명"),
               utf8 ("칭찬 4개 (사람 수): ") + rows.joinIntoString (", "));
        check (! rows.joinIntoString (",").contains ("#"), utf8 ("다른 사람 프로필: 아쉬웠던 점 없음"));
        const auto p = surface (*info);
        // The i button's bounds are relative to the review box and are converted to the modal's
        // space, where the popover is compared with them: 6 px below the button, its right edge 9
        // px beyond the button's.
        const auto i = m->getLocalArea (&m->reviewBox, m->reviewBox.infoBounds());
        check (p.getY() == i.getBottom() + 6 && p.getRight() == i.getRight() + 9 && p.getWidth() == 264,
               utf8 ("i 팝오버 자리 ") + boxText (p) + " / i " + boxText (i));
        captureReviewsPng ("profile-info");
        escapeTo (m);
    }, 300);
    addStep ([this, shared] {
        auto* m = shared->jamProfile();
        // Finding the profile still there is half of the check: Escape must be used up by the
        // popover and not reach the modal as well.
        check (m != nullptr && dynamic_cast<ReviewInfoPopover*> (layerPopover (m)) == nullptr, utf8 ("Esc: 팝오버만 닫힘"));
        shared->closeJamProfile();
    }, 200);

    addStep ([shared] { shared->openProfileFromRoom (fixtureB); }, 0);
    addWait (shared->nameOf (fixtureB) + utf8 (" 프로필"), [shared] { return shared->loadedWith (fixtureB); }, 4000);
    addStep ([this, shared] {
        auto* m = shared->jamProfile();
        if (! expect (m != nullptr, utf8 ("프로필 창")))
            return;
        auto& box = m->reviewBox;
        // This profile has praise, but no item picked often enough for a summary sentence. The box
        // stays, muted and with its fixed text, and the i button still leads to the counts.
        check (box.isShowing() && box.isMuted() && box.summaryText() == noTopItems, utf8 ("빈 요약: ") + box.summaryText());
        check (box.hasDetails(), utf8 ("칭찬이 있으면 i"));
        captureReviewsPng ("profile-empty");
        shared->closeJamProfile();
    }, 300);

    addStep ([shared] { shared->openProfileFromRoom (fixtureC); }, 0);
    addWait (shared->nameOf (fixtureC) + utf8 (" 프로필"), [shared] { return shared->loadedWith (fixtureC); }, 4000);
    addStep ([this, shared] {
        auto* m = shared->jamProfile();
        if (! expect (m != nullptr, utf8 ("프로필 창")))
            return;
        // A newcomer gets the mark in place of the review box, so the box and the row for received
        // reviews must both be absent.
        check (profileShowsMark (*m) && ! m->reviewBox.isVisible(), utf8 ("새싹, 요약 상자·i 없음"));
        const auto labels = profileInfoLabels (*m);
        check (! labels.contains (core::review::receivedTitle()) && labels.size() <= 3,
               utf8 ("\"받은 평가\" 줄 없음: ") + labels.joinIntoString (", "));
        auto* body = findOfType<ProfileModal::Body> (m);
        const auto n = body != nullptr ? body->nameBounds() : juce::Rectangle<int>();
        const auto l = profileNameLine (*m);
        const auto box = sproutMarkBox();
        // The 24-unit shape is scaled by 16 / 24 in a square centred 9.5 px below the name's top.
        // With the name at y = 100 the square starts at 100 + 9.5 - 8 = 101.5, and the shape
        // begins box.getY() * 2 / 3 below that. The next control sits on whole pixels, so its 6 px
        // gap is allowed half a pixel.
        check (std::abs (l.mark.getX() - l.nameEnd - 3.0f) < 0.01f && l.nextX >= 0
                   && std::abs ((float) l.nextX - l.mark.getRight() - 6.0f) <= 0.5f
                   && std::abs (l.mark.getWidth() - box.getWidth() * 16.0f / 24.0f) < 0.01f
                   && std::abs (l.mark.getY() - ((float) n.getY() + 9.5f - 8.0f + box.getY() * 16.0f / 24.0f)) < 0.01f,
               utf8 ("프로필: 이름 끝 ") + fixed (l.nameEnd, 2) + utf8 (" 새싹 모양 ") + boxText (l.mark) + utf8 (" 다음 ")
                   + fixed ((float) l.nextX, 1));
        captureReviewsPng ("profile-newcomer");
        shared->closeJamProfile();
    }, 300);
}

// Rating the picked room member.
void UiSelfTest::addReviewPickSteps (std::shared_ptr<Reviews> shared)
{
    addStep ([shared] { shared->openProfileFromRoom (shared->member.id); }, 0);
    addWait (utf8 ("방 멤버 프로필"), [shared] { return shared->loadedWith (shared->member.id); }, 4000);
    addStep ([this, shared] {
        auto* m = shared->jamProfile();
        if (! expect (m != nullptr, utf8 ("프로필 창")))
            return;
        auto& b = m->reviewButton;
        check (b.isShowing() && isInert (b) && b.getButtonText() == rateText && b.getTooltip() == unlockHint,
               utf8 ("5분 전: 흐린 \"평가하기\" + 툴팁 (") + b.getButtonText() + ")");
        // Called directly instead of by clicking, to show that the profile itself refuses to open
        // the picker and does not rely on the button being inert.
        m->openReviewPicker();
        check (dynamic_cast<ReviewPickPopover*> (layerPopover (m)) == nullptr, utf8 ("흐림: 눌러도 팝오버 없음"));
        // The time together is changed on the server, so the profile has to reload once to learn
        // of it. Nothing reloads it after that; the next wait passes only if the button switches
        // itself on.
        if (auto* fake = core.fakeServer())
            fake->setTogetherMinutes (2);
        m->reload();
    }, 300);
    addWait (utf8 ("available_at 에 저절로 켜짐"), [shared] {
        auto* m = shared->jamProfile();
        return m != nullptr && m->reviewButton.isShowing() && ! isInert (m->reviewButton);
    }, 6000);
    addStep ([this, shared] {
        if (auto* m = shared->jamProfile(); expect (m != nullptr, utf8 ("프로필 창")))
            click (m->reviewButton);
    }, 300);
    addStep ([this, shared] {
        auto* m = shared->jamProfile();
        auto* pick = dynamic_cast<ReviewPickPopover*> (layerPopover (m));
        if (! expect (pick != nullptr, utf8 ("평가 팝오버")))
            return;
        check (m->reviewButton.getButtonText() == utf8 ("평가하기"), utf8 ("평가하기"));
        bool offersWelcome = false;
        // The signed-in user is not a newcomer at this point, so the item about welcoming
        // newcomers must not be offered. After their reviews are trimmed further down, the
        // opposite is expected.
        for (const auto& row : pick->rowBounds())
            offersWelcome = offersWelcome || row.key == "welcomes_newcomers";
        check (! offersWelcome, utf8 ("나는 새로 왔어요가 아님: 처음 온 사람 항목 없음"));
        check (pick->countText() == "0 / 3", "0 / 3");
        const auto p = surface (*pick);
        const auto r = m->getLocalArea (m->reviewButton.getParentComponent(), m->reviewButton.getBounds());
        // Two vertical positions pass: ending 8 px above the button, or having the top at least 8
        // px down in the modal. The right edges must line up and the width be 288 in either case.
        check ((p.getBottom() + 8 == r.getY() || p.getY() >= 8) && p.getRight() == r.getRight() && p.getWidth() == 288,
               utf8 ("평가 팝오버 자리 ") + boxText (p) + " / " + boxText (r));
        captureReviewsPng ("pick-empty");
        pick->toggleTag ("kind");
        check (! core::review::canPick (pick->getPicks(), "latency"), utf8 ("칭찬을 고르면 아쉬웠던 점 흐림"));
        // "latency" is toggled although "kind" already rules it out. If it were accepted there
        // would be four attempts for three places; "3 / 3", and the picks read back later, show it
        // was ignored and the other two added.
        for (auto* key : { "latency", "steady_tempo", "good_setup" })
            pick->toggleTag (key);
        // At the limit an unpicked item can no longer be chosen, but a picked one must stay
        // available, or there would be no way to take it back.
        check (pick->countText() == "3 / 3" && ! core::review::canPick (pick->getPicks(), "play_again")
                   && core::review::canPick (pick->getPicks(), "kind"),
               utf8 ("3개면 나머지 흐림"));
        check (core::review::ratingForPicks (pick->getPicks()) == "like", utf8 ("평가 = 좋아요"));
        captureReviewsPng ("pick-full");
        pick->submit();
    }, 300);
    addWait (utf8 ("토스트 \"평가를 남겼어요\" · 평가 수정"), [this, shared] {
        // Three results of one submit: the popover has closed, the button offers editing, and the
        // toast has been shown. Testing them together keeps the wait from passing halfway.
        auto* m = shared->jamProfile();
        if (m == nullptr || dynamic_cast<ReviewPickPopover*> (layerPopover (m)) != nullptr || m->reviewButton.getButtonText() != utf8 ("평가 수정"))
            return false;
        return hasToastTitled (submitted);
    }, 4000);
    addStep ([this, shared] {
        if (auto* fake = core.fakeServer(); fake != nullptr && shared->myId().isNotEmpty())
        {
            const auto s = fake->reviewStateFor (shared->myId(), shared->member.id);
            check (s.mine.has_value() && s.mine->rating == "like" && s.mine->items.size() == 3, utf8 ("서버에 좋아요 + 3개"));
        }
        if (auto* m = shared->jamProfile())
            m->openReviewPicker();
    }, 300);
    addStep ([this, shared] {
        auto* m = shared->jamProfile();
        auto* pick = dynamic_cast<ReviewPickPopover*> (layerPopover (m));
        if (! expect (pick != nullptr, utf8 ("평가 수정 팝오버")))
            return;
        // The picks come back in the order they were made, without the refused "latency".
        check (pick->getPicks().joinIntoString (",") == "kind,steady_tempo,good_setup", utf8 ("평가 수정: 남긴 것을 채워 연다"));
        for (auto* key : { "kind", "steady_tempo", "good_setup" })
            pick->toggleTag (key);
        check (core::review::ratingForPicks (pick->getPicks()) == "neutral", utf8 ("아무것도 안 고르면 그냥 그래요"));
        // Leaves by Escape without calling submit(), so clearing the picks here is not sent and
        // the review made earlier stays.
        escapeTo (m);
        shared->closeJamProfile();
    }, 300);
    addToastClosedWait();
}

// The own profile from the own row.
void UiSelfTest::addOwnReviewsSteps (std::shared_ptr<Reviews> shared)
{
    addStep ([shared] { shared->clickOwnRow(); }, 300);
    addWait (utf8 ("내 프로필 (내 행)"), [shared] { return shared->loadedWith (shared->myId()); }, 4000);
    addStep ([this, shared] {
        auto* m = shared->jamProfile();
        if (! expect (m != nullptr, utf8 ("내 프로필")))
            return;
        check (m->isMe() && ! m->reviewButton.isVisible() && ! m->moreButton.isShowing() && ! m->requestButton.isVisible()
                   && ! m->blockButton.isVisible(),
               utf8 ("내 프로필: 평가·⋯·친구 요청·차단 없음"));
        check (m->reviewBox.summaryText() == mySummary, utf8 ("내 요약: ") + m->reviewBox.summaryText());
        m->toggleReviewInfo();
        auto* info = dynamic_cast<ReviewInfoPopover*> (layerPopover (m));
        if (! expect (info != nullptr, utf8 ("i 팝오버")))
            return;
        const auto rows = info->describeRows();
        // The heading is expected at index 3, after three praise rows, with its two items at 4 and
        // 5. StringArray returns an empty string for an index out of range, so a shorter list
        // fails the check without reading past the end.
        const int k = rows.indexOf (utf8 ("#아쉬웠던 점"));
        check (k == 3 && rows[4] == utf8 ("딜레이가 있어요|2명") && rows[5] == utf8 ("볼륨이 너무 커요|1명"),
               utf8 ("칭찬 아래 아쉬웠던 점: ") + rows.joinIntoString (", "));
        captureReviewsPng ("profile-mine");
        escapeTo (m);
        shared->closeJamProfile();
    }, 300);
}

// Recent members in the settings.
void UiSelfTest::addRecentMembersReviewSteps (std::shared_ptr<Reviews> shared)
{
    addStep ([shared] { shared->openSettings (0); }, 0);
    addWait (utf8 ("최근 함께한 멤버 불러옴"), [shared] { return shared->recentLoaded(); }, 4000);
    addStep ([this, shared] {
        auto* s = shared->settings();
        if (! expect (s != nullptr, utf8 ("설정")))
            return;
        // Each row reads "name|button text|on or dim|tooltip". The tooltip is empty for active
        // buttons, so their lines end with a bar, and a dim one carries the unlock hint.
        const auto rows = s->describeRecentRows();
        const auto t = rows.joinIntoString ("\n");
        const auto h = shared->nameOf (memberH), sName = shared->nameOf (memberS), j = shared->nameOf (memberJ);
        check (rows.contains (h + utf8 ("|평가하기|on|")), h + utf8 (" 평가하기: ") + t);
        check (rows.contains (sName + utf8 ("|평가 수정|on|")), sName + utf8 (" 평가 수정"));
        check (rows.contains (j + utf8 ("|평가하기|dim|") + unlockHint), j + utf8 (" 흐림 + 툴팁"));
        check (rows.contains (core::displayName (shared->member) + utf8 ("|평가 수정|on|")), utf8 ("방금 평가한 같은 방 멤버: 평가 수정"));
        captureReviewsPng ("settings-recent");
        // Clicks a dimmed button. The next step checks that no popover opened, then uses an active
        // row for the real review.
        s->clickRecentRate (j);
    }, 400);
    addStep ([this, shared] {
        auto* s = shared->settings();
        if (! expect (s != nullptr, utf8 ("설정")))
            return;
        check (s->recentReviewPopover() == nullptr, utf8 ("흐린 버튼: 팝오버 없음"));
        s->clickRecentRate (shared->nameOf (memberH));
    }, 300);
    addStep ([this, shared] {
        auto* s = shared->settings();
        auto* pick = s != nullptr ? s->recentReviewPopover() : nullptr;
        if (! expect (pick != nullptr, utf8 ("최근 함께한 멤버 평가 팝오버")))
            return;
        captureReviewsPng ("settings-pick");
        // A single negative item gives "dislike" and blocks praise, the mirror of the earlier
        // sequence where praise blocked the negative items.
        pick->toggleTag ("latency");
        check (core::review::ratingForPicks (pick->getPicks()) == "dislike" && ! core::review::canPick (pick->getPicks(), "kind"),
               utf8 ("아쉬웠던 점: 싫어요, 칭찬 흐림"));
        pick->submit();
    }, 300);
    addWait (utf8 ("설정 토스트 · ") + shared->nameOf (memberH) + utf8 (" 평가 수정"), [shared] {
        auto* s = shared->settings();
        // The settings show their own toast, so it is read from the modal and not from the
        // window's toast list. The row must also have changed to edit without the settings being
        // reopened.
        return s != nullptr && s->toastText() == submitted && s->recentReviewPopover() == nullptr
               && s->describeRecentRows().contains (shared->nameOf (memberH) + utf8 ("|평가 수정|on|"));
    }, 4000);
    addStep ([shared] { escapeTo (shared->settings()); }, 300);
    addWait (utf8 ("설정 닫힘"), [shared] { return shared->settings() == nullptr; }, 3000);
}

// A praise notice, then a friend request above it.
void UiSelfTest::addPraiseNoticeSteps (std::shared_ptr<Reviews> shared)
{
    addStep ([this] {
        // Cleared first, so the unread flag seen by the next wait was raised by this notice and is
        // not left over from an earlier one.
        core.appStore().setUnreadNotifications (false);
        if (auto* fake = core.fakeServer())
            fake->simulatePraiseMilestone();
    }, 0);
    addWait (utf8 ("칭찬 알림 → 점"), [this] {
        const auto& s = core.appStore().state();
        return s.hasUnreadNotifications && ! s.notifications.empty();
    }, 3000);
    // Keeps the two arrivals apart in time; the list check further down depends on the friend
    // request being the newer one.
    addStep ({}, 1200);
    addStep ([this, shared] {
        shared->requestCount = (int) core.appStore().state().friendRequests.size();
        if (auto* fake = core.fakeServer())
            fake->simulateFriendRequest();
    }, 0);
    addWait (utf8 ("친구 요청 도착"), [this, shared] { return (int) core.appStore().state().friendRequests.size() > shared->requestCount; }, 3000);
    addStep ([this] {
        if (auto* j = jam())
            j->toggleNotifications();
    }, 600);
    addStep ([this] {
        auto* j = jam();
        auto* list = j != nullptr ? findOfType<NotificationList> (j->notificationPopover()) : nullptr;
        if (! expect (list != nullptr, utf8 ("알림 모달")))
            return;
        const auto& state = core.appStore().state();
        const auto rows = list->describeRows();
        // The expected text is built from the count in the store's front notification, then
        // compared with a literal below. The first check finds the row with it and the second
        // proves the count itself, so both are needed.
        const auto w = core::review::praiseMilestoneText (state.notifications.empty() ? 0 : state.notifications.front().count.value_or (0));
        const int i = rows.indexOf (w);
        const int k = state.friendRequests.empty() ? -1 : rows.indexOf (core::displayName (state.friendRequests.front().from));
        // Rows are listed from the top, so a smaller index is higher up. Both indices must be
        // found first, because -1 for the request would otherwise pass as being above.
        check (i >= 0 && k >= 0 && k < i, utf8 ("새 친구 요청이 칭찬 알림 위: ") + rows.joinIntoString (", "));
        check (w == utf8 ("20명이 좋았던 점을 남겼어요"), utf8 ("문구 (씨앗 10명 뒤 다음 기준 20): ") + w);
        captureReviewsPng ("notifications");
        list->pressRowAction (0);
    }, 300);
    addWait (utf8 ("[보기] → 내 프로필"), [shared] {
        auto* m = shared->jamProfile();
        return m != nullptr && m->isMe() && m->isLoaded();
    }, 3000);
}

// The signed-in user a newcomer again.
void UiSelfTest::addNewcomerStateSteps (std::shared_ptr<Reviews> shared)
{
    addStep ([this, shared] {
        shared->closeJamProfile();
        // Takes away enough reviews on the server to make the signed-in user a newcomer. The
        // profile was closed before, and the next wait shows the member row picking the change up
        // from the room update without rejoining.
        if (auto* fake = core.fakeServer())
            fake->trimReviewsOfMe();
    }, 0);
    addWait (utf8 ("room.updated → 내 행 새싹"), [this, shared] { return jam() != nullptr && showsMark (memberRowOf (shared->myId())); }, 4000);
    addStep ([this, shared] {
        if (jam() != nullptr)
            captureReviewsPng ("sprout-me-row");
        shared->clickOwnRow();
    }, 300);
    addWait (utf8 ("내 프로필 (내가 새로 온 사람)"), [shared] { return shared->loadedWith (shared->myId()); }, 4000);
    addStep ([this, shared] {
        auto* m = shared->jamProfile();
        if (! expect (m != nullptr, utf8 ("내 프로필")))
            return;
        check (m->isMe() && profileShowsMark (*m) && ! m->reviewBox.isVisible() && ! profileInfoLabels (*m).contains (core::review::receivedTitle()),
               utf8 ("내 프로필: 이름 옆 새싹, 요약 상자·평 줄 없음"));
        const auto l = profileNameLine (*m);
        const float d = l.mark.getX() - l.nameEnd;
        check (std::abs (d - 3.0f) <= 0.01f, utf8 ("내 프로필: 이름 끝 → 새싹 모양 3 (") + fixed (d, 2) + ")");
        captureReviewsPng ("sprout-me-profile");
        shared->closeJamProfile();
    }, 300);

    // A member reaching five reviewers loses the mark.
    addStep ([this, shared] {
        const auto& room = core.appStore().state().currentRoom;
        if (! expect (room.has_value() && shared->myId().isNotEmpty(), utf8 ("지금 방")))
            return;
        // Takes the first newcomer who is not the signed-in user, since that user's own mark is
        // still needed by the steps that follow.
        for (const auto& m : room->members)
            if (m.newcomer.value_or (false) && m.user.id != shared->myId())
            {
                shared->newcomerId = m.user.id;
                break;
            }
        if (! expect (shared->newcomerId.isNotEmpty(), utf8 ("새로 온 멤버")))
            return;
        if (auto* fake = core.fakeServer())
            fake->graduateNewcomer (shared->newcomerId);
    }, 0);
    addWait (utf8 ("5명이 되면 새싹이 사라짐"), [this, shared] {
        if (jam() == nullptr || shared->newcomerId.isEmpty())
            return false;
        const auto p = memberRowOf (shared->newcomerId);
        // The row must be there without its mark; otherwise a member row that had briefly gone
        // away would pass.
        return p.row != nullptr && ! showsMark (p);
    }, 4000);

    // Held reviews change nothing until they are published.
    addStep ([this, shared] {
        auto* fake = core.fakeServer();
        if (! expect (fake != nullptr && shared->myId().isNotEmpty(), utf8 ("가짜 서버")))
            return;
        // These are new reviewers, so their reviews would end the newcomer state if they counted
        // at once. The 1500 ms after this step give a wrong update time to arrive before the next
        // step checks that nothing changed.
        shared->reviewers = shared->furtherReviewers();
        for (const auto& id : shared->reviewers)
            fake->addReview (id, shared->myId(), "neutral", {});
    }, 1500);
    addStep ([this, shared] {
        auto* fake = core.fakeServer();
        if (! expect (jam() != nullptr && fake != nullptr && shared->myId().isNotEmpty(), utf8 ("합주 화면")))
            return;
        check (showsMark (memberRowOf (shared->myId())) && fake->reviewSummaryFor (shared->myId(), shared->myId()).newcomer,
               utf8 ("반영 전: 나를 평가한 사람이 6명이어도 내 새싹·내 받은 평가 그대로 (19.8)"));
        // Asks from the signed-in user's side about one of the new reviewers. The item for
        // newcomers must still be pickable, because held reviews have not ended the newcomer
        // state.
        const auto s = fake->reviewStateFor (shared->myId(), shared->reviewers.isEmpty() ? juce::String() : shared->reviewers[0]);
        check (s.canPickWelcomesNewcomers, utf8 ("반영 전: can_pick_welcomes_newcomers 도 그대로"));
    }, 0);
    addStep ([this, shared] {
        if (auto* fake = core.fakeServer())
            shared->published = fake->publishPendingReviews();
    }, 0);
    addWait (utf8 ("반영 → room.updated → 내 새싹이 사라짐"), [this, shared] {
        const auto p = memberRowOf (shared->myId());
        return jam() != nullptr && shared->myId().isNotEmpty() && p.row != nullptr && ! showsMark (p);
    }, 4000);
    addStep ([this, shared] {
        auto* fake = core.fakeServer();
        check (shared->published.published > 0 && fake != nullptr && shared->myId().isNotEmpty() && ! fake->reviewSummaryFor (shared->myId(), shared->myId()).newcomer,
               utf8 ("반영한 사람 ") + juce::String (shared->published.published) + utf8 ("명, 넘긴 사람 ")
                   + juce::String (shared->published.skipped) + utf8 ("명"));
    }, 0);

    // Clean-up.
    addStep ([this, shared] {
        shared->closeJamProfile();
        // Declines the request the praise sequence added, taken from the front of the list where
        // that sequence found it. The wait afterwards expects the number of requests to be back to
        // what it was before.
        const auto& requests = core.appStore().state().friendRequests;
        if (! requests.empty())
            if (auto* hc = core.homeController())
                hc->declineFriendRequest (requests.front().id, [] (auto) {});
    }, 300);
    addWait (utf8 ("더한 친구 요청 거절"), [this, shared] { return (int) core.appStore().state().friendRequests.size() == shared->requestCount; }, 6000);
    addToastClosedWait();
}

void UiSelfTest::addReviewLeaveAndRecordSteps (std::shared_ptr<Reviews> shared)
{
    addStep ([this, shared] {
        auto* fake = core.fakeServer();
        const auto& room = core.appStore().state().currentRoom;
        if (! expect (fake != nullptr && room.has_value() && shared->myId().isNotEmpty(), utf8 ("평가 권유: 지금 방")))
            return;
        // room refers into the store, where leaving changes it, so the id, title and names are
        // copied before leaveAnyRoom at the end of the step. My reviews are cleared first as well,
        // so that each other member can be rated again and the prompt's count equals run.count.
        shared->run.roomId = room->id;
        shared->run.roomTitle = room->title;
        shared->run.names.clear();
        for (const auto& m : room->members)
            if (m.user.id != shared->myId())
                shared->run.names[m.user.id] = core::displayName (m.user);
        shared->run.count = (int) shared->run.names.size();
        fake->clearMyReviews();
        fake->setTogetherMinutes (0);
        leaveAnyRoom();
    }, 0);
}

void UiSelfTest::addReviewReenterSteps (std::shared_ptr<Reviews> shared)
{
    addStep ([this, shared] {
        // Uses the room recorded by the last leave, so that step must have run first. The wait
        // compares the ids, so being in some other room does not pass.
        if (auto* hc = core.homeController())
            hc->joinRoom (shared->run.roomId, [] (auto) {});
    }, 0);
    addWait (utf8 ("평가 권유: 다시 들어감"), [this, shared] { return currentRoomId() == shared->run.roomId && jam() != nullptr; }, 6000);
}

// The prompt after leaving a room.
void UiSelfTest::addReviewPromptSteps (std::shared_ptr<Reviews> shared)
{
    // Four rounds of leaving the same room follow: the prompt answered with its button, worked off
    // by rating, closed by hand, and finally with reviews turned off on the server. Each round
    // after the first re-enters the room before leaving it.
    addReviewLeaveAndRecordSteps (shared);
    addWait (utf8 ("평가 권유: 5분 채운 방을 나오면 토스트"), [shared] { return shared->promptToast() != nullptr; }, 4000);
    addStep ([this, shared] {
        auto* t = shared->promptToast();
        if (! expect (t != nullptr, utf8 ("평가 권유 토스트")))
            return;
        auto* action = t->getActionButton();
        const auto actionText = action != nullptr ? action->getButtonText() : juce::String();
        check (shared->run.count > 0 && t->title == shared->run.roomTitle && t->body == reviewableCount (shared->run.count)
                   && actionText == rateText && t->getCloseButton().isVisible(),
               utf8 ("문구: ") + t->title + " / " + t->body + " / " + actionText);
        // The 7000 ms after this step are part of the test: the next one expects the prompt to be
        // still open, unlike a toast that closes by itself.
        captureReviewsPng ("prompt");
    }, 7000);
    addStep ([this, shared] {
        auto* t = shared->promptToast();
        check (t != nullptr, utf8 ("7초 지나도 저절로 닫히지 않음"));
        if (t != nullptr && t->onAction)
            t->onAction();
    }, 0);
    // Pressing the button must use the prompt up, so besides the settings page and its marked
    // section, both the toast and the pending state have to be gone.
    addWait (utf8 ("[평가하기] → 설정 › 계정 · 최근 함께한 멤버 보임 · 토스트 닫힘"), [shared] {
        auto* s = shared->settings();
        return s != nullptr && s->getCurrentPage() == 0 && s->isAccountMarkVisible() && shared->promptToast() == nullptr && ! shared->pending();
    }, 5000);
    addStep ([this, shared] {
        captureReviewsPng ("prompt-settings");
        escapeTo (shared->settings());
    }, 300);
    addWait (utf8 ("설정 닫힘"), [shared] { return shared->settings() == nullptr; }, 3000);

    addReviewReenterSteps (shared);
    addReviewLeaveAndRecordSteps (shared);
    addWait (utf8 ("평가 권유: 다시 나오면 토스트"), [shared] { return shared->promptToast() != nullptr; }, 4000);
    addStep ([shared] { shared->openSettings (0); }, 0);
    addWait (utf8 ("최근 함께한 멤버 불러옴"), [shared] { return shared->recentLoaded(); }, 4000);
    addStep ([this, shared] {
        auto* s = shared->settings();
        const auto& p = core.appStore().state().pendingReviews;
        if (! expect (s != nullptr && p.has_value() && ! p->userIds.isEmpty(), utf8 ("설정·평가 권유")))
            return;
        // The prompt lists ids and the settings list is clicked by name, so the names recorded
        // before leaving translate between them. An id not recorded gives an empty name, which
        // leads to no review and lets the next wait time out.
        const auto it = shared->run.names.find (p->userIds[0]);
        s->clickRecentRate (it != shared->run.names.end() ? it->second : juce::String());
    }, 400);
    addStep ([shared] {
        auto* s = shared->settings();
        if (auto* pick = s != nullptr ? s->recentReviewPopover() : nullptr)
        {
            pick->toggleTag ("kind");
            pick->submit();
        }
    }, 0);
    addWait (utf8 ("설정에서 한 명 평가 → N 이 하나 줄거나 0 이면 사라짐"), [shared] {
        auto* t = shared->promptToast();
        // With three members the toast must go on to say 2. With one, rating that member leaves
        // nobody, so the toast must disappear instead of announcing 0.
        if (shared->run.count == 1)
            return t == nullptr;
        return t != nullptr && t->body == reviewableCount (shared->run.count - 1);
    }, 4000);
    addStep ([shared] { escapeTo (shared->settings()); }, 300);
    addWait (utf8 ("설정 닫힘"), [shared] { return shared->settings() == nullptr; }, 3000);
    addStep ([this, shared] {
        const auto& p = core.appStore().state().pendingReviews;
        if (p.has_value())
            shared->reviewAll (p->userIds);
    }, 0);
    addWait (utf8 ("모두 평가 → 토스트 사라짐"), [shared] { return shared->promptToast() == nullptr && ! shared->pending(); }, 4000);

    addReviewReenterSteps (shared);
    addReviewLeaveAndRecordSteps (shared);
    addWait (utf8 ("평가 권유: 또 나오면 토스트"), [shared] { return shared->promptToast() != nullptr; }, 4000);
    addStep ([shared] {
        if (auto* t = shared->promptToast(); t != nullptr && t->onClose)
            t->onClose();
    }, 300);
    addWait (utf8 ("닫기 → 사라짐"), [shared] { return shared->promptToast() == nullptr && ! shared->pending(); }, 3000);
    addStep ([shared] {
        // A review sent after the prompt was closed updates the same data that feeds it. The pause
        // after this step gives a prompt time to reappear, and the next step checks that it did
        // not.
        if (! shared->run.names.empty())
            shared->reviewAll ({ shared->run.names.begin()->first });
    }, 1000);
    addStep ([this, shared] {
        check (shared->promptToast() == nullptr && ! shared->pending(), utf8 ("닫은 뒤 평가를 보내도 다시 뜨지 않음"));
    }, 0);

    addStep ([this] {
        // Makes the fake server behave like one without reviews. It is switched back on at the end
        // of this round, because the profile menu sequence reads reviews again.
        if (auto* fake = core.fakeServer())
            fake->reviewsEnabled = false;
    }, 0);
    addReviewReenterSteps (shared);
    addReviewLeaveAndRecordSteps (shared);
    addWait (utf8 ("방 나감"), [this] { return homeShownOutsideRoom(); }, 6000);
    // Absence cannot be waited for, so a fixed pause gives a prompt the chance to appear before
    // the check says there is none.
    addStep ({}, 1500);
    addStep ([this, shared] {
        check (shared->promptToast() == nullptr && ! shared->pending(), utf8 ("v0.11 전 서버: 토스트 없음"));
        if (auto* fake = core.fakeServer())
            fake->reviewsEnabled = true;
    }, 0);
    addToastClosedWait();
}

void UiSelfTest::addProfileMenuRowSteps (std::shared_ptr<Reviews> shared, int row)
{
    addStep ([shared] { shared->openMenu(); }, 300);
    // The click is sent only after the menu is known to be open, because menuClickRow does nothing
    // without a menu.
    addWait (utf8 ("프로필 메뉴 열림"), [shared] { return shared->menuOpen(); }, 4000);
    addStep ([row, shared] { shared->menuClickRow (row); }, 300);
}

// The own profile from the profile menu, in three places.
void UiSelfTest::addProfileMenuOwnProfileSteps (std::shared_ptr<Reviews> shared)
{
    addSection (utf8 ("평가 11: 프로필 메뉴 › 내 프로필"));
    addStep ([this] {
        // Seeds the fixtures again before the own profile is checked against mySummary, since the
        // sequences above trimmed and added reviews of the signed-in user.
        if (auto* fake = core.fakeServer())
            fake->seedReviewFixtureFriends();
    }, 0);
    addWait (utf8 ("방 밖 공개 방"), [this] {
        auto* r = root();
        return homeShownOutsideRoom() && r != nullptr && r->sidebar().isShowing();
    }, 6000);
    addStep ([shared] { shared->openMenu(); }, 400);
    addWait (utf8 ("프로필 메뉴 열림"), [shared] { return shared->menuOpen(); }, 4000);
    addStep ([this, shared] {
        auto* r = root();
        auto* menu = r != nullptr ? r->profileMenu() : nullptr;
        if (! expect (menu != nullptr, utf8 ("프로필 메뉴")))
            return;
        juce::StringArray texts;
        for (int n = 0; n < 3; ++n)
            texts.add (ProfileMenu::itemText (n));
        check (texts.joinIntoString ("|") == utf8 ("내 프로필|알림|설정"), utf8 ("메뉴 세 줄 차례: ") + texts.joinIntoString (", "));
        // Compares numeric icon values, so renumbering the icons means changing 51, 52 and 53 here
        // as well.
        check ((int) ProfileMenu::itemIcon (0) == 51 && (int) ProfileMenu::itemIcon (1) == 52 && (int) ProfileMenu::itemIcon (2) == 53,
               utf8 ("메뉴 아이콘: 사람·종·톱니 (디자인 pmOpen, 선 1.6. 헤더의 bell·gearHeader 아님)"));
        const auto box = menu->menuBounds;
        // 112 is 6 + 3 * 32 + 2 * 2 + 6. menuClickRow and the pixel offsets below rest on the same
        // measures, so a change of row height has to reach them too.
        check (box.getHeight() == 112, utf8 ("메뉴 줄: 높이 32·사이 2·안 여백 6, 상자 112 ") + boxText (box));
        // Taken at scale 1, so a pixel in the snapshot has the same coordinates as in the menu.
        const auto snap = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
        for (int n = 0; n < 3; ++n)
        {
            // An 18 px icon is centred in a 32 px row, 7 px from its top; with the padding of 6
            // that makes 13. The icons therefore start 13, 47 and 81 px below the box's top.
            const int ox = box.getX() + 16, oy = box.getY() + 34 * n + 13;
            juce::Image icon (juce::Image::ARGB, 18, 18, true);
            {
                juce::Graphics g (icon);
                // The reference icon is drawn on the colour found at the corner of the icon's
                // square in the menu, so a row with a different background does not count as a
                // difference in the icon.
                g.fillAll (snap.getPixelAt (ox, oy));
                drawIcon (g, ProfileMenu::itemIcon (n), { 0.0f, 0.0f, 18.0f, 18.0f }, menuIconInk);
            }
            int d = 0, dark = 0;
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 18; ++x)
                {
                    const auto a = icon.getPixelAt (x, y), b = snap.getPixelAt (ox + x, oy + y);
                    // Keeps the largest difference in a single channel over the whole square, so
                    // one badly wrong pixel is enough to fail and is not averaged away.
                    d = juce::jmax (d, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
                    // A pixel is dark when its brightest channel is 191 or less; the icon ink,
                    // 0x76 or 118, is well below. Requiring more than 20 of them stops two blank
                    // squares from passing as equal icons.
                    dark += juce::jmax (b.getRed(), b.getGreen(), b.getBlue()) / 255.0f < 0.75f ? 1 : 0;
                }
            check (d <= 8 && dark > 20, utf8 ("메뉴 아이콘 그림 \"") + ProfileMenu::itemText (n) + utf8 ("\": 차이 ") + juce::String (d)
                                            + utf8 (", 진한 픽셀 ") + juce::String (dark));
        }
        const auto& s = core.appStore().state();
        const int q = (int) s.invites.size() + (int) s.friendRequests.size() + core.appStore().unseenSanctionCount();
        // Counts red pixels in one row's 32 px band, inside the side padding. The tops used below,
        // 6, 40 and 74, are the three rows at their spacing of 34.
        const auto badgeIn = [&] (int top) {
            int count = 0;
            for (int y = top; y < top + 32; ++y)
                for (int x = box.getX() + 6; x < box.getRight() - 6; ++x)
                    count += coloursNear (snap.getPixelAt (x, y), badgeRed, 11) ? 1 : 0;
            return count;
        };
        // The rows for the profile and the settings must have no red at all. The middle row needs
        // its badge just when something is waiting, so with q = 0 that part passes by itself.
        check (badgeIn (box.getY() + 6) == 0 && badgeIn (box.getY() + 74) == 0 && (q <= 0 || badgeIn (box.getY() + 40) > 20),
               utf8 ("알림 배지는 알림 줄에만 (알림 ") + juce::String (q) + ")");
        captureReviewsPng ("menu");
        // Left until last, because choosing a row closes the menu the checks above read from.
        shared->menuClickRow (0);
    }, 300);
    addWait (utf8 ("방 밖: 내 프로필 창"), [shared] { return shared->homeProfileShown(); }, 3000);
    addStep ([this, shared] {
        shared->checkOwnProfile (utf8 ("방 밖"), utf8 ("온라인"), shared->homeProfile());
        captureReviewsPng ("menu-profile-home");
        if (auto* h = home())
            h->closeModals();
    }, 300);
    addStep ([this, shared] {
        if (auto* hc = core.homeController())
            hc->joinRoom (shared->roomId, [] (auto) {});
    }, 0);
    addReviewJoinedWait();
    addStep ([this] {
        // Minimising keeps the user in the room while the home screen shows, which is the second
        // place the menu is tried. The wait below requires both, so having left the room would not
        // pass.
        if (auto* r = root())
            r->setJamMinimised (true);
    }, 300);
    addWait (utf8 ("방 최소화 → 공개 방"), [this] {
        auto* r = root();
        return inRoom() && r != nullptr && r->homeScreen().isShowing() && r->sidebar().isShowing();
    }, 3000);
    addProfileMenuRowSteps (shared, 0);
    addWait (utf8 ("최소화: 내 프로필 창"), [shared] { return shared->homeProfileShown(); }, 3000);
    addStep ([this, shared] {
        const auto& room = core.appStore().state().currentRoom;
        if (! expect (room.has_value(), utf8 ("지금 방")))
            return;
        // Minimised, the status names the room by its title, whereas on the jam screen it says
        // "this room". The profile opens over the home screen here, so it is read from there.
        shared->checkOwnProfile (utf8 ("방 최소화"), room->title + utf8 ("에서 합주 중"), shared->homeProfile());
        if (auto* h = home())
            h->closeModals();
        if (auto* r = root())
            r->setJamMinimised (false);
    }, 300);
    addWait (utf8 ("방 화면으로 돌아옴"), [this] {
        auto* j = jam();
        auto* r = root();
        return j != nullptr && j->isShowing() && r != nullptr && r->sidebar().isShowing();
    }, 3000);
    addProfileMenuRowSteps (shared, 0);
    addWait (utf8 ("방 화면: 내 프로필 창"), [shared] {
        auto* m = shared->jamProfile();
        // With the jam screen in front the profile opens as that screen's modal, so
        // homeProfileShown() cannot be used and the same conditions are put to jamProfile().
        return m != nullptr && m->isLoaded() && ! shared->menuOpen();
    }, 3000);
    addStep ([this, shared] {
        shared->checkOwnProfile (utf8 ("방 화면"), utf8 ("이 방에서 합주 중"), shared->jamProfile());
        // The menu must not open a second profile on the home screen behind the room, where it
        // would surface after leaving.
        check (shared->homeProfile() == nullptr, utf8 ("방 화면: 홈에는 창 없음"));
        captureReviewsPng ("menu-profile-jam");
        shared->closeJamProfile();
        leaveAnyRoom();
    }, 300);
    // Ends the group outside the room, so whatever runs next does not start inside the one joined
    // here.
    addWait (utf8 ("방 나감"), [this] { return homeShownOutsideRoom(); }, 6000);
}

} // namespace ravu::ui
