/*
 * Drives the profile dialog, the report dialog and the review popovers end to end against the fake
 * service inside the UI test host, and compares some of the states with reference pictures. Most
 * tests go through one launcher whose present callback puts a dialog into a single slot, so
 * opening a report destroys the profile, and coming back builds a new profile that loads again.
 * Answers arrive on later message turns: a step that starts a request is followed by a settle on
 * the condition that shows its result, and dialog pointers are looked up again after a
 * replacement. Two tests build the slot through the home screen's own dialog function instead of
 * the launcher.
 */
#include "ui/app/UiHost.h"

#include "core/model/ReviewItems.h"
#include "core/model/Social.h"
#include "support/Utf8.h"
#include "ui/app/AppRoot.h"
#include "ui/modals/ProfileDialogHost.h"
#include "ui/modals/ProfileLauncher.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/ReportModal.h"
#include "ui/modals/SocialLinksEditor.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/PictureCheck.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

/** A host with one dialog slot, as the screens keep it: a new dialog replaces the shown one. */
struct ProfileHost : ::testing::Test
{
    // Plays the part of a screen for the launcher. onReviewed and onReportWindowExpired stay unset
    // here; the tests that count those set them themselves.
    ProfileHost()
    {
        launcher.present = [this] (std::unique_ptr<Modal> dialog)
        {
            // The assignment destroys the dialog shown before, so a raw pointer taken from
            // profile() or report() is dead after the next present.
            slot = std::move (dialog);
            // A dialog calls onClose from its own code, so the reset is posted to a later message
            // turn. Done at once, it would destroy the dialog, and this function object with it,
            // while both are still running.
            slot->onClose = [this] { juce::MessageManager::callAsync ([this] { slot.reset(); }); };
            ++presented;
            // Dialogs open from the messages too (one dialog's choice opens the next).
            host.place (*slot, 460, 560);
        };
        // Unlike onClose this empties the slot during the call, so the dialog is gone when dismiss
        // returns.
        launcher.dismiss = [this] { slot.reset(); };
        launcher.onReported = [this] { ++reported; };
    }

    // Null for an empty slot as well as for the other kind of dialog, so a wait on it also notices
    // that one dialog has replaced the other.
    ProfileModal* profile() { return dynamic_cast<ProfileModal*> (slot.get()); }
    ReportModal* report() { return dynamic_cast<ReportModal*> (slot.get()); }

    // Fills in the id alone; the relation, status and links that a test sees later come from the
    // profile the dialog loads.
    core::UserPublic seedUser (const char* id)
    {
        core::UserPublic user;
        user.id = id;
        return user;
    }

    /** Opens the user's profile and waits for it to load. */
    bool openLoaded (const core::UserPublic& user)
    {
        // The new dialog is in the slot when this returns, so the wait below can't be met by a
        // profile left loaded from an earlier call.
        launcher.openProfile (user);
        // The slot is read again on each poll, so no pointer is held across a replacement. The
        // result is false if the profile hasn't loaded by the time settle gives up.
        return host.settle ([&] { return profile() != nullptr && profile()->isLoaded(); });
    }

    // Declared first and so destroyed last: the launcher is built on a pointer to this host's
    // core, and the slot's dialog goes before both of them.
    test::UiHost host;
    ProfileLauncher launcher { &host.core() };
    std::unique_ptr<Modal> slot;
    int presented = 0, reported = 0;
};

// Follows a stranger to a friend through two separate changes: the relation goes from "none" to
// "request_sent" by the click, and to "friend" once the seeded user has accepted.
TEST_F (ProfileHost, AFriendRequestToASeededUserIsAccepted)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (openLoaded (seedUser ("u_seed_06")));
    auto* dialog = profile();
    EXPECT_EQ (dialog->getProfile()->relation, "none");
    ASSERT_TRUE (dialog->requestButton.isVisible());
    ASSERT_TRUE (dialog->requestButton.isEnabled());
    EXPECT_EQ (dialog->statusText(), u ("친구만 상태를 볼 수 있어요"));

    dialog->requestButton.triggerClick();
    // The footer note and the new relation are waited for one after the other, as the note may be
    // there before the profile has changed.
    ASSERT_TRUE (host.settle ([&] { return dialog->getFooterNote().isNotEmpty(); }));
    EXPECT_TRUE (dialog->getFooterNote().contains ("@seoyun06"));
    ASSERT_TRUE (host.settle ([&] { return dialog->getProfile()->relation == "request_sent"; }));
    EXPECT_EQ (dialog->requestButton.getButtonText(), u ("요청 보냄"));
    EXPECT_FALSE (dialog->requestButton.isEnabled());

    // The acceptance comes by itself some time after the request, so this wait gets a limit of its
    // own, 15000, in place of the default.
    ASSERT_TRUE (host.settle ([&] { return dialog->getProfile()->relation == "friend"; }, 15000));
    EXPECT_TRUE (dialog->friendTag.isVisible());
    EXPECT_TRUE (dialog->unfriendButton.isVisible());
    EXPECT_FALSE (dialog->requestButton.isVisible());
    // Looks at the app's store as well as the dialog, since the new friend has to reach the shared
    // state and not just this view.
    EXPECT_NE (host.core().appStore().findFriend ("u_seed_06"), nullptr);
}

