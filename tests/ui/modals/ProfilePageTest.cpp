/*
 * Tests the profile page of the settings dialog against the fake service: picking, uploading and
 * removing a photo, and saving the nickname, the part and the social links. The fixture writes a
 * good and a damaged PNG into a temporary folder, and a gate can hold the photo cache's thread so
 * that a test sees the page while a photo is still being prepared. Refusals are staged at the
 * host, and the tests then look at the text the user gets, the value the page falls back to and
 * the place where the message appears. open() builds a new dialog each time, and tests that close
 * one detach its look first.
 */
#include "ui/app/UiHost.h"

#include "core/fake/FakeRavuServer.h"
#include "support/DamagedPictures.h"
#include "support/Utf8.h"
#include "ui/modals/SettingsModal.h"
#include "ui/modals/SocialLinksEditor.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/TextInput.h"
#include "ui/toolkit/Toast.h"

#include <gtest/gtest.h>

#include <future>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

/** Holds the photo cache's thread in a job of its own until opened (at the latest when it goes). */
struct PhotoThreadGate
{
    // The job blocks its thread in wait(), so photo work asked for afterwards stands still until
    // open(). The function it returns is the job's follow-up, which has nothing to do here.
    explicit PhotoThreadGate (core::PhotoCache& cache)
    {
        // Captures a copy of the shared future and not the gate, so the job can finish its wait
        // even if the gate has been destroyed by then.
        cache.performOnDecodeThread ([opened = opened]() -> std::function<void()> {
            opened.wait();
            return [] {};
        });
    }
    ~PhotoThreadGate() { open(); }

    void open()
    {
        // A promise takes its value once and throws on a second set_value. The destructor calls
        // open() again after a test has done so, hence the flag.
        if (! isOpen)
            release.set_value();
        isOpen = true;
    }

    // Has to stay above opened, whose initialiser takes the future from this promise.
    std::promise<void> release;
    std::shared_future<void> opened = release.get_future().share();
    bool isOpen = false;
};

/** The profile page of the settings dialog on the UI test host, with a picture to pick. */
struct ProfilePageHost : ::testing::Test
{
    ProfilePageHost()
    {
        juce::Image image (juce::Image::RGB, 300, 200, false);
        image.clear (image.getBounds(), juce::Colours::blue);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        folder.createDirectory();
        photo.replaceWithData (out.getData(), out.getDataSize());
        // Made from the same encoded bytes as the good photo, so the damage is the one difference
        // between the two files.
        const auto damaged = test::damagedPngs (out.getMemoryBlock()).back().bytes;
        damagedPhoto.replaceWithData (damaged.getData(), damaged.getSize());
    }

    ~ProfilePageHost() override
    {
        // The callback writes to photoRequests, which is destroyed before the host; cleared here,
        // it can't be called for a request that comes during the teardown.
        host.fake().onRequest = nullptr;
        if (dialog != nullptr)
            dialog->setLookAndFeel (nullptr);
        folder.deleteRecursively();
    }

    bool open()
    {
        // Counts requests to the photo's path whatever their method, so a count of zero means
        // neither an upload nor a removal has gone out.
        host.fake().onRequest = [this] (const core::HttpRequest& r) { photoRequests += r.path == "/me/photo" ? 1 : 0; };
        // The 1 opens the dialog on the profile page; the last test turns away from it with
        // showPage (0). On a repeated call the new dialog is built before the assignment destroys
        // the old one.
        dialog = std::make_unique<SettingsModal> (host.core(), SettingsModal::UpdateHooks {}, 1);
        dialog->setLookAndFeel (&look);
        return host.show (*dialog, 1000, 680) && host.settle();
    }

    // Asks the app's state and not the page: the user's own record has a photo version once a
    // photo is stored.
    bool uploaded() { return host.core().appStore().state().me->photoVersion.has_value(); }

    /** Waits until the photo thread has run everything asked of it so far. */
    bool photoThreadDone()
    {
        bool done = false;
        // Takes its place behind the jobs already waiting. The job itself does nothing; its
        // follow-up sets the flag, and by then the earlier ones have run.
        host.core().photoCache()->performOnDecodeThread ([&done]() -> std::function<void()> { return [&done] { done = true; }; });
        return host.settle ([&] { return done; });
    }

    test::UiHost host;
    LookAndFeel look;
    std::unique_ptr<SettingsModal> dialog;
    int photoRequests = 0;
    // createTempFile only finds an unused name, and the constructor makes the folder. The two
    // files below are derived from it, so it has to be declared before them.
    juce::File folder = juce::File::createTempFile ("ravu-pick");
    juce::File photo = folder.getChildFile ("blue.png");
    juce::File damagedPhoto = folder.getChildFile ("damaged.png");
    const juce::String hint = u ("합주실과 친구 목록에 보여요 · JPG, PNG 5MB 이하");
};

