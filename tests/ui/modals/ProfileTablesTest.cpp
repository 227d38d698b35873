/*
 * Checks what the profile dialogs decide and show, through values and text rather than pictures.
 * The first three tests pass hand-built inputs to functions and make no component. The ReviewForms
 * tests build the review widgets, drive them by direct calls and read back picks, heights and
 * bounds; their callbacks are plain lambdas in the test. The LinksEditor tests run the editor over
 * a UiHost, where a save goes out as a request and its answer arrives later, so they wait with
 * settle() before reading the result.
 */
#include "ui/app/UiHost.h"

#include "core/model/ReviewItems.h"
#include "core/model/Social.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/ReportModal.h"
#include "ui/modals/ReviewWidgets.h"
#include "ui/modals/SocialLinksEditor.h"

#include "engine/MessagePump.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

TEST (ProfileFooter, OneActionByRelationAndPresence)
{
    struct Case
    {
        const char* name;
        FooterInputs in;
        FooterAction expected;
    };
    // Values left out at the end of a row take the defaults of FooterInputs. The fifth value puts
    // joining before inviting: a friend with 0 there and both later flags set gives invite, and
    // the same row with 1 gives join. With 0 and the sixth value cleared, nothing is left to
    // offer.
    const Case cases[] = {
        { "not loaded yet", { false, false, "none" }, FooterAction::none },
        { "own profile", { true, true, "none" }, FooterAction::none },
        { "stranger", { true, false, "none" }, FooterAction::request },
        { "request sent", { true, false, "request_sent" }, FooterAction::request },
        { "request received, in the store", { true, false, "request_received", true }, FooterAction::answer },
        { "request received, not in the store", { true, false, "request_received", false }, FooterAction::none },
        { "blocked", { true, false, "blocked_by_me" }, FooterAction::none },
        { "friend offline", { true, false, "friend" }, FooterAction::none },
        { "friend in an open room", { true, false, "friend", false, 1 }, FooterAction::join },
        { "friend in an approval room", { true, false, "friend", false, 2 }, FooterAction::join },
        { "friend's room asked already", { true, false, "friend", false, 3 }, FooterAction::join },
        { "friend online, I am in a room", { true, false, "friend", false, 0, true, true }, FooterAction::invite },
        { "friend in another room while I am in mine", { true, false, "friend", false, 1, true, true }, FooterAction::join },
        { "settings dialog: no invite", { true, false, "friend", false, 0, false, true }, FooterAction::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (footerActionFor (c.in), c.expected) << c.name;
}

// Without a report state nothing is offered, even with a photo. With one, a shared room not yet
// reported gives sharedRoom; a reported room falls through to the photo, and without a photo ends
// in alreadyReported. unavailable is for a profile where nothing can be reported and nothing was.
TEST (ProfileReportEntry, ByReportState)
{
    struct Case
    {
        const char* name;
        bool photo;
        std::optional<core::ReportState> report;
        ReportEntry expected;
    };
    const Case cases[] = {
        { "no report state", true, std::nullopt, ReportEntry::none },
        { "a shared room", false, core::ReportState { juce::String ("r1"), false, false }, ReportEntry::sharedRoom },
        { "the room reported, a photo", true, core::ReportState { juce::String ("r1"), true, false }, ReportEntry::photo },
        { "no room, a photo", true, core::ReportState { std::nullopt, false, false }, ReportEntry::photo },
        { "the room reported, no photo", false, core::ReportState { juce::String ("r1"), true, false }, ReportEntry::alreadyReported },
        { "the photo reported", true, core::ReportState { std::nullopt, false, true }, ReportEntry::alreadyReported },
        { "nothing to report", false, core::ReportState { std::nullopt, false, false }, ReportEntry::unavailable },
    };
    for (const auto& c : cases)
    {
        core::UserProfile p;
        if (c.photo)
            p.user.photoVersion = "v1";
        p.report = c.report;
        EXPECT_EQ (reportEntryOf (p), c.expected) << c.name;
    }
}

// Tests two steps as a chain: initialMode() picks the mode from the profile, and reasonsFor()
// turns mode and profile into the list. photoOnly comes up when the report state has no unreported
// room but the photo can still be reported; when neither is left, the mode falls back to
// allReasons, without the photo reason.
TEST (ReportReasons, ByModeAndReportState)
{
    const juce::StringArray all { "abuse", "noise", "sexual", "spam", "photo", "other" };
    const juce::StringArray noPhoto { "abuse", "noise", "sexual", "spam", "other" };
    const auto profile = [] (bool photo, std::optional<core::ReportState> report)
    {
        core::UserProfile p;
        p.user.id = "u1";
        p.user.username = "target";
        if (photo)
            p.user.photoVersion = "v1";
        p.report = report;
        return p;
    };
    const core::ReportState sharedRoom { juce::String ("r1"), false, false };
    const core::ReportState reportedInRoom { juce::String ("r1"), true, false };
    const core::ReportState noRoom { std::nullopt, false, false };
    // Used below with a photo present: the photo reason has to vanish because of the flag, not
    // because the photo is missing.
    const core::ReportState photoDone { std::nullopt, false, true };

    struct Case
    {
        const char* name;
        core::UserProfile target;
        ReportModal::Mode mode;
        juce::StringArray reasons;
    };
    const Case cases[] = {
        { "no state, a photo", profile (true, std::nullopt), ReportModal::allReasons, all },
        { "no state, no photo", profile (false, std::nullopt), ReportModal::allReasons, noPhoto },
        { "a shared room, a photo", profile (true, sharedRoom), ReportModal::allReasons, all },
        { "a shared room, no photo", profile (false, sharedRoom), ReportModal::allReasons, noPhoto },
        { "no room, a photo", profile (true, noRoom), ReportModal::photoOnly, { "photo" } },
        { "reported in the room, a photo", profile (true, reportedInRoom), ReportModal::photoOnly, { "photo" } },
        { "reported in the room, no photo", profile (false, reportedInRoom), ReportModal::allReasons, noPhoto },
        { "photo reported already", profile (true, photoDone), ReportModal::allReasons, noPhoto },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ReportModal::initialMode (c.target), c.mode) << c.name;
        EXPECT_EQ (ReportModal::reasonsFor (ReportModal::initialMode (c.target), c.target), c.reasons) << c.name;
    }
    // No row above gets photoOnlyLate from initialMode(), so it is passed by hand. This target
    // gives six reasons under allReasons, which shows that the mode alone narrows the list.
    EXPECT_EQ (ReportModal::reasonsFor (ReportModal::photoOnlyLate, profile (true, sharedRoom)), juce::StringArray { "photo" });
}

struct ReviewForms : ::testing::Test
{
    // JUCE makes the shared object with the first SharedResourcePointer and deletes it with the
    // last. Holding one here keeps the fonts alive across widgets that come and go within a test.
    juce::SharedResourcePointer<theme::Fonts> fonts;
};

// Each row replays a series of toggleTag() calls on a fresh picker and then submits. The rating is
// not passed in: it follows from the side the picks are on, like for praise, dislike for
// complaints and neutral for no picks.
TEST_F (ReviewForms, TheLimitTheOneSideAndNoPicks)
{
    struct Case
    {
        const char* name;
        bool welcomesAllowed;
        juce::StringArray toggles;
        juce::StringArray picks;
        const char* rating;
    };
    // In the third row good_setup is taken back from three picks, leaving steady_tempo and kind,
    // and play_again joins at the end. A toggle that breaks a rule, such as a fourth pick or one
    // from the other side, is ignored and does not replace an earlier pick.
    const Case cases[] = {
        { "no picks", true, {}, {}, "neutral" },
        { "three at most", true, { "steady_tempo", "good_setup", "kind", "comfortable_vibe" }, { "steady_tempo", "good_setup", "kind" }, "like" },
        { "a pick taken back frees a place", true, { "steady_tempo", "good_setup", "kind", "good_setup", "play_again" },
          { "steady_tempo", "kind", "play_again" }, "like" },
        { "the other side is closed", true, { "steady_tempo", "latency" }, { "steady_tempo" }, "like" },
        { "the other side opens again", true, { "steady_tempo", "steady_tempo", "latency" }, { "latency" }, "dislike" },
        { "the newcomer item only when allowed", false, { "welcomes_newcomers" }, {}, "neutral" },
        { "an unknown key", true, { "no_such_item" }, {}, "neutral" },
    };
    for (const auto& c : cases)
    {
        core::ReviewState state;
        state.canReview = true;
        state.canPickWelcomesNewcomers = c.welcomesAllowed;
        ReviewPickPopover picker (state);
        juce::String sentRating;
        juce::StringArray sentItems;
        picker.onSubmit = [&] (const juce::String& r, const juce::StringArray& items) { sentRating = r; sentItems = items; };
        for (const auto& key : c.toggles)
            picker.toggleTag (key);
        picker.submit();
        EXPECT_EQ (sentItems, c.picks) << c.name;
        EXPECT_EQ (sentRating, c.rating) << c.name;
        EXPECT_EQ (picker.countText(), juce::String (c.picks.size()) + " / 3") << c.name;
        // hasTag() tells whether the item is offered, not whether it is picked: it is true in the
        // allowed rows although none of them toggles this key.
        EXPECT_EQ (picker.hasTag ("welcomes_newcomers"), c.welcomesAllowed) << c.name;
    }
}

TEST_F (ReviewForms, WhileSendingNothingChangesAndAnErrorGrowsTheForm)
{
    core::ReviewState state;
    // A review made earlier fills the picks, so the form opens with two chosen.
    state.mine = core::Review { "dislike", { "latency", "too_loud" } };
    ReviewPickPopover picker (state);
    EXPECT_EQ (picker.getPicks(), (juce::StringArray { "latency", "too_loud" }));
    int sent = 0, layouts = 0;
    picker.onSubmit = [&] (const juce::String&, const juce::StringArray&) { ++sent; };
    // Counts the requests for a new layout. The 2 expected at the end are one for the error line
    // coming and one for it going; changes of the sending state add none.
    picker.onLayoutChange = [&] { ++layouts; };
    picker.setSending (true);
    picker.toggleTag ("latency");
    picker.submit();
    EXPECT_EQ (picker.getPicks().size(), 2);
    EXPECT_EQ (sent, 0);
    EXPECT_EQ (picker.getDoneButton().getButtonText(), u ("보내는 중…"));

    // Taken while still sending, so the check below also shows that the end of sending leaves the
    // height alone: the 30 pixels are the error line's.
    const int height = picker.preferredHeight();
    picker.setSending (false);
    picker.setError (u ("평가를 너무 많이 했어요. 잠시 뒤에 다시 해 주세요"));
    EXPECT_EQ (picker.preferredHeight(), height + 30);
    picker.toggleTag ("audio_dropouts");
    EXPECT_TRUE (picker.getError().isEmpty());
    EXPECT_EQ (layouts, 2);
}

TEST_F (ReviewForms, TheBoxAndTheDetails)
{
    core::ReviewSummary summary;
    summary.newcomer = false;
    summary.praise = std::vector<core::ReviewItemCount> { { "kind", 4 }, { "unknown_item", 2 } };
    summary.negative = std::vector<core::ReviewItemCount> { { "latency", 1 } };

    ReviewBox box;
    // Four picks of kind are too few for the summary line, which stays on its muted text, yet the
    // details can already be opened.
    box.setSummary (summary, false);
    EXPECT_TRUE (box.isMuted());
    EXPECT_EQ (box.summaryText(), u ("아직 많이 고른 항목은 없어요"));
    EXPECT_TRUE (box.hasDetails());

    EXPECT_EQ (ReviewInfoPopover (summary, false).describeRows(), (juce::StringArray { core::review::itemLabel ("kind") + u ("|4명") }));
    EXPECT_EQ (ReviewInfoPopover (summary, true).describeRows(),
               (juce::StringArray { core::review::itemLabel ("kind") + u ("|4명"), u ("#아쉬웠던 점"),
                                    core::review::itemLabel ("latency") + u ("|1명") }));

    // The negative item is still in the summary, but the box is set with false and leaves it out.
    // What remains is one praise item with an unknown key, which does not count as a detail.
    summary.praise = std::vector<core::ReviewItemCount> { { "unknown_item", 2 } };
    box.setSummary (summary, false);
    EXPECT_FALSE (box.hasDetails());
    EXPECT_FALSE (box.infoButton().isVisible());
}

TEST_F (ReviewForms, PopoversArePlacedInsideTheLayer)
{
    ReviewLayer layer (std::make_unique<juce::Component>());
    layer.setSize (340, 400);
    const int m = SurfaceShadow::margin();
    // Above the anchor the card's top is 300 - 8 - 200 = 92. A card 288 wide that ended at the
    // anchor's right edge, 260, would start at -28, so it is held 8 pixels inside the layer. The
    // bounds exceed the card by the shadow's margin m on each side.
    layer.placePopover ({ 200, 300, 60, 32 }, 288, 200, true, 8);
    EXPECT_EQ (layer.getPopover()->getBounds(), juce::Rectangle<int> (8 - m, 92 - m, 288 + 2 * m, 200 + 2 * m));
    // Below the anchor the card would start at 20 + 18 + 6 = 44 and run to 544 in a layer 400
    // high, so its top is held at 8.
    layer.placePopover ({ 300, 20, 18, 18 }, 264, 500, false, 6);
    EXPECT_EQ (layer.getPopover()->getBounds().getY(), 8 - m);
}

// The error line grows the form; the done button stays where it was, wherever the owner placed
// the form, so that a second click on it lands.
TEST_F (ReviewForms, AnErrorLineComingAndGoingMovesNoButton)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> anchor;
        bool preferAbove;
    };
    // A card above its anchor keeps its bottom edge and grows upwards; one below keeps its top and
    // grows downwards. The button therefore needs a different place inside the grown card in each
    // case to stay still on the screen.
    const Case cases[] = {
        { "below its anchor", { 250, 40, 60, 32 }, false },
        { "above its anchor", { 250, 740, 60, 32 }, true },
    };
    for (const auto& c : cases)
    {
        core::ReviewState state;
        state.canReview = true;
        auto owned = std::make_unique<ReviewPickPopover> (state);
        // Taken before the move below: the unique_ptr changes hands, but the picker keeps its
        // address and lives as long as the layer.
        auto& picker = *owned;
        ReviewLayer layer (std::move (owned));
        layer.setSize (340, 800);
        const auto place = [&] { layer.placePopover (c.anchor, 288, picker.preferredHeight(), c.preferAbove, 6); };
        picker.onLayoutChange = place;
        place();
        // Measured in the layer's coordinates, since the popover itself may move; bounds within
        // the picker would not show that.
        const auto button = [&] { return layer.getLocalArea (&picker.getDoneButton(), picker.getDoneButton().getLocalBounds()); };
        const auto before = button();

        picker.setError (u ("평가를 남기지 못했어요. 다시 시도해 주세요"));
        // Shows that the new layout has been applied, without which a button that stays put would
        // prove nothing. The component is the card plus a shadow margin at top and bottom.
        EXPECT_EQ (picker.getHeight(), picker.preferredHeight() + 2 * SurfaceShadow::margin()) << c.name;
        EXPECT_EQ (button(), before) << c.name << ": the error appears";
        picker.toggleTag ("kind");
        ASSERT_TRUE (picker.getError().isEmpty()) << c.name;
        EXPECT_EQ (picker.getHeight(), picker.preferredHeight() + 2 * SurfaceShadow::margin()) << c.name;
        EXPECT_EQ (button(), before) << c.name << ": the error goes";
    }
}

