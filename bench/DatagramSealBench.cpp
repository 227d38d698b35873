// Sealing and opening one audio datagram with the engine's functions against the same two
// libsodium calls made directly on the same bytes (the 56-byte header as associated data, the
// nonce from header bytes 24..47). Both run interleaved in one benchmark so that "ratio"
// (engine time / direct time) compares like with like. The engine keeps the stream's subkey
// from one datagram to the next, so it should come out below 1.
#include "corvel/support/MonotonicClock.h"
#include "packet/Datagram.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstring>

namespace {

using namespace corvel;
using test::monotonicNanos;

constexpr int kBatch = 64;

struct SealBench
{
    explicit SealBench (std::size_t payloadBytes) : payload (payloadBytes)
    {
        if (sodium_init() < 0)
            std::abort();
        for (std::size_t i = 0; i < kKeyBytes; ++i)
            key[i] = static_cast<std::uint8_t> (11 * i + 5);
        writeAudioHeader (datagram, { 1, 1, 120, 0x1234, 0x5678, 0x9abc, 0xdef0, 77, 77 * 120 });
        for (std::size_t i = 0; i < payload; ++i)
            datagram[kHeaderBytes + i] = static_cast<std::uint8_t> (i * 31);
    }

    void engine()
    {
        const std::size_t total = sealDatagram (key, sealSubkey, kAudioNonceOffset, datagram, payload);
        if (! openDatagram (key, openSubkey, kAudioNonceOffset, datagram, total, plaintext))
            std::abort();
    }

    void direct()
    {
        std::uint8_t* p = datagram + kHeaderBytes;
        const std::uint8_t* nonce = datagram + kAudioNonceOffset;
        crypto_aead_xchacha20poly1305_ietf_encrypt_detached (p, p + payload, nullptr, p, payload, datagram,
                                                             kHeaderBytes, nullptr, nonce, key);
        if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached (plaintext, nullptr, p, payload, p + payload,
                                                                 datagram, kHeaderBytes, nonce, key) != 0)
            std::abort();
    }

    const std::size_t payload;
    std::uint8_t key[kKeyBytes];
    SubkeyCache sealSubkey, openSubkey;
    std::uint8_t datagram[kMaxDatagram] {};
    std::uint8_t plaintext[kMaxSealedPayload];
};

template <typename Work>
double batchNs (Work&& work)
{
    const auto start = monotonicNanos();
    for (int i = 0; i < kBatch; ++i)
        work();
    return double (monotonicNanos() - start);
}

void BM_SealOpenAudioDatagram (benchmark::State& state)
{
    SealBench bench (static_cast<std::size_t> (state.range (0)));
    double engineNs = 0, directNs = 0;
    for (auto _ : state)
    {
        engineNs += batchNs ([&] { bench.engine(); });
        directNs += batchNs ([&] { bench.direct(); });
        benchmark::DoNotOptimize (bench.plaintext);
        benchmark::ClobberMemory();
    }
    const double rounds = static_cast<double> (state.iterations()) * kBatch;
    state.counters["engine_ns"] = engineNs / rounds;
    state.counters["sodium_ns"] = directNs / rounds;
    state.counters["ratio"] = engineNs / directNs;
    state.SetBytesProcessed (static_cast<std::int64_t> (rounds) * state.range (0) * 2);
}

// Payloads of an Opus frame, a mono and a stereo 16-bit PCM frame.
BENCHMARK (BM_SealOpenAudioDatagram)->Arg (40)->Arg (240)->Arg (480);

} // namespace
