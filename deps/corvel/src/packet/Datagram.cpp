/*
 * Sorts incoming datagrams by their leading bytes, packs and unpacks the 56-byte headers, and
 * seals or opens payloads. The header must be complete before sealing, because the nonce is read
 * out of it and the tag covers it. Sealing encrypts in place, then tags the ciphertext; opening
 * checks the tag first and decrypts only on a match. Both get the subkey from the caller's cache
 * and generate the keystream into a stack object.
 */
#include "packet/Datagram.h"

#include <cstring>
#include <sodium.h>

#include "packet/ByteOrder.h"

namespace corvel {
namespace {

bool startsWith (const std::uint8_t* data, std::size_t length, const char* prefix, std::size_t n)
{
    return length >= n && std::memcmp (data, prefix, n) == 0;
}

// XChaCha20-Poly1305 is ChaCha20-Poly1305 (IETF) under the prefix's subkey, with the nonce
// 0000 || the nonce's last 8 bytes.
struct IetfNonce
{
    std::uint8_t bytes[crypto_stream_chacha20_ietf_NONCEBYTES] {};

    // At both nonce offsets these 8 bytes are the header's sequence. A sequence must therefore not
    // repeat under one stream or instance id, or two payloads would share a keystream.
    explicit IetfNonce (const std::uint8_t* nonce) { std::memcpy (bytes + 4, nonce + 16, 8); }
};

// ChaCha20-Poly1305 (IETF) in its two parts. The keystream's block 0 is the Poly1305 key and its
// blocks from 1 on cover the payload. Taken in one call, a datagram's whole keystream runs eight
// blocks side by side; sealed in one call, the key's block and most of a datagram's payload run
// one block at a time, each waiting on its own rounds. Wiped on destruction.
class Keystream
{
public:
    static constexpr std::size_t kPolyKeyBlock = 64;

    // The payload length must be at most kMaxSealedPayload, since the buffer is fixed at 64 + 1128
    // bytes; sealDatagram and openDatagram check this before constructing.
    Keystream (const std::uint8_t* subkey, const std::uint8_t* nonce, std::size_t payloadLength)
        : used (kPolyKeyBlock + payloadLength)
    {
        const IetfNonce ietf (nonce);
        // The block counter starts at 0, so the Poly1305 block comes out first and the payload's
        // stream right behind it: a 100-byte payload takes 164 bytes.
        crypto_stream_chacha20_ietf (bytes, used, ietf.bytes, subkey);
    }

    ~Keystream() { sodium_memzero (bytes, used); }

    Keystream (const Keystream&) = delete;
    Keystream& operator= (const Keystream&) = delete;

    // out = in ^ the payload's keystream, over the payload's length, eight bytes at a time;
    // out may be in.
    void apply (const std::uint8_t* in, std::uint8_t* out) const
    {
        const std::uint8_t* stream = bytes + kPolyKeyBlock;
        const auto n = used - kPolyKeyBlock;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8)
        {
            std::uint64_t word, key;
            // memcpy allows unaligned buffers, and XOR gives the same bytes in either host order.
            // The word is loaded in full before the store, which is what lets out equal in.
            std::memcpy (&word, in + i, 8);
            std::memcpy (&key, stream + i, 8);
            word ^= key;
            std::memcpy (out + i, &word, 8);
        }
        for (; i < n; ++i)
            out[i] = in[i] ^ stream[i];
    }

