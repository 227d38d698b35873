/*
 * Checks the ChaCha block function against libsodium at 20 rounds, then uses that same function at
 * 12 rounds to predict what the generator draws. Both tests build the state by hand from one fixed
 * seed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sodium.h>

#include "net/ChaCha12Rng.h"

namespace corvel {
namespace {

struct Seeded
{
    std::uint8_t seed[32];
    std::uint32_t state[16];

    Seeded()
    {
        for (int i = 0; i < 32; ++i)
            seed[i] = static_cast<std::uint8_t> (i * 7 + 1);
        const std::uint32_t constants[4] = { 0x61707865, 0x3320646e, 0x79622d32, 0x6b206574 };
        std::memcpy (state, constants, sizeof constants);
        std::memcpy (state + 4, seed, 32); // little-endian host
        // Word 12 is the block counter, which the tests set to 1 for the second block; the zeros
        // after it match the zero nonce given to libsodium.
        state[12] = state[13] = state[14] = state[15] = 0;
    }
};

TEST (ChaChaBlock, TwentyRoundsMatchTheReferenceStream)
{
    Seeded s;
    std::uint8_t reference[128];
    const std::uint8_t nonce[8] = {};
    ASSERT_EQ (crypto_stream_chacha20 (reference, sizeof reference, nonce, s.seed), 0);

    std::uint32_t out[32];
    chachaBlock (s.state, out, 20);
    s.state[12] = 1;
    // One block is 16 words, so the second fills the other half of the 128 bytes compared.
    chachaBlock (s.state, out + 16, 20);
    EXPECT_EQ (std::memcmp (out, reference, sizeof reference), 0);
}

TEST (ChaCha12Rng, DrawsTwelveRoundWordsInOrderLowWordFirst)
{
    Seeded s;
    std::uint32_t first[16], second[16];
    chachaBlock (s.state, first, 12);
    s.state[12] = 1;
    chachaBlock (s.state, second, 12);

    ChaCha12Rng rng (s.seed);
    EXPECT_EQ (rng.nextU64(), first[0] | std::uint64_t (first[1]) << 32);
    // Stops after word 14, leaving one word in the block so that the next 64-bit draw has to
    // straddle two blocks.
    for (int i = 2; i < 15; ++i)
        EXPECT_EQ (rng.nextU32(), first[i]);
    EXPECT_EQ (rng.nextU64(), first[15] | std::uint64_t (second[0]) << 32); // crosses into block 1
    EXPECT_EQ (rng.nextU32(), second[1]);
}

TEST (ChaCha12Rng, SystemSeedsDiffer)
{
    std::uint8_t a[32], b[32];
    ChaCha12Rng::systemSeed (a);
    ChaCha12Rng::systemSeed (b);
    EXPECT_NE (std::memcmp (a, b, 32), 0);
}

} // namespace
} // namespace corvel
