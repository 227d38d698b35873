// The sign-up group: a new account made on the sign-in form with real clicks and keys through the
// display (the program must start signed out on the fake service), the mailed code read from the
// fake's state file, through every sign-in step to home.
#include "ui/selftest/UiSelfTest.h"

#include "ui/toolkit/Checkbox.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/Text.h"
#include "ui/window/WindowProbes.h"

#include <X11/keysym.h>

namespace ravu::ui
{
namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

using AuthStep = core::AuthController::Step;

/** The showing descendants of a type, depth first in child order, after those found already. */
template <typename T>
std::vector<T*> showing (juce::Component* under, std::vector<T*> found = {})
{
    if (under == nullptr || ! under->isShowing())
        return found;
    if (auto* t = dynamic_cast<T*> (under))
        found.push_back (t);
    for (auto* child : under->getChildren())
        found = showing<T> (child, std::move (found));
    return found;
}

/** A real left click at the point (the centre when none is given) of the component. */
void clickOnDisplay (juce::Component* c, juce::Point<int> local = { -1, -1 })
{
    if (c == nullptr)
        return;
    const auto p = UiSelfTest::physicalPoint (*c, local.x < 0 ? c->getLocalBounds().getCentre() : local);
    winframe::sendMouse (p.x, p.y, true, true);
}

/** Types letters, digits and the few symbols an address and a password need, as real keys. */
void typeOnDisplay (const juce::String& text)
{
    for (auto c : text)
    {
        const auto upper = juce::CharacterFunctions::isUpperCase (c);
        switch (c)
        {
            case '@': winframe::sendKey (XK_at, true); break;
            case '!': winframe::sendKey (XK_exclam, true); break;
            case '_': winframe::sendKey (XK_underscore, true); break;
            default: winframe::sendKey ((unsigned long) juce::CharacterFunctions::toLowerCase (c), upper); break;
        }
    }
}

} // namespace

