/*
 * Stands in for the audio engine, so a test can drive a session without network or sound devices.
 * Commands arrive through the overridden methods, which mostly append one line of text to a shared
 * log and, in a few cases, also update the scripted state that the getters return. Nothing moves
 * on by itself: an accepted connect or join takes effect only when the test calls the matching
 * raise method. Those methods write the new state first and then notify the registered listeners,
 * synchronously and in the order they were added.
 */
#pragma once

#include "core/model/Engine.h"

#include <algorithm>
#include <vector>

namespace ravu::test
{

/** An in-memory Engine for the jam session's tests: it records the calls that change something
    as short texts, answers reads from public fields the test sets, and raises the listener
    events the test asks for. Test thread only. */
class ScriptedEngine : public core::Engine
{
public:
    // Scripted answers
    bool connected = false;
    juce::String userName;
    juce::String group;
    // Only the immediate answer of connectServer; the outcome of the attempt comes separately
    // through raiseServerConnected.
    bool connectAccepted = true;
    bool sendMuted = false;
    std::vector<PeerStatus> peerList;
    // Levels are held for two channels, and the getters fold a channel number onto them with
    // channel & 1.
    float input[2] {};
    float send[2] {};
    float output[2] {};
    int activeChannels = 1;
    int channelCount = 1;
    DeviceInfo device { "ALSA", "mic", "speakers", 48000.0, 256, 256 };
    float outputLatency = 5.0f;
    float blockDuration = 2.0f;
    bool fileLoaded = false;
    bool fileLoads = true;   // what loadFile answers
    bool inputAvailable = true;

    // Grows in call order and is not cleared by any method here, so counts cover the whole life of
    // the object unless the test empties it.
    std::vector<juce::String> calls;

    /** The recorded calls whose text starts with one of the prefixes, in order. */
    std::vector<juce::String> callsOf (std::initializer_list<const char*> prefixes) const
    {
        std::vector<juce::String> out;
        for (const auto& c : calls)
            for (const auto* p : prefixes)
                if (c.startsWith (p))
                {
                    out.push_back (c);
                    // Stops at the first matching prefix, so a call that fits two of them, such as
                    // "set" and "setPeer", is still listed once.
                    break;
                }
        return out;
    }

    // Matching is by prefix: "setSelfMonitor" also counts setSelfMonitorGainDb and
    // setSelfMonitorPan, while a trailing space, "setSelfMonitor ", limits it to the one call.
    int count (const char* prefix) const { return (int) callsOf ({ prefix }).size(); }

    // Listener events
    void raiseServerConnected (bool ok, const juce::String& error = {})
    {
        // Set before the listeners run, so one that asks isServerConnected inside its callback
        // sees the new state.
        connected = ok;
        // Walks the live vector, here and in the other raise methods, so a callback must not add
        // or remove listeners: that would invalidate the iteration.
        for (auto* l : listeners)
            l->serverConnected (ok, error);
    }
    void raiseServerDisconnected (bool requested, const juce::String& reason)
    {
        connected = false;
        group = {};
        for (auto* l : listeners)
            l->serverDisconnected (requested, reason);
    }
    void raiseGroupJoined (bool ok, const juce::String& name, const juce::String& error = {})
    {
        // A failed join leaves the group as it was instead of clearing it.
        if (ok)
            group = name;
        for (auto* l : listeners)
            l->groupJoined (ok, name, error);
    }
    // Only notifies: peerList stays unchanged, so a test that wants peers() to show the newcomer
    // adds it through peer().
    void raisePeerJoined (const juce::String& peer)
    {
        for (auto* l : listeners)
            l->peerJoined (peer);
    }
    void raisePeerJoinFailed (const juce::String& peer)
    {
        for (auto* l : listeners)
            l->peerJoinFailed (peer);
    }
    void raisePeerLeft (const juce::String& peer)
    {
        for (auto* l : listeners)
            l->peerLeft (peer);
    }

    // Finds the entry by name or appends a new one, for the test to fill in. The reference lasts
    // only until peerList next grows, since adding an element may move the others.
    PeerStatus& peer (const juce::String& name)
    {
        for (auto& p : peerList)
            if (p.name == name)
                return p;
        auto& p = peerList.emplace_back();
        p.name = name;
        return p;
    }

