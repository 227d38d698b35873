#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "corvel.h"
#include "corvel/support/EngineConfig.h"
#include "corvel/support/RoomFloor.h"

// Two engine instances in one room exchange audio through each other's datagrams over a
// simulated network with a virtual clock; A plays a two-tone signal, B listens.
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kStartUs = 1000000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLeftAmplitude = 0.5;
constexpr double kRightAmplitude = 0.25;
constexpr double kToneHz = 440.0;
constexpr double kCentreGain = 0.596; // a mono peer at pan 0 reaches each side with this gain

struct Impairment
{
    double loss = 0;
    double duplication = 0;
    uint64_t jitterUs = 0; // extra random delay; reorders datagrams
};

// One direction of the network: datagrams wait for their delivery time.
struct Link
{
    uint64_t baseUs = 10000;
    Impairment impairment;
    std::mt19937 random { 7 };
    std::multimap<uint64_t, Bytes> inFlight;
    bool capture = false;
    std::vector<Bytes> captured; // audio datagrams sent while capture is on, as an eavesdropper keeps them

    void send (const uint8_t* data, int32_t length, uint64_t now)
    {
        if (capture && corvel_classify_datagram (data, size_t (length)) == CORVEL_KIND_AUDIO)
            captured.emplace_back (data, data + length);
        std::uniform_real_distribution<double> unit (0.0, 1.0);
        const int copies = unit (random) < impairment.loss ? 0 : unit (random) < impairment.duplication ? 2 : 1;
        for (int i = 0; i < copies; ++i)
        {
            const auto extra = impairment.jitterUs == 0 ? 0 : std::uniform_int_distribution<uint64_t> (0, impairment.jitterUs) (random);
            inFlight.emplace (now + baseUs + extra, Bytes (data, data + length));
        }
    }
};

struct Peer
{
    CorvelHandles h {};
    uint64_t id = 0;
    uint32_t slot = 0;
    uint32_t rate = 0;
    uint32_t block = 0;
    std::vector<float> in[2], out[2];
    std::vector<float> heard[2]; // everything written to the outputs

    Peer (const std::string& name, uint32_t format, uint32_t channels, uint32_t deviceRate, uint32_t deviceBlock)
        : rate (deviceRate), block (deviceBlock)
    {
        CorvelConfig c = corvel::test::engineConfig (0, 0, rate, block);
        EXPECT_EQ (corvel_derive_session ("jam-7", 5, "pw", 2, name.data(), name.size(), c.key, &c.room_id, &c.peer_id), 0);
        id = c.peer_id;
        c.format = format;
        c.channels = channels;
        EXPECT_EQ (corvel_engine_create (&c, &h), 0);
        for (auto* v : { &in[0], &in[1], &out[0], &out[1] })
            v->assign (block, 0.0f);
    }

    ~Peer() { corvel_engine_destroy (&h); }

    void listenTo (const Peer& other, uint32_t latencyFrames = 4, uint32_t mode = CORVEL_BUFFER_ADAPTIVE)
    {
        uint32_t generation = 0;
        ASSERT_EQ (corvel_control_open_slot (h.control, other.id, latencyFrames, mode, &slot, &generation), 0);
    }

    // One device block; `toneFrom` is the first sample index of the tone (none when negative),
    // or of a single click when `click` is set.
    void process (uint64_t firstSample, int64_t toneFrom, bool click = false)
    {
        for (uint32_t i = 0; i < block; ++i)
        {
            const auto n = static_cast<int64_t> (firstSample + i);
            const double phase = 2.0 * kPi * kToneHz * double (n - toneFrom) / rate;
            const bool on = toneFrom >= 0 && (click ? n == toneFrom : n >= toneFrom);
            in[0][i] = on ? float (click ? kLeftAmplitude : kLeftAmplitude * std::sin (phase)) : 0.0f;
            in[1][i] = on ? float (click ? kRightAmplitude : kRightAmplitude * std::sin (phase)) : 0.0f;
        }
        play();
    }

