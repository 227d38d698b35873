/*
 * Wraps libsodium for text encodings, Ed25519 signature checks and SHA-256 hashing. The two
 * decoders accept a text only as a whole and change their output only on success, so a caller's
 * block keeps its old content after a failure. A hash is set up on construction, fed piece by
 * piece and finished once.
 */
#include "update/Crypto.h"

#include <sodium.h>

namespace ravu::update
{

namespace
{
bool sodiumReady()
{
    // sodium_init returns 0 the first time, 1 when already done and -1 on failure. The static
    // makes the call happen once, even with several threads.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isBase64Char (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
} // namespace

bool hexToBytes (const juce::String& text, size_t n, juce::MemoryBlock& out)
{
    const auto* hex = text.toRawUTF8();
    // The text must have exactly two digits per byte: for n = 32 that is 64.
    if (text.getNumBytesAsUTF8() != 2 * n)
        return false;

    juce::MemoryBlock bytes (n);
    size_t written = 0;
    const char* hexEnd = nullptr;
    // No characters are ignored, so a separator or other non-digit stops the parser early, which
    // the count and the end pointer reveal.
    if (sodium_hex2bin (static_cast<unsigned char*> (bytes.getData()), n, hex, 2 * n, nullptr, &written, &hexEnd) != 0
        || written != n || hexEnd != hex + 2 * n)
        return false;

    out = std::move (bytes);
    return true;
}

juce::String toHex (const void* bytes, size_t size)
{
    // The extra character is for the terminating zero libsodium writes.
    juce::HeapBlock<char> hex (2 * size + 1);
    sodium_bin2hex (hex.get(), 2 * size + 1, static_cast<const unsigned char*> (bytes), size);
    return juce::String (hex.get(), 2 * size);
}

bool decodeBase64 (const juce::String& text, juce::MemoryBlock& out)
{
    const auto* b64 = text.toRawUTF8();
    const auto length = text.getNumBytesAsUTF8();
    // Unpadded text is refused here, while an empty text passes and decodes to an empty block.
    if (length % 4 != 0)
        return false;

    // The library stops quietly at a character it does not know; padding may only end the text.
    size_t padding = 0;
    while (padding < 2 && padding < length && b64[length - 1 - padding] == '=')
        ++padding;
    for (size_t i = 0; i < length - padding; ++i)
        if (! isBase64Char (b64[i]))
            return false;

    // Four characters hold at most three bytes; the extra byte keeps the buffer from being empty
    // for an empty text. "TQ==" gets 4 bytes of room, of which 1 is used and the rest cut off
    // below.
    juce::MemoryBlock bytes (length / 4 * 3 + 1);
    size_t written = 0;
    const char* b64End = nullptr;
    if (sodium_base642bin (static_cast<unsigned char*> (bytes.getData()), bytes.getSize(), b64, length, nullptr,
                           &written, &b64End, sodium_base64_VARIANT_ORIGINAL) != 0
        || b64End != b64 + length)
        return false;

    bytes.setSize (written);
    out = std::move (bytes);
    return true;
}

juce::String encodeBase64 (const void* bytes, size_t size)
{
    // This length already includes the terminating zero: 3 bytes need 4 characters and so 5
    // places.
    const auto length = sodium_base64_ENCODED_LEN (size, sodium_base64_VARIANT_ORIGINAL);
    juce::HeapBlock<char> b64 (length);
    sodium_bin2base64 (b64.get(), length, static_cast<const unsigned char*> (bytes), size, sodium_base64_VARIANT_ORIGINAL);
    return juce::String (b64.get());
}

bool ed25519Verify (const uint8_t* signature, const uint8_t* publicKey, const void* message, size_t size)
{
    // If the library cannot be initialised the check fails, and no signature is accepted.
    return sodiumReady()
        && crypto_sign_verify_detached (signature, static_cast<const unsigned char*> (message), size, publicKey) == 0;
}

// The methods treat the raw member storage as libsodium's state, so the build stops if that state
// outgrows 128 bytes.
static_assert (sizeof (crypto_hash_sha256_state) <= 128);

Sha256::Sha256()
{
    sodiumReady();
    crypto_hash_sha256_init (reinterpret_cast<crypto_hash_sha256_state*> (state));
}

void Sha256::add (const void* bytes, size_t size)
{
    crypto_hash_sha256_update (reinterpret_cast<crypto_hash_sha256_state*> (state), static_cast<const unsigned char*> (bytes), size);
}

// Ends the hash and leaves the state used up, so neither more data nor a second finish may follow;
// finishHex goes through here too.
void Sha256::finish (uint8_t (&digest)[sha256Bytes])
{
    crypto_hash_sha256_final (reinterpret_cast<crypto_hash_sha256_state*> (state), digest);
}

juce::String Sha256::finishHex()
{
    uint8_t digest[sha256Bytes];
    finish (digest);
    return toHex (digest, sizeof (digest));
}

} // namespace ravu::update
