#pragma once

#include "core/service/RealtimeTransport.h"
#include "core/service/RestTransport.h"

namespace ravu::core
{

class FakeRavuServer;

/** A service that runs inside the program, as a development build's fake does: the two links
    its clients talk over, and what the core root asks of it beyond them. The development
    program hands the core root its maker; a release program links none. Message thread only. */
class InProcessService
{
public:
    virtual ~InProcessService() = default;

    virtual RestTransport& restLink() = 0;
    virtual RealtimeTransport& realtimeLink() = 0;

    /** Signs a fresh account up at once; its refresh token, or empty with the refused step in
        failure. */
    virtual juce::String signUpTestAccount (const juce::String& username, juce::String& failure) = 0;
    /** A member the jam server admitted shows in the service's room; one it let go leaves it. */
    virtual void addRoomPeer (const juce::String& userId) = 0;
    virtual void removeRoomPeer (const juce::String& userId) = 0;

    /** The port of a jam server of its own on 127.0.0.1, 0 when it runs none. */
    virtual int ownJamServerPort() const = 0;

    /** The fake behind it, for the developer screens, the self-test and the tests. */
    virtual FakeRavuServer& server() = 0;
};

} // namespace ravu::core
