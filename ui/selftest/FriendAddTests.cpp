/*
 * Runs the home screen's add-friend dialog as a queue of steps against the fake service and checks
 * what the user sees and what reaches the server. The steps run later, in the order they are
 * added, so they share a request counter, the ids known beforehand and the chosen user name
 * through shared pointers. The first half covers sending: an empty id, Return during a
 * composition, a good id and an unknown one. The second half reopens the dialog for a newly
 * arrived request and compares its accept buttons with the store. The hook that counts requests is
 * set at the start and must be cleared at the end.
 */
#include "ui/selftest/FriendAddTests.h"
#include "ui/selftest/StepColours.h"

#include "core/base/Text.h"
#include "ui/modals/AddFriendModal.h"

namespace ravu::ui
{
using core::text::utf8;

namespace
{
juce::String num (int v) { return juce::String (v); }

/** The first visible text with something in it other than the dialog's fixed note. */
Text* findResultLine (juce::Component* c)
{
    // Null is accepted so that callers can pass the current dialog straight in, open or not.
    if (c == nullptr)
        return nullptr;
    // The dialog's fixed note is told apart by its exact wording. If that wording changes in the
    // dialog but not here, the note is taken for a result and the check for no result line fails.
    if (auto* t = dynamic_cast<Text*> (c);
        t != nullptr && t->isVisible() && t->getText().isNotEmpty() && t->getText() != utf8 ("친구의 아이디를 입력하면 친구 요청을 보내요"))
        return t;
    for (auto* child : c->getChildren())
        if (auto* t = findResultLine (child))
            return t;
    return nullptr;
}

// Counts the visible accept buttons in the whole tree below the component, itself included; each
// received request is expected to show one. A null component counts as 0.
int countAcceptRows (juce::Component* c)
{
    if (c == nullptr)
        return 0;
    int n = 0;
    if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->isVisible() && b->getButtonText() == utf8 ("수락"))
        ++n;
    for (auto* child : c->getChildren())
        n += countAcceptRows (child);
    return n;
}
} // namespace

// The local pointer is gone once this returns; from then on the queued steps keep the group alive.
void FriendAddTests::build (UiSelfTest& t) { std::make_shared<FriendAddTests> (t)->addSteps(); }