    // One device block on the inputs as they stand; startUs: when it began, 0 for no clock.
    void play (uint64_t startUs = 0)
    {
        const float* inputs[2] = { in[0].data(), in[1].data() };
        float* outputs[2] = { out[0].data(), out[1].data() };
        corvel_audio_process_at (h.audio, inputs, 2, nullptr, outputs, 2, block, startUs);
        for (int c = 0; c < 2; ++c)
            heard[c].insert (heard[c].end(), out[c].begin(), out[c].end());
    }

    void sendAll (Link& link, uint64_t now)
    {
        uint8_t buffer[CORVEL_DATAGRAM_MAX];
        uint32_t mask = 0;
        for (int32_t n; (n = corvel_sender_poll (h.send, now, buffer, sizeof buffer, &mask)) > 0;)
            link.send (buffer, n, now);
    }

    void receiveDue (Link& link, uint64_t now)
    {
        while (! link.inFlight.empty() && link.inFlight.begin()->first <= now)
        {
            const uint64_t arrived = link.inFlight.begin()->first;
            const Bytes d = std::move (link.inFlight.begin()->second);
            link.inFlight.erase (link.inFlight.begin());
            EXPECT_EQ (corvel_classify_datagram (d.data(), d.size()) == CORVEL_KIND_AUDIO
                           || corvel_classify_datagram (d.data(), d.size()) == CORVEL_KIND_CONTROL, true);
            corvel_receiver_ingest (h.receive, slot, d.data(), d.size(), arrived);
        }
    }
};

// A and B joined to each other; run() advances both by whole device blocks.
struct Exchange
{
    Peer a, b;
    Link toB, toA;
    uint64_t samples = 0;
    uint64_t lastTickUs = 0;
    int64_t toneFrom = -1;
    bool click = false;
    bool aPaused = false;

    Exchange (uint32_t format, uint32_t channels, uint32_t rate, uint32_t block, Impairment impairment,
              uint32_t latencyFrames = 4, uint32_t mode = CORVEL_BUFFER_ADAPTIVE)
        : a ("alice", format, channels, rate, block), b ("bora", CORVEL_FORMAT_PCM16, 1, rate, block)
    {
        toB.impairment = impairment;
        toA.impairment = impairment;
        a.listenTo (b, latencyFrames, mode);
        b.listenTo (a, latencyFrames, mode);
    }

    uint64_t nowUs() const { return kStartUs + samples * 1000000 / a.rate; }

    void run (double seconds)
    {
        const auto end = samples + static_cast<uint64_t> (seconds * a.rate);
        while (samples < end)
        {
            const auto now = nowUs();
            if (! aPaused)
                a.process (samples, toneFrom, click);
            b.process (samples, -1);
            a.sendAll (toB, now);
            b.sendAll (toA, now);
            b.receiveDue (toB, now);
            a.receiveDue (toA, now);
            if (now - lastTickUs >= 50000)
            {
                corvel_receiver_tick (a.h.receive);
                corvel_receiver_tick (b.h.receive);
                lastTickUs = now;
            }
            samples += a.block;
        }
    }

    void startTone() { toneFrom = static_cast<int64_t> (samples); }

    // Lets a paused A go on for a second; B must hear it again within 150 ms. Returns where A resumed.
    uint64_t resume()
    {
        aPaused = false;
        const auto resumed = samples;
        run (1.0);
        const auto back = firstHeard (resumed, 0.05);
        EXPECT_GE (back, 0);
        EXPECT_LT (double (back - int64_t (resumed)) / a.rate, 0.15);
        return resumed;
    }

    // RMS of what B heard on one side between two sample positions.
    double heardRms (int side, uint64_t from, uint64_t to) const
    {
        double sum = 0;
        for (uint64_t i = from; i < to; ++i)
            sum += double (b.heard[side][i]) * b.heard[side][i];
        return std::sqrt (sum / double (to - from));
    }

