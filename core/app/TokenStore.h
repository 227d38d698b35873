#pragma once

#include "core/service/Scheduler.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace ravu::core
{

/** Where the sign-in's refresh token survives a restart. Called on the message thread, and never
    waits there for the system's store: answers come back through the callbacks on the message
    thread, only while the store exists (the memory store answers within the call). Loads and
    writes are applied in the order asked, so a load sees every earlier save or clear. Failures
    never throw: a load gives an empty token and a save false, each with the reason; a missing
    token is no error. The token itself is never logged. */
class TokenStore
{
public:
    /** The stored token (empty when there is none or it cannot be read) and the read error. */
    using Loaded = std::function<void (const juce::String& token, const juce::String& error)>;
    /** Whether the token is stored, and the error when it is not. */
    using Saved = std::function<void (bool stored, const juce::String& error)>;

    virtual ~TokenStore() = default;

    virtual void load (Loaded done) = 0;
    virtual void save (const juce::String& token, Saved done) = 0;
    virtual void clear() = 0;
    /** Runs fn once every save and clear asked for before this call is done. */
    virtual void afterWrites (std::function<void()> fn) = 0;
};

/** The system's credential store, under the target "RAVU/" + credentialName. post: how answers
    reach the message thread (empty: the framework's message queue). A keyring that has not
    answered a call within answerMs is given up for the rest of the run: that call and the later
    ones use the file store, so a sign-in is kept when no Secret Service answers. */
std::unique_ptr<TokenStore> makeCredentialTokenStore (const juce::String& credentialName, PostFunction post = {},
                                                      int answerMs = 20000);

} // namespace ravu::core
