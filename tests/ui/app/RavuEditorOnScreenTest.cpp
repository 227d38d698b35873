#include "engine/MessagePump.h"
#include "core/fake/FakeRavuServer.h"
#include "core/fake/FakeServiceBoot.h"
#include "support/TempFolder.h"
#include "support/Utf8.h"
#include "ui/app/AppRoot.h"
#include "ui/app/RavuEditor.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Checkbox.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/TextInput.h"
#include "ui/toolkit/Toast.h"
#include "ui/toolkit/WinCaptionButtons.h"
#include "ui/window/WindowProbes.h"
#include "ui/window/XServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef KeyPress // an X11 event name; the framework has a class of that name

namespace ravu
{
namespace
{

using Step = core::AuthController::Step;

/** Whether a closed dialog's close animation still plays in the component: its snapshot goes
    when the animation ends. */
bool holdsCloseGhost (juce::Component& c)
{
    if (c.getComponentID() == ui::ModalBase::ghostId)
        return true;
    for (auto* child : c.getChildren())
        if (holdsCloseGhost (*child))
            return true;
    return false;
}

/** The editor of a processor on the fake service, nobody signed in (or a fresh account when
    asked), in a window of its own under openbox; developer options as given. */
class EditorOnScreen
{
public:
    explicit EditorOnScreen (juce::StringPairArray editorOptions = {}, bool signedIn = false)
    {
        // No keyring here: the sign-in's token goes to the file store in the temporary home.
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ravu-test-bus", 1);
        RavuProcessor::Setup setup;
        setup.makeConfig = [this, editorOptions, signedIn] {
            core::CoreConfig config;
            config.server = core::ServerPreset::fake();
            config.inProcessServiceMaker = core::FakeServiceBoot::make;
            config.settingsFolder = settings;
            config.editorOptions = editorOptions;
            core::applyDevOptions (config, { { "fake-seed", "7" }, { "fake-script", "0" }, { "fake-latency", "1" } });
            if (signedIn)
                core::applyDevOptions (config, { { "fake-login", "" } });
            return config;
        };
        settings.createDirectory();
        processor = std::make_unique<RavuProcessor> (std::move (setup));
        RavuProcessor::editorFactory = [] (RavuProcessor& p) { return new RavuEditor (p); };
        editor.reset (dynamic_cast<RavuEditor*> (processor->createEditorIfNeeded()));
        RavuProcessor::editorFactory = nullptr;
        window = std::make_unique<juce::ResizableWindow> ("Ravu", juce::Colours::white, false);
        window->addToDesktop();
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (20, 20);
        window->setVisible (true);
        window->toFront (true);
    }

    ~EditorOnScreen()
    {
        window.reset();
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
        settings.deleteRecursively();
    }

    Step step() const { return editor != nullptr ? processor->getOrCreateCore()->authController()->getStep() : Step::loading; }

    /** The editor's showing descendants of a type, in child order. */
    template <typename T>
    std::vector<T*> all() const
    {
        std::vector<T*> found;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            if (auto* t = dynamic_cast<T*> (&c); t != nullptr && c.isShowing())
                found.push_back (t);
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (*editor);
        return found;
    }

    juce::Button* button (const juce::String& text) const
    {
        for (auto* b : all<juce::Button>())
            if (b->getButtonText() == text)
                return b;
        return nullptr;
    }

    /** Scrolls the viewport that holds the component until the component shows whole, as a
        person would with the wheel on a window too short for the card. */
    static void scrollIntoView (juce::Component& c)
    {
        auto* viewport = c.findParentComponentOfClass<juce::Viewport>();
        if (viewport == nullptr || viewport->getViewedComponent() == nullptr)
            return;
        const auto area = viewport->getViewedComponent()->getLocalArea (&c, c.getLocalBounds());
        if (! viewport->getViewArea().contains (area))
            viewport->setViewPosition (0, juce::jmax (0, area.getBottom() - viewport->getViewHeight()));
    }

    /** A real click on the component's centre, or on the point given in it, once it shows. */
    static void click (juce::Component& c, juce::Point<int> local = { -1, -1 })
    {
        scrollIntoView (c);
        const auto p = juce::Desktop::getInstance().getDisplays().logicalToPhysical (
            c.localPointToGlobal (local.x < 0 ? c.getLocalBounds().getCentre() : local));
        winframe::sendMouse (p.x, p.y, true, true);
    }

