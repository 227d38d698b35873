#pragma once
// Random generator of the send side: the ChaCha block function with 12 rounds, keyed with a
// 32-byte seed, stream number 0 and a 64-bit block counter from 0. Output words are consumed in
// order as 32-bit values; a 64-bit value is two consecutive words, the first one low.
// One thread at a time; drawing never allocates or calls the system.
#include <cstddef>
#include <cstdint>

namespace corvel {

// One ChaCha block: `rounds` rounds (even) over `input`, plus the input, into `output`.
void chachaBlock (const std::uint32_t input[16], std::uint32_t output[16], int rounds);

class ChaCha12Rng
{
public:
    static constexpr std::size_t kSeedBytes = 32;

    explicit ChaCha12Rng (const std::uint8_t (&seed)[kSeedBytes]);
    ~ChaCha12Rng();

    ChaCha12Rng (const ChaCha12Rng&) = delete;
    ChaCha12Rng& operator= (const ChaCha12Rng&) = delete;

    // Seeds from the operating system's random source; a failing source ends the process
    // with a message naming the cause, so no generator ever runs unseeded.
    static void systemSeed (std::uint8_t (&seed)[kSeedBytes]);

    std::uint32_t nextU32();
    std::uint64_t nextU64();

private:
    void refill();

    std::uint32_t state[16];
    std::uint32_t block[16];
    std::size_t used = 16; // words of `block` already handed out
};

} // namespace corvel
