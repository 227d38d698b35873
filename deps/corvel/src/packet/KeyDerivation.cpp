/*
 * Turns raw name and password bytes into a room key through two chained HMAC-SHA256 passes, and
 * into 64-bit ids through one labelled SHA-256. The two paths share only the fixed texts and keep
 * nothing between calls. The bytes are used as given, with no case folding or normalisation, so
 * members must pass identical bytes to arrive at the same results.
 */
#include "packet/KeyDerivation.h"
#include "packet/ByteOrder.h"

#include <sodium.h>

namespace corvel {
namespace {

// Fixed texts shared by every engine that is to join the same rooms.
constexpr char kKeySalt[] = "corvel-v1";
constexpr char kKeyInfoPrefix[] = "room-key:";
constexpr char kRoomLabel[] = "corvel-room-id";
constexpr char kPeerLabel[] = "corvel-peer-id";
constexpr std::size_t kLabelLength = 14; // bytes of each label, without the terminator
// sizeof counts the terminator, which is never hashed: 9 bytes of text here, 14 in each label.
static_assert (sizeof kKeySalt == 10 && sizeof kKeyInfoPrefix == 10);
static_assert (sizeof kRoomLabel == kLabelLength + 1 && sizeof kPeerLabel == kLabelLength + 1);

const auto* bytes (const char* s) { return reinterpret_cast<const unsigned char*> (s); }

} // namespace

void deriveRoomKey (const std::uint8_t* room, std::size_t roomLength,
                    const std::uint8_t* secret, std::size_t secretLength, std::uint8_t (&key)[32])
{
    crypto_auth_hmacsha256_state state;
    std::uint8_t prk[crypto_auth_hmacsha256_BYTES];

    // Extract step: the salt is the HMAC key and the secret is the message.
    crypto_auth_hmacsha256_init (&state, bytes (kKeySalt), sizeof kKeySalt - 1);
    crypto_auth_hmacsha256_update (&state, secret, secretLength);
    crypto_auth_hmacsha256_final (&state, prk);

    // Expand step: one HMAC output fills the 32-byte key, so block 1 is the only one.
    const std::uint8_t blockIndex = 0x01;
    crypto_auth_hmacsha256_init (&state, prk, sizeof prk);
    crypto_auth_hmacsha256_update (&state, bytes (kKeyInfoPrefix), sizeof kKeyInfoPrefix - 1);
    crypto_auth_hmacsha256_update (&state, room, roomLength);
    crypto_auth_hmacsha256_update (&state, &blockIndex, 1);
    crypto_auth_hmacsha256_final (&state, key);

    // A plain memset of locals that are not read again could be optimised away; sodium_memzero is
    // not.
    sodium_memzero (prk, sizeof prk);
    sodium_memzero (&state, sizeof state);
}

std::uint64_t deriveId (IdLabel label, const std::uint8_t* name, std::size_t length)
{
    // The label keeps a room and a peer of the same name from hashing the same input.
    const char* text = label == IdLabel::room ? kRoomLabel : kPeerLabel;
    const std::uint8_t separator = 0x00;
    crypto_hash_sha256_state state;
    std::uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_init (&state);
    crypto_hash_sha256_update (&state, bytes (text), kLabelLength);
    crypto_hash_sha256_update (&state, &separator, 1);
    crypto_hash_sha256_update (&state, name, length);
    crypto_hash_sha256_final (&state, digest);

    const std::uint64_t id = loadBe64 (digest);
    return id == 0 ? 1 : id;
}

} // namespace corvel
