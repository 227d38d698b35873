#pragma once

#include "engine/app/RavuCore.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/PanKnob.h"
#include "ui/toolkit/PingBadge.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/TextInput.h"
#include "ui/toolkit/Toggle.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace ravu::ui
{

/** A developer screen that drives one jam end to end without the room screen: create a private
    room or join one by its code, leave, watch the jam-server link, the group, the round trips
    and the members (with mute, gain, pan and level), the own audio controls, the room chat with
    a resend of the last failed message, and where the session report goes. Shown by the editor
    in place of the signed-in view for "--dev-jam". Message thread only; answers that arrive
    after the screen is gone are dropped. */
class DevJamScreen : public juce::Component,
                     public core::JamSession::Listener,
                     public core::AppStore::Listener,
                     public core::ChatChannel::Listener,
                     private juce::Timer
{
public:
    /** One member: avatar, name, state, latency, level and, for the others, mute, gain and pan. */
    class Row : public juce::Component
    {
    public:
        Row (core::JamSession& session, core::Engine* engine, const core::JamSession::Member& member);

        void update (const core::JamSession::Member& member);
        const juce::String& memberId() const { return userId; }

        void paint (juce::Graphics& g) override;
        void resized() override;

        core::JamSession& session;
        const juce::String userId;
        const bool self;
        Avatar avatar { 41.0f, 20.0f };
        Text name { {}, 600, 14.0f, juce::Colour (0xff1a1a1a) };
        Text detail { {}, 400, 12.0f, juce::Colour (0xff767676) };
        PingBadge badge;
        MeterBox meterBox { {} };
        Button mute { ButtonVariant::chip, juce::String::fromUTF8 ("음소거") };
        DbSlider fader { -60.0f, 6.0f };
        PanKnob knob;
    };

    explicit DevJamScreen (core::RavuCore& core);
    ~DevJamScreen() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void jamStateChanged (core::JamSession::State) override { refreshStatus(); }
    void peersChanged() override;
    void audioStateChanged() override;
    void storeChanged (core::AppStore::Change) override { refreshStatus(); }
    void chatChanged() override { refreshChat(); }

    void refreshStatus();
    void refreshChat();
    void syncRows();
    void createPrivateRoom();
    void joinByCode();
    void leaveRoom();
    void sendChat();
    void openAudioDeviceDialog();

    const std::vector<std::unique_ptr<Row>>& rows() const { return rowList; }
    const juce::StringArray& chatLines() const { return lines; }
    const juce::String& resendTarget() const { return resendId; }

    core::RavuCore& core;
    core::JamSession& jam;
    Text title, account, status;
    Button createButton, joinButton, leaveButton;
    OtpInput codeInput { 1, 2 };
    Text actionLine, roomLine, ownHeading;
    Button sendButton;
    MeterBox inputBox { {} }, sendBox { {} }, monitorBox { {} };
    Text inputLabel, sendLabel, monitorLabel;
    Select inputSelect;
    Choice channelChoice { 0, false };
    Button deviceButton;
    Text monitorToggleLabel;
    Toggle selfMonitor;
    DbSlider master { -30.0f, 6.0f };
    Text masterLabel;
    TextInput chatInput;
    Text noteLine;
    Button resendButton;
    Text reportLine;
    Button folderButton;

private:
    void timerCallback() override { refreshStatus(); }
    void applyInputChannels();
    int chatLinesBottom() const;

    std::vector<std::unique_ptr<Row>> rowList;
    juce::StringArray lines;
    juce::String resendId;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace ravu::ui