TEST_F (ProfilePageHost, APickedPhotoIsPreparedOnThePhotoThreadWhileThePageKeepsAnswering)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open());
    ASSERT_FALSE (uploaded());
    PhotoThreadGate gate (*host.core().photoCache());

    dialog->pickPhotoFile (photo);
    // The last field is 1 from the pick until its outcome is known. Right after the pick it is the
    // sign of the work under way, while the button still reads "올리기" (upload).
    EXPECT_EQ (dialog->describePhotoControl(), hint + u ("|올리기|0|grey|기본 이미지로|on|1"));
    // The message loop runs on: the busy look arrives while the photo waits for its thread.
    ASSERT_TRUE (host.settle ([&] { return dialog->describePhotoControl().contains (u ("올리는 중…")) || uploaded(); }));
    EXPECT_EQ (dialog->describePhotoControl(), hint + u ("|올리는 중…|0|grey|기본 이미지로|off|1"));
    // With the gate shut the photo can't be ready, and the upload has to wait for it.
    EXPECT_EQ (photoRequests, 0);

    gate.open();
    ASSERT_TRUE (host.settle ([&] { return dialog->describePhotoControl() == hint + u ("|변경|1|grey|기본 이미지로|on|0"); }))
        << dialog->describePhotoControl();
    EXPECT_TRUE (uploaded());
}

TEST_F (ProfilePageHost, ADamagedPhotoComesBackUnreadableAndNothingIsSent)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open());
    dialog->pickPhotoFile (damagedPhoto);
    // The last field falling back to 0 ends the wait whatever the outcome was, and the whole text
    // is compared after that.
    ASSERT_TRUE (host.settle ([&] { return dialog->describePhotoControl().endsWith ("|0"); })) << dialog->describePhotoControl();
    EXPECT_EQ (dialog->describePhotoControl(), u ("이미지를 읽을 수 없어요|올리기|0|red|기본 이미지로|on|0"));
    EXPECT_EQ (photoRequests, 0);
}

TEST_F (ProfilePageHost, APageClosedWhileItsPhotoIsPreparedIsLeftAlone)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open());
    {
        // The inner scope sets the order: the dialog is destroyed first, then the gate's
        // destructor lets the thread go on, so the photo is prepared for a page that no longer
        // exists.
        PhotoThreadGate gate (*host.core().photoCache());
        dialog->pickPhotoFile (photo);
        dialog->setLookAndFeel (nullptr);
        dialog.reset();
    }
    // Lets the held photo job run to its end first; checked earlier, zero requests would prove
    // nothing.
    ASSERT_TRUE (photoThreadDone());
    EXPECT_EQ (photoRequests, 0);
    EXPECT_FALSE (uploaded());
}

TEST_F (ProfilePageHost, APartTheServiceRefusesIsSaidAndPutBack)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (open());
    auto* part = dynamic_cast<Select*> (dialog->rowControl (u ("파트")));
    ASSERT_NE (part, nullptr);
    const auto before = part->getSelectedId();
    // A user without a part counts as "other", which has to match what the select shows for that
    // user.
    const auto partOfMe = [&] { return host.core().appStore().state().me->part.value_or ("other"); };
    ASSERT_EQ (partOfMe(), before);
    const auto hint = u ("방에서 이름 옆에 표시돼요|grey");

    const struct { const char* what; int status; core::ErrorCode code; } refusals[] = {
        { "service error", 500, core::ErrorCode::internal },
        { "refused with a reason", 400, core::ErrorCode::invalidRequest },
        { "no answer", 0, core::ErrorCode::network },
    };
    for (const auto& refusal : refusals)
    {
        host.refuse ("PATCH", "/me", refusal.status, refusal.code);
        // Always a part other than the current one, so that the pick is a real change: "drums"
        // becomes "bass", and anything else becomes "drums".
        const auto wanted = before == "drums" ? juce::String ("bass") : juce::String ("drums");
        part->setSelectedId (wanted, true);
        EXPECT_TRUE (host.settle ([&] { return part->getSelectedId() == before; }))
            << refusal.what << ": the refused part " << part->getSelectedId() << " must not stay shown as chosen";
        EXPECT_EQ (dialog->describeRow (u ("파트")), errorText (core::ApiError (refusal.code)) + "|red") << refusal.what;
        EXPECT_EQ (partOfMe(), before) << refusal.what;
    }

    // The staged refusal lasts until the override is cleared, so without this the save of "keys"
    // would fail as well.
    host.fake().respondOverride = nullptr;
    part->setSelectedId ("keys", true);
    ASSERT_TRUE (host.settle ([&] { return partOfMe() == "keys"; }));
    EXPECT_EQ (part->getSelectedId(), "keys");
    EXPECT_EQ (dialog->describeRow (u ("파트")), hint) << "the error goes once a part is saved";
}