void FriendAddTests::addSteps()
{
    // Held by shared pointer and captured by value, because the steps run after this method has
    // returned and its locals are gone.
    auto requests = std::make_shared<int> (0);
    auto known = std::make_shared<juce::StringArray>();
    auto candidate = std::make_shared<juce::String>();
    // Looks the dialog up anew on each call. It is closed and reopened between steps, so a pointer
    // kept from an earlier step could dangle.
    const auto modal = [this]() -> juce::Component* {
        auto* h = home();
        return h != nullptr ? h->openModal() : nullptr;
    };
    const auto idField = [modal] { return UiSelfTest::findOfType<TextInput> (modal()); };
    const auto received = [this] { return (int) core.appStore().state().friendRequests.size(); };
    // Hands Return straight to the editor, so these steps do not depend on which component has the
    // keyboard focus.
    const auto pressReturnIn = [idField] {
        if (auto* f = idField())
            f->getEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    };
    const auto lineText = [] (Text* line) { return line != nullptr ? line->getText() : juce::String ("-"); };

    addSection (utf8 ("친구 추가 창"));

    // Counts only a POST to exactly this path. Accepting a request later uses a longer path and
    // leaves the count alone.
    step ([this, requests] {
        t.leaveAnyRoom();
        if (auto* fake = core.fakeServer())
            fake->onRequest = [requests] (const core::HttpRequest& r) {
                if (r.method == "POST" && r.path == "/friends/requests")
                    ++*requests;
            };
    }, 0);

    // The dialog belongs to the home screen, so it is opened only once no room is current and that
    // screen is showing.
    wait (utf8 ("공개 방"), [this] {
        auto* h = home();
        return ! core.appStore().state().currentRoom.has_value() && h != nullptr && h->isShowing();
    }, 6000);

    step ([this] {
        if (auto* h = home(); expect (h != nullptr, utf8 ("홈 화면")))
            h->openAddFriendModal();
    }, 400);

    step ([this, modal, idField] {
        auto* m = dynamic_cast<Modal*> (modal());
        check (m != nullptr && m->layoutCard().getWidth() == 340, utf8 ("친구 추가 창 폭 340"));
        if (m == nullptr)
            return;
        auto* field = idField();
        check (field != nullptr && field->getHeight() == 36, utf8 ("아이디 칸 높이 36"));
        const bool focused = field != nullptr && field->hasKeyboardFocus (true);
        // Logged before the check, so that a failure comes with a description of where the focus
        // went instead.
        if (! focused)
            info (utf8 ("friendadd 열었는데 아이디 칸 포커스 없음: ") + t.describeFocus());
        check (focused, utf8 ("열면 아이디 칸에 포커스"));
        if (auto* b = UiSelfTest::findButtonByText (*m, utf8 ("요청")))
            click (*b);
    }, 0);

    step ([this, modal, requests] {
        auto* line = findResultLine (modal());
        const auto wanted = utf8 ("아이디를 입력해 주세요");
        check (line != nullptr && line->getText() == wanted && line->getColour() == stepcolour::red,
               utf8 ("빈 칸 요청 → 빨강 \"") + wanted + "\"");
        // The refusal must come from the dialog itself: the message is there while the count is
        // still 0.
        check (*requests == 0, utf8 ("빈 칸이면 서버에 보내지 않음"));
    }, 100);

    step ([this, idField, candidate] {
        *candidate = pickFriendCandidate();
        if (auto* field = idField())
            field->setText (*candidate, true);
    }, 50);

    step ([this, modal] {
        check (modal() != nullptr && findResultLine (modal()) == nullptr, utf8 ("입력하면 결과 문구가 사라진다"));
    }, 0);

    step ([idField, pressReturnIn] {
        if (auto* field = idField())
        {
            // Underlining the first character, range 0 to 1, puts the editor in the state it has
            // while an input method is composing. This works because the previous steps left the
            // candidate's name in the field.
            field->getEditor().setTemporaryUnderlining ({ juce::Range<int> (0, 1) });
            pressReturnIn();
        }
    }, 200);

    step ([this, idField, requests] {
        // Checked before the underlining is removed. The name stays in the field, so the next step
        // can send the same text with a plain Return.
        check (*requests == 0, utf8 ("한글 조합 중 Enter 는 요청이 아니다"));
        if (auto* field = idField())
            field->getEditor().setTemporaryUnderlining ({});
    }, 200);

    step (pressReturnIn, 400);

    step ([this, modal, idField, requests, lineText, candidate] {
        // Exactly 1 by now: the empty press and the Return during the composition added nothing,
        // and the plain Return added one.
        check (*requests == 1, utf8 ("Enter = 요청 (") + num (*requests) + ")");
        auto* line = findResultLine (modal());
        check (line != nullptr && line->getColour() == stepcolour::grey && line->getText() == utf8 ("@") + *candidate + utf8 ("님에게 친구 요청을 보냈어요"),
               utf8 ("보냄 → 회색 결과 (") + lineText (line) + ")");
        auto* field = idField();
        check (field != nullptr && field->getText().isEmpty(), utf8 ("보내면 입력 비움"));
        // The unknown id goes out through the button, so both ways of sending, Return and click,
        // are covered.
        if (field != nullptr)
            field->setText ("nobody_here_x", true);
        if (auto* m = modal())
            if (auto* b = UiSelfTest::findButtonByText (*m, utf8 ("요청")))
                click (*b);
    }, 400);

    step ([this, modal, lineText] {
        auto* line = findResultLine (modal());
        check (line != nullptr && line->getColour() == stepcolour::red && line->getText() == utf8 ("그런 아이디를 찾지 못했어요"),
               utf8 ("없는 아이디 → 원래 앱 문구 빨강 (") + lineText (line) + ")");
        t.checkModalHeader (modal(), utf8 ("친구 추가 · 없는 아이디 오류 뒤"), true);
    }, 400);

    step ([this, modal] {
        if (auto* m = dynamic_cast<Modal*> (modal()))
            click (m->getCloseButton());
    }, 0);

    wait (utf8 ("오류 뒤 닫기 버튼 → 닫힘"), [modal] { return modal() == nullptr; }, 2000);

    step ([this, known] {
        // Remembers the ids already waiting, so that the request simulated next can be told from
        // them. With 2 known, the wait below ends when the store holds 3.
        known->clear();
        for (auto& r : core.appStore().state().friendRequests)
            known->add (r.id);
        if (auto* fake = core.fakeServer())
            fake->simulateFriendRequest();
    }, 0);

    wait (utf8 ("새 친구 요청"), [received, known] { return received() > known->size(); }, 3000);

    step ([this] {
        if (auto* h = home(); expect (h != nullptr, utf8 ("홈 화면")))
            h->openAddFriendModal();
    }, 400);

    step ([this, modal, received, known] {
        const int r = received(), a = countAcceptRows (modal());
        check (r == a && r > 0, utf8 ("받은 요청 줄 = 받은 친구 요청 수 (") + num (a) + " / " + num (r) + ")");
        // Accepts the first request that was not there before and stops at once, so the loop does
        // not go on over a list the accept may change.
        for (auto& request : core.appStore().state().friendRequests)
            if (! known->contains (request.id))
            {
                if (auto* hc = core.homeController())
                    hc->acceptFriendRequest (request.id, {});
                break;
            }
    }, 0);

    step ([this, modal, received] {
        const int r = received(), a = countAcceptRows (modal());
        check (r == a, utf8 ("수락하면 줄이 줄어든다 (") + num (a) + " / " + num (r) + ")");
        // Taken off here so that requests made by later groups no longer reach this counter.
        if (auto* fake = core.fakeServer())
            fake->onRequest = nullptr;
        pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 600);

    wait (utf8 ("Esc → 닫힘"), [modal] { return modal() == nullptr; }, 2000);
}

juce::String FriendAddTests::pickFriendCandidate()
{
    // The seed's social fixtures (friends, requests, blocks, joiners) lie outside these users; the
    // checks below keep it so when a seed changes them.
    auto* fake = core.fakeServer();
    if (fake == nullptr)
        return {};
    const auto me = fake->signedInUserId();
    const auto& pending = core.appStore().state().friendRequests;
    // Tries u_seed_20 to u_seed_30 and takes the first account that exists, is not the signed-in
    // user, is not a friend already and has no request waiting in the store. If none fits, the
    // result is empty.
    for (int i = 20; i <= 30; ++i)
    {
        const auto id = "u_seed_" + juce::String (i).paddedLeft ('0', 2);
        const auto* account = fake->accountOf (id);
        const bool asked = std::any_of (pending.begin(), pending.end(), [&] (const core::FriendRequest& r) { return r.from.id == id; });
        if (account != nullptr && id != me && ! fake->areFriends (me, id) && ! asked)
            return account->username;
    }
    return {};
}

} // namespace ravu::ui