// A click outside the popover dismisses it later; a layer gone by then (its owner closed)
// tells nobody.
TEST_F (ReviewForms, ADismissPostedByALayerGoneSinceRunsNothing)
{
    const auto clickOutside = [] (ReviewLayer& layer, int& dismissed)
    {
        layer.onDismiss = [&dismissed] { ++dismissed; };
        layer.setSize (340, 400);
        const juce::Point<float> at (4.0f, 4.0f);
        layer.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                           &layer, &layer, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false));
    };

    int goneDismissed = 0, keptDismissed = 0;
    auto gone = std::make_unique<ReviewLayer> (std::make_unique<juce::Component>());
    clickOutside (*gone, goneDismissed);
    // Deletes the layer while its dismissal still waits in the message queue; nothing has been
    // pumped since the click.
    gone.reset();
    ReviewLayer kept (std::make_unique<juce::Component>());
    clickOutside (kept, keptDismissed); // posted after the first: once it ran, so did the first
    // Waiting for the second dismissal gives the check below its meaning: without it, a zero could
    // just mean that no message had run yet.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return keptDismissed > 0; }));
    EXPECT_EQ (goneDismissed, 0);
}

/** The links editor over the signed-in user of the test host. */
struct LinksEditor : ::testing::Test
{
    LinksEditor() { editor.setSize (480, 200); }