// Walks the loop between the two dialogs: profile to report, back by cancel, a report that is
// accepted and empties the slot, then the same report again, which is refused and ends at a newly
// loaded profile.
TEST_F (ProfileHost, AReportThenAReportAgainLeadsBackToTheProfile)
{
    ASSERT_TRUE (host.ready());
    const auto target = seedUser (core::FakeRavuServer::fixturePhotoUser);
    ASSERT_TRUE (openLoaded (target));
    EXPECT_EQ (profile()->reportEntryKind(), ReportEntry::photo);
    EXPECT_TRUE (profile()->isMoreShown());
    // A copy, because the dialog that owns the profile is destroyed when the report replaces it.
    // It also keeps the state from before the report, which lets the last openReport offer a
    // report that the service won't take twice.
    const auto before = *profile()->getProfile();

    // The report entry replaces the profile by the report dialog on a later turn.
    profile()->toggleMoreMenu();
    EXPECT_TRUE (profile()->isMoreMenuOpen());
    profile()->chooseReportEntry();
    // Still the profile at this point: replacing it inside its own method would destroy the object
    // the call is running on.
    EXPECT_NE (profile(), nullptr);
    ASSERT_TRUE (host.settle ([&] { return report() != nullptr; }));
    EXPECT_EQ (report()->getMode(), ReportModal::photoOnly);
    // In this mode the reason comes already picked, so submit is enabled with no input. The
    // photoOnlyLate mode in the next test starts with nothing picked.
    EXPECT_EQ (report()->reasonChoice.getSelectedId(), "photo");
    EXPECT_TRUE (report()->submitButton.isEnabled());
    // Without a condition, settle lets the outstanding messages run, so the picture isn't taken
    // halfway through a change.
    ASSERT_TRUE (host.settle());
    test::expectMatchesPicture (host.picture(), "ui/modals/references/report-photo-only");

    // Closing it goes back to the same user's profile.
    report()->cancelButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return profile() != nullptr && profile()->isLoaded(); }));
    EXPECT_EQ (profile()->getUser().id, target.id);

    // Called from outside a dialog, openReport presents during the call, so the check below needs
    // no settle, unlike the menu entry above.
    launcher.openReport (before);
    ASSERT_NE (report(), nullptr);
    // Inserted through the editor, as a paste would be, so the input's own limit applies: 201
    // characters go in and 200 stay. The syllable takes three bytes in UTF-8, so a limit counted
    // in bytes would already stop after 66 of them.
    report()->descriptionInput.getEditor().insertTextAtCaret (juce::String::repeatedString (u ("가"), 201));
    EXPECT_EQ (report()->descriptionInput.getText().length(), 200) << "the 201st character is refused";
    report()->submit();
    // Read in the same turn as submit(), before an answer can be handled, so this is the look
    // while the report is on its way.
    EXPECT_EQ (report()->submitButton.getButtonText(), u ("신고하는 중…"));
    ASSERT_TRUE (host.settle ([&] { return reported == 1; }));
    EXPECT_EQ (slot, nullptr) << "an accepted report closes the dialog";
    ASSERT_TRUE (host.fake().lastReport().has_value());
    EXPECT_EQ (host.fake().lastReport()->reason, "photo");

    // The same report from the profile as it was: the service refuses it, and the profile returns.
    launcher.openReport (before);
    ASSERT_NE (report(), nullptr);
    report()->submitButton.triggerClick();
    // This refusal isn't shown in the report dialog: a freshly loaded profile takes its place, and
    // its entry now reads alreadyReported. The counter stays at 1, as onReported stands for
    // accepted reports.
    ASSERT_TRUE (host.settle ([&] { return profile() != nullptr && profile()->isLoaded(); }));
    EXPECT_EQ (profile()->getUser().id, target.id);
    EXPECT_EQ (profile()->reportEntryKind(), ReportEntry::alreadyReported);
    EXPECT_EQ (reported, 1);
}

