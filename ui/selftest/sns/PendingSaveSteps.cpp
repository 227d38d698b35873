// A list changed while a save waits for its answer.
#include "ui/selftest/sns/SnsTests.h"

namespace ravu::ui::sns
{

// Slows the fake server's answers to account changes, saves handle D in the third row, then enters
// handle C and closes settings while that save is still open. The server must keep D until the
// first save has ended and then receive C, although the editor is gone by then. The delay is
// lifted at the end for the sequences that follow.
void SnsTests::addPendingSaveSteps()
{
    // A list changed while a save waits for its answer is sent after it, settings closed or not.
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->extraDelay = [] (const core::HttpRequest& request) { return isMePatch (request) ? 1500 : 0; };
        if (rows() == 3)
            selectAll (2);
    }, 150);
    step ([this] {
        typeText (handleD);
        press (juce::KeyPress::returnKey);
    }, 0);
    step ([this] {
        check (links() != nullptr && saving() && serverText() == "instagram:" + handleA + ",soundcloud:" + handleS + ",threads:" + handleD,
               utf8 ("첫 저장: 서버에 닿았고 응답을 기다리는 중 (") + serverText() + ")");
        if (rows() == 3)
            selectAll (2);
    }, 200);
    step ([this] {
        typeText (handleC);
        press (juce::KeyPress::returnKey);
    }, 0);
    step ([this] {
        check (links() != nullptr && saving() && serverText() == "instagram:" + handleA + ",soundcloud:" + handleS + ",threads:" + handleD,
               utf8 ("되돌린 목록은 첫 저장이 끝난 뒤에 (") + serverText() + ")");
        escapeSettings();
    }, 100);
    wait (utf8 ("설정 닫힘 (보내는 중)"), [this] { return noSettings(); }, 4000);
    wait (utf8 ("닫은 뒤에도 마지막 목록이 서버에"), [this] {
        // The server holds a list before its answer is through, so saving() must be false too
        // before the delay is lifted.
        return serverText() == "instagram:" + handleA + ",soundcloud:" + handleS + ",threads:" + handleC && ! saving();
    }, 6000);
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->extraDelay = nullptr;
    }, 0);
    step ([this] { escapeSettings(); }, 300);
    wait (utf8 ("설정 닫힘"), [this] { return noSettings(); }, 4000);
}

} // namespace ravu::ui::sns
