#pragma once
// A peer and the device on clocks `ppm` apart, each with blocks of `block` samples at 48000 Hz:
// the frames a peer block fills arrive together 0.2 to 1 ms after it ends, stamped when received,
// and each device block starts up to 0.3 ms late, both on one monotonic clock.
#include <cstddef>
#include <cstdint>
#include <random>

namespace corvel::test {

class TwoClocks
{
public:
    TwoClocks (std::size_t blockSamples, double ppm, double phase = 0.37)
        : block (double (blockSamples)), blockUs (block / 0.048), peerBlockUs (blockUs / (1.0 + ppm * 1e-6)),
          peerEnd (phase * blockUs), arrival (peerEnd + network (random))
    {
    }

    // The next device block: `arrive (sequence, receivedUs)` for each frame received before it
    // starts; returns when it starts.
    template <typename Arrive>
    std::uint64_t nextBlock (Arrive&& arrive)
    {
        const double start = double (blocks++) * blockUs + wake (random);
        for (; arrival <= start; peerEnd += peerBlockUs, arrival = peerEnd + network (random))
            for (const auto due = std::uint64_t (peerEnd / peerBlockUs * block / 120.0); sent < due; ++sent)
                arrive (sent, std::uint64_t (kEpochUs + arrival));
        return std::uint64_t (kEpochUs + start);
    }

    double seconds() const { return double (blocks) * blockUs / 1e6; }
    // The frames the peer has produced by `us` (a time nextBlock returned), parts of one included.
    double peerFramesAt (std::uint64_t us) const { return (double (us) - kEpochUs) / peerBlockUs * block / 120.0; }
    std::uint64_t framesSent() const { return sent; }

private:
    static constexpr double kEpochUs = 1e6;
    const double block, blockUs, peerBlockUs;
    std::mt19937 random { 7 };
    std::uniform_real_distribution<double> network { 200.0, 1000.0 }, wake { 0.0, 300.0 };
    double peerEnd, arrival;
    std::uint64_t blocks = 0, sent = 0;
};

} // namespace corvel::test