// Reports from a profile that has gone out of date: the dialog still offers all reasons, the
// service answers that the time for the room has passed, and the dialog narrows itself to the
// photo.
TEST_F (ProfileHost, AReportRefusedForTheRoomWindowShowsItsText)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (openLoaded (seedUser ("u_seed_06")));
    auto stale = *profile()->getProfile();
    // Set on a copy of the loaded profile. With a room in its report state the dialog opens in
    // allReasons mode, so the first word about the passed window comes from the service.
    stale.report = core::ReportState { juce::String ("r_gone"), false, false };
    launcher.openReport (stale);
    ASSERT_NE (report(), nullptr);
    EXPECT_EQ (report()->getMode(), ReportModal::allReasons);
    EXPECT_FALSE (report()->submitButton.isEnabled()) << "no reason picked yet";
    report()->reasonChoice.setSelectedId ("noise");
    // The reason was set from code, so refresh() brings the submit button in line with it before
    // the button is checked.
    report()->refresh();
    ASSERT_TRUE (report()->submitButton.isEnabled());
    report()->submitButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return report() != nullptr && report()->getErrorText().isNotEmpty(); }));
    EXPECT_EQ (report()->getErrorText(), u ("함께한 지 24시간이 지나 프로필 사진만 신고할 수 있어요"));
    // The answer changes more than the text: the mode narrows, "photo" is the one reason left, and
    // the earlier pick "noise" is dropped. Submit therefore stays disabled until a reason is
    // picked again.
    EXPECT_EQ (report()->getMode(), ReportModal::photoOnlyLate);
    EXPECT_EQ (report()->getReasonIds(), juce::StringArray { "photo" });
    EXPECT_TRUE (report()->reasonChoice.getSelectedId().isEmpty());
    EXPECT_TRUE (report()->roomWindowExpired);
    EXPECT_FALSE (report()->submitButton.isEnabled());
    ASSERT_TRUE (host.settle());
    test::expectMatchesPicture (host.picture(), "ui/modals/references/report-window-passed");

    int expired = 0;
    launcher.onReportWindowExpired = [&] { ++expired; };
    // The callback was set after the refusal had arrived and still runs, so it is the closing that
    // announces the expired window. No profile comes back this time, in contrast to a plain
    // cancel.
    report()->onClose();
    ASSERT_TRUE (host.settle ([&] { return expired == 1; }));
    EXPECT_EQ (slot, nullptr);
}