    /** Clicks the component, found anew each time, until done() holds. A click is repeated only
        once the framework has seen the last one come (the first may reach the window before the
        window manager has settled it) and a second has passed without effect. */
    static bool clickUntil (const std::function<juce::Component*()>& find, const std::function<bool()>& done,
                            juce::Point<int> local = { -1, -1 })
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int attempt = 0; attempt < 10 && ! done(); ++attempt)
        {
            auto* c = find();
            if (c == nullptr)
                return false;
            const int before = desktop.getMouseButtonClickCounter();
            click (*c, local);
            test::pumpMessagesUntil ([&] { return desktop.getMouseButtonClickCounter() != before && ! desktop.getMainMouseSource().isDragging(); });
            test::pumpMessagesUntil (done, 1000);
        }
        return done();
    }

    static bool holdsKeyboard (juce::Component* c)
    {
        auto* peer = c != nullptr && c->isShowing() ? c->getPeer() : nullptr;
        return peer != nullptr && peer->isFocused() && c->hasKeyboardFocus (true);
    }

    /** Clicks the component until it holds the keyboard in the focused window, types the text as
        real keys and waits until arrived() holds. */
    static bool typeInto (juce::Component* c, const juce::String& text, const std::function<bool()>& arrived,
                          juce::Point<int> local = { -1, -1 })
    {
        if (! clickUntil ([c] { return c; }, [c] { return holdsKeyboard (c); }, local))
            return false;
        winframe::sendText (text);
        return test::pumpMessagesUntil (arrived);
    }

    /** Clicks the button with the text until done() holds. */
    bool press (const juce::String& text, const std::function<bool()>& done) const
    {
        return clickUntil ([this, text] { return button (text); }, done);
    }

    test::WindowManager manager;
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    juce::File settings = test::uniqueTempFolder ("ravu-editor");
    std::unique_ptr<RavuProcessor> processor;
    std::unique_ptr<RavuEditor> editor;
    std::unique_ptr<juce::ResizableWindow> window;
};

using ravu::test::u;

