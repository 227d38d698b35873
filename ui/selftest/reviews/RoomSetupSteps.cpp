// The review group's start: outside any room, then in a seeded room with a member.
#include "ui/selftest/reviews/ReviewTests.h"

namespace ravu::ui::reviews
{

// Queues two waits: first until the jam screen is showing inside a room, then until any toast has
// closed, so later steps start on an uncovered screen.
void ReviewTests::addReviewJoinedWait()
{
    wait (utf8 ("방에 들어감"), [this] {
        auto* j = jam();
        return inRoom() && j != nullptr && j->isShowing();
    }, 6000);
    t.addToastClosedWait();
}

void ReviewTests::addReviewRoomSetupSteps()
{
    addSection (utf8 ("평가"));
    step ([this] { t.leaveAnyRoom(); }, 0);
    wait (utf8 ("방 밖"), [this] { return t.homeShownOutsideRoom(); }, 6000);
    t.addToastClosedWait();

    // Room set-up.
    step ([this] {
        // Seeding runs only with a fake server, and before the pick, so the seeded room is already
        // there to choose.
        if (auto* fake = core.fakeServer())
        {
            fake->seedReviewFixtureFriends();
            fake->seedReviewFixtureRoom();
        }
        roomId = t.pickJoinableRoom (true, {}, &member);
        check (roomId.isNotEmpty() && member.id.isNotEmpty(), utf8 ("멤버가 있는 공개 방"));
        // The join result is ignored because the joined wait queued below polls for arrival.
        if (roomId.isNotEmpty())
            if (auto* hc = core.homeController())
                hc->joinRoom (roomId, [] (auto) {});
    }, 0);
    addReviewJoinedWait();
}

} // namespace ravu::ui::reviews