// The error line (and, for the room window, the reasons the answer leaves) changes the card's
// height; "신고하기" stays where it was on the screen when the line comes and when a picked reason
// takes it away, so that the next press lands on it.
TEST_F (ProfileHost, TheReportsErrorLineComingAndGoingMovesNoButton)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (openLoaded (seedUser ("u_seed_06")));
    const auto loaded = *profile()->getProfile();
    auto stale = loaded;
    stale.report = core::ReportState { juce::String ("r_gone"), false, false };
    struct Case
    {
        const char* name;
        // A reference to one of the two profiles above, which have to outlive the table.
        const core::UserProfile& target;
        bool refused; // the service refuses every report as too many
        const char* error;
        // Null means the first reason on offer; otherwise the id of the reason that the answer has
        // left.
        const char* reasonAfter;
    };
    const Case cases[] = {
        { "too many reports", loaded, true, "신고를 너무 많이 했어요. 잠시 뒤에 다시 해 주세요", nullptr },
        { "the room window passed", stale, false, "함께한 지 24시간이 지나 프로필 사진만 신고할 수 있어요", "photo" },
    };
    for (const auto& c : cases)
    {
        // Returning nullopt hands a request to the fake's normal handling. The first case thus
        // gets its 429 from here, while the second is refused by the fake's own check of the room.
        host.fake().respondOverride = [refused = c.refused] (const core::HttpRequest& r) -> std::optional<core::HttpResponse> {
            if (refused && r.method == "POST" && r.path == "/reports")
                return core::HttpResponse { 429, core::toJson (core::ApiError (core::ErrorCode::rateLimited)) };
            return std::nullopt;
        };
        launcher.openReport (c.target);
        ASSERT_NE (report(), nullptr) << c.name;
        auto& dialog = *report();
        dialog.reasonChoice.setSelectedId (dialog.getReasonIds()[0]);
        dialog.reasonChoice.onChange();
        ASSERT_TRUE (dialog.submitButton.isEnabled()) << c.name;
        const int plain = dialog.layoutCard().getHeight();
        // Taken in screen coordinates, since the card changes its height and may move: a position
        // relative to the card could stay the same while the button moves under the pointer.
        const auto before = dialog.submitButton.getScreenBounds().toString();

        dialog.submitButton.triggerClick();
        // The address is compared first, so a dialog that has been replaced is noticed without
        // being read; the refusal has to leave this very dialog in the slot.
        ASSERT_TRUE (host.settle ([&] { return report() == &dialog && dialog.getErrorText().isNotEmpty(); })) << c.name;
        EXPECT_EQ (dialog.getErrorText(), u (c.error));
        // Gives the next checks their meaning: with a card of unchanged height, a button that
        // stays in place would prove nothing.
        EXPECT_NE (dialog.layoutCard().getHeight(), plain) << c.name;
        EXPECT_EQ (dialog.layoutCard().getHeight(), dialog.getContentHeight() + 49) << c.name;
        EXPECT_EQ (dialog.submitButton.getScreenBounds().toString(), before) << c.name << ": the line appears";

        // Picking a reason is what removes the error line. After too many reports the list is as
        // before and its first entry will do; after the passed window the pick has to be "photo".
        dialog.reasonChoice.setSelectedId (c.reasonAfter != nullptr ? juce::String (c.reasonAfter) : dialog.getReasonIds()[0]);
        dialog.reasonChoice.onChange();
        ASSERT_TRUE (dialog.getErrorText().isEmpty()) << c.name;
        EXPECT_EQ (dialog.submitButton.getScreenBounds().toString(), before) << c.name << ": the line goes";
        // Destroys the dialog without calling onClose, so nothing else is opened and the next case
        // starts from an empty slot.
        slot.reset();
    }
    host.fake().respondOverride = nullptr;
}

// Destroys a profile while it loads and a report while it is being sent. Their answers must
// neither touch the destroyed dialogs nor reach the launcher's callbacks.
TEST_F (ProfileHost, DialogsClosedBeforeTheirAnswersIgnoreThem)
{
    ASSERT_TRUE (host.ready());
    launcher.openProfile (seedUser ("u_seed_06"));
    ASSERT_NE (profile(), nullptr);
    // Runs in the same turn as the opening, before the load can have been answered.
    slot.reset();
    ASSERT_TRUE (openLoaded (seedUser ("u_seed_06")));
    const auto loaded = *profile()->getProfile();

    launcher.openReport (loaded);
    ASSERT_NE (report(), nullptr);
    report()->submit();
    slot.reset();
    // Something that must not happen gives no condition to wait for, so messages are run for a
    // fixed 500 ms. A late answer would show in that time as a dialog in the slot or a raised
    // counter.
    const auto until = juce::Time::getMillisecondCounter() + 500;
    host.settle ([&] { return juce::Time::getMillisecondCounter() > until; });
    EXPECT_EQ (slot, nullptr);
    EXPECT_EQ (reported, 0);
}

