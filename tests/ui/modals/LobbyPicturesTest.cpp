/*
 * Shows the lobby dialogs one by one on the UI test host and compares each with its stored
 * reference picture. Every dialog has a scope of its own, so it is gone before the next is shown.
 * The order counts: the friend requests must be in the store before the add-friend dialog is
 * built, and a room is entered before the leave dialog.
 */
#include "LobbyTesting.h"

#include "support/Utf8.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/FilterModal.h"
#include "ui/modals/JoinCodeModal.h"
#include "ui/modals/JoinFailDialog.h"
#include "ui/modals/LeaveConfirmModal.h"
#include "ui/modals/AddFriendModal.h"
#include "ui/toolkit/PictureCheck.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

/** The program's look-and-feel on a shown part for as long as this lives. */
struct ProgramLook
{
    explicit ProgramLook (juce::Component& c) : part (c) { part.setLookAndFeel (&lnf); }
    // Must run before lnf is destroyed, because JUCE does not allow a LookAndFeel to go while a
    // component still uses it.
    ~ProgramLook() { part.setLookAndFeel (nullptr); }
    juce::Component& part;
    LookAndFeel lnf;
};

void expectPicture (test::UiHost& host, juce::Component& c, int w, int h, const char* name)
{
    ProgramLook look (c);
    // A failed assertion returns from this helper only, so the test goes on to the next dialog.
    ASSERT_TRUE (host.show (c, w, h));
    ASSERT_TRUE (host.settle());
    test::expectMatchesPicture (host.picture(), juce::String ("ui/modals/references/") + name);
}

TEST (LobbyPictures, EachDialogAtItsDefaultSize)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    {
        JoinCodeModal m (host.core());
        expectPicture (host, m, 380, 300, "join-code");
    }
    {
        CreateRoomModal m (host.core());
        expectPicture (host, m, 520, 680, "create-room");
    }
    {
        FilterModal m (host.core(), {});
        expectPicture (host, m, 480, 480, "filter");
    }
    {
        // With the seed's two requests in before it opens: a list coming later grows the card upwards.
        ASSERT_TRUE (host.settle ([&] { return host.core().appStore().state().friendRequests.size() == 2; }));
        AddFriendModal m (host.core());
        expectPicture (host, m, 400, 520, "add-friend");
    }
    {
        JoinFailDialog d;
        d.setKind (4);
        // Showing a component gives it the size asked for, while the card sets its own; the holder
        // takes that size instead and leaves 20 around the card, 380 + 40 = 420.
        juce::Component holder;
        holder.addAndMakeVisible (d);
        d.setTopLeftPosition (20, 20);
        expectPicture (host, holder, 420, d.getHeight() + 40, "join-fail-outdated");
    }
    ASSERT_TRUE (host.enterOwnRoom (u ("금요일 밤 합주")));
    {
        LeaveConfirmModal m (host.core(), true);
        expectPicture (host, m, 400, 260, "leave-confirm");
    }
}

} // namespace
} // namespace ravu::ui
