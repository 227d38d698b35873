/*
 * Runs the showcase inside the test process, where a test can log the user out, block an output
 * path or limit file sizes around a run. SetUp builds the processor, its editor and a window, and
 * waits for the root view. start() then creates a showcase that writes to lines and stores its
 * result in exitCode through onFinished. The tests pump the message loop until exitCode leaves -1,
 * since the showcase needs that loop to advance.
 */
#include "ui/dev/Showcase.h"

#include "engine/MessagePump.h"
#include "jamnet/JamServerProcess.h"
#include "core/fake/FakeServiceBoot.h"
#include "support/TempFolder.h"
#include "ui/toolkit/Fonts.h"
#include "ui/window/XServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include <sys/resource.h>

using namespace ravu;

namespace
{
/** A signed-in editor on the fake service in a window of its own, with a showcase of the
    options writing its lines into a text. */
struct ShowcaseOnEditor : ::testing::Test
{
    void SetUp() override
    {
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ravu-test-bus", 1);
        RavuProcessor::Setup setup;
        // Captures the fixture, which outlives the processor, so folder and jamServer are still
        // there when the configuration is made.
        setup.makeConfig = [this] {
            core::CoreConfig config;
            config.server = core::ServerPreset::fake();
            config.inProcessServiceMaker = core::FakeServiceBoot::make;
            config.settingsFolder = folder.getChildFile ("settings");
            core::DevOptions dev { { "fake-seed", "7" }, { "fake-script", "0" }, { "fake-latency", "1" }, { "fake-login", "" } };
            if (jamServer != nullptr)
                dev["fake-aoo"] = "127.0.0.1:" + juce::String (jamServer->port());
            core::applyDevOptions (config, dev);
            return config;
        };
        processor = std::make_unique<RavuProcessor> (std::move (setup));
        // The factory is static and thus shared by all processors, so it is set just for this one
        // creation and cleared afterwards.
        RavuProcessor::editorFactory = [] (RavuProcessor& p) { return new RavuEditor (p); };
        editor.reset (dynamic_cast<RavuEditor*> (processor->createEditorIfNeeded()));
        RavuProcessor::editorFactory = nullptr;
        window = std::make_unique<juce::ResizableWindow> ("Ravu", juce::Colours::white, false);
        window->addToDesktop();
        // Non-owned, because the fixture's unique_ptr deletes the editor; a window that owned it
        // would delete it a second time. The true makes the window take the editor's size.
        window->setContentNonOwned (editor.get(), true);
        window->setVisible (true);
        // A showcase started without a root view would fail, as the logout test shows.
        ASSERT_TRUE (test::pumpMessagesUntil ([this] { return editor->appRootView() != nullptr; }));
    }

    void TearDown() override
    {
        // The order matters: the showcase refers to the editor and its core, and the window
        // displays the editor. The processor must hear that its editor is going before the editor
        // is deleted, and must itself outlive it.
        showcase.reset();
        window.reset();
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
        folder.deleteRecursively();
    }

    void start (const juce::StringPairArray& options)
    {
        showcase = std::make_unique<ui::dev::Showcase> (editor->getCore(), *editor, options, lines);
        // Set before start(), so that a run which ends within that call is noticed too.
        showcase->onFinished = [this] (int code) { exitCode = code; };
        showcase->start();
    }

    test::WindowManager manager;
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    juce::File folder = test::uniqueTempFolder ("ravu-showcase-runner");
    std::unique_ptr<RavuProcessor> processor;
    std::unique_ptr<RavuEditor> editor;
    std::unique_ptr<juce::ResizableWindow> window;
    // Declared before showcase, which holds on to it, so it is destroyed after it.
    std::ostringstream lines;
    std::unique_ptr<ui::dev::Showcase> showcase;
    // -1 stands for a run that has not finished; a test that starts twice has to put it back.
    int exitCode = -1;
    std::unique_ptr<jamnet::test::JamServerProcess> jamServer;
};

/** The same with the test jam server, for the scenes whose demo members play in the room. */
struct ShowcaseInRoom : ShowcaseOnEditor
{
    // A fixture's constructor runs before SetUp, so the server's port is known when the
    // configuration is made.
    ShowcaseInRoom() { jamServer = std::make_unique<jamnet::test::JamServerProcess>(); }
};
} // namespace