void UiSelfTest::addSignUpTests()
{
    struct SignUp
    {
        juce::String code;
        juce::int64 lastClick = 0;
    };
    auto shared = std::make_shared<SignUp>();
    auto screen = [this] { auto* e = editor(); return e != nullptr ? (juce::Component*) e->onboardingScreen() : nullptr; };
    auto step = [this] { auto* a = core.authController(); return a != nullptr ? a->getStep() : AuthStep::loading; };
    auto button = [screen] (const char* text) { auto* s = screen(); return s != nullptr ? findButtonByText (*s, utf8 (text)) : nullptr; };
    auto field = [screen] (size_t i) {
        const auto fields = showing<juce::TextEditor> (screen());
        return i < fields.size() ? fields[i] : nullptr;
    };
    auto hasText = [screen] (const juce::String& text) {
        for (auto* t : showing<Text> (screen()))
            if (t->getText() == text)
                return true;
        return false;
    };
    // A click that moves the form on, made again each second until it has: the first may reach
    // the window before the window manager has settled it.
    auto clickUntil = [this, shared, button, step] (const char* label, AuthStep wanted) {
        addWait (utf8 (label) + " → " + juce::String ((int) wanted), [this, shared, button, step, label, wanted] {
            if (step() == wanted)
                return true;
            if (clock() - shared->lastClick >= 1000)
            {
                shared->lastClick = clock();
                clickOnDisplay (button (label));
            }
            return false;
        }, 10000);
        addStep ([this, step, label, wanted] { check (step() == wanted, utf8 (label) + utf8 (" 누르면 다음 단계")); }, 0);
    };
    auto typeInto = [this, field] (size_t i, const char* typed, const char* expected) {
        addStep ([field, i, typed] {
            clickOnDisplay (field (i));
            typeOnDisplay (typed);
        }, 300);
        addWait (juce::String ("field ") + juce::String ((int) i), [field, i, expected] {
            auto* f = field (i);
            return f != nullptr && f->getText() == expected;
        }, 5000);
        addStep ([this, field, i, expected] {
            auto* f = field (i);
            const auto text = f != nullptr ? f->getText() : juce::String ("-");
            check (text == expected, utf8 ("칸 ") + juce::String ((int) i + 1) + utf8 (": 입력한 그대로 (") + text + ")");
        }, 0);
    };

    addSection (utf8 ("회원가입 (화면으로 입력)"));
    addWait ("login form", [step, screen] { auto* s = screen(); return step() == AuthStep::login && s != nullptr && s->isShowing(); }, 15000);
    addStep ([this, step] { check (step() == AuthStep::login, utf8 ("로그아웃 상태로 시작하면 로그인 화면")); }, 300);
    clickUntil ("회원가입", AuthStep::signup);
    addWait ("four fields", [screen] { return showing<juce::TextEditor> (screen()).size() == 4; }, 5000);

    typeInto (0, "New_user1", "new_user1"); // the user name is lower-cased as typed
    addStep ([button] { clickOnDisplay (button ("중복 확인")); }, 0);
    addWait ("name free", [hasText] { return hasText (utf8 ("쓸 수 있는 아이디예요")); }, 5000);
    addStep ([this, hasText] { check (hasText (utf8 ("쓸 수 있는 아이디예요")), utf8 ("중복 확인: 쓸 수 있는 아이디")); }, 0);
    typeInto (1, "new@example.com", "new@example.com");
    typeInto (2, "abcd1234!", "abcd1234!");
    typeInto (3, "abcd1234!", "abcd1234!");
    addStep ([this, screen] {
        const auto boxes = showing<Checkbox> (screen());
        check (boxes.size() == 2, utf8 ("동의 칸 두 개"));
        for (auto* box : boxes)
            clickOnDisplay (box);
    }, 300);
    addWait ("both ticked", [screen] {
        const auto boxes = showing<Checkbox> (screen());
        return boxes.size() == 2 && boxes[0]->getToggleState() && boxes[1]->getToggleState();
    }, 5000);
    clickUntil ("다음", AuthStep::verifyEmail);

    // The fake sends no mail: the code is in its state file.
    addWait ("code in the state file", [this, shared] {
        const auto state = juce::JSON::parse (core.configuration().settingsFolder.getChildFile ("RAVUFakeServer.json"));
        if (auto* accounts = state["accounts"].getArray())
            for (const auto& account : *accounts)
                if (account["username"].toString() == "new_user1")
                    shared->code = account["verify_code"].toString();
        return shared->code.length() == 6;
    }, 5000);
    addStep ([screen, shared] {
        const auto otp = showing<OtpInput> (screen());
        if (otp.size() == 1)
            clickOnDisplay (otp[0], { (otp[0]->getWidth() - otp[0]->preferredWidth()) / 2 + 8, otp[0]->getHeight() / 2 });
    }, 200);
    addStep ([shared] { typeOnDisplay (shared->code); }, 300);
    addWait ("code typed", [screen, shared] {
        const auto otp = showing<OtpInput> (screen());
        return otp.size() == 1 && otp[0]->getCode() == shared->code;
    }, 5000);
    addStep ([this, screen, shared] {
        const auto otp = showing<OtpInput> (screen());
        check (otp.size() == 1 && otp[0]->getCode() == shared->code, utf8 ("인증 코드: 상태 파일의 코드를 입력함"));
    }, 0);
    clickUntil ("인증하기", AuthStep::nickname);

    addStep ([] {
        typeOnDisplay ("Juno");
        winframe::sendKey (XK_Return);
    }, 300);
    addWait ("part step", [step] { return step() == AuthStep::part; }, 5000);
    addStep ([this, step] { check (step() == AuthStep::part, utf8 ("닉네임 입력 후 Enter 로 다음 단계")); }, 0);
    addStep ([button] { clickOnDisplay (button ("guitar")); }, 300);
    clickUntil ("시작하기", AuthStep::discord);
    clickUntil ("이미 참여해 있어요", AuthStep::done);
    clickUntil ("홈으로", AuthStep::home);
    addWait ("home", [this] { return root() != nullptr && root()->isShowing(); }, 10000);
    addStep ([this] {
        check (root() != nullptr && editor()->onboardingScreen() == nullptr, utf8 ("홈 화면에 닿음"));
        const auto& me = core.appStore().state().me;
        check (me && me->nickname == juce::String ("Juno"), utf8 ("새 계정의 닉네임"));
    }, 300);
}

} // namespace ravu::ui
