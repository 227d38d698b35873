/*
 * Exercises the notification list against a fake service: which rows appear and in what order,
 * what their buttons and links do, and how a long name is cut. The fixture triggers a sanction, an
 * invitation and a friend request on the fake, and the list picks them up through the app store.
 * Presses and clicks take effect through posted messages, so the tests pump the message loop
 * before they look at the outcome. Row pointers come from the list, which rebuilds its rows when
 * the store changes, so they are looked up again after such a change.
 */
#include "UiHost.h"

#include "engine/MessagePump.h"
#include "support/TempFolder.h"
#include "support/Utf8.h"
#include "ui/app/SanctionRow.h"
#include "core/base/IsoTime.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

struct ListOnHost : ::testing::Test
{
    // The member initialisers run before this body, so the list already exists when the notices
    // arrive and has to follow the store to show them.
    ListOnHost()
    {
        host.fake().issueWarning ("noise");
        host.fake().simulateFriendInvite();
        const auto& state = host.core().appStore().state();
        // The outcome is kept in a member because ASSERT macros cannot be used in a constructor;
        // tests that depend on the three notices assert it themselves.
        filled = host.settle ([&] { return ! state.sanctionNotices.empty() && ! state.invites.empty() && ! state.friendRequests.empty(); });
        // Sized only after the wait, so that the height takes in the rows that have arrived.
        list->setSize (360, list->contentHeight());
    }

    // Returns the first sanction row, or null when there is none. The list keeps ownership, so the
    // pointer is good only until the next rebuild.
    NotificationList::SanctionRow* sanctionRow() const
    {
        for (const auto& row : list->getRows())
            if (auto* s = dynamic_cast<NotificationList::SanctionRow*> (row.get()))
                return s;
        return nullptr;
    }

    // Declared before the list, which is built on this host's core and must be destroyed before
    // it.
    test::UiHost host;
    bool filled = false;
    std::unique_ptr<NotificationList> list = std::make_unique<NotificationList> (host.core());
};

TEST_F (ListOnHost, ARequestAnInvitationAndASanction)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (filled);
    const auto rows = list->describeRows();
    EXPECT_EQ (rows[0], "#sanction");
    EXPECT_EQ (list->sanctionRowCount(), 1);
    EXPECT_TRUE (rows[rows.size() - 1].endsWith (u ("님이 초대했어요")));
    int contentChanges = 0;
    list->onContentChanged = [&] { ++contentChanges; };
    ASSERT_TRUE (host.show (*list, 360, list->contentHeight()));
    test::expectMatchesPicture (host.picture(), "ui/app/references/notifications");

    // The invitation's "거절" dismisses it through the home controller; the store's change rebuilds.
    auto* invitation = dynamic_cast<NotificationList::Row*> (list->getRows().back().get());
    ASSERT_NE (invitation, nullptr);
    invitation->declineButton()->onPress();
    EXPECT_TRUE (host.settle ([&] { return host.core().appStore().state().invites.empty(); }));
    // A lower bound, as other store changes may rebuild the list while the loop is pumped.
    EXPECT_GE (contentChanges, 1);
    EXPECT_FALSE (list->describeRows().joinIntoString ("|").contains (u ("님이 초대했어요")));

    // Accepting a request drops it from the store at once; the answer runs after the press
    // returns, so the rebuild never deletes the button under its own callback.
    const auto requests = host.core().appStore().state().friendRequests.size();
    // Searched for only now, since dismissing the invitation rebuilt the rows. The loop does not
    // stop at a match, so the last friend request is the one accepted.
    NotificationList::Row* request = nullptr;
    for (const auto& row : list->getRows())
        if (auto* r = dynamic_cast<NotificationList::Row*> (row.get()); r != nullptr && r->kind == NotificationList::Row::Kind::friendRequest)
            request = r;
    ASSERT_NE (request, nullptr);
    request->actionButton()->onPress();
    EXPECT_EQ (host.core().appStore().state().friendRequests.size(), requests) << "posted, not yet run";
    EXPECT_TRUE (host.settle ([&] { return host.core().appStore().state().friendRequests.size() == requests - 1; }));
}

TEST_F (ListOnHost, TheAppealLinkGoesToTheHookAndStartsNothing)
{
    ASSERT_TRUE (filled);
    const auto bin = test::uniqueTempFolder ("ravu-open");
    ASSERT_TRUE (bin.createDirectory().wasOk());
    const auto record = bin.getChildFile ("opened");
    // Writes the argument count and then each argument on a line of its own. The two false flags
    // keep the text from being written as UTF-16 or with a byte order mark, which would spoil the
    // "#!" at the start.
    ASSERT_TRUE (bin.getChildFile ("xdg-open").replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + "'\n",
                                                                       false, false, "\n"));
    ::chmod (bin.getChildFile ("xdg-open").getFullPathName().toRawUTF8(), 0755);
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);

    auto* row = sanctionRow();
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->linkText, u ("이의 신청"));
    EXPECT_TRUE (row->appealLink.startsWith ("mailto:"));
    ASSERT_FALSE (row->linkBounds().isEmpty());

    juce::StringArray hooked;
    // Passing true keeps the query parameters in the text, so that it can equal the whole appeal
    // link.
    urlOpenHook() = [&] (const juce::URL& url) { hooked.add (url.toString (true)); };
    test::click (*row, row->linkBounds().getCentre().toFloat());
    urlOpenHook() = nullptr;
    EXPECT_EQ (hooked, juce::StringArray (row->appealLink));
    // The condition never holds, so this pumps for the full 300 ms and gives a wrongly started
    // program time to leave its record.
    test::pumpMessagesUntil ([] { return false; }, 300);
    EXPECT_FALSE (record.exists()) << "with the hook set no program starts";

    // Without the hook the address reaches xdg-open as its one argument, unchanged.
    test::click (*row, row->linkBounds().getCentre().toFloat());
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return record.loadFileAsString().endsWith ("\n"); }, 5000));
    // The leading 1 is the argument count: a link split by a shell would give a higher number.
    EXPECT_EQ (record.loadFileAsString(), "1\n" + row->appealLink + "\n");

    ::setenv ("PATH", path.toRawUTF8(), 1);
    bin.deleteRecursively();
}