    // First sample from `from` on that B heard above `threshold` on the left.
    int64_t firstHeard (uint64_t from, double threshold) const
    {
        for (uint64_t i = from; i < b.heard[0].size(); ++i)
            if (std::fabs (b.heard[0][i]) > threshold)
                return static_cast<int64_t> (i);
        return -1;
    }
};

struct Scenario
{
    const char* name;
    uint32_t format;
    uint32_t channels;
    uint32_t rate;
    Impairment impairment;
    double levelTolerance; // relative
};

class EngineExchange : public testing::TestWithParam<Scenario> {};

TEST_P (EngineExchange, ReceivedLevelAndDelayMatchWhatWasSent)
{
    const auto& s = GetParam();
    Exchange x (s.format, s.channels, s.rate, 256, s.impairment);
    x.run (0.5);
    x.startTone();
    const auto onset = x.samples;
    x.run (2.0);

    // Level over the last second, left and right.
    const double sine = 1.0 / std::sqrt (2.0);
    const double mono = kCentreGain * (kLeftAmplitude + kRightAmplitude) / 2 * sine;
    const double expected[2] = { s.channels == 1 ? mono : kLeftAmplitude * sine, s.channels == 1 ? mono : kRightAmplitude * sine };
    for (int side = 0; side < 2; ++side)
        EXPECT_NEAR (x.heardRms (side, x.samples - s.rate, x.samples), expected[side], expected[side] * s.levelTolerance)
            << "side " << side;

    // Delay: one network crossing, the jitter depth and a few blocks, frames and filter spans.
    const auto arrival = x.firstHeard (onset, 0.1 * expected[0]);
    ASSERT_GE (arrival, 0);
    const double delayMs = double (arrival - int64_t (onset)) * 1000.0 / s.rate;
    const double jitterMs = double (s.impairment.jitterUs) / 1000.0;
    EXPECT_GE (delayMs, 10.0 + 2.5 * 4);
    EXPECT_LE (delayMs, 10.0 + jitterMs + 2.5 * 4 + 2 * 256 * 1000.0 / s.rate + 10.0);

    CorvelPeerInfo info {};
    ASSERT_EQ (corvel_control_peer_info (x.b.h.control, x.b.slot, x.nowUs(), &info), 1);
    EXPECT_EQ (info.receiving, 1u);
    EXPECT_EQ (info.sending, 1u);
    EXPECT_EQ (info.peer_channels, s.channels);
    EXPECT_LE (info.resyncs, 1u);
    EXPECT_GT (info.ping_ms, 19.0f);
    EXPECT_LT (info.ping_ms, 22.0f + 2 * float (jitterMs) + 6.0f);
    CorvelEvent e {};
    ASSERT_EQ (corvel_control_poll_event (x.b.h.control, &e), 1);
    EXPECT_EQ (e.kind, unsigned (CORVEL_EVENT_LINK_UP));
}

const Impairment kClean {};
const Impairment kRough { 0.02, 0.05, 4000 };

INSTANTIATE_TEST_SUITE_P (Formats, EngineExchange, testing::Values (
    Scenario { "PcmMono48k", CORVEL_FORMAT_PCM16, 1, 48000, kClean, 0.02 },
    Scenario { "PcmStereo44k", CORVEL_FORMAT_PCM16, 2, 44100, kClean, 0.02 },
    Scenario { "OpusMono44k", CORVEL_FORMAT_OPUS, 1, 44100, kClean, 0.08 },
    Scenario { "OpusStereo48k", CORVEL_FORMAT_OPUS, 2, 48000, kClean, 0.08 },
    Scenario { "PcmMono44kRough", CORVEL_FORMAT_PCM16, 1, 44100, kRough, 0.08 },
    Scenario { "PcmStereo48kRough", CORVEL_FORMAT_PCM16, 2, 48000, kRough, 0.08 },
    Scenario { "OpusStereo44kRough", CORVEL_FORMAT_OPUS, 2, 44100, kRough, 0.12 }),
    [] (const auto& info) { return std::string (info.param.name); });