// Takes the same path from profile to report through the function that the home screen offers for
// its dialogs. The two counters tell the events apart: closed rises when the whole slot should go,
// reported when a report is accepted.
TEST (ProfileDialogHostTest, TheHomeScreensProfileAndReportShareItsSlot)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    AppRoot root (host.core(), HomeScreen::UpdateHooks {});
    auto& home = root.homeScreen();
    int reported = 0, closed = 0;
    home.onReported = [&] { ++reported; };
    ASSERT_TRUE (home.dialogs.profile != nullptr);

    core::UserPublic user;
    user.id = core::FakeRavuServer::fixturePhotoUser;
    std::unique_ptr<juce::Component> made = home.dialogs.profile (user, [&] { ++closed; });
    // The function returns a plain component that made goes on owning; this pointer is only a view
    // for asking which dialog is shown.
    auto* slot = dynamic_cast<ProfileDialogHost*> (made.get());
    ASSERT_NE (slot, nullptr);
    ASSERT_TRUE (host.show (*slot, 460, 560));
    // Null for an empty slot, for another dialog and for a profile still loading, so it serves
    // both as a wait condition and as the way to the dialog. It is called anew each time because
    // the slot swaps its dialogs.
    const auto profileShown = [&] { auto* p = dynamic_cast<ProfileModal*> (slot->shown()); return p != nullptr && p->isLoaded() ? p : nullptr; };
    ASSERT_TRUE (host.settle ([&] { return profileShown() != nullptr; }));

    profileShown()->chooseReportEntry();
    ASSERT_TRUE (host.settle ([&] { return dynamic_cast<ReportModal*> (slot->shown()) != nullptr; }));
    auto* report = dynamic_cast<ReportModal*> (slot->shown());
    report->onClose();
    ASSERT_TRUE (host.settle ([&] { return profileShown() != nullptr; }));
    EXPECT_EQ (closed, 0) << "closing the report leads back to the profile, not out of the slot";

    profileShown()->chooseReportEntry();
    ASSERT_TRUE (host.settle ([&] { return dynamic_cast<ReportModal*> (slot->shown()) != nullptr; }));
    dynamic_cast<ReportModal*> (slot->shown())->submit();
    ASSERT_TRUE (host.settle ([&] { return reported == 1; }));
    EXPECT_EQ (closed, 1) << "an accepted report closes the slot";
}

// Destroys a slot that is showing a dialog. The close animation then has to play in the slot's
// parent, as a component of its own that is found by ghostId.
TEST (ProfileDialogHostTest, ClosingTheSlotLeavesTheCloseAnimationInItsPlace)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    AppRoot root (host.core(), HomeScreen::UpdateHooks {});
    core::UserPublic user;
    user.id = core::FakeRavuServer::fixturePhotoUser;
    std::unique_ptr<juce::Component> made = root.homeScreen().dialogs.profile (user, [] {});
    auto* slot = dynamic_cast<ProfileDialogHost*> (made.get());
    ASSERT_NE (slot, nullptr);
    // The slot needs a parent that outlives it, since the ghost is looked for among that parent's
    // children afterwards.
    juce::Component screen;
    screen.addAndMakeVisible (*slot);
    ASSERT_TRUE (host.show (screen, 460, 560));
    slot->setBounds (screen.getLocalBounds());
    // Waits for the opening animation to end as well, so the close starts from a dialog at rest.
    ASSERT_TRUE (host.settle ([&] { auto* m = slot->shown(); return m != nullptr && ! m->isAnimating(); }));

    // The host asks for reduced motion, which plays no close animation; this close wants one.
    ::unsetenv ("RAVU_REDUCE_MOTION");
    // Destroying the slot is what starts the animation, so the variable is unset just around this
    // line and the rest of the test runs with reduced motion again.
    made.reset();
    ::setenv ("RAVU_REDUCE_MOTION", "1", 1);
    auto* ghost = screen.findChildWithID (ModalBase::ghostId);
    ASSERT_NE (ghost, nullptr) << "the dialog's close snapshot outlives the slot that held it";
    EXPECT_EQ (ghost->getBounds(), screen.getLocalBounds());
    // The ghost has to remove itself from the parent once it has played.
    EXPECT_TRUE (host.settle ([&] { return screen.findChildWithID (ModalBase::ghostId) == nullptr; }, 5000));
}

TEST_F (ProfileHost, AnInviteCanBeTakenBackWhileItWaits)
{
    ASSERT_TRUE (host.ready());
    // There has to be a room to invite to, so it is entered before the friend's profile is opened.
    ASSERT_TRUE (host.enterOwnRoom (u ("저녁 합주")));
    ASSERT_TRUE (openLoaded (seedUser ("u_seed_01")));
    auto* dialog = profile();
    ASSERT_TRUE (host.settle ([&] { return dialog->inviteButton.isVisible(); }));
    EXPECT_EQ (dialog->inviteButton.getButtonText(), u ("방 초대"));
    EXPECT_EQ (dialog->statusText(), u ("온라인"));

    dialog->inviteButton.triggerClick();
    // One button works in both directions: while the invite waits its text turns from "방 초대"
    // (invite to room) to "취소" (cancel), and the second click takes the invite back.
    ASSERT_TRUE (host.settle ([&] { return dialog->inviteButton.getButtonText() == u ("취소"); }));
    dialog->inviteButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return dialog->inviteButton.getButtonText() == u ("방 초대"); }));
    // The text is only the dialog's view; the controller has to have dropped the invite too.
    EXPECT_EQ (host.core().homeController()->inviteStateOf ("u_seed_01").state, core::HomeController::InviteState::none);
}

