#pragma once

#include "core/app/AppStore.h"
#include "core/app/MemoryTokenStore.h"
#include "core/base/IsoTime.h"
#include "core/service/ApiClient.h"
#include "core/service/Realtime.h"

#include "support/FakeRestTransport.h"
#include "support/ManualScheduler.h"

namespace ravu::test
{

/** A realtime socket that only remembers its sink, so a test can open or close the channel. */
struct SilentRealtimeSocket : core::RealtimeTransport
{
    void connect (Sink* s) override { sink = s; ++connects; }
    void sendMessage (const juce::var&) override {}
    void disconnect() override { sink = nullptr; ++disconnects; }

    Sink* sink = nullptr;
    int connects = 0;
    int disconnects = 0;
};

/** The real API client and realtime channel over scripted transports, a store that follows the
    channel, an in-memory token store and the manual clock: what every controller is built on. */
struct ServiceRig
{
    static constexpr int build = 500;

    ServiceRig() { realtime.addListener (&store); }
    ~ServiceRig() { realtime.removeListener (&store); }

    /** Answers the oldest unanswered request on the path; false when there is none. */
    bool answer (const juce::String& method, const juce::String& path, core::HttpResponse response)
    {
        for (size_t i = 0; i < rest.sent.size(); ++i)
            if (rest.sent[i].onDone && rest.sent[i].request.method == method && rest.sent[i].request.path == path)
            {
                rest.answer (i, std::move (response));
                return true;
            }
        return false;
    }

    size_t count (const juce::String& method, const juce::String& path) const
    {
        size_t n = 0;
        for (const auto& s : rest.sent)
            n += s.request.method == method && s.request.path == path ? 1 : 0;
        return n;
    }

    static core::HttpResponse ok (const juce::var& body, int status = 200) { return { status, body, 0, false }; }
    static core::HttpResponse done() { return { 204, {}, 0, false }; }

    /** An error answer with the code's wire name and status. */
    static core::HttpResponse fail (core::ErrorCode code)
    {
        auto* error = new juce::DynamicObject();
        error->setProperty ("code", core::errorCodeName (code));
        error->setProperty ("message", "");
        auto* body = new juce::DynamicObject();
        body->setProperty ("error", juce::var (error));
        return { core::errorCodeStatus (code), juce::var (body), 0, false };
    }

    static juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
    {
        auto* o = new juce::DynamicObject();
        for (const auto& [key, value] : members)
            o->setProperty (key, value);
        return juce::var (o);
    }

    juce::String isoIn (int64_t ms) { return core::formatIsoTime (clock.now() + ms); }

    /** A verified user with nickname and part, no terms to agree, not suspended. */
    static core::Me readyUser (const char* id = "me1")
    {
        core::Me me;
        me.id = id;
        me.username = juce::String (id) + "name";
        me.nickname = "Nick";
        me.part = "bass";
        me.email = "a@b.c";
        me.emailVerified = true;
        me.termsVersion = 1;
        return me;
    }

    void signIn (const core::Me& me = readyUser()) { store.setMe (me); }

    FakeRestTransport rest;
    core::ApiClient api { rest, build };
    ManualScheduler clock;
    SilentRealtimeSocket socket;
    core::Realtime realtime { socket, clock, build };
    core::AppStore store;
    core::MemoryTokenStore tokens;
};

inline core::RoomDetail joinedRoom (const char* id, std::initializer_list<const char*> memberIds = {}, const char* type = "public")
{
    core::RoomDetail r;
    r.id = id;
    r.title = juce::String ("room ") + id;
    r.type = type;
    r.entryMode = juce::String ("instant");
    r.memberCount = static_cast<int> (memberIds.size());
    for (const auto* m : memberIds)
    {
        core::RoomMember member;
        member.user.id = m;
        member.user.username = m;
        r.members.push_back (member);
    }
    r.connection.aooHost = "127.0.0.1";
    r.connection.aooPort = 10998;
    r.connection.groupName = juce::String ("g-") + id;
    return r;
}

} // namespace ravu::test