    // The tag over the header (the associated data) and the ciphertext, each padded to 16
    // bytes, then both lengths as 64-bit little-endian numbers.
    void tag (const std::uint8_t* header, const std::uint8_t* ciphertext, std::uint8_t (&out)[kTagBytes]) const
    {
        static constexpr std::uint8_t zeros[16] {};
        const auto n = used - kPolyKeyBlock;
        std::uint8_t lengths[16];
        for (int i = 0; i < 8; ++i)
        {
            lengths[i] = std::uint8_t (std::uint64_t (kHeaderBytes) >> (8 * i));
            lengths[8 + i] = std::uint8_t (std::uint64_t (n) >> (8 * i));
        }

        crypto_onetimeauth_poly1305_state state;
        // Takes the first 32 bytes of block 0 as the one-time key; the block's other 32 bytes go
        // unused.
        crypto_onetimeauth_poly1305_init (&state, bytes);
        crypto_onetimeauth_poly1305_update (&state, header, kHeaderBytes);
        // 56 % 16 is 8, so 8 zero bytes follow the header.
        crypto_onetimeauth_poly1305_update (&state, zeros, (16 - kHeaderBytes % 16) % 16);
        crypto_onetimeauth_poly1305_update (&state, ciphertext, n);
        // The outer % 16 avoids a full block of padding when the length is already a multiple: 20
        // bytes get 12 zeros, 32 get none.
        crypto_onetimeauth_poly1305_update (&state, zeros, (16 - n % 16) % 16);
        crypto_onetimeauth_poly1305_update (&state, lengths, sizeof lengths);
        crypto_onetimeauth_poly1305_final (&state, out);
        sodium_memzero (&state, sizeof state);
    }

private:
    std::size_t used;
    std::uint8_t bytes[kPolyKeyBlock + kMaxSealedPayload];
};

} // namespace

DatagramKind classifyDatagram (const std::uint8_t* data, std::size_t length)
{
    // Requiring four bytes here lets the four-byte comparisons below run without their own length
    // checks.
    if ((data == nullptr && length > 0) || length < 4)
        return DatagramKind::foreign;
    if (std::memcmp (data, "KTR2", 4) == 0)
        return DatagramKind::audio;
    if (std::memcmp (data, "KTC1", 4) == 0)
        return DatagramKind::control;
    // Tested before the general "/aoo/" prefix, which would match these addresses too.
    if (startsWith (data, length, "/aoo/src/", 9) || startsWith (data, length, "/aoo/sink/", 10))
        return DatagramKind::aooPeer;
    // Matches "/aoo" alone or followed by a slash, so "/aoox" is not taken for an AOO message.
    if ((length == 4 && std::memcmp (data, "/aoo", 4) == 0) || startsWith (data, length, "/aoo/", 5))
        return DatagramKind::aoo;
    // The eighth byte compared is the zero that ends the OSC bundle marker.
    if (startsWith (data, length, "#bundle\0", 8))
        return DatagramKind::oscBundle;
    if (std::memcmp (data, "/sb/", 4) == 0)
        return DatagramKind::otherFamily;
    return DatagramKind::foreign;
}

void writeAudioHeader (std::uint8_t* out, const AudioHeader& h)
{
    std::memcpy (out, "KTR2", 4);
    out[4] = h.format;
    out[5] = h.channels;
    storeBe16 (out + 6, h.frameLength);
    storeBe64 (out + 8, h.roomId);
    storeBe64 (out + 16, h.senderId);
    // The second half precedes the first on the wire. The nonce starts here at byte 24 and runs
    // through the sequence, so moving these fields changes the nonce.
    storeBe64 (out + 24, h.streamSecond);
    storeBe64 (out + 32, h.streamFirst);
    storeBe64 (out + 40, h.sequence);
    storeBe64 (out + 48, h.samplePosition);
}

AudioHeader readAudioHeader (const std::uint8_t* in)
{
    AudioHeader h;
    h.format = in[4];
    h.channels = in[5];
    h.frameLength = loadBe16 (in + 6);
    h.roomId = loadBe64 (in + 8);
    h.senderId = loadBe64 (in + 16);
    h.streamSecond = loadBe64 (in + 24);
    h.streamFirst = loadBe64 (in + 32);
    h.sequence = loadBe64 (in + 40);
    h.samplePosition = loadBe64 (in + 48);
    return h;
}