// The dialog closed by Escape in a field, or by the window (Ctrl+,), goes with the focus still in
// the field, which never hears it: what was typed there is sent as its losing the focus sends it.
TEST_F (ProfilePageHost, WhatIsTypedIsSentWhenTheDialogClosesWithTheFocusInItsField)
{
    ASSERT_TRUE (host.ready());
    const auto me = [&]() -> const core::Me& { return *host.core().appStore().state().me; };
    struct Field
    {
        const char* what;
        juce::String text;
        // A function and not a pointer, because every round opens a new dialog and the inputs of
        // the last one are gone.
        std::function<TextInput*()> input;
        std::function<juce::String()> saved;
    };
    const Field fields[] = {
        { "nickname", u ("새이름"), [&] { return dynamic_cast<TextInput*> (dialog->rowControl (u ("닉네임"))); },
          [&] { return me().nickname.value_or (juce::String()); } },
        { "SNS handle", "jam.fan",
          [&] {
              auto* links = dialog->socialLinksEditor();
              // Without a link there is no row to type into, so one is added. Once a round has
              // saved a handle, the new dialog can have its row already.
              if (links != nullptr && links->rowCount() == 0)
                  links->getAddButton().onPress();
              return links != nullptr ? links->rowHandleInput (0) : nullptr;
          },
          [&] { return me().socialLinks.has_value() && ! me().socialLinks->empty() ? me().socialLinks->front().handle : juce::String(); } },
    };
    const struct
    {
        const char* what;
        std::function<bool (TextInput&)> close; // true once the dialog asked to close
    } ways[] = {
        { "Escape", [&] (TextInput& input) {
              bool asked = false;
              dialog->onClose = [&asked] { asked = true; };
              // Escape makes the dialog ask to be closed and nothing more; the loop below does the
              // destroying for both ways.
              input.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
              return host.settle ([&] { return asked; });
          } },
        { "the window", [] (TextInput&) { return true; } },
    };
    int n = 0;
    for (const auto& field : fields)
        for (const auto& way : ways)
        {
            ASSERT_TRUE (open());
            auto* input = field.input();
            ASSERT_NE (input, nullptr) << field.what;
            input->grabFocus();
            ASSERT_TRUE (host.settle ([&] { return input->hasKeyboardFocus (true); })) << field.what;
            // The number makes every text new: 새이름1, 새이름2, jam.fan3, jam.fan4. With a repeated
            // text the saved value would match from the round before, even if nothing had been
            // sent.
            const auto typed = field.text + juce::String (++n);
            input->setText (typed, true);
            ASSERT_TRUE (way.close (*input)) << field.what << ", " << way.what;
            // A field that had already lost the focus would have sent its text by that, and the
            // closing would no longer be what is tested.
            ASSERT_TRUE (input->hasKeyboardFocus (true)) << field.what << ", " << way.what;
            // As the window closes the dialog: at once, the focus where it was.
            dialog->setLookAndFeel (nullptr);
            dialog.reset();
            EXPECT_TRUE (host.settle ([&] { return field.saved() == typed; })) << field.what << ", " << way.what << ": " << field.saved();
        }
}

/** The photo control's button that reads the text, or null. */
Button* photoButton (SettingsModal& dialog, const juce::String& text)
{
    if (auto* control = dialog.rowControl (u ("프로필 사진")))
        for (auto* child : control->getChildren())
            if (auto* b = dynamic_cast<Button*> (child); b != nullptr && b->getButtonText() == text)
                return b;
    return nullptr;
}

/** "title|body" of the toast the dialog shows, empty without one. */
juce::String dialogToast (juce::Component& dialog)
{
    for (auto* child : dialog.getChildren())
        if (auto* t = dynamic_cast<Toast*> (child))
            return t->title + "|" + t->body;
        else if (auto text = dialogToast (*child); text.isNotEmpty())
            return text;
    return {};
}

