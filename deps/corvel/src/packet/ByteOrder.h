/*
 * Moves 16-, 32- and 64-bit integers between host values and byte buffers, most significant byte
 * first. Working byte by byte makes the result independent of the host's byte order and the
 * pointer's alignment; the caller guarantees that 2, 4 or 8 bytes are there.
 */
#pragma once
// Big-endian field access for datagram headers and control records.
#include <cstdint>

namespace corvel {

inline void storeBe16 (std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t> (v >> 8);
    p[1] = static_cast<std::uint8_t> (v);
}

inline void storeBe32 (std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t> (v >> (24 - 8 * i));
}

inline void storeBe64 (std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t> (v >> (56 - 8 * i));
}

inline std::uint16_t loadBe16 (const std::uint8_t* p) { return static_cast<std::uint16_t> (p[0] << 8 | p[1]); }

inline std::uint32_t loadBe32 (const std::uint8_t* p)
{
    // Widening before the shift keeps a top byte of 0x80 or more out of int's sign bit.
    return std::uint32_t (p[0]) << 24 | std::uint32_t (p[1]) << 16 | std::uint32_t (p[2]) << 8 | p[3];
}

inline std::uint64_t loadBe64 (const std::uint8_t* p)
{
    return std::uint64_t (loadBe32 (p)) << 32 | loadBe32 (p + 4);
}

} // namespace corvel
