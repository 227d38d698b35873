/*
 * Queues the steps that make a new account through the onboarding screen, from the login form to
 * home, with clicks and typed keys. The lambdas at the top of addSteps look a component up again
 * whenever a step asks for it, so a screen replaced between two steps leaves no stale pointer.
 * Later steps build on the form the earlier ones reached, so their order is fixed. The steps share
 * one string, the mailed code, which a wait reads from the fake service's state file before
 * another step types it.
 */
#include "ui/selftest/SignUpTests.h"

#include "core/base/Text.h"
#include "ui/toolkit/Checkbox.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/Text.h"
#include "ui/window/WindowProbes.h"

#include <X11/keysym.h>

namespace ravu::ui
{
namespace
{
using core::text::utf8;

using AuthStep = core::AuthController::Step;

/** The showing descendants of a type, depth first in child order, after those found already. */
template <typename T>
std::vector<T*> showing (juce::Component* under, std::vector<T*> found = {})
{
    // A null component gives the list back unchanged, so callers can pass a missing screen and get
    // no matches. A hidden component ends the search there, as nothing beneath it can be showing.
    if (under == nullptr || ! under->isShowing())
        return found;
    if (auto* t = dynamic_cast<T*> (under))
        found.push_back (t);
    for (auto* child : under->getChildren())
        found = showing<T> (child, std::move (found));
    return found;
}

} // namespace

// No pointer to the group stays here and the lambdas capture a bare this, so the queued steps have
// to keep the group alive.
void SignUpTests::build (UiSelfTest& t) { std::make_shared<SignUpTests> (t)->addSteps(); }

void SignUpTests::addSteps()
{
    // Shared because the step that fills it and those that read it run after this function's
    // locals are gone.
    auto shared = std::make_shared<juce::String>(); // the mailed code
    auto screen = [this] { auto* e = t.editor(); return e != nullptr ? (juce::Component*) e->onboardingScreen() : nullptr; };
    auto authStep = [this] { auto* a = core.authController(); return a != nullptr ? a->getStep() : AuthStep::loading; };
    // Keeps the bare pointer to the label until the step runs, so the label has to be a string
    // literal.
    auto button = [screen] (const char* text) {
        return [screen, text]() -> juce::Component* { auto* s = screen(); return s != nullptr ? UiSelfTest::findButtonByText (*s, utf8 (text)) : nullptr; };
    };
    // The index counts the showing text fields in child order. On the sign-up form 0 is the user
    // name, 1 the address, 2 and 3 the password and its repeat.
    auto field = [screen] (size_t i) {
        return [screen, i]() -> juce::Component* {
            const auto fields = showing<juce::TextEditor> (screen());
            return i < fields.size() ? fields[i] : nullptr;
        };
    };
    // A missing field reads as "-", which tells it apart from an empty one and matches none of the
    // expected texts.
    auto textOf = [field] (size_t i) {
        auto* f = dynamic_cast<juce::TextEditor*> (field (i)());
        return f != nullptr ? f->getText() : juce::String ("-");
    };
    auto hasText = [screen] (const juce::String& text) {
        for (auto* t : showing<Text> (screen()))
            if (t->getText() == text)
                return true;
        return false;
    };
    // A click that moves the form on.
    auto clickUntil = [this, button, authStep] (const char* label, AuthStep wanted) {
        t.addClickOnDisplayUntil (utf8 (label) + " → " + juce::String ((int) wanted), button (label), [authStep, wanted] { return authStep() == wanted; });
        step ([this, authStep, label, wanted] { check (authStep() == wanted, utf8 (label) + utf8 (" 누르면 다음 단계")); }, 0);
    };
    // The typed and the expected text are separate since a field may change its input: "New_user1"
    // has to read "new_user1".
    auto typeInto = [this, field, textOf] (size_t i, const char* typed, const char* expected) {
        t.addTypeOnDisplay (juce::String ("field ") + juce::String ((int) i), field (i), [typed] { return juce::String (typed); }, [textOf, i, expected] { return textOf (i) == expected; });
        step ([this, textOf, i, expected] {
            const auto text = textOf (i);
            check (text == expected, utf8 ("칸 ") + juce::String ((int) i + 1) + utf8 (": 입력한 그대로 (") + text + ")");
        }, 0);
    };
    auto box = [screen] (size_t i) {
        return [screen, i]() -> Checkbox* {
            const auto boxes = showing<Checkbox> (screen());
            return i < boxes.size() ? boxes[i] : nullptr;
        };
    };
    // Two showing code inputs count as none, so the code is not typed into an arbitrary one.
    auto otp = [screen]() -> OtpInput* {
        const auto found = showing<OtpInput> (screen());
        return found.size() == 1 ? found[0] : nullptr;
    };

    addSection (utf8 ("회원가입 (화면으로 입력)"));
    wait ("login form", [authStep, screen] { auto* s = screen(); return authStep() == AuthStep::login && s != nullptr && s->isShowing(); }, 15000);
    step ([this, authStep] { check (authStep() == AuthStep::login, utf8 ("로그아웃 상태로 시작하면 로그인 화면")); }, 300);
    clickUntil ("회원가입", AuthStep::signup);
    // The field indices used below hold only once all four fields of the sign-up form are showing.
    wait ("four fields", [screen] { return showing<juce::TextEditor> (screen()).size() == 4; }, 5000);

    typeInto (0, "New_user1", "new_user1"); // the user name is lower-cased as typed
    t.addClickOnDisplayUntil ("name free", button ("중복 확인"), [hasText] { return hasText (utf8 ("쓸 수 있는 아이디예요")); });
    step ([this, hasText] { check (hasText (utf8 ("쓸 수 있는 아이디예요")), utf8 ("중복 확인: 쓸 수 있는 아이디")); }, 0);
    typeInto (1, "new@example.com", "new@example.com");
    typeInto (2, "abcd1234!", "abcd1234!");
    typeInto (3, "abcd1234!", "abcd1234!");
    step ([this, screen] { check (showing<Checkbox> (screen()).size() == 2, utf8 ("동의 칸 두 개")); }, 0);
    for (size_t i = 0; i < 2; ++i)
        t.addClickOnDisplayUntil ("box " + juce::String ((int) i) + " ticked", box (i), [box, i] {
            auto* b = box (i)();
            return b != nullptr && b->getToggleState();
        });
    clickUntil ("다음", AuthStep::verifyEmail);

    // The fake sends no mail: the code is in its state file.
    wait ("code in the state file", [this, shared] {
        // The file is read again at each poll. While it is missing or unreadable the parse gives
        // an empty value without an accounts array, and the wait goes on.
        const auto state = juce::JSON::parse (core.configuration().settingsFolder.getChildFile ("RAVUFakeServer.json"));
        if (auto* accounts = state["accounts"].getArray())
            for (const auto& account : *accounts)
                if (account["username"].toString() == "new_user1")
                    *shared = account["verify_code"].toString();
        return shared->length() == 6;
    }, 5000);
    // The code arrives through a lambda because it is unknown when the step is queued. The click
    // lands 8 pixels inside the centred cells: with a width of 300 and cells 260 wide, x is 20 + 8
    // = 28.
    t.addTypeOnDisplay ("code typed", otp, [shared] { return *shared; }, [otp, shared] { return otp() != nullptr && otp()->getCode() == *shared; },
                      [] (juce::Component& c) { return juce::Point<int> ((c.getWidth() - ((OtpInput&) c).preferredWidth()) / 2 + 8, c.getHeight() / 2); });
    step ([this, otp, shared] {
        check (otp() != nullptr && otp()->getCode() == *shared, utf8 ("인증 코드: 상태 파일의 코드를 입력함"));
    }, 0);
    clickUntil ("인증하기", AuthStep::nickname);

    t.addTypeOnDisplay ("nickname typed", field (0), [] { return juce::String ("Juno"); }, [textOf] { return textOf (0) == "Juno"; });
    // The key goes through the display to whatever holds the focus, here the nickname field typed
    // into just before.
    step ([] { winframe::sendKey (XK_Return); }, 0);
    wait ("part step", [authStep] { return authStep() == AuthStep::part; }, 5000);
    step ([this, authStep] { check (authStep() == AuthStep::part, utf8 ("닉네임 입력 후 Enter 로 다음 단계")); }, 0);
    t.addClickOnDisplayUntil ("guitar chosen", button ("guitar"), [button] {
        auto* b = dynamic_cast<juce::Button*> (button ("guitar")());
        return b != nullptr && b->getToggleState();
    });
    clickUntil ("시작하기", AuthStep::discord);
    clickUntil ("이미 참여해 있어요", AuthStep::done);
    clickUntil ("홈으로", AuthStep::home);
    wait ("home", [this] { return root() != nullptr && root()->isShowing(); }, 10000);
    step ([this] {
        check (root() != nullptr && t.editor()->onboardingScreen() == nullptr, utf8 ("홈 화면에 닿음"));
        const auto& me = core.appStore().state().me;
        check (me && me->nickname == juce::String ("Juno"), utf8 ("새 계정의 닉네임"));
    }, 300);
}

} // namespace ravu::ui
