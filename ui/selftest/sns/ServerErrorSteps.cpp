// Field errors from the service and failed saves.
#include "ui/selftest/sns/SnsTests.h"

namespace ravu::ui::sns
{

// Replaces the fake server's answers to account changes, first with a 400 that names a field, then
// with an empty response that must count as a lost connection. The first has to mark the third
// row, although the second was edited, and leave the description alone; the second has to turn the
// description red. In both cases an edit clears the error. The override is then lifted and the
// handles are restored and saved, so that the next sequence finds its three links.
void SnsTests::addServerErrorSteps()
{
    // A field error from the service lands under the row its path names.
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->respondOverride = [] (const core::HttpRequest& request) -> std::optional<core::HttpResponse> {
                if (! isMePatch (request))
                    return std::nullopt;
                core::HttpResponse r;
                r.status = 400;
                // The index in the path counts from 0, so [2] is the third row. The row must show
                // its own wording for the fault, not the message sent here.
                r.body = core::toJson (core::ApiError (core::ErrorCode::invalidRequest, utf8 ("사운드클라우드 프로필 주소는 …"),
                                                       "social_links[2].handle"));
                return r;
            };
        // The caret goes to the end of the second row so that the d typed next changes the list;
        // Enter on an unchanged list sends nothing.
        caretToEnd (1);
    }, 100);
    step ([this] {
        typeText ("d");
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("서버 400 social_links[2].handle → 셋째 줄 아래 빨간 줄"), [this] { return links() != nullptr && hasError (2); }, 4000);
    step ([this] {
        check (links() != nullptr && ! hasError (0) && ! hasError (1) && serverText() == "instagram:" + handleA + ",youtube:abc,soundcloud:" + handleS,
               utf8 ("다른 줄은 그대로, 서버 값 그대로"));
        check (errorKind (2) == "chars" && message (2) == utf8 ("아이디에 쓸 수 없는 글자가 있어요"), utf8 ("서버 오류 종류 chars (") + errorKind (2) + ")");
        check (description() == idleDescription, utf8 ("설명은 그대로"));
        if (auto* fake = core.fakeServer())
            fake->respondOverride = [] (const core::HttpRequest& request) -> std::optional<core::HttpResponse> {
                if (! isMePatch (request))
                    return std::nullopt;
                // A response with nothing filled in plays the lost connection: the description
                // must then show the text for ErrorCode::network.
                return core::HttpResponse {};
            };
        caretToEnd (2);
    }, 0);
    step ([this] { typeText ("x"); }, 150);
    step ([this] {
        check (links() != nullptr && ! hasError (2), utf8 ("고치면 서버 오류 줄 없어짐"));
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("연결 실패 → 설명 줄 빨강"), [this] {
        return settings() != nullptr && links() != nullptr && ! saving() && description().endsWith ("|red");
    }, 4000);
    step ([this] {
        const core::ApiError network (core::ErrorCode::network);
        check (settings() != nullptr && description() == saveErrorText (network.code) + "|red", utf8 ("연결 실패 문구 (닉네임과 같다): ") + description());
        // Lifted before the rows are put right, so that the save that follows reaches the fake
        // server's normal handling.
        if (auto* fake = core.fakeServer())
            fake->respondOverride = nullptr;
        if (links() != nullptr)
        {
            setRow (1, handleB, true);
            setRow (2, handleS, true);
        }
    }, 150);
    step ([this] {
        check (settings() != nullptr && description() == idleDescription, utf8 ("고치면 원래 설명"));
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("다시 저장"), serverIs ("instagram:" + handleA + ",youtube:" + handleB + ",soundcloud:" + handleS), 4000);
}

} // namespace ravu::ui::sns
