/*
 * Expands a seed into a stream of words by running the ChaCha block over a 16-word state and
 * stepping its counter after each block. Draws use up the finished block word by word and refill
 * it when all 16 are gone, so no block is computed before the first draw. State and block are
 * wiped at the end because either one reveals output.
 */
#include "net/ChaCha12Rng.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sodium/utils.h>
#include <sys/random.h>

namespace corvel {
namespace {

constexpr std::uint32_t rotl (std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline void quarter (std::uint32_t* x, int a, int b, int c, int d)
{
    x[a] += x[b]; x[d] = rotl (x[d] ^ x[a], 16);
    x[c] += x[d]; x[b] = rotl (x[b] ^ x[c], 12);
    x[a] += x[b]; x[d] = rotl (x[d] ^ x[a], 8);
    x[c] += x[d]; x[b] = rotl (x[b] ^ x[c], 7);
}

std::uint32_t loadLe32 (const std::uint8_t* p)
{
    return std::uint32_t (p[0]) | std::uint32_t (p[1]) << 8 | std::uint32_t (p[2]) << 16 | std::uint32_t (p[3]) << 24;
}

} // namespace

void chachaBlock (const std::uint32_t input[16], std::uint32_t output[16], int rounds)
{
    std::uint32_t x[16];
    std::memcpy (x, input, sizeof x);
    for (int r = 0; r < rounds; r += 2)
    {
        // Each pass makes two rounds, the four columns and then the four diagonals, so 12 rounds
        // take six passes.
        quarter (x, 0, 4, 8, 12);
        quarter (x, 1, 5, 9, 13);
        quarter (x, 2, 6, 10, 14);
        quarter (x, 3, 7, 11, 15);
        quarter (x, 0, 5, 10, 15);
        quarter (x, 1, 6, 11, 12);
        quarter (x, 2, 7, 8, 13);
        quarter (x, 3, 4, 9, 14);
    }
    // The rounds alone could be run backwards; adding the input keeps the output from giving away
    // the key.
    for (int i = 0; i < 16; ++i)
        output[i] = x[i] + input[i];
    sodium_memzero (x, sizeof x);
}

ChaCha12Rng::ChaCha12Rng (const std::uint8_t (&seed)[kSeedBytes])
{
    state[0] = 0x61707865; // "expand 32-byte k"
    state[1] = 0x3320646e;
    state[2] = 0x79622d32;
    state[3] = 0x6b206574;
    for (int i = 0; i < 8; ++i)
        state[4 + i] = loadLe32 (seed + 4 * i);
    state[12] = state[13] = 0; // block counter
    state[14] = state[15] = 0; // stream number
}

ChaCha12Rng::~ChaCha12Rng()
{
    sodium_memzero (state, sizeof state);
    sodium_memzero (block, sizeof block);
}

void ChaCha12Rng::systemSeed (std::uint8_t (&seed)[kSeedBytes])
{
    std::size_t got = 0;
    while (got < kSeedBytes)
    {
        const auto n = getrandom (seed + got, kSeedBytes - got, 0);
        // An interrupted call delivered nothing and is repeated, while a short read counts towards
        // got and the loop fetches the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            std::fprintf (stderr, "corvel: the system random source failed: %s\n", n < 0 ? std::strerror (errno) : "no data");
            std::abort();
        }
        got += static_cast<std::size_t> (n);
    }
}

void ChaCha12Rng::refill()
{
    chachaBlock (state, block, 12);
    // When the low word wraps to 0, the carry goes into the high one.
    if (++state[12] == 0)
        ++state[13];
    used = 0;
}

std::uint32_t ChaCha12Rng::nextU32()
{
    if (used == 16)
        refill();
    return block[used++];
}

std::uint64_t ChaCha12Rng::nextU64()
{
    // The first draw has its own statement because the operands of a single expression have no
    // fixed order.
    const std::uint64_t low = nextU32();
    return low | std::uint64_t (nextU32()) << 32;
}

} // namespace corvel
