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
    std::uint8_t bytes[crypto_aead_chacha20poly1305_ietf_NPUBBYTES] {};

    explicit IetfNonce (const std::uint8_t* nonce) { std::memcpy (bytes + 4, nonce + 16, 8); }
};

} // namespace

DatagramKind classifyDatagram (const std::uint8_t* data, std::size_t length)
{
    if ((data == nullptr && length > 0) || length < 4)
        return DatagramKind::foreign;
    if (std::memcmp (data, "KTR2", 4) == 0)
        return DatagramKind::audio;
    if (std::memcmp (data, "KTC1", 4) == 0)
        return DatagramKind::control;
    if (startsWith (data, length, "/aoo/src/", 9) || startsWith (data, length, "/aoo/sink/", 10))
        return DatagramKind::aooPeer;
    if ((length == 4 && std::memcmp (data, "/aoo", 4) == 0) || startsWith (data, length, "/aoo/", 5))
        return DatagramKind::aoo;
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
    if (! held || std::memcmp (prefix, nonce, kPrefixBytes) != 0)
    {
        crypto_core_hchacha20 (subkey, nonce, key, nullptr);
        std::memcpy (prefix, nonce, kPrefixBytes);
        held = true;
    }
    return subkey;
}

std::size_t sealDatagram (const std::uint8_t (&key)[kKeyBytes], SubkeyCache& subkeys, std::size_t nonceOffset,
                          std::uint8_t* buffer, std::size_t payloadLength)
{
    if (payloadLength > kMaxSealedPayload)
        return 0;
    std::uint8_t* payload = buffer + kHeaderBytes;
    const std::uint8_t* nonce = buffer + nonceOffset;
    const IetfNonce ietf (nonce);
    if (crypto_aead_chacha20poly1305_ietf_encrypt_detached (payload, payload + payloadLength, nullptr,
                                                            payload, payloadLength, buffer, kHeaderBytes,
                                                            nullptr, ietf.bytes, subkeys.subkeyFor (key, nonce)) != 0)
        return 0;
    return kMinDatagram + payloadLength;
}

bool openDatagram (const std::uint8_t (&key)[kKeyBytes], SubkeyCache& subkeys, std::size_t nonceOffset,
                   const std::uint8_t* datagram, std::size_t total, std::uint8_t* plaintext)
{
    if (total < kMinDatagram || total > kMaxDatagram)
        return false;
    const auto n = total - kMinDatagram;
    const std::uint8_t* nonce = datagram + nonceOffset;
    const IetfNonce ietf (nonce);
    return crypto_aead_chacha20poly1305_ietf_decrypt_detached (plaintext, nullptr, datagram + kHeaderBytes, n,
                                                               datagram + kHeaderBytes + n, datagram, kHeaderBytes,
                                                               ietf.bytes, subkeys.subkeyFor (key, nonce)) == 0;
}

} // namespace corvel
