#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ravu::update
{

/** One Ed25519 public key that may sign update manifests. */
struct TrustedKey
{
    juce::String keyId;
    juce::MemoryBlock publicKey; // 32 bytes
};

/** The spare key: a manifest can never revoke it, only a program build that no longer carries it. */
inline constexpr const char* spareKeyId = "app-4";

/** The built-in keys "app-3" (current signing key) and "app-4" (spare), in that order, from
    the build's settings; an entry whose text is not exactly 64 hex digits is skipped. */
std::vector<TrustedKey> trustedKeys();

/** The base address of the download host, ending in "/", from the build's settings. */
juce::String downloadBase();

/** The revocations that take effect when the incoming ids meet the ones already revoked:
    incoming ids once each, the spare key left out with a note, and nothing at all when taking
    them would leave no trusted key standing. message gets the notes ("" when none). */
juce::StringArray applyRevocations (const juce::StringArray& alreadyRevoked, const juce::StringArray& incoming,
                                    const std::vector<TrustedKey>& keys, juce::String& message);

} // namespace ravu::update
