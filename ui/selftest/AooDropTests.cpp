// The jam-server drop group: quick entering and leaving survives a jam server that cannot be
// reached.
#include "ui/selftest/AooDropTests.h"

#include "core/base/Text.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;
// Under the top-level domain reserved never to resolve.
const char* const unreachableJamHost = "jam.selftest.invalid";
// The session fails such a name as soon as it tries it, when the room is entered, and the
// banner shows lost 2000 ms after a failure; a loaded machine has 2000 ms more.
constexpr int lostShownWithinMs = 2000 + 2000;
} // namespace

void AooDropTests::build (UiSelfTest& t)
{
    auto group = std::make_shared<AooDropTests> (t);
    group->addSteps();
}

void AooDropTests::addSteps()
{
    auto leave = [this] {
        t.leaveAnyRoom();
    };

    addSection (utf8 ("AOO 끊김: 빠르게 나갔다 들어가기"));
    step ([this, leave] {
        leave();
        if (auto* fake = core.fakeServer())
        {
            saved = fake->jamServer();
            fake->setJamServer (unreachableJamHost, 10998);
        }
    }, 0);
    wait (utf8 ("홈 (방 밖)"), [this] { return t.atHome(); }, 4000);
    for (int i = 0; i < 10; ++i)
    {
        t.addEnterRoomSteps (false);
        step (leave, 0);
        wait (utf8 ("나감"), [this] { return ! inRoom() && jam() == nullptr; }, 4000);
        step ({}, 100);
    }
    step ([this] {
        roomAskedMs = t.clock();
        lostSeenMs = -1;
    }, 0);
    t.addEnterRoomSteps (false);
    // The room's jam server cannot be reached: wait until the session gives up on it and the
    // connection banner says so (the check then tells which part is missing, and how long it took).
    waitOr (utf8 ("합주 서버에 붙지 못함"), [this] {
        auto* session = core.jamSession();
        const bool lost = session != nullptr && session->linkProblem() != core::JamSession::none
                          && core.connectionWatch().state() == core::ConnectionWatch::lost;
        if (lost)
            lostSeenMs = t.clock();
        return lost;
    }, 15000, [] {});
    step ([this] { aooDropStep1(); }, 300);
}

void AooDropTests::aooDropStep1()
{
    auto* session = core.jamSession();
    auto* engine = core.engine();
    const int phase = session != nullptr ? (int) session->state() : -1;
    const bool serverDown = session != nullptr && session->linkProblem() != core::JamSession::none;
    const int banner = (int) core.connectionWatch().state();
    info ("aoodrop phase=" + juce::String (phase) + " serverDown=" + (serverDown ? "1" : "0") + " toast=" + juce::String (banner));
    check (session != nullptr && inRoom() && phase != core::JamSession::joined && (engine == nullptr || ! engine->isServerConnected()),
           utf8 ("앱이 살아 있고 합주 서버에 붙지 못한 상태"));
    check (serverDown && banner == core::ConnectionWatch::lost && t.hasToastTitled (utf8 ("연결이 끊겼어요")),
           utf8 ("붙지 못하면 끊김으로 보인다 (\"연결이 끊겼어요\")"));
    const int most = juce::roundToInt (lostShownWithinMs * UiSelfTest::timeFactor());
    const auto ms = lostSeenMs < 0 ? -1 : lostSeenMs - roomAskedMs;
    check (ms >= 0 && ms <= most, utf8 ("방 만들기부터 ") + juce::String (most) + utf8 (" ms 안에 끊김으로 보인다 (") + juce::String (ms) + " ms)");
    if (auto* hc = core.homeController())
        hc->leaveRoom();
    if (auto* fake = core.fakeServer(); fake != nullptr && saved.first.isNotEmpty())
        fake->setJamServer (saved.first, saved.second);
}

} // namespace ravu::ui