void writeControlHeader (std::uint8_t* out, const ControlHeader& h)
{
    std::memcpy (out, "KTC1", 4);
    out[4] = h.protocol;
    // The tag covers these bytes as well, so they are set rather than left with the buffer's old
    // content; readControlHeader skips them.
    out[5] = out[6] = out[7] = 0;
    storeBe64 (out + 8, h.roomId);
    storeBe64 (out + 16, h.senderId);
    storeBe64 (out + 24, h.destinationId);
    storeBe64 (out + 32, h.instanceSecond);
    storeBe64 (out + 40, h.instanceFirst);
    storeBe64 (out + 48, h.sequence);
}

ControlHeader readControlHeader (const std::uint8_t* in)
{
    ControlHeader h;
    h.protocol = in[4];
    h.roomId = loadBe64 (in + 8);
    h.senderId = loadBe64 (in + 16);
    h.destinationId = loadBe64 (in + 24);
    h.instanceSecond = loadBe64 (in + 32);
    h.instanceFirst = loadBe64 (in + 40);
    h.sequence = loadBe64 (in + 48);
    return h;
}

SubkeyCache::~SubkeyCache() { sodium_memzero (subkey, sizeof subkey); }

const std::uint8_t* SubkeyCache::subkeyFor (const std::uint8_t (&key)[kKeyBytes], const std::uint8_t* nonce)
{
    // Without the held flag, a first nonce whose prefix is all zeros would match the initial
    // prefix and get a subkey that was never derived.
    if (! held || std::memcmp (prefix, nonce, kPrefixBytes) != 0)
    {
        crypto_core_hchacha20 (subkey, nonce, key, nullptr);
        // Copied because the nonce points into a datagram buffer the caller may reuse.
        std::memcpy (prefix, nonce, kPrefixBytes);
        held = true;
    }
    return subkey;
}

std::size_t sealDatagram (const std::uint8_t (&key)[kKeyBytes], SubkeyCache& subkeys, std::size_t nonceOffset,
                          std::uint8_t* buffer, std::size_t payloadLength)
{
    // Returns before anything is written, so an oversized payload stays unencrypted in the buffer.
    if (payloadLength > kMaxSealedPayload)
        return 0;
    std::uint8_t* payload = buffer + kHeaderBytes;
    const std::uint8_t* nonce = buffer + nonceOffset;
    const Keystream stream (subkeys.subkeyFor (key, nonce), nonce, payloadLength);
    stream.apply (payload, payload);
    std::uint8_t tag[kTagBytes];
    stream.tag (buffer, payload, tag);
    // The buffer needs 16 bytes of room behind the payload; a 100-byte payload gives a datagram of
    // 172.
    std::memcpy (payload + payloadLength, tag, kTagBytes);
    return kMinDatagram + payloadLength;
}

bool openDatagram (const std::uint8_t (&key)[kKeyBytes], SubkeyCache& subkeys, std::size_t nonceOffset,
                   const std::uint8_t* datagram, std::size_t total, std::uint8_t* plaintext)
{
    // The lower bound keeps the subtraction below from wrapping, and the upper one keeps the
    // payload within the keystream's buffer.
    if (total < kMinDatagram || total > kMaxDatagram)
        return false;
    const auto n = total - kMinDatagram;
    const std::uint8_t* nonce = datagram + nonceOffset;
    const std::uint8_t* ciphertext = datagram + kHeaderBytes;
    const Keystream stream (subkeys.subkeyFor (key, nonce), nonce, n);
    std::uint8_t tag[kTagBytes];
    stream.tag (datagram, ciphertext, tag);
    // Compares in constant time, so the duration does not reveal how many tag bytes matched.
    const bool matches = crypto_verify_16 (tag, ciphertext + n) == 0;
    if (matches)
        stream.apply (ciphertext, plaintext);
    return matches;
}

} // namespace corvel