    // Engine
    void addListener (Listener* l) override { listeners.push_back (l); }
    void removeListener (Listener* l) override { std::erase (listeners, l); }
    void applySettings() override { calls.push_back ("applySettings"); }
    bool connectServer (const juce::String& host, int port, const juce::String& user, const juce::String& password) override
    {
        calls.push_back ("connectServer " + host + ":" + juce::String (port) + " " + user + " " + password);
        // Stored even when connectAccepted is false, and connected stays untouched until the test
        // raises the result.
        userName = user;
        return connectAccepted;
    }
    void disconnectServer() override
    {
        calls.push_back ("disconnectServer");
        // Takes effect at once but notifies nobody; raiseServerDisconnected is the way to deliver
        // the event.
        connected = false;
        group = {};
    }
    bool isServerConnected() override { return connected; }
    juce::String serverUserName() override { return userName; }
    juce::String currentGroup() override { return group; }
    bool joinGroup (const juce::String& name, const juce::String& password) override
    {
        calls.push_back ("joinGroup " + name + " " + password);
        // Accepts the request without changing the group, which is set by raiseGroupJoined.
        return true;
    }
    void leaveGroup (const juce::String& name) override
    {
        calls.push_back ("leaveGroup " + name);
        // Clears the current group whatever name was passed.
        group = {};
    }
    void setAllowedPeers (const juce::StringArray& names, bool restrict) override
    {
        // Names a and b give "setAllowedPeers [a,b]", with " open" appended when restrict is
        // false.
        calls.push_back ("setAllowedPeers [" + names.joinIntoString (",") + "]" + (restrict ? "" : " open"));
    }
    std::vector<PeerStatus> peers() override { return peerList; }
    void closePeer (const juce::String&) override {}
    // The peer setters only log; the matching entry in peerList keeps its values.
    void setPeerAudible (const juce::String& n, bool a) override { calls.push_back ("setPeerAudible " + n + " " + (a ? "1" : "0")); }
    void setPeerGainDb (const juce::String& n, float dB) override { calls.push_back ("setPeerGainDb " + n + " " + juce::String (dB)); }
    void setPeerPan (const juce::String& n, int pan) override { calls.push_back ("setPeerPan " + n + " " + juce::String (pan)); }
    float peerLevel (const juce::String&, int) override { return 0.5f; }
    void setPeerBufferMode (const juce::String& n, int mode) override { calls.push_back ("setPeerBufferMode " + n + " " + juce::String (mode)); }
    bool isSendMuted() override { return sendMuted; }
    void setSendMuted (bool m) override
    {
        // The juce::String wrapper is needed because two plain character pointers cannot be added.
        calls.push_back (juce::String ("setSendMuted ") + (m ? "1" : "0"));
        sendMuted = m;
    }
    void setSendGainDb (float dB) override { calls.push_back ("setSendGainDb " + juce::String (dB)); }
    void setSelfMonitor (bool on) override { calls.push_back (juce::String ("setSelfMonitor ") + (on ? "1" : "0")); }
    void setSelfMonitorGainDb (float dB) override { calls.push_back ("setSelfMonitorGainDb " + juce::String (dB)); }
    void setSelfMonitorPan (int pan) override { calls.push_back ("setSelfMonitorPan " + juce::String (pan)); }
    void setEarGuardMode (int mode) override { calls.push_back ("setEarGuardMode " + juce::String (mode)); }
    void setMasterVolumeDb (float dB) override { calls.push_back ("setMasterVolumeDb " + juce::String (dB)); }
    void setMonitorMuted (bool m) override { calls.push_back (juce::String ("setMonitorMuted ") + (m ? "1" : "0")); }
    void setDefaultBufferMode (int mode) override { calls.push_back ("setDefaultBufferMode " + juce::String (mode)); }
    void setInputChannels (int first, int count) override
    {
        calls.push_back ("setInputChannels " + juce::String (first) + " " + juce::String (count));
    }
    int activeInputChannelCount() override { return activeChannels; }
    bool isInputAvailable() override { return inputAvailable; }
    juce::String inputChannelsLabel() override { return "1"; }
    // The mask keeps the index inside the two-element array: channels 0 and 2 read element 0, 1
    // and 3 read element 1.
    float inputLevel (int channel) override { return input[channel & 1]; }
    float sendLevel (int channel) override { return send[channel & 1]; }
    float outputLevel (int channel) override { return output[channel & 1]; }
    int inputChannelCount() override { return channelCount; }
    juce::String deviceDescription() override { return "ALSA mic"; }
    DeviceInfo deviceInfo() override { return device; }
    float outputLatencyMs() override { return outputLatency; }
    float blockDurationMs() override { return blockDuration; }
    bool isFileLoaded() override { return fileLoaded; }
    /** Like the engine host, a load first drops the loaded file, so a failed one leaves none. */
    bool loadFile (const juce::File&) override
    {
        calls.push_back ("loadFile");
        fileLoaded = fileLoads;
        return fileLoads;
    }
    void closeFile() override
    {
        calls.push_back ("closeFile");
        fileLoaded = false;
    }

private:
    std::vector<Listener*> listeners;
};

} // namespace ravu::test
