#pragma once

#include <cstdint>

/** The byte order of every number on the wire. Pure functions; any thread, no allocation. */
namespace jamnet::bigEndian
{

/** The number in the first numBytes (1..8) bytes, most significant first. */
constexpr uint64_t read (const uint8_t* bytes, int numBytes) noexcept
{
    uint64_t value = 0;

    for (int i = 0; i < numBytes; ++i)
        value = (value << 8) | bytes[i];

    return value;
}

/** Writes the low numBytes (1..8) bytes of the value, most significant first. */
constexpr void write (uint8_t* bytes, uint64_t value, int numBytes) noexcept
{
    for (int i = numBytes - 1; i >= 0; --i, value >>= 8)
        bytes[i] = uint8_t (value);
}

} // namespace jamnet::bigEndian