TEST (RavuEditorOnScreen, ASignUpTypedThroughTheDisplayReachesTheLobby)
{
    EditorOnScreen host;
    ASSERT_TRUE (host.manager.ready());
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return host.step() == Step::login && host.editor->isShowing(); }));
    ASSERT_NE (host.editor->onboardingScreen(), nullptr);
    EXPECT_EQ (host.editor->appRootView(), nullptr);

    // Ctrl+, on a sign-in step is consumed and opens nothing.
    EXPECT_TRUE (host.editor->keyPressed (juce::KeyPress (',', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (host.editor->settingsDialog(), nullptr);

    ASSERT_TRUE (host.press (u ("회원가입"), [&] { return host.step() == Step::signup; }));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return host.step() == Step::signup && host.all<juce::TextEditor>().size() == 4; }));
    auto fields = host.all<juce::TextEditor>();
    const auto typed = [&] (size_t i, const char* text) { return [&fields, i, text] { return fields[i]->getText() == text; }; };
    EXPECT_TRUE (EditorOnScreen::typeInto (fields[0], "New_user1", typed (0, "new_user1")))
        << "the user name is lower-cased as typed: " << fields[0]->getText();
    ASSERT_TRUE (host.press (u ("중복 확인"), [&] {
        for (auto* t : host.all<ui::Text>())
            if (t->getText() == u ("쓸 수 있는 아이디예요"))
                return true;
        return false;
    })) << [&] {
        juce::StringArray texts;
        for (auto* t : host.all<ui::Text>())
            texts.add (t->getText());
        return texts.joinIntoString (" | ") + " / " + fields[0]->getText();
    }();
    EXPECT_TRUE (EditorOnScreen::typeInto (fields[1], "new@example.com", typed (1, "new@example.com"))) << fields[1]->getText();
    EXPECT_TRUE (EditorOnScreen::typeInto (fields[2], "abcd1234!", typed (2, "abcd1234!"))) << fields[2]->getText();
    EXPECT_TRUE (EditorOnScreen::typeInto (fields[3], "abcd1234!", typed (3, "abcd1234!"))) << fields[3]->getText();
    const auto boxes = host.all<ui::Checkbox>();
    ASSERT_EQ (boxes.size(), 2u);
    for (auto* box : boxes)
        EXPECT_TRUE (EditorOnScreen::clickUntil ([box] { return box; }, [box] { return box->getToggleState(); }));
    ASSERT_TRUE (host.press (u ("다음"), [&] { return host.step() == Step::verifyEmail; })) << "the sign-up was sent";

    // The fake sends no mail: the code is in its state file.
    juce::String code;
    ASSERT_TRUE (test::pumpMessagesUntil ([&] {
        const auto state = juce::JSON::parse (host.settings.getChildFile ("RAVUFakeServer.json"));
        for (const auto& account : *state["accounts"].getArray())
            if (account["username"].toString() == "new_user1")
                code = account["verify_code"].toString();
        return code.length() == 6;
    }));
    const auto otp = host.all<ui::OtpInput>();
    ASSERT_EQ (otp.size(), 1u);
    EXPECT_TRUE (EditorOnScreen::typeInto (otp[0], code, [&] { return otp[0]->getCode() == code; },
                                           { (otp[0]->getWidth() - otp[0]->preferredWidth()) / 2 + 8, otp[0]->getHeight() / 2 }))
        << otp[0]->getCode().toStdString() << " for " << code;
    ASSERT_TRUE (host.press (u ("인증하기"), [&] { return host.step() == Step::nickname; }));
    auto* nickname = host.all<juce::TextEditor>().at (0);
    EXPECT_TRUE (EditorOnScreen::typeInto (nickname, "Juno", [&] { return nickname->getText() == "Juno"; }));
    winframe::sendKey (XK_Return);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return host.step() == Step::part; }));
    ASSERT_TRUE (host.press ("guitar", [&] { return host.button ("guitar")->getToggleState(); }));
    ASSERT_TRUE (host.press (u ("시작하기"), [&] { return host.step() == Step::discord; }));
    ASSERT_TRUE (host.press (u ("이미 참여해 있어요"), [&] { return host.step() == Step::done; }));
    ASSERT_TRUE (host.press (u ("홈으로"), [&] { return host.editor->appRootView() != nullptr; }));
    EXPECT_EQ (host.editor->onboardingScreen(), nullptr);

    // Ctrl+, opens the settings dialog at home; closed, it leaves the window instead of staying at rest.
    EXPECT_TRUE (host.editor->keyPressed (juce::KeyPress (',', juce::ModifierKeys::ctrlModifier, 0)));
    juce::Component::SafePointer<juce::Component> dialog (host.editor->settingsDialog());
    ASSERT_NE (dialog.getComponent(), nullptr);
    host.editor->closeSettings();
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return dialog.getComponent() == nullptr; }));
    EXPECT_EQ (host.editor->settingsDialog(), nullptr);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! holdsCloseGhost (*host.editor); }));
}

/** Ctrl+, opens the settings and closes them again; the closed dialog leaves the window at once
    (its close animation plays on a snapshot), so it neither keeps the focus nor covers the lobby. */
TEST (RavuEditorOnScreen, AClosedSettingsDialogLeavesTheWindow)
{
    EditorOnScreen host ({}, true);
    ASSERT_TRUE (host.manager.ready());
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return host.editor->appRootView() != nullptr && host.editor->isShowing(); }));
    const juce::KeyPress ctrlComma (',', juce::ModifierKeys::ctrlModifier, 0);
    ASSERT_TRUE (host.editor->keyPressed (ctrlComma));
    ASSERT_NE (host.editor->settingsDialog(), nullptr);
    EXPECT_FALSE (host.all<ui::ModalBase>().empty());
    ASSERT_TRUE (host.editor->keyPressed (ctrlComma));
    EXPECT_EQ (host.editor->settingsDialog(), nullptr);
    EXPECT_TRUE (host.all<ui::ModalBase>().empty()) << "no dialog stays in the window";
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! holdsCloseGhost (*host.editor); }));
    EXPECT_TRUE (host.all<ui::ModalBase>().empty());
    auto* root = host.editor->appRootView();
    const auto centre = root->getScreenBounds().getCentre();
    auto* under = juce::Desktop::getInstance().findComponentAt (centre);
    EXPECT_TRUE (under != nullptr && (under == root || root->isParentOf (under))) << "the lobby takes the clicks again";
}

/** A nickname sent as the settings close and refused after they have gone is said in the
    window's toasts: the dialog that would have said it is no more. */