// Handles are checked at two points: the profile makes no button for a handle that isn't accepted,
// and a button made by hand with such a handle opens nothing.
TEST_F (ProfileHost, LinksOfAnotherUserOpenOnlyAcceptedHandles)
{
    ASSERT_TRUE (host.ready());
    // The service hands out a stored handle that is no handle beside two good ones.
    auto& fake = host.fake();
    fake.respondOverride = [&fake] (const core::HttpRequest& request) -> std::optional<core::HttpResponse>
    {
        if (request.method != "GET" || request.path != "/users/u_seed_02")
            return std::nullopt;
        // Has the fake build its usual answer and then swaps the links alone, so the rest of the
        // profile stays as the service sends it. This relies on handle() not coming back to the
        // override, which would recurse without end.
        auto response = fake.handle (request);
        juce::Array<juce::var> links;
        const auto link = [] (const char* platform, const char* handle)
        {
            // Reference counted: the var made from it below becomes its owner and deletes it with
            // the last reference.
            auto* o = new juce::DynamicObject();
            o->setProperty ("platform", platform);
            o->setProperty ("handle", handle);
            return juce::var (o);
        };
        links.add (link ("instagram", "x/../../evil?"));
        links.add (link ("youtube", "seoyeonmusic"));
        links.add (link ("soundcloud", "seoyeon-music"));
        // The body is a var that refers to a shared object, so setting the property here changes
        // the response itself.
        response.body.getDynamicObject()->setProperty ("social_links", links);
        return response;
    };
    ASSERT_TRUE (openLoaded (seedUser ("u_seed_02")));
    const auto& buttons = profile()->getSocialButtons();
    // Three links go in and two buttons come out, in the order of the links; the instagram entry
    // is left out and not shown disabled.
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0]->platform, (int) core::social::Platform::youtube);
    EXPECT_EQ (buttons[1]->platform, (int) core::social::Platform::soundcloud);

    juce::StringArray opened;
    // Receives the URLs in place of a real opening. It refers to the local list, so it is cleared
    // before the test ends.
    urlOpenHook() = [&] (const juce::URL& url) { opened.add (url.toString (true)); };
    buttons[0]->triggerClick();
    ASSERT_TRUE (host.settle ([&] { return ! opened.isEmpty(); }));
    EXPECT_EQ (opened, juce::StringArray { core::social::profileUrl (core::social::Platform::youtube, "seoyeonmusic") });

    // A button holding a handle that is no handle opens nothing.
    SocialLinkButton bad ((int) core::social::Platform::instagram, "x/../../evil?");
    bad.triggerClick();
    // Gives a URL that was opened by mistake the turns it would need to arrive; the one entry
    // counted next is the youtube link from before.
    host.settle();
    EXPECT_EQ (opened.size(), 1);
    urlOpenHook() = nullptr;
    fake.respondOverride = nullptr;
}