// The delay from A's input to B's output on a link without delay, at the depth the host opens
// slots with: the jitter depth and the blocks at either end, nothing more. A change that holds
// audio back for one more frame (120 samples) anywhere on the way fails.
struct DelayCase
{
    const char* name;
    uint32_t mode;
    uint32_t block;
    int64_t samples;
};

class EngineExchangeDelay : public testing::TestWithParam<DelayCase> {};

TEST_P (EngineExchangeDelay, AClickReachesThePeerAfterTheDepthAndTheBlocks)
{
    const auto& c = GetParam();
    Exchange x (CORVEL_FORMAT_PCM16, 1, 48000, c.block, kClean, 2, c.mode);
    x.toB.baseUs = x.toA.baseUs = 0;
    x.run (1.0);
    x.click = true;
    x.startTone();
    const auto onset = x.samples + 7;
    x.toneFrom = int64_t (onset);
    x.run (0.2);

    int64_t loudest = -1;
    for (uint64_t i = onset; i < x.b.heard[0].size(); ++i)
        if (loudest < 0 || std::fabs (x.b.heard[0][i]) > std::fabs (x.b.heard[0][size_t (loudest)]))
            loudest = int64_t (i);
    ASSERT_GT (std::fabs (x.b.heard[0][size_t (loudest)]), 0.1);
    EXPECT_EQ (loudest - int64_t (onset), c.samples);
}

INSTANTIATE_TEST_SUITE_P (Modes, EngineExchangeDelay, testing::Values (
    // The depth, then the whole frames that B's next block reaches for: one at 128, two at 256.
    DelayCase { "Adaptive128", CORVEL_BUFFER_ADAPTIVE, 128, (2 + 1) * 120 },
    DelayCase { "GrowOnly128", CORVEL_BUFFER_GROW_ONLY, 128, (2 + 1) * 120 },
    DelayCase { "Fixed128", CORVEL_BUFFER_FIXED, 128, (2 + 1) * 120 },
    // A 256-sample block needs three frames of depth unless the depth is fixed at two.
    DelayCase { "Adaptive256", CORVEL_BUFFER_ADAPTIVE, 256, (3 + 2) * 120 },
    DelayCase { "GrowOnly256", CORVEL_BUFFER_GROW_ONLY, 256, (3 + 2) * 120 },
    DelayCase { "Fixed256", CORVEL_BUFFER_FIXED, 256, (2 + 2) * 120 }),
    [] (const auto& info) { return std::string (info.param.name); });

// A sender whose audio stops for a second without a new-stream mark resumes its sequence where it
// stopped, far behind the listener's play position; the listener must resynchronise at once.
TEST (EngineExchangePause, AudioReturnsSoonAfterTheSenderResumes)
{
    Exchange x (CORVEL_FORMAT_PCM16, 1, 48000, 256, kClean);
    x.run (0.5);
    x.startTone();
    x.run (0.5);
    x.aPaused = true;
    x.run (1.0);
    const auto resumed = x.resume();
    const double expected = kCentreGain * 0.375 / std::sqrt (2.0);
    EXPECT_NEAR (x.heardRms (0, resumed + 24000, resumed + 48000), expected, 0.05 * expected);
}

