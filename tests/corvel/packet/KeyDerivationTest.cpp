/*
 * Pins deriveRoomKey and deriveId to fixed results, so a change that would give another key or
 * identifier for the same bytes fails here. Texts go in as a pointer and a byte count, and keys
 * come back as 32 bytes that are compared as hex text. A room's identifier is derived from its
 * name alone, while its key takes the secret as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "packet/KeyDerivation.h"

namespace corvel {
namespace {

const auto* u8 (const std::string& s) { return reinterpret_cast<const std::uint8_t*> (s.data()); }

std::string hex (const std::uint8_t (&key)[32])
{
    // High half first, so the byte 0xa6 gives "a6" and a key gives 64 lower-case digits.
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : key)
        out += { digits[b >> 4], digits[b & 15] };
    return out;
}

TEST (KeyDerivation, RoomKeysAndIdsMatchReferenceVectors)
{
    // The first two names differ only in the case of one letter and must give different results:
    // names are not folded.
    const struct { std::string room, secret, key; std::uint64_t roomId; } cases[] = {
        { "jam-42", "hunter2", "a6962f52baa2f048dad2b59608e55e22ef8b6c1d5d90cd6f78fd0b46740d2b99", 0xdc430f8f622a2c8eull },
        { "Jam-42", "hunter2", "49af92b5e039e1bb3787b8871413359a06303c11528e661722f9f0e3b72d0ae1", 0x44062ce12457695eull },
        { "", "", "8869b17b52064b0bd0591fdc2bd4f0435970f0749afc64ff5182da3fc17b39bf", 0x7acce63dd55a1231ull },
        { "합주실", "비밀", "9ba5418c35dc972c2801fe275170b374c867e5db25ed41d68527e9b6ab5bdde4", 0x1f1dcd228b02fb53ull },
    };
    for (const auto& c : cases)
    {
        std::uint8_t key[32];
        deriveRoomKey (u8 (c.room), c.room.size(), u8 (c.secret), c.secret.size(), key);
        EXPECT_EQ (hex (key), c.key) << c.room;
        EXPECT_EQ (deriveId (IdLabel::room, u8 (c.room), c.room.size()), c.roomId) << c.room;
    }
}

TEST (KeyDerivation, PeerIdsMatchReferenceVectors)
{
    const struct { std::string name; std::uint64_t id; } cases[] = {
        { "", 0xfc520825d57d23c3ull },
        { "alice", 0x931e2759d840018dull },
        { "민수", 0x8b30a59edb1729ebull },
    };
    for (const auto& c : cases)
        EXPECT_EQ (deriveId (IdLabel::peer, u8 (c.name), c.name.size()), c.id) << c.name;
    // A null pointer with length 0 must give the same identifier as the empty string.
    EXPECT_EQ (deriveId (IdLabel::peer, nullptr, 0), 0xfc520825d57d23c3ull);
}

} // namespace
} // namespace corvel