// Covers a review that is still locked, then one that is refused, sent again from the same picker
// and accepted.
TEST_F (ProfileHost, AReviewFromTheProfile)
{
    ASSERT_TRUE (host.ready());
    host.fake().seedReviewFixtureRoom();
    ASSERT_TRUE (openLoaded (seedUser (core::FakeRavuServer::fixtureWeekendShort)));
    EXPECT_TRUE (profile()->reviewButton.isVisible());
    EXPECT_EQ (profile()->reviewButton.getTooltip(), core::review::unlockHint()) << "too short together: locked";
    // The locked button stays visible with its hint, and asking for the picker opens nothing.
    profile()->openReviewPicker();
    EXPECT_EQ (profile()->getReviewPopup(), ProfileModal::ReviewPopup::none);

    int reviewed = 0;
    launcher.onReviewed = [&] { ++reviewed; };
    ASSERT_TRUE (openLoaded (seedUser (core::FakeRavuServer::fixtureWeekendUnreviewed)));
    auto* dialog = profile();
    ASSERT_TRUE (dialog->reviewButton.isVisible());
    EXPECT_EQ (dialog->reviewButton.getButtonText(), u ("평가하기"));
    dialog->openReviewPicker();
    ASSERT_EQ (dialog->getReviewPopup(), ProfileModal::ReviewPopup::pick);
    auto* picker = dynamic_cast<ReviewPickPopover*> (dialog->getReviewLayer()->getPopover());
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->countText(), "0 / 3");
    ASSERT_TRUE (host.settle());
    test::expectMatchesPicture (host.picture(), "ui/modals/references/profile-review-picker");

    // Refused for too many reviews: the picker stays, with its text.
    host.fake().respondOverride = [] (const core::HttpRequest& request) -> std::optional<core::HttpResponse>
    {
        // Reads go on as usual; what is refused is every PUT or POST, whatever its path.
        if (request.method != "PUT" && request.method != "POST")
            return std::nullopt;
        // The body is built by hand and comes out as {"error": {"code": "rate_limited"}}.
        auto* inner = new juce::DynamicObject();
        inner->setProperty ("code", "rate_limited");
        auto* outer = new juce::DynamicObject();
        outer->setProperty ("error", juce::var (inner));
        return core::HttpResponse { 429, juce::var (outer) };
    };
    picker->toggleTag ("kind");
    picker->submit();
    EXPECT_TRUE (picker->isSending());
    ASSERT_TRUE (host.settle ([&] { return ! picker->isSending(); }));
    EXPECT_EQ (picker->getError(), u ("평가를 너무 많이 했어요. 잠시 뒤에 다시 해 주세요"));
    EXPECT_EQ (dialog->getReviewPopup(), ProfileModal::ReviewPopup::pick);

    host.fake().respondOverride = nullptr;
    // No tag is toggled again: the picker has kept "kind" through the refusal, so the same review
    // goes out a second time.
    picker->submit();
    ASSERT_TRUE (host.settle ([&] { return reviewed == 1; }));
    EXPECT_EQ (dialog->getReviewPopup(), ProfileModal::ReviewPopup::none);
    // The button's new text, "평가 수정" (edit the review), is waited for on its own, since it may
    // come later than the callback and the closing of the picker.
    ASSERT_TRUE (host.settle ([&] { return dialog->reviewButton.getButtonText() == u ("평가 수정"); }));
}

// A review sent, its picker closed and opened again and a second one sent before the first came
// back: the first answer leaves the second picker to its own answer, which a refusal there shows.
TEST_F (ProfileHost, AReviewSentAgainBeforeTheFirstCameBackKeepsItsOwnAnswer)
{
    ASSERT_TRUE (host.ready());
    host.fake().seedReviewFixtureRoom();
    ASSERT_TRUE (openLoaded (seedUser (core::FakeRavuServer::fixtureWeekendUnreviewed)));
    auto* dialog = profile();
    int reviews = 0;
    host.fake().respondOverride = [&reviews] (const core::HttpRequest& r) -> std::optional<core::HttpResponse> {
        // The order of the conditions matters: || stops at the first true one, so only PUTs to a
        // review path raise the count. The first of them (1) goes to the fake's normal handling,
        // and the second (2) falls through to the 429.
        if (r.method != "PUT" || ! r.path.endsWith ("/review") || ++reviews == 1)
            return std::nullopt;
        return core::HttpResponse { 429, core::toJson (core::ApiError (core::ErrorCode::rateLimited)) };
    };
    const auto sendFromAFreshPicker = [&]() -> ReviewPickPopover* {
        dialog->openReviewPicker();
        auto* picker = dialog->getReviewLayer() != nullptr ? dynamic_cast<ReviewPickPopover*> (dialog->getReviewLayer()->getPopover()) : nullptr;
        if (picker != nullptr)
        {
            picker->toggleTag ("kind");
            picker->submit();
        }
        return picker;
    };
    ASSERT_NE (sendFromAFreshPicker(), nullptr);
    // Takes the first picker away while its review is still on its way, which is why the pointer
    // to it was checked for null and not kept.
    dialog->closeReviewPopup();
    auto* second = sendFromAFreshPicker();
    ASSERT_NE (second, nullptr);
    // Ends on either outcome: the layer has gone because the first answer closed the wrong picker,
    // or the second picker has its own answer. The layer is tested before second is read, so a
    // destroyed picker isn't touched.
    ASSERT_TRUE (host.settle ([&] { return reviews == 2 && (dialog->getReviewLayer() == nullptr || ! second->isSending()); }));
    ASSERT_NE (dialog->getReviewLayer(), nullptr) << "the second picker waits for its own answer";
    EXPECT_EQ (dialog->getReviewLayer()->getPopover(), second);
    EXPECT_EQ (second->getError(), u ("평가를 너무 많이 했어요. 잠시 뒤에 다시 해 주세요"));
    host.fake().respondOverride = nullptr;
}

