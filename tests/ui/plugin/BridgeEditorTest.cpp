/*
 * Tests the plug-in's editor window and the lookup and start of the desktop program. The editor
 * tests set plain values on a fake link, call timerCallback() so the editor picks up the status
 * and channel counts, and then advance the meters, which pull peaks from the link. The launcher
 * tests use real files and permission bits in a temporary folder, because the executable bit
 * decides what is found and started.
 */
#include "ui/plugin/AppLauncher.h"
#include "ui/plugin/BridgeEditor.h"

#include "support/Utf8.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

namespace bridge = ravu::bridge;
namespace ui = ravu::ui;

using ravu::test::u;

/** A processor with nothing but the editor's place. */
struct SilentProcessor : juce::AudioProcessor
{
    const juce::String getName() const override { return "Ravu"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // The fixture constructs the editor itself, so the processor makes none and hasEditor() says
    // so.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** The link as a set of values the test sets; peaks are taken (and reset) like the processor's. */
struct FakeLink : bridge::BridgeLink
{
    // A change here reaches the editor at its next timerCallback(), so tests set values first and
    // then call it.
    int linkStatus = 0;
    juce::String error;
    int sendChannels = 0, inputs = 2, outputs = 2;
    float inputPeaks[2] {}, monoPeak = 0.0f, outputPeaks[2] {};
    bool launches = false;
    int launchCalls = 0;

    int status() const override { return linkStatus; }
    juce::String errorText() const override { return error; }
    int appSendChannels() const override { return sendChannels; }
    int mainInputChannels() const override { return inputs; }
    int mainOutputChannels() const override { return outputs; }
    // std::exchange returns the stored peak and leaves zero, so a peak is delivered once. The
    // index is not checked: c must be 0 or 1.
    float takeInputPeak (int c) override { return std::exchange (inputPeaks[c], 0.0f); }
    float takeMonoInputPeak() override { return std::exchange (monoPeak, 0.0f); }
    float takeOutputPeak (int c) override { return std::exchange (outputPeaks[c], 0.0f); }
    bool launchApp() override { ++launchCalls; return launches; }
};

// Gives each test its own editor over a fresh link. The link starts at status 0 with stereo buses,
// so a test that needs another state sets it and runs the timer callback.
struct EditorFixture : ::testing::Test
{
    SilentProcessor processor;
    FakeLink link;
    // Declared last so that it is destroyed first, while the processor and the link it was built
    // with still exist.
    std::unique_ptr<bridge::BridgeEditor> editor;

    void SetUp() override { editor = std::make_unique<bridge::BridgeEditor> (processor, link); }
};

TEST (BridgeEditorTextTest, EachStatusHasItsSentence)
{
    // Status 5 puts the error in brackets, and the brackets stay when the error is empty. A status
    // outside the table, such as 9, gives an empty text even when an error is passed.
    const struct { int status; const char* error; const char* text; } cases[] = {
        { 0, "", "Ravu 앱을 켜 주세요" },
        { 1, "", "DAW 가 소리를 보내면 Ravu 에 연결돼요" },
        { 2, "", "Ravu 에 연결됐어요" },
        { 3, "", "다른 트랙의 Ravu 가 연결돼 있어요. 이 트랙은 소리를 내지 않아요" },
        { 4, "", "Ravu 가 업데이트됐어요. DAW 를 다시 켜 주세요" },
        { 5, "", "Ravu 와 연결하지 못했어요 ()" },
        { 5, "shm", "Ravu 와 연결하지 못했어요 (shm)" },
        { 9, "x", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bridge::BridgeEditor::statusText (c.status, u (c.error)), u (c.text)) << c.status;
}

TEST_F (EditorFixture, TheButtonShowsOnlyWhileTheProgramIsAbsentAndNarrowsTheText)
{
    EXPECT_EQ (editor->getWidth(), 340);
    EXPECT_EQ (editor->getHeight(), 136);
    EXPECT_TRUE (editor->getOpenButton().isVisible());
    const auto bw = editor->getOpenButton().preferredWidth();
    // The content is 308 wide: 340 less a margin of 16 on both sides. The button ends at 16 + 308
    // = 324, and the text gets what is left after a gap of 8. A button 100 wide would leave the
    // text 200.
    EXPECT_EQ (editor->getOpenButton().getBounds(), juce::Rectangle<int> (16 + 308 - bw, 9, bw, 30));
    EXPECT_EQ (editor->statusArea(), juce::Rectangle<int> (16, 14, 308 - bw - 8, 40));
    // The meters end at the same right edge, 52 + 272 = 324.
    EXPECT_EQ (editor->getInputMeter().getBounds(), juce::Rectangle<int> (52, 62, 272, 19));
    EXPECT_EQ (editor->getOutputMeter().getBounds(), juce::Rectangle<int> (52, 87, 272, 19));

    // With the button hidden, the text takes back the full 308.
    link.linkStatus = 2;
    editor->timerCallback();
    EXPECT_FALSE (editor->getOpenButton().isVisible());
    EXPECT_EQ (editor->statusArea().getWidth(), 308);
    EXPECT_EQ (editor->getStatusText(), u ("Ravu 에 연결됐어요"));
}

TEST_F (EditorFixture, LaunchFailureShowsTheNotFoundTextForAWhile)
{
    // FakeLink::launches is false by default, so this click is a failed launch.
    ravu::test::click (editor->getOpenButton(), { 5, 15 });
    EXPECT_EQ (link.launchCalls, 1);
    EXPECT_EQ (editor->getOpenButton().getButtonText(), u ("Ravu 를 찾지 못했어요"));
    // Calling the button's own timer callback ends the failure text at once, without a real wait.
    editor->getOpenButton().timerCallback();
    EXPECT_EQ (editor->getOpenButton().getButtonText(), u ("Ravu 열기"));

    link.launches = true;
    ravu::test::click (editor->getOpenButton(), { 5, 15 });
    EXPECT_EQ (editor->getOpenButton().getButtonText(), u ("Ravu 열기"));
}

TEST_F (EditorFixture, MetersFollowTheProgramsModeAndTheBuses)
{
    // These references are kept across timerCallback(), so the editor has to reconfigure its
    // meters in place; replacing them would leave the references dangling.
    auto& input = editor->getInputMeter().meter;
    auto& output = editor->getOutputMeter().meter;
    EXPECT_EQ (input.channels().size(), 2u);
    EXPECT_EQ (output.channels().size(), 2u);

    // One send channel switches the input meter from the two bus channels to a single mono one.
    link.sendChannels = 1;
    editor->timerCallback();
    ASSERT_EQ (input.channels().size(), 1u);
    // The two sources get different peaks to show which one is read: 0.5 is 20 * log10 (0.5) =
    // -6.02 dB, while 1.0 would read 0 dB.
    link.monoPeak = 0.5f;
    link.inputPeaks[0] = 1.0f;
    input.advance (1000.0);
    EXPECT_NEAR (input.channels()[0].level, -6.02f, 0.01f) << "mono sending meters the mono mix";
    EXPECT_EQ (link.monoPeak, 0.0f) << "the meter takes the peak";

    // With no send channels the input meter follows the bus again, here 1 channel. The output
    // meter stops at two, although the bus has 6.
    link.sendChannels = 0;
    link.inputs = 1;
    link.outputs = 6;
    editor->timerCallback();
    EXPECT_EQ (input.channels().size(), 1u);
    EXPECT_EQ (output.channels().size(), 2u);
}

TEST_F (EditorFixture, LooksAsCommittedInEveryStatus)
{
    for (int status = 0; status <= 5; ++status)
    {
        link.linkStatus = status;
        link.error = status == 5 ? "shm_open" : "";
        editor->timerCallback();
        // The peaks are set again in each pass because the meters take them and leave zero behind.
        link.inputPeaks[0] = 0.1f;
        link.inputPeaks[1] = 0.4f;
        link.outputPeaks[0] = link.outputPeaks[1] = 0.8f;
        // The time grows by 1 with each status, so the meters never see it stand still or run
        // backwards.
        editor->getInputMeter().meter.advance (1000.0 + status);
        editor->getOutputMeter().meter.advance (1000.0 + status);
        ravu::test::expectMatchesPicture (ravu::test::snapshot (*editor), "ui/plugin/references/editor-status-" + juce::String (status));
    }
}

// Gives each launcher test a folder of its own with a bin folder inside it. TemporaryFile supplies
// just an unused path; SetUp makes a directory there and TearDown removes it with its contents.
struct LauncherFixture : ::testing::Test
{
    juce::TemporaryFile folderFile;
    juce::File folder, bin;

    void SetUp() override
    {
        folder = folderFile.getFile();
        bin = folder.getChildFile ("bin");
        // createDirectory() also makes missing parents, so this one call creates both folders.
        ASSERT_TRUE (bin.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }
    juce::File makeFile (const juce::File& f, bool executable)
    {
        // Written as UTF-8 without a byte order mark, since "#!" must be the first two bytes for
        // the system to run the script.
        f.replaceWithText ("#!/bin/sh\nexit 0\n", false, false, "\n");
        ::chmod (f.getFullPathName().toRawUTF8(), executable ? 0700 : 0600);
        return f;
    }
};

TEST_F (LauncherFixture, TheRecordedPathWinsThenPath)
{
    const auto recorded = makeFile (folder.getChildFile ("Ravu-x86_64.AppImage"), true);
    const auto onPath = makeFile (bin.getChildFile ("ravu"), true);
    // The relative entry comes first, so the search has to get past it to reach bin.
    const auto pathVariable = "relative/bin:" + bin.getFullPathName();

    EXPECT_EQ (ui::AppLauncher::findProgram (folder, pathVariable), onPath) << "no record yet";
    // The record ends with a line break, which must not become part of the path.
    folder.getChildFile ("install-path").replaceWithText (recorded.getFullPathName() + "\n");
    EXPECT_EQ (ui::AppLauncher::findProgram (folder, pathVariable), recorded);

    ::chmod (recorded.getFullPathName().toRawUTF8(), 0600);
    EXPECT_EQ (ui::AppLauncher::findProgram (folder, pathVariable), onPath) << "a record naming no executable is passed over";
    folder.getChildFile ("install-path").replaceWithText ("ravu");
    EXPECT_EQ (ui::AppLauncher::findProgram (folder, pathVariable), onPath) << "a relative record is passed over";

    ::chmod (onPath.getFullPathName().toRawUTF8(), 0600);
    // By now the record is relative and the program on the path has lost its executable bit, so
    // neither source gives a result and an empty File comes back.
    EXPECT_EQ (ui::AppLauncher::findProgram (folder, pathVariable), juce::File());
    EXPECT_EQ (ui::AppLauncher::findProgram (folder, "bin"), juce::File()) << "relative PATH entries are ignored";
}

TEST_F (LauncherFixture, StartsAnExecutableAndRefusesAnythingElse)
{
    EXPECT_FALSE (ui::AppLauncher::start ({}));
    EXPECT_FALSE (ui::AppLauncher::start (makeFile (bin.getChildFile ("plain"), false)));
    // This really starts a process; the script exits at once, so nothing keeps running in the
    // folder that TearDown deletes.
    EXPECT_TRUE (ui::AppLauncher::start (makeFile (bin.getChildFile ("ravu"), true)));
}

} // namespace