TEST_F (ShowcaseOnEditor, ARootViewThatGoesAwayMidRunEndsItWithAFailureInsteadOfACrash)
{
    juce::StringPairArray options;
    options.set ("showcase", "rooms-before");
    options.set ("capture-out", folder.getChildFile ("out").getFullPathName());
    start (options);
    // Waiting for this line places the logout in the middle of the run, after the scene has begun
    // and before its still.
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return lines.str().find ("SHOWCASE step my rtt") != std::string::npos; }));

    editor->getCore().authController()->logout();
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return exitCode != -1; }));
    EXPECT_EQ (exitCode, 1);
    EXPECT_NE (lines.str().find ("SHOWCASE FAIL no root view\n"), std::string::npos) << lines.str();
    EXPECT_FALSE (folder.getChildFile ("out/rooms-before.png").exists());
}

TEST_F (ShowcaseOnEditor, AStillWhosePictureOrLayoutCannotBeWrittenReportsFailedAndExitCode1)
{
    const auto out = folder.getChildFile ("out");
    // In the first case nothing can be created below the output path. In the second the picture's
    // own name is free but the layout's is taken by a folder that is not empty, and the still
    // counts as failed all the same. Unlike file permissions, both obstacles also stop a test run
    // as root.
    const struct
    {
        const char* what;
        std::function<void()> block;
    } cases[] = {
        { "the output folder is a file", [&] { out.replaceWithText ("x"); } },
        { "a folder holds the layout file's name", [&] { out.getChildFile ("rooms-before.layout.json/kept").create(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Clears away the previous case's obstacle, which may be a file or a folder.
        out.deleteRecursively();
        folder.createDirectory();
        c.block();
        ASSERT_TRUE (out.exists());
        // Without these two resets the second case would see the first one's exit code and FAILED
        // line and pass before it had run.
        lines.str ({});
        exitCode = -1;
        juce::StringPairArray options;
        options.set ("showcase", "rooms-before");
        options.set ("capture-out", out.getFullPathName());
        options.set ("capture-scale", "1");
        start (options);
        ASSERT_TRUE (test::pumpMessagesUntil ([this] { return exitCode != -1; }));
        EXPECT_EQ (exitCode, 1);
        const auto still = "SHOWCASE still " + out.getChildFile ("rooms-before.png").getFullPathName().toStdString() + " FAILED\n";
        EXPECT_NE (lines.str().find (still), std::string::npos) << lines.str();
    }
}

TEST_F (ShowcaseOnEditor, AStillCutShortByAFullDiskReportsFailedAndKeepsTheLastCapture)
{
    const auto out = folder.getChildFile ("out");
    const auto still = out.getChildFile ("rooms-before.png");
    // The old content is plain text, so any replacement, whole or cut short, would show.
    ASSERT_TRUE (out.createDirectory() && still.replaceWithText ("the last capture"));
    juce::StringPairArray options;
    options.set ("showcase", "rooms-before");
    options.set ("capture-out", out.getFullPathName());
    options.set ("capture-scale", "1");

    // Every write of the process stops at 8 KiB, as on a nearly full disk; the picture and its
    // layout are larger.
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit fails with an error; by default the signal
    // would end the test program.
    rlimit previous {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Lowers the soft limit and leaves the hard one, so the process may raise it again without
    // special rights.
    rlimit small = previous;
    small.rlim_cur = 8192;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);
    start (options);
    // The result is kept and not asserted here, because a failed ASSERT returns at once and would
    // leave the whole process with the small limit and the ignored signal.
    const bool ended = test::pumpMessagesUntil ([this] { return exitCode != -1; });
    ::setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    ASSERT_TRUE (ended);
    EXPECT_EQ (exitCode, 1);
    EXPECT_NE (lines.str().find ("SHOWCASE still " + still.getFullPathName().toStdString() + " FAILED\n"), std::string::npos) << lines.str();
    // A failed still must leave the earlier file as it was, neither emptied nor half overwritten.
    EXPECT_EQ (still.loadFileAsString(), "the last capture");
}

TEST_F (ShowcaseInRoom, TheJamScenesRoomSeatsAllItsMembers)
{
    ASSERT_TRUE (jamServer->isRunning());
    juce::StringPairArray options;
    options.set ("showcase", "jam");
    options.set ("capture-out", folder.getChildFile ("out").getFullPathName());
    options.set ("capture-scale", "1");
    start (options);
    // Allows two minutes, as the demo members have to join the room over the jam server first.
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return exitCode != -1; }, 120000));
    ASSERT_EQ (exitCode, 0) << lines.str();
    const auto& room = editor->getCore().appStore().state().currentRoom;
    ASSERT_TRUE (room.has_value());
    // Takes the larger of the room's stated count and its member list, so an excess in either one
    // shows up against the seven expected and the capacity.
    const int members = std::max (room->memberCount, (int) room->members.size());
    EXPECT_EQ (members, 7);
    EXPECT_LE (members, room->capacity);
}