    // Has to stay before editor, whose initialiser calls host.core(). Members are destroyed in
    // reverse, so the host also outlives the editor.
    test::UiHost host;
    SocialLinksEditor editor { host.core() };
};

// describeRows() gives platform|handle|platforms held by the other rows. The cases share one
// editor, so setLinks() has to replace what the case before left.
TEST_F (LinksEditor, RowsFromLinks)
{
    using L = core::SocialLink;
    struct Case
    {
        const char* name;
        std::vector<L> links;
        juce::StringArray rows;
        bool addInert;
    };
    // At most three rows appear, so the fourth link gets none. The second instagram link gets no
    // row either, and the first row then lists no platform as held by another. A mastodon link has
    // no row but leaves those after it in their order.
    const Case cases[] = {
        { "none", {}, {}, false },
        { "more links than rows", { { "instagram", "a.one" }, { "threads", "b.two" }, { "youtube", "Cthree" }, { "soundcloud", "dfour" } },
          { "instagram|a.one|threads,youtube", "threads|b.two|instagram,youtube", "youtube|Cthree|instagram,threads" }, true },
        { "a platform twice", { { "instagram", "a.one" }, { "instagram", "b.two" } }, { "instagram|a.one|" }, false },
        { "an unknown platform counts", { { "mastodon", "x" }, { "youtube", "Cthree" }, { "threads", "b.two" } },
          { "youtube|Cthree|threads", "threads|b.two|youtube" }, true },
        { "a pasted address becomes the handle", { { "instagram", "https://www.instagram.com/some.one/" } }, { "instagram|some.one|" }, false },
    };
    for (const auto& c : cases)
    {
        editor.setLinks (c.links);
        EXPECT_EQ (editor.describeRows(), c.rows) << c.name;
        EXPECT_EQ (editor.preferredHeight(), c.rows.isEmpty() ? 19 : 19 + 40 * c.rows.size()) << c.name;
    }
}