// A save still on its way when the dialog closes, or turns to another page, and then refused is
// said where the user is then: in the dialog, or in the window's toasts once it has gone.
TEST_F (ProfilePageHost, ASaveRefusedAfterItsPageWentIsSaidWhereTheUserIs)
{
    ASSERT_TRUE (host.ready());
    const auto notSaved = u ("설정을 저장하지 못했어요|");
    const auto offline = u ("서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요");
    const auto failed = u ("문제가 생겼어요. 다시 시도해 주세요");
    struct Save
    {
        const char* what;
        std::function<bool()> prepare; // on the open page, before the request that fails
        const char* method;
        const char* path;
        int status;
        core::ErrorCode code;
        std::function<void()> send; // sends it, or leaves it for the page's going
        // The body the toast should have; its title is the same for all cases and is put in front
        // when comparing.
        juce::String said;
    };
    const auto typeInto = [] (TextInput* input, const juce::String& text) {
        if (input != nullptr)
            input->setText (text, true);
    };
    const Save saves[] = {
        { "nickname", [] { return true; }, "PATCH", "/me", 0, core::ErrorCode::network,
          [&] { typeInto (dynamic_cast<TextInput*> (dialog->rowControl (u ("닉네임"))), u ("늦은이름")); }, offline },
        { "SNS handle", [] { return true; }, "PATCH", "/me", 500, core::ErrorCode::internal,
          [&] {
              auto* links = dialog->socialLinksEditor();
              if (links != nullptr && links->rowCount() == 0)
                  links->getAddButton().onPress();
              typeInto (links != nullptr ? links->rowHandleInput (0) : nullptr, "late.fan");
          },
          failed },
        { "part", [] { return true; }, "PATCH", "/me", 0, core::ErrorCode::timeout,
          [&] {
              if (auto* part = dynamic_cast<Select*> (dialog->rowControl (u ("파트"))))
                  part->setSelectedId (part->getSelectedId() == "drums" ? "bass" : "drums", true);
          },
          offline },
        { "photo upload", [&] {
              // The retry button appears after a failed upload, so one failure is staged here
              // first. The failure under test is that of the retry, which has another code and so
              // another text.
              host.refuse ("PUT", "/me/photo", 500, core::ErrorCode::internal);
              dialog->pickPhotoFile (photo);
              return host.settle ([&] { return photoButton (*dialog, u ("다시 시도")) != nullptr; });
          },
          "PUT", "/me/photo", 0, core::ErrorCode::network, [&] { photoButton (*dialog, u ("다시 시도"))->onPress(); },
          u ("사진을 올리지 못했어요. 인터넷 연결을 확인해 주세요") },
        { "photo removal", [&] {
              // The upload is needed once: the removal is refused in the first round, so the photo
              // is still there for the second.
              if (! uploaded())
                  dialog->pickPhotoFile (photo);
              return host.settle ([&] { return uploaded() && photoButton (*dialog, u ("기본 이미지로")) != nullptr; });
          },
          "DELETE", "/me/photo", 500, core::ErrorCode::internal, [&] { photoButton (*dialog, u ("기본 이미지로"))->onPress(); },
          u ("사진을 지우지 못했어요. 다시 시도해 주세요") },
    };
    for (const auto& save : saves)
        for (const bool closes : { true, false })
        {
            const auto where = juce::String (save.what) + (closes ? ", dialog closed" : ", page turned");
            // Drops the refusal of the round before, which would otherwise also hit the requests
            // that prepare() needs to succeed.
            host.fake().respondOverride = nullptr;
            ASSERT_TRUE (open()) << where;
            juce::StringArray outside;
            // The way to the user once the dialog has gone. When only the page turns it has to
            // stay silent, as the dialog shows the toast itself.
            dialog->showToastAfterClosing = [&outside] (const juce::String& title, const juce::String& body) { outside.add (title + "|" + body); };
            ASSERT_TRUE (save.prepare()) << where;
            // Set after prepare(), so that it meets the request under test and not the ones that
            // lead up to it.
            host.refuse (save.method, save.path, save.status, save.code);
            save.send();
            if (closes)
            {
                dialog->setLookAndFeel (nullptr);
                dialog.reset();
                EXPECT_TRUE (host.settle ([&] { return ! outside.isEmpty(); })) << where;
                // Joining the list makes a second toast fail the comparison just as a wrong text
                // would.
                EXPECT_EQ (outside.joinIntoString ("/"), notSaved + save.said) << where;
            }
            else
            {
                dialog->showPage (0);
                EXPECT_TRUE (host.settle ([&] { return dialogToast (*dialog).isNotEmpty(); })) << where;
                EXPECT_EQ (dialogToast (*dialog), notSaved + save.said) << where;
                EXPECT_TRUE (outside.isEmpty()) << where;
            }
        }
}

} // namespace
} // namespace ravu::ui
