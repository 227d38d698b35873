#pragma once
// Engine datagrams on the wire: a 56-byte clear header (authenticated as associated data), the
// payload sealed with XChaCha20-Poly1305 under the room key, and a 16-byte tag; 1200 bytes at
// most. Audio datagrams ("KTR2") take their nonce from header bytes 24..47 (stream id and
// sequence), control datagrams ("KTC1") from bytes 32..55 (instance id and sequence).
// All functions are pure or work in caller buffers; none allocates. Any thread.
#include <cstddef>
#include <cstdint>

#include "rt/buffer/RingRecords.h"

namespace corvel {

constexpr std::size_t kHeaderBytes = 56;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kNonceBytes = 24;
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kMinDatagram = kHeaderBytes + kTagBytes; // 72: an empty payload
constexpr std::size_t kMaxDatagram = 1200;
constexpr std::size_t kMaxSealedPayload = kMaxDatagram - kMinDatagram; // 1128
constexpr std::size_t kAudioNonceOffset = 24;
constexpr std::size_t kControlNonceOffset = 32;
constexpr std::uint8_t kControlProtocol = 1;

// The format byte of audio headers and hello records.
constexpr std::uint8_t kFormatPcm16 = 1;
constexpr std::uint8_t kFormatOpus = 2;

constexpr std::uint8_t wireFormat (bool opus) { return opus ? kFormatOpus : kFormatPcm16; }
constexpr bool isWireFormat (std::uint8_t f) { return f == kFormatPcm16 || f == kFormatOpus; }

// What the receive thread does with an incoming UDP datagram.
enum class DatagramKind : std::uint32_t
{
    foreign = 0,    // dropped
    audio = 1,      // engine audio datagram
    control = 2,    // engine control datagram
    aoo = 3,        // AOO message for the AOO client
    aooPeer = 4,    // AOO source or sink message: noted as the peer's presence
    oscBundle = 5,  // for the AOO client
    otherFamily = 6 // the AOO client's other message family: noted as presence
};

DatagramKind classifyDatagram (const std::uint8_t* data, std::size_t length);

struct AudioHeader
{
    std::uint8_t format = kFormatPcm16;
    std::uint8_t channels = 1;
    std::uint16_t frameLength = kFrameSamples;
    std::uint64_t roomId = 0;
    std::uint64_t senderId = 0;
    std::uint64_t streamSecond = 0; // bytes 24..31
    std::uint64_t streamFirst = 0;  // bytes 32..39
    std::uint64_t sequence = 0;
    std::uint64_t samplePosition = 0; // sequence x 120
};

struct ControlHeader
{
    std::uint8_t protocol = kControlProtocol;
    std::uint64_t roomId = 0;
    std::uint64_t senderId = 0;
    std::uint64_t destinationId = 0;
    std::uint64_t instanceSecond = 0; // bytes 32..39
    std::uint64_t instanceFirst = 0;  // bytes 40..47
    std::uint64_t sequence = 0;
};

void writeAudioHeader (std::uint8_t* out, const AudioHeader& h);
AudioHeader readAudioHeader (const std::uint8_t* in);
void writeControlHeader (std::uint8_t* out, const ControlHeader& h);
ControlHeader readControlHeader (const std::uint8_t* in);

// XChaCha20's subkey of one room key for one nonce prefix (the nonce's first 16 bytes). The prefix
// is a stream's or an instance's id, the same in every datagram of it, so a kept subkey spares
// each datagram its own derivation. Used with one room key for its whole life; wiped on
// destruction.
class SubkeyCache
{
public:
    SubkeyCache() = default;
    ~SubkeyCache();
    SubkeyCache (const SubkeyCache&) = delete;
    SubkeyCache& operator= (const SubkeyCache&) = delete;

    // The subkey for the nonce's prefix, derived again only when the prefix is not the last one.
    const std::uint8_t* subkeyFor (const std::uint8_t (&key)[kKeyBytes], const std::uint8_t* nonce);

private:
    static constexpr std::size_t kPrefixBytes = 16;

    bool held = false;
    std::uint8_t prefix[kPrefixBytes] {};
    std::uint8_t subkey[kKeyBytes] {};
};

// Encrypts the `payloadLength` bytes behind the header of `buffer` in place and appends the tag;
// returns the datagram's total length, or 0 when the payload is larger than a datagram allows.
std::size_t sealDatagram (const std::uint8_t (&key)[kKeyBytes], SubkeyCache& subkeys, std::size_t nonceOffset,
                          std::uint8_t* buffer, std::size_t payloadLength);

// Verifies the tag over header and ciphertext of `datagram` (at least 72 bytes) and, only when it
// matches, writes the plaintext (total - 72 bytes) to `plaintext`. The datagram is never
// modified, and a failure leaves `plaintext` as it was.
bool openDatagram (const std::uint8_t (&key)[kKeyBytes], SubkeyCache& subkeys, std::size_t nonceOffset,
                   const std::uint8_t* datagram, std::size_t total, std::uint8_t* plaintext);

} // namespace corvel
