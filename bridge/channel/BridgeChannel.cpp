/*
 * Settles the channel's name, sets up and checks the header of the shared memory, and keeps the
 * histograms of processing times. Whichever creator first moves the header's state from 0 to 1
 * fills it in and publishes it as 2; others wait for that before they compare magic, version and
 * size. A mapping receives its memory pointer only after all checks have passed. Values read from
 * the shared memory are treated as possibly written by another process or version.
 */
#include "bridge/channel/BridgeChannel.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
#endif

namespace ravu::bridge
{
namespace
{
    constexpr const char* defaultChannelName = "ravubrg";
    // Upper bounds, each exclusive: a time of exactly 100 µs belongs to the bucket that ends at
    // 200. The last bucket has no bound, hence one entry fewer than buckets.
    constexpr int64_t bucketBoundsMicros[histogramBuckets - 1] = { 50, 100, 200, 300, 500, 750, 1000,
                                                                   1500, 2000, 3000, 5000, 10000 };
    constexpr int readyWaitRounds = 1000;

    const char* environmentName() noexcept
    {
        const char* value = std::getenv ("RAVU_BRIDGE_NAME");
        // A variable that is set but empty counts as not set, so it is not reported as refused
        // either.
        return value != nullptr && *value != 0 ? value : nullptr;
    }

    std::string formatError (uint32_t version)
    {
        return "공유 메모리 형식이 다름 (version " + std::to_string (version) + ")";
    }
}

bool isValidChannelName (std::string_view name) noexcept
{
    if (name.empty())
        return false;

    // Only these ASCII characters pass, so a slash, a space or any byte of a multi-byte character
    // refuses the whole name.
    for (const char c : name)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || c == '.' || c == '_' || c == '-';
        if (! ok)
            return false;
    }

    return true;
}

std::string channelName()
{
    const char* value = environmentName();
    // An unusable name falls back to the default without an error; refusedChannelName() returns it
    // so that the caller can report it.
    return value != nullptr && isValidChannelName (value) ? std::string (value) : std::string (defaultChannelName);
}

std::string refusedChannelName()
{
    const char* value = environmentName();
    return value != nullptr && ! isValidChannelName (value) ? std::string (value) : std::string();
}

void timeHistogramAdd (TimeHistogram& histogram, int64_t ns) noexcept
{
    const int64_t micros = ns / 1000;
    int bucket = 0;

    while (bucket < histogramBuckets - 1 && bucketBoundsMicros[bucket] <= micros)
        ++bucket;

    histogram.buckets[bucket].fetch_add (1);

    if (ns > histogram.maximum.load())
        histogram.maximum.store (ns);
}

// Gives the upper bound in microseconds of the bucket where the percentile falls, so the result is
// rounded up. With 90 times under 50 µs and 10 between 100 and 200, the 95th percentile needs a
// sum of 95, reached in the third bucket: 200. An empty histogram gives -1.
double timeHistogramPercentile (const TimeHistogram& histogram, double percent) noexcept
{
    // Summed as doubles, a negative count as none: the other process may have written anything.
    const auto count = [] (const std::atomic<int64_t>& bucket) { return double (std::max<int64_t> (bucket.load(), 0)); };
    double total = 0.0;
    for (const auto& bucket : histogram.buckets)
        total += count (bucket);

    if (total == 0.0)
        return -1.0;

    const double target = total * percent / 100.0;
    double running = 0.0;

    for (int i = 0; i < histogramBuckets - 1; ++i)
    {
        running += count (histogram.buckets[i]);
        if (running >= target)
            return double (bucketBoundsMicros[i]);
    }

    // Only the open last bucket is left, so the largest recorded time stands in for its bound.
    return double (histogram.maximum.load()) / 1000.0;
}

void timeHistogramReset (TimeHistogram& histogram) noexcept
{
    for (auto& bucket : histogram.buckets)
        bucket.exchange (0);

    histogram.maximum.exchange (0);
}

bool checkHeader (ChannelMapping& mapping, BridgeMemory* view, size_t mappedSize, bool creator)
{
    auto fail = [&mapping] (int result, std::string text)
    {
        mapping.result = result;
        mapping.error = std::move (text);
        return false;
    };

    // A view too small for this layout may still carry a readable magic, which tells another
    // version's channel from a plain failure.
    const bool magicReadable = view != nullptr && mappedSize >= 20;

    if (view == nullptr || mappedSize < channelSize)
        return fail (magicReadable && view->header.magic.load() == channelMagic ? channelOtherVersion : channelFailed,
                     "공유 메모리 크기가 다름");

    auto& header = view->header;

    if (creator)
    {
        uint32_t expected = 0;
        // Only one creator can win this exchange, so the fields are filled in once; an existing
        // header is left as it is and only checked.
        if (header.state.compare_exchange_strong (expected, 1))
        {
            header.magic.store (channelMagic);
            header.version.store (channelVersion);
            header.size.store (channelSize);
            header.abandoned.exchange (0);
            // Stored last with release order: whoever reads 2 also sees the fields above.
            header.state.store (2, std::memory_order_release);
        }
    }

    // Waits about 0.1 s at least (1000 rounds of 100 µs) for a creator that is still filling in
    // the header. The limit keeps one that died in state 1 from blocking the caller forever.
    for (int round = 0; round < readyWaitRounds && header.state.load (std::memory_order_acquire) == 1; ++round)
        std::this_thread::sleep_until (std::chrono::steady_clock::now() + std::chrono::microseconds (100));

    const uint32_t magic = header.magic.load();
    const uint32_t version = header.version.load();

    if (header.state.load (std::memory_order_acquire) != 2)
        return fail (magic == channelMagic && version != channelVersion ? channelOtherVersion : channelFailed,
                     formatError (version));

    if (magic != channelMagic)
        return fail (channelFailed, formatError (version));

    if (version != channelVersion)
        return fail (channelOtherVersion, formatError (version));

    if (header.size.load() != channelSize)
        return fail (channelFailed, formatError (version));

    if (header.abandoned.load() != 0)
        return fail (channelAbandoned, "새 버전의 앱이 이 통로를 버림");

    mapping.result = channelOk;
    mapping.error.clear();
    mapping.memory = view;
    return true;
}

int64_t newOwnerToken() noexcept
{
    std::random_device device;
    const uint64_t first = device();
    const uint64_t second = device();
    const auto token = int64_t (((first << 32) | (second & 0xffffffffu)) ^ uint64_t (monotonicNanos()));
    // Zero marks a channel without an owner, so it must not be handed out as a token.
    return token == 0 ? 1 : token;
}

void cpuRelax() noexcept
{
   #if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
   #else
    // Emits no instruction; it only keeps the compiler from moving memory accesses across this
    // point.
    std::atomic_signal_fence (std::memory_order_seq_cst);
   #endif
}

} // namespace ravu::bridge
