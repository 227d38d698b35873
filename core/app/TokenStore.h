#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ravu::core
{

/** Where the sign-in's refresh token survives a restart. Failures never throw: load() gives an
    empty token and save() false, with the reason in lastError(). A missing token is no error.
    The token itself is never logged. Message thread only. */
class TokenStore
{
public:
    virtual ~TokenStore() = default;

    /** The stored refresh token; empty when there is none or it cannot be read. */
    virtual juce::String load() = 0;
    /** True when stored. */
    virtual bool save (const juce::String& token) = 0;
    virtual void clear() = 0;

    /** The error text of the last load or save; empty after success. */
    juce::String lastError() const { return error; }

protected:
    juce::String error;
};

/** The system's credential store, under the target "RAVU/" + credentialName. */
std::unique_ptr<TokenStore> makeCredentialTokenStore (const juce::String& credentialName);

} // namespace ravu::core
