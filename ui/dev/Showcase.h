#pragma once

#include "ui/app/RavuEditor.h"
#include "ui/dev/DemoPeers.h"
#include "ui/dev/ShowcaseOptions.h"
#include "ui/toolkit/Meter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ravu::ui::dev
{

/** The component's class name with its namespaces, as run-time type information gives it. */
juce::String typeName (const juce::Component& component);

/** The showcase: puts the signed-in program into one scripted scene on the fake service and
    captures the editor as a still or as numbered video frames, each capture with a layout file.
    Steps run one at a time on the message thread (a poll every 50 ms while a step waits);
    progress goes to standard error as "SHOWCASE " lines, and onFinished gets the exit code.
    It reaches the root view through the editor each time, so a root that goes away ends the run
    with a failure. Delayed and posted calls hold it weakly. */
class Showcase : public juce::Timer
{
public:
    struct Step
    {
        int delayMs = 0;
        std::function<void()> action;
        std::function<bool()> until;
        int timeoutMs = 20000;
        juce::String name;
    };

    struct DemoMember
    {
        const char* userId;
        const char* nickname;
        const char* part;
        float gainDb;
        int pan;
    };
    static const DemoMember demoMembers[6];

    struct ChatCase
    {
        const char* key;
        const char* other;
        const char* own;
    };
    static const ChatCase chatCases[4];

    /** The seeded user who asks to join the showcase's room. */
    static constexpr const char* joinRequesterId = "u_show_36";
    /** The seeded public room that takes join requests. */
    static constexpr const char* requestRoomId = "r_show_09";
    /** The file the "file" scene plays, in the system's temporary folder. */
    static juce::String sceneFileName();

    Showcase (core::RavuCore& core, RavuEditor& editor, const juce::StringPairArray& options, std::ostream& out);
    ~Showcase() override;

    std::function<void (int code)> onFinished;

    void start();
    void addStep (int delayMs, const juce::String& name, std::function<void()> action, std::function<bool()> until);
    void fail (const juce::String& text);
    juce::String captureName() const;
    const ShowcaseOptions& options() const { return opts; }

    /** The editor's maker: a started showcase that reports to finished. */
    static RavuEditor::ShowcaseMaker maker();

private:
    void timerCallback() override;
    AppRoot* root() const;
    void line (const juce::String& text);
    /** Runs the call later while the showcase exists. */
    void post (std::function<void (Showcase&)> fn, int delayMs = -1);

    // Scenes
    bool addSceneSteps();
    bool addJamSceneSteps (const juce::String& excludedId);
    void addMemberJoinStep (const DemoMember& member, const juce::String& excludedId);
    void addJoinRequestSteps (bool joined);
    void addLobbySceneSteps (bool withInvite, bool withRequest);
    bool addChatSceneSteps();
    void addFileSteps (bool withFile);
    void addLoggedInStep (std::function<bool()> more);
    void createRoomStep (const juce::String& description);
    void bringIn (const DemoMember& member);
    void say (const DemoMember& member, const juce::String& text);
    void sendOwn (const juce::String& text);
    bool memberConnected (const juce::String& userId);
    juce::Button* findButtonByTooltip (const juce::String& tooltip) const;
    juce::Component* findByTypeName (const juce::String& name) const;
    void fitSidePanel();

    // Captures
    void addCaptureSteps();
    void detach();
    void collectMeters (juce::Component& component);
    void setFrame (int frame);
    static void collectPingTexts (juce::Component& component, juce::Array<juce::var>& texts);
    bool renderPng (const juce::File& file);
    void captureStill();
    void startVideo();
    void continueVideo();
    void captureFrame();
    juce::File layoutFile() const;
    bool writeLayoutJson();
    static void writeLayoutNode (juce::Component& component, juce::Component& editor, int parent, juce::Array<juce::var>& nodes);

    std::ostream& out;
    core::RavuCore& core;
    juce::Component::SafePointer<RavuEditor> editorRef;
    ShowcaseOptions opts;
    std::vector<Step> steps;
    size_t current = 0;
    double actionRanAtMs = 0.0;
    bool actionRan = false;
    double meterBaseMs = 0.0;
    int frame = 0;
    bool saidBass = false, sentBridge = false;
    std::vector<juce::Component::SafePointer<Meter>> meters;
    juce::Array<juce::var> pingRecord;
    DemoPeers demoPeers;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace ravu::ui::dev