TEST_F (ProfileHost, TheReviewSummaryOpensItsDetails)
{
    ASSERT_TRUE (host.ready());
    host.fake().seedReviewFixtureFriends();
    ASSERT_TRUE (openLoaded (seedUser (core::FakeRavuServer::fixtureManyReviewsUser)));
    auto* dialog = profile();
    ASSERT_TRUE (dialog->reviewBox.isVisible());
    EXPECT_FALSE (dialog->reviewBox.isMuted());
    ASSERT_TRUE (dialog->reviewBox.hasDetails());
    dialog->toggleReviewInfo();
    ASSERT_EQ (dialog->getReviewPopup(), ProfileModal::ReviewPopup::info);
    auto* info = dynamic_cast<ReviewInfoPopover*> (dialog->getReviewLayer()->getPopover());
    ASSERT_NE (info, nullptr);
    // Checked first, because an empty list would meet the next expectation without showing
    // anything.
    EXPECT_FALSE (info->describeRows().isEmpty());
    EXPECT_FALSE (info->describeRows().joinIntoString ("\n").contains ("#")) << "another user's dislikes stay hidden";
    ASSERT_TRUE (host.settle());
    test::expectMatchesPicture (host.picture(), "ui/modals/references/profile-review-details");
    dialog->toggleReviewInfo();
    EXPECT_EQ (dialog->getReviewPopup(), ProfileModal::ReviewPopup::none);
}

TEST_F (ProfileHost, TheLinksEditorPicture)
{
    ASSERT_TRUE (host.ready());
    SocialLinksEditor editor (host.core());
    editor.setLinks ({ { "instagram", "seoyeon.music" }, { "youtube", "SeoyeonMusic" }, { "mastodon", "kept" } });
    editor.rowHandleInput (0)->setText ("bad..name", true);
    LookAndFeel look;
    juce::Component page;
    page.setLookAndFeel (&look);
    page.addAndMakeVisible (editor);
    // The width is the page's 460 less a margin of 16 on both sides: 460 - 32 = 428.
    editor.setBounds (16, 16, 428, editor.preferredHeight());
    ASSERT_TRUE (host.show (page, 460, 160));
    ASSERT_TRUE (host.settle());
    EXPECT_TRUE (editor.getAddButton().isEnabled());
    test::expectMatchesPicture (host.picture(), "ui/modals/references/links-editor");
    // The page lets go of the look before both leave the scope; a JUCE look must not be destroyed
    // while a component still refers to it.
    page.setLookAndFeel (nullptr);
}

TEST_F (ProfileHost, Pictures)
{
    ASSERT_TRUE (host.ready());
    struct Case
    {
        const char* userId;
        const char* picture;
    };
    // Kept in a local because the table holds toRawUTF8(), a pointer into this string that is
    // valid only while the string lives unchanged.
    const auto myId = host.core().appStore().state().me->id;
    const Case cases[] = {
        { "u_seed_01", "ui/modals/references/profile-friend" },
        { "u_seed_06", "ui/modals/references/profile-stranger" },
        { myId.toRawUTF8(), "ui/modals/references/profile-me" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (openLoaded (seedUser (c.userId))) << c.userId;
        ASSERT_TRUE (host.settle());
        test::expectMatchesPicture (host.picture(), c.picture);
    }
    // The user's own profile is the last case, so it is the one left in the slot. The checks below
    // depend on that order of the table.
    const auto* own = profile();
    EXPECT_TRUE (own->isMe());
    EXPECT_FALSE (own->requestButton.isVisible());
    EXPECT_FALSE (own->blockButton.isVisible());
    EXPECT_FALSE (own->isMoreShown());
}

} // namespace
} // namespace ravu::ui
