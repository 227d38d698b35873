#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace ravu::update
{

/** The cryptographic and encoding pieces of the update checks, over libsodium: strict hex and
    base64, Ed25519 verification and SHA-256. Pure functions; any thread. */

/** True when the text is exactly 2n hexadecimal digits of either case; out gets the n bytes. */
[[nodiscard]] bool hexToBytes (const juce::String& text, size_t n, juce::MemoryBlock& out);

/** Lower-case hexadecimal text of the bytes. */
juce::String toHex (const void* bytes, size_t size);

/** Standard base64 only: the alphabet A-Z, a-z, 0-9, "+" and "/", whole groups of four with "="
    padding at the very end, zero bits in what the padding leaves over, no white space and
    nothing after the padding. False for anything else. */
[[nodiscard]] bool decodeBase64 (const juce::String& text, juce::MemoryBlock& out);

/** Standard base64 with padding. */
juce::String encodeBase64 (const void* bytes, size_t size);

constexpr size_t publicKeyBytes = 32;
constexpr size_t signatureBytes = 64;
constexpr size_t sha256Bytes = 32;

/** True when the 64-byte signature of the message verifies with the 32-byte public key. */
[[nodiscard]] bool ed25519Verify (const uint8_t* signature, const uint8_t* publicKey, const void* message, size_t size);

/** SHA-256 in steps, for files that are streamed. */
class Sha256
{
public:
    Sha256();
    void add (const void* bytes, size_t size);

    /** The digest in lower-case hex; the object is spent afterwards. */
    juce::String finishHex();

    /** The digest bytes; the object is spent afterwards. */
    void finish (uint8_t (&digest)[sha256Bytes]);

private:
    alignas (16) unsigned char state[128];
};

} // namespace ravu::update