// Captured audio sent again to the listener while the real stream has a 250 ms gap: every copy
// is refused as a replay, none reaches the playout, and the real stream still takes over at once
// when it resumes behind the play position.
TEST (EngineExchangeReplay, CapturedAudioSentAgainDuringAGapIsRefused)
{
    Exchange x (CORVEL_FORMAT_PCM16, 1, 48000, 256, kClean);
    x.run (0.5);
    x.startTone();
    x.toB.capture = true;
    x.run (0.3);
    x.toB.capture = false;
    ASSERT_GE (x.toB.captured.size(), 100u);
    x.aPaused = true;
    x.run (0.05);

    CorvelPeerInfo before {}, after {};
    ASSERT_EQ (corvel_control_peer_info (x.b.h.control, x.b.slot, x.nowUs(), &before), 1);
    for (size_t i = 0; i < 100; ++i)
    {
        const Bytes& d = x.toB.captured[i];
        EXPECT_EQ (corvel_receiver_ingest (x.b.h.receive, x.b.slot, d.data(), d.size(), x.nowUs()),
                   CORVEL_ERECEIVE - CORVEL_RX_REPLAY) << i;
    }
    x.run (0.2);
    ASSERT_EQ (corvel_control_peer_info (x.b.h.control, x.b.slot, x.nowUs(), &after), 1);
    EXPECT_EQ (after.refused_replay, before.refused_replay + 100);
    EXPECT_EQ (after.audio_accepted, before.audio_accepted);
    EXPECT_EQ (after.duplicate_frames, before.duplicate_frames);
    EXPECT_EQ (after.late_frames, before.late_frames);
    EXPECT_EQ (after.resyncs, before.resyncs);

    x.resume();
}

// A round trip through two engines whose blocks keep a phase: A's blocks start on multiples of the
// period, B's `phase` samples later, and a datagram is there for the other side's next block. B's
// output goes straight back into its next block's input. Whatever the phase, the round trip less
// that echo block is at least the engines' floor, and once the playout has trimmed what the
// start left standing, both directions together stand less than half a frame above it: a depth
// counted too low, or a playout that keeps a frame or half a frame more than it needs, fails.
struct PhasedRoundTrip
{
    Peer a, b;
    Link toB, toA;
    uint32_t period, phase;
    uint64_t blocksA = 0, blocksB = 0, lastTickUs = 0;

    PhasedRoundTrip (uint32_t p, uint32_t ph) : a ("alice", CORVEL_FORMAT_PCM16, 1, 48000, p), b ("bora", CORVEL_FORMAT_PCM16, 1, 48000, p),
                                                 period (p), phase (ph)
    {
        toB.baseUs = toA.baseUs = 0;
        a.listenTo (b, 2);
        b.listenTo (a, 2);
    }

    static uint64_t atUs (uint64_t sample) { return kStartUs + sample * 1000000 / 48000; }

    // Runs both sides until A has played `blocks` more blocks, a click in A's input at `clickAt`.
    void run (uint64_t blocks, int64_t clickAt = -1)
    {
        for (const auto end = blocksA + blocks; blocksA < end;)
        {
            const uint64_t startA = blocksA * period, startB = blocksB * period + phase;
            if (startA < startB)
            {
                a.receiveDue (toA, atUs (startA));
                a.process (startA, clickAt, true);
                a.sendAll (toB, atUs (startA));
                ++blocksA;
            }
            else
            {
                b.receiveDue (toB, atUs (startB));
                b.in[0] = b.out[0];
                b.in[1] = b.out[1];
                b.play();
                b.sendAll (toA, atUs (startB));
                ++blocksB;
            }
            if (const auto now = atUs (std::min (startA, startB)); now - lastTickUs >= 50000)
            {
                corvel_receiver_tick (a.h.receive);
                corvel_receiver_tick (b.h.receive);
                lastTickUs = now;
            }
        }
    }

    // The samples from a click into A's input to its loudest return at A's output.
    int64_t roundTrip()
    {
        const auto onset = int64_t (blocksA * period) + 7;
        run (48000 / period / 5, onset);
        int64_t loudest = onset;
        for (auto i = size_t (onset); i < a.heard[0].size(); ++i)
            if (std::fabs (a.heard[0][i]) > std::fabs (a.heard[0][size_t (loudest)]))
                loudest = int64_t (i);
        EXPECT_GT (std::fabs (a.heard[0][size_t (loudest)]), 0.05);
        return loudest - onset;
    }
};

