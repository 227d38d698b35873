#pragma once
// Room key, room id and peer ids that every member of a room derives alike from the jam server's
// group name (room), group password (secret) and AOO user names, without exchanging them.
// Room key = HKDF-SHA256 (salt, secret, info prefix + room), one block; id = first 8 bytes of
// SHA-256 (label, 0x00, name) big-endian, 0 replaced by 1. Pure; any thread.
#include <cstddef>
#include <cstdint>

namespace corvel {

enum class IdLabel { room, peer };

void deriveRoomKey (const std::uint8_t* room, std::size_t roomLength,
                    const std::uint8_t* secret, std::size_t secretLength, std::uint8_t (&key)[32]);

std::uint64_t deriveId (IdLabel label, const std::uint8_t* name, std::size_t length);

} // namespace corvel
