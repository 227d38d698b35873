#pragma once

#include "core/base/Text.h"
#include "engine/session/JamSession.h"
#include "ScriptedEngine.h"
#include "support/ManualScheduler.h"
#include "support/TempFolder.h"

#include <memory>

namespace ravu::test
{

/** A jam session over the scripted engine, the real store, the manual scheduler, a real chat
    channel, session report and transcript in a temporary folder. The hooks record what the
    session hands them; a reachability check waits in `reachAnswer` until the test answers. */
struct SessionRig
{
    ScriptedEngine engine;
    core::AppStore store;
    ManualScheduler scheduler;
    juce::File folder = uniqueTempFolder ("ravu-jam");

    struct Action
    {
        juce::String name, roomId;
        juce::var detail;
    };
    std::vector<Action> actions;
    std::vector<core::JamPrefs> saved;
    std::vector<core::LatencyProbe::Report> latencyReports;
    std::function<void (bool)> reachAnswer;
    int reachChecks = 0;
    int silentCalls = 0;
    std::unique_ptr<core::JamSession> session;

    SessionRig()
    {
        core::Me me;
        me.id = "u-me";
        me.username = "me";
        me.nickname = juce::String ("Mina");
        store.setMe (me);
    }

    ~SessionRig()
    {
        session.reset();
        folder.deleteRecursively();
    }

    core::JamSession& start (core::JamSession::Config config = {})
    {
        config.dataFolder = folder;
        config.savePrefs = [this] (const core::JamPrefs& p) { saved.push_back (p); return true; };
        config.postAction = [this] (const juce::String& n, const juce::String& r, const juce::var& d) { actions.push_back ({ n, r, d }); };
        config.reportLatency = [this] (const core::LatencyProbe::Report& r) { latencyReports.push_back (r); };
        config.checkServerReachable = [this] (const juce::String&, int, std::function<void (bool)> answer)
        {
            ++reachChecks;
            reachAnswer = std::move (answer);
        };
        config.onAllPeersSilent = [this] { ++silentCalls; };
        session = std::make_unique<core::JamSession> (engine, store, scheduler, std::move (config));
        return *session;
    }

    /** A room whose jam-server names are the members' user ids; the first member is the user. */
    static core::RoomDetail room (const char* id, std::initializer_list<const char*> members = { "u-me", "bob" },
                                  const char* aooName = "u-me")
    {
        core::RoomDetail r;
        r.id = id;
        r.title = juce::String ("Room ") + id;
        r.inviteCode = juce::String ("CODE-") + id;
        r.connection.aooHost = "127.0.0.1";
        r.connection.aooPort = 10999;
        r.connection.groupName = juce::String ("g-") + id;
        r.connection.groupPassword = "gpw";
        r.connection.aooUsername = aooName;
        r.connection.aooUserPassword = "upw";
        for (const auto* m : members)
        {
            r.connection.members.add (m);
            core::RoomMember member;
            member.user.id = m;
            member.user.username = juce::String (m) + "-name";
            r.members.push_back (member);
        }
        return r;
    }

    /** Enters the room and answers the connect and the join. */
    void joinRoom (const core::RoomDetail& r)
    {
        store.setCurrentRoom (r);
        engine.raiseServerConnected (true);
        engine.raiseGroupJoined (true, r.connection.groupName);
    }

    std::vector<juce::String> reportEvents (const char* type) const
    {
        std::vector<juce::String> details;
        if (auto* events = session->report().root["events"].getArray())
            for (const auto& e : *events)
                if (e["type"].toString() == type)
                    details.push_back (e["detail"].toString());
        return details;
    }

    std::vector<juce::String> actionNames() const
    {
        std::vector<juce::String> names;
        for (const auto& a : actions)
            names.push_back (a.name);
        return names;
    }
};

} // namespace ravu::test