TEST_F (ListOnHost, CancelledNoticesHaveNoAppealAndAPhotoOneOffersAnUpload)
{
    core::SanctionItem warning;
    warning.kind = "warning";
    warning.status = "voided";
    warning.reason = "spam";
    // Built directly on the list but not added to its rows, so the fixture's own notices play no
    // part in these checks.
    NotificationList::SanctionRow voidedWarning (*list, warning);
    voidedWarning.setSize (360, voidedWarning.heightFor (360));
    EXPECT_TRUE (voidedWarning.appealLink.isEmpty());
    EXPECT_TRUE (voidedWarning.linkBounds().isEmpty());
    EXPECT_EQ (voidedWarning.heightFor (360), 44);

    // Still voided and still "spam"; only the kind differs, so the link that appears is due to the
    // kind alone.
    core::SanctionItem photo = warning;
    photo.kind = "photo_removal";
    NotificationList::SanctionRow voidedPhoto (*list, photo);
    voidedPhoto.setSize (360, voidedPhoto.heightFor (360));
    EXPECT_EQ (voidedPhoto.linkText, u ("프로필 사진 올리기"));
    // The row is 31 px taller than its text but at least 44: a text of 13 px or less gives 44, one
    // of 20 px gives 51.
    EXPECT_EQ (voidedPhoto.heightFor (360), juce::jmax (44, voidedPhoto.textHeight (360) + 31));
    int uploads = 0;
    list->onUploadPhoto = [&] { ++uploads; };
    juce::StringArray hooked;
    urlOpenHook() = [&] (const juce::URL& url) { hooked.add (url.toString (true)); };
    test::click (voidedPhoto, voidedPhoto.linkBounds().getCentre().toFloat());
    test::pumpMessagesUntil ([&] { return uploads > 0; }, 10000);
    urlOpenHook() = nullptr;
    // The link ran the upload callback once, and the empty hook record shows that it did not go
    // through the URL opener.
    EXPECT_EQ (uploads, 1);
    EXPECT_TRUE (hooked.isEmpty());
}

TEST_F (ListOnHost, ServiceNotificationsJoinTheFeedNewestFirst)
{
    ASSERT_TRUE (filled);
    // All three notices share the current time, which puts them ahead of the fixture's requests;
    // the sanction still holds row 0.
    const auto now = core::formatIsoTime (juce::Time::currentTimeMillis());
    core::ServerNotification praise, bare, report;
    praise.id = "n1";
    praise.type = "praise_milestone";
    praise.createdAt = now;
    bare.id = "n2";
    bare.type = "report_actioned";
    bare.createdAt = now;
    // Differs from the bare report only in its id and user, so the user alone decides whether the
    // row is shown.
    report = bare;
    report.id = "n3";
    report.user = core::UserPublic { "u_x", "x", juce::String (u ("아주아주긴이름을가진사람이에요정말로길어요")), {}, {} };
    // No messages are pumped between this call and the reading below, so the rows must be up to
    // date at once.
    host.core().appStore().setNotifications ({ praise, bare, report });

    const auto rows = list->describeRows();
    ASSERT_GE (rows.size(), 3);
    EXPECT_EQ (rows[1], u ("0명이 좋았던 점을 남겼어요")) << "a praise without a count counts 0, before older requests";
    EXPECT_TRUE (rows[2].startsWith (u ("신고하신 "))) << "the report without a user is left out";
    EXPECT_FALSE (rows.joinIntoString ("|").contains (u ("신고하신 x")));

    const auto infos = list->rowInfos();
    ASSERT_EQ (infos.size(), 1u);
    const auto& info = infos[0];
    // Has to be the font the row draws with, otherwise the measured widths could not be compared
    // with the row's own.
    const auto font = theme::font (600, 13.0f);
    EXPECT_LT (info.nameWidth, theme::textBlockWidth (info.name, font)) << "the long name is cut";
    // The half pixel allows for rounding in the text measurement.
    EXPECT_LE (info.suffixX + theme::textBlockWidth (info.suffix, font), info.textEnd + 0.5f) << "the suffix stays whole";
    EXPECT_EQ (info.prefixX, info.textStart);
    EXPECT_EQ (info.visibleButtons, 0);
}

} // namespace
} // namespace ravu::ui