// A link of an unknown platform has no row but keeps its position in the list that is sent. Row
// numbers and list positions differ because of it: row 0 here is the second link.
TEST_F (LinksEditor, AnUnknownLinkIsSentBackInItsPlace)
{
    ASSERT_TRUE (host.ready());
    editor.setLinks ({ { "mastodon", "someone" }, { "instagram", "old.name" } });
    auto* input = editor.rowHandleInput (0);
    ASSERT_NE (input, nullptr);
    input->setText ("new.name", true);
    // Losing the focus is what commits a row; the test calls the handler itself instead of moving
    // the focus.
    input->onFocusLost();
    EXPECT_EQ (editor.getSaveCount(), 1);
    EXPECT_EQ (editor.getLastSentSummary(), "mastodon:someone,instagram:new.name");
    input->onFocusLost();
    EXPECT_EQ (editor.getSaveCount(), 1) << "the same list while it is on its way is not sent twice";

    // A removed row goes on a later turn, and the list without it is saved.
    editor.rowRemoveButton (0)->triggerClick();
    ASSERT_TRUE (host.settle ([&] { return editor.rowCount() == 0 && editor.getSaveCount() == 2; }));
    EXPECT_EQ (editor.getLastSentSummary(), "mastodon:someone");
}

TEST_F (LinksEditor, ErrorsPerRowLocalAndFromTheService)
{
    ASSERT_TRUE (host.ready());
    editor.setLinks ({ { "instagram", "good.one" }, { "youtube", "GoodTwo" } });

    auto* first = editor.rowHandleInput (0);
    first->setText ("bad..dots", true);
    EXPECT_TRUE (editor.rowHasError (0)) << "a dot problem shows while typing";
    EXPECT_EQ (editor.rowErrorText (0), "dots");
    EXPECT_EQ (editor.rowMessage (0), core::social::handleErrorText (core::social::HandleError::dots, core::social::Platform::instagram, "bad..dots"));
    EXPECT_FALSE (editor.rowErrorBounds (0).isEmpty());
    first->onFocusLost();
    EXPECT_EQ (editor.getSaveCount(), 0) << "a faulty row keeps the list from being sent";

    // The dots error goes at once, although the new text is faulty in another way.
    first->setText ("ab", true);
    EXPECT_FALSE (editor.rowHasError (0)) << "too short shows only once committed";

    // The service refuses the second link of the list: the row it came from shows the error.
    host.fake().respondOverride = [] (const core::HttpRequest& request) -> std::optional<core::HttpResponse>
    {
        if (request.method != "PATCH")
            return std::nullopt;
        // DynamicObject is reference-counted: the juce::var made from it takes over its lifetime,
        // so nothing deletes it by hand.
        auto* inner = new juce::DynamicObject();
        inner->setProperty ("code", "invalid_request");
        inner->setProperty ("message", "bad handle");
        // The index counts from zero in the list that was sent. Both links have a row here, so
        // index 1 is also row 1.
        inner->setProperty ("field", "social_links[1].handle");
        auto* outer = new juce::DynamicObject();
        outer->setProperty ("error", juce::var (inner));
        return core::HttpResponse { 400, juce::var (outer) };
    };
    first->setText ("fine.name", true);
    first->onFocusLost();
    ASSERT_EQ (editor.getSaveCount(), 1);
    ASSERT_TRUE (host.settle ([&] { return editor.rowHasError (1); }));
    EXPECT_FALSE (editor.rowHasError (0));
    // This handle had passed the local check, or the list would not have been sent; the row shows
    // the service's refusal as a chars error.
    EXPECT_EQ (editor.rowErrorText (1), "chars");

    // Any other refusal becomes the status line.
    juce::String status;
    bool statusIsError = false;
    editor.onStatus = [&] (const juce::String& text, bool isError) { status = text; statusIsError = isError; };
    host.fake().respondOverride = [] (const core::HttpRequest& request) -> std::optional<core::HttpResponse>
    {
        if (request.method != "PATCH")
            return std::nullopt;
        auto* inner = new juce::DynamicObject();
        // There is no field property this time, so the error has no row to go to and is passed to
        // onStatus.
        inner->setProperty ("code", "rate_limited");
        auto* outer = new juce::DynamicObject();
        outer->setProperty ("error", juce::var (inner));
        return core::HttpResponse { 429, juce::var (outer) };
    };
    editor.rowHandleInput (1)->setText ("OtherName", true);
    editor.rowHandleInput (1)->onFocusLost();
    ASSERT_TRUE (host.settle ([&] { return status.isNotEmpty(); }));
    EXPECT_EQ (status, u ("잠시 뒤 다시 시도해 주세요"));
    EXPECT_TRUE (statusIsError);
    host.fake().respondOverride = nullptr;
}

} // namespace
} // namespace ravu::ui