TEST (RavuEditorOnScreen, ANicknameRefusedAfterTheSettingsClosedIsSaidInTheWindow)
{
    EditorOnScreen host ({}, true);
    ASSERT_TRUE (host.manager.ready());
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return host.editor->appRootView() != nullptr && host.editor->isShowing(); }));
    host.editor->openSettings (1);
    auto* dialog = dynamic_cast<ui::SettingsModal*> (host.editor->settingsDialog());
    ASSERT_NE (dialog, nullptr);
    auto* nickname = dynamic_cast<ui::TextInput*> (dialog->rowControl (u ("닉네임")));
    ASSERT_NE (nickname, nullptr);
    host.processor->getOrCreateCore()->fakeServer()->respondOverride = [] (const core::HttpRequest& r) -> std::optional<core::HttpResponse> {
        if (r.method != "PATCH" || r.path != "/me")
            return std::nullopt;
        return core::HttpResponse { 0, juce::var() };
    };
    nickname->setText (u ("창밖이름"), true);
    ASSERT_TRUE (host.editor->keyPressed (juce::KeyPress (',', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_EQ (host.editor->settingsDialog(), nullptr);
    const auto said = [&] {
        juce::StringArray texts;
        for (const auto& t : host.editor->appRootView()->toasts())
            texts.add (t->title + "|" + t->body);
        return texts.joinIntoString ("/");
    };
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return said().isNotEmpty(); })) << "the refusal must not pass for saved";
    EXPECT_EQ (said(), u ("설정을 저장하지 못했어요|서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요"));
    host.processor->getOrCreateCore()->fakeServer()->respondOverride = nullptr;
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! holdsCloseGhost (*host.editor); }));
}

TEST (RavuEditorOnScreen, TheAccountPageCallTurnsAnOpenSettingsDialogToItsAccountPage)
{
    EditorOnScreen host ({}, true);
    ASSERT_TRUE (host.manager.ready());
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return host.editor->appRootView() != nullptr && host.editor->isShowing(); }));
    host.editor->openSettings (2);
    auto* dialog = dynamic_cast<ui::SettingsModal*> (host.editor->settingsDialog());
    ASSERT_NE (dialog, nullptr);
    ASSERT_EQ (dialog->getCurrentPage(), 2);
    host.editor->appRootView()->onShowAccountPage();
    EXPECT_EQ (host.editor->settingsDialog(), dialog);
    EXPECT_EQ (dialog->getCurrentPage(), 0);
}

TEST (RavuEditorOnScreen, CaptionHitTest)
{
    juce::StringPairArray options;
    options.set ("chrome", "win");
    EditorOnScreen host (options);
    ASSERT_TRUE (host.manager.ready());
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return host.step() == Step::login && host.editor->isShowing(); }));
    EXPECT_EQ (host.editor->captionHeight(), 52);
    host.editor->refreshWindowChrome(); // without an application object the frame is never set up
    auto* buttons = dynamic_cast<ui::WinCaptionButtons*> (host.editor->chrome());
    ASSERT_NE (buttons, nullptr);
    ASSERT_TRUE (buttons->isVisible());

    const auto at = [&] (juce::Component& c, juce::Point<int> local) {
        const auto p = juce::Desktop::getInstance().getDisplays().logicalToPhysical (c.localPointToGlobal (local));
        return host.editor->hitTestCaption (p.x, p.y);
    };
    using R = winframe::Region;
    const int w = host.editor->getWidth();
    const struct
    {
        juce::Component* in;
        juce::Point<int> point;
        R region;
        const char* what;
    } cases[] = { { host.editor.get(), { 40, 51 }, R::caption, "the last row of the strip drags" },
                  { host.editor.get(), { 40, 52 }, R::client, "the first row below it does not" },
                  { host.editor.get(), { 40, 0 }, R::caption, "the top row" },
                  { host.editor.get(), { w / 2, 300 }, R::client, "the card" },
                  { buttons, buttons->getLocalBounds().getCentre().withX (46 + 23), R::maximiseButton, "the maximise button" },
                  { buttons, buttons->getLocalBounds().getCentre().withX (23), R::client, "the minimise button" },
                  { buttons, buttons->getLocalBounds().getCentre().withX (92 + 23), R::client, "the close button" },
                  { host.editor.get(), { -5, 10 }, R::client, "outside the editor" } };
    for (const auto& c : cases)
        EXPECT_EQ (at (*c.in, c.point), c.region) << c.what;
}

} // namespace
} // namespace ravu
