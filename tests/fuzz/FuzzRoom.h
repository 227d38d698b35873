#pragma once
// The room of the fuzzed engine and of the peer whose datagrams seed its corpus: one key, one
// room id, the fuzzed engine's own peer id and the peer's, and sealing as that peer does it.
// Both programs build their engines from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sodium.h>

#include "corvel.h"
#include "corvel/support/EngineConfig.h"

namespace corvel::fuzz {

constexpr std::uint64_t kRoomId = 0x52f1c3a7d9e04b68ull;
constexpr std::uint64_t kOwnId = 0x1d2c3b4a59687706ull;   // the fuzzed engine
constexpr std::uint64_t kPeerId = 0x6e5f4d3c2b1a0998ull;  // the seeding peer, the fuzzed slot's peer
constexpr std::uint64_t kStartUs = 1000000000000ull;      // the clock at the start of every input
constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kBlock = 120;

constexpr std::size_t kHeaderBytes = 56;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kAudioNonceOffset = 24;
constexpr std::size_t kControlNonceOffset = 32;

inline CorvelConfig roomConfig (std::uint64_t ownId, std::uint32_t format, std::uint32_t channels)
{
    CorvelConfig c = corvel::test::engineConfig (kRoomId, ownId, kRate);
    for (std::uint32_t i = 0; i < CORVEL_KEYBYTES; ++i)
        c.key[i] = static_cast<std::uint8_t> (0xa5 ^ (7 * i));
    c.format = format;
    c.channels = channels;
    return c;
}

inline CorvelHandles createEngine (const CorvelConfig& config)
{
    CorvelHandles h {};
    if (corvel_engine_create (&config, &h) != CORVEL_OK)
        std::abort();
    return h;
}

// Seals the `plainLength` bytes behind the header in place and appends the tag, as a peer does.
inline void peerSeal (const std::uint8_t* key, std::size_t nonceOffset, std::uint8_t* datagram, std::size_t plainLength)
{
    std::uint8_t* p = datagram + kHeaderBytes;
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached (p, p + plainLength, nullptr, p, plainLength, datagram,
                                                         kHeaderBytes, nullptr, datagram + nonceOffset, key);
}

// Opens a datagram of `length` bytes into header and plaintext; false when it is not authentic.
inline bool peerOpen (const std::uint8_t* key, std::size_t nonceOffset, const std::uint8_t* datagram, std::size_t length,
                  std::uint8_t* headerAndPlain)
{
    if (length < kHeaderBytes + kTagBytes)
        return false;
    const std::size_t n = length - kHeaderBytes - kTagBytes;
    std::memcpy (headerAndPlain, datagram, kHeaderBytes);
    return crypto_aead_xchacha20poly1305_ietf_decrypt_detached (headerAndPlain + kHeaderBytes, nullptr,
                                                                datagram + kHeaderBytes, n, datagram + kHeaderBytes + n,
                                                                datagram, kHeaderBytes, datagram + nonceOffset, key) == 0;
}

} // namespace corvel::fuzz