TEST (EngineExchangeFloor, TheRoundTripSettlesAtTheFloorOrLessThanHalfAFrameAboveItAtEveryPhase)
{
    for (const uint32_t period : { 64u, 128u, 256u })
    {
        const int depth = std::max (2, int (period + 119) / 120); // the depth a block's frames need
        const auto floor = corvel::test::roomRoundTripFloorSamples (int (period), 120, depth, depth);
        for (uint32_t phase = 1; phase < period; phase += period / 16 + 1)
        {
            PhasedRoundTrip x (period, phase);
            x.run (10 * 48000 / period); // long enough for a part of a frame above the depth to go
            const auto added = x.roundTrip() - int64_t (period);
            EXPECT_GE (added, floor) << "period " << period << ", phase " << phase;
            EXPECT_LT (added, floor + 120 / 2) << "period " << period << ", phase " << phase;
        }
    }
}

// Two engines whose devices' clocks run 187 ppm apart, each block started on the machine's clock
// and each datagram received on it: each finds the other's drift through the whole path, from the
// receive side's times to the audio thread's, and once it has, neither conceals a frame as the
// blocks' phase turns, a turn every 28 s at 256. Each plays the other at step 1 between the
// crossings: A drains what its faster peer's crossings bring, B gains ahead of its slower peer's,
// a tenth of a percent faster or slower.
TEST (EngineExchangeDrift, EnginesOnClocksThatDriftApartFindTheDriftAndPlayWithoutDropouts)
{
    constexpr double kPpm = 187.0;
    constexpr uint32_t kPeriod = 256;
    Peer a ("alice", CORVEL_FORMAT_PCM16, 1, 48000, kPeriod), b ("bora", CORVEL_FORMAT_PCM16, 1, 48000, kPeriod);
    a.listenTo (b, 2);
    b.listenTo (a, 2);
    Link toB, toA;
    toB.baseUs = toA.baseUs = 1000;
    toB.impairment.jitterUs = toA.impairment.jitterUs = 300;
    const double blockUs = kPeriod / 0.048, blockUsB = blockUs / (1.0 + kPpm * 1e-6);
    uint64_t blocksA = 0, blocksB = 0, lastTickUs = 0;
    const auto info = [] (Peer& p) {
        CorvelPeerInfo i {};
        EXPECT_EQ (corvel_control_peer_info (p.h.control, p.slot, 0, &i), 1) << "the slot is active";
        return i;
    };
    std::set<int32_t> ratesA, ratesB; // the playout corrections seen, in parts per million
    const auto run = [&] (double seconds) {
        while (double (blocksA) * blockUs < seconds * 1e6)
        {
            const bool aFirst = double (blocksA) * blockUs <= double (blocksB) * blockUsB;
            Peer& p = aFirst ? a : b;
            Link& in = aFirst ? toA : toB;
            const auto now = kStartUs + uint64_t (aFirst ? double (blocksA++) * blockUs : double (blocksB++) * blockUsB);
            p.receiveDue (in, now);
            p.play (now);
            p.sendAll (aFirst ? toB : toA, now);
            if (now - lastTickUs >= 50000)
            {
                corvel_receiver_tick (a.h.receive);
                corvel_receiver_tick (b.h.receive);
                lastTickUs = now;
                if (blocksA * blockUs > 60e6)
                {
                    ratesA.insert (info (a).drift_ppm);
                    ratesB.insert (info (b).drift_ppm);
                }
            }
        }
    };
    run (60.0);
    const auto concealedA = info (a).frames_concealed, concealedB = info (b).frames_concealed;
    run (240.0);
    EXPECT_EQ (ratesA, (std::set<int32_t> { 0, 1000 })) << "A hears B's faster clock";
    EXPECT_EQ (ratesB, (std::set<int32_t> { -1000, 0 })) << "B hears A's slower one";
    EXPECT_EQ (info (a).frames_concealed, concealedA);
    EXPECT_EQ (info (b).frames_concealed, concealedB);
}

} // namespace
