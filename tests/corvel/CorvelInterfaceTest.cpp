/*
 * Checks the C interface through its public header: status numbers, output arguments, structure
 * sizes, error texts and the life of the handles. Most tests create an engine from one valid
 * configuration, call into it and compare plain numbers, so a renumbered status or a changed
 * layout fails here. Tables of calls run from top to bottom, and in the largest one later rows
 * rely on what earlier rows did to the same engine. Setup failures are read back per thread,
 * directly after the call that caused them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corvel.h"
#include "corvel/support/EngineConfig.h"

namespace {

// The configuration carries kOwnId as the engine's own peer id, so opening a slot for it is
// refused, while kPeerId can be opened.
constexpr uint64_t kOwnId = 0x1111;
constexpr uint64_t kPeerId = 0x2222;

CorvelConfig validConfig() { return corvel::test::engineConfig (0x77, kOwnId); }

// A freshly created engine instance, destroyed with the fixture.
struct Engine
{
    // Starts with null handles. The constructor's check is not fatal, so a failed creation is
    // reported and the test body still runs.
    CorvelHandles h {};
    Engine() { EXPECT_EQ (corvel_engine_create (&c(), &h), 0); }
    ~Engine() { corvel_engine_destroy (&h); }
    // Built on first use and then shared by every instance, so engines made from it have identical
    // settings.
    static const CorvelConfig& c() { static const CorvelConfig config = validConfig(); return config; }
};

// Creates an engine from a valid configuration with one change applied and returns the status. An
// engine that does get built is destroyed at once, so rows that expect 0 leave nothing behind. The
// change is a plain function pointer, which means the lambdas passed in cannot capture anything.
int32_t createWith (void (*change) (CorvelConfig&))
{
    CorvelConfig c = validConfig();
    change (c);
    CorvelHandles h {};
    const auto status = corvel_engine_create (&c, &h);
    if (status == 0)
        corvel_engine_destroy (&h);
    else
        EXPECT_EQ (h.audio, nullptr); // out untouched on failure
    return status;
}

TEST (CorvelInterface, VersionsAndStructureSizes)
{
    EXPECT_EQ (corvel_abi_version(), 1u);
    EXPECT_EQ (corvel_engine_version(), 256u);
    CorvelStructSizes s {};
    ASSERT_EQ (corvel_struct_sizes (&s), 0);
    // The sizes belong to the binary interface: a caller compiled with another layout would read
    // fields at the wrong offsets. Adding a field or changing its type normally shows up here.
    EXPECT_EQ (s.config, 80u);
    EXPECT_EQ (s.handles, 32u);
    EXPECT_EQ (s.event, 1148u);
    EXPECT_EQ (s.peer_info, 280u);
    EXPECT_EQ (s.stats, 120u);
    EXPECT_EQ (s.meters, 144u);
}

// Creation answers a bad format, channel count or own peer id with -6, but a bad latency, rate,
// block or bitrate with -10. Preparing an existing engine gives -6 for the same rate and block
// faults. A missing pointer is -8, and where a call looks for something that is not there, such as
// an event or a peer's info, 0 is the normal answer and no failure.
TEST (CorvelInterface, BadArgumentsAndStatusCodes)
{
    Engine e;
    auto* a = e.h.audio;
    auto* r = e.h.receive;
    auto* s = e.h.send;
    auto* c = e.h.control;
    uint8_t buffer[CORVEL_DATAGRAM_MAX];
    uint32_t u = 0, g = 0;
    CorvelStats stats;
    CorvelMeters meters;
    CorvelPeerInfo info;
    CorvelEvent event;
    uint8_t key[32];
    uint64_t id1 = 0, id2 = 0;
    const float nan = std::nanf ("");
    const uint8_t aoo[] = { '/', 'a', 'o', 'o' };

    // Row order matters. "poll idle" must come before "open", because an open slot gives the
    // sender something to send. "open" puts kPeerId in slot 0, which "open again" and the later
    // slot 0 rows need; slot 9 stays closed and serves as the inactive one. Rows with several
    // faults show which check comes first: version 2 gives -9 although the rest of the
    // configuration is bad too, and latency 256 is refused before peer 0. In the derive rows a
    // null text is accepted with length 0 and refused with length 1.
    const struct { const char* name; std::function<int32_t()> call; int32_t status; } cases[] = {
        { "sizes without out", [] { return corvel_struct_sizes (nullptr); }, -8 },
        { "create without config", [&] { return corvel_engine_create (nullptr, &e.h); }, -8 },
        { "create without out", [&] { return corvel_engine_create (&Engine::c(), nullptr); }, -8 },
        { "version 2 beats everything", [] { return createWith ([] (CorvelConfig& c) { c = {}; c.version = 2; c.format = 9; }); }, -9 },
        { "format 3", [] { return createWith ([] (CorvelConfig& c) { c.format = 3; }); }, -6 },
        { "channels 3", [] { return createWith ([] (CorvelConfig& c) { c.channels = 3; }); }, -6 },
        { "own peer id 0", [] { return createWith ([] (CorvelConfig& c) { c.peer_id = 0; }); }, -6 },
        { "latency 65", [] { return createWith ([] (CorvelConfig& c) { c.latency_frames = 65; }); }, -10 },
        { "latency 1", [] { return createWith ([] (CorvelConfig& c) { c.latency_frames = 1; }); }, -10 },
        { "rate 7999", [] { return createWith ([] (CorvelConfig& c) { c.sample_rate = 7999; }); }, -10 },
        { "rate 384001", [] { return createWith ([] (CorvelConfig& c) { c.sample_rate = 384001; }); }, -10 },
        { "block 0", [] { return createWith ([] (CorvelConfig& c) { c.max_block = 0; }); }, -10 },
        { "block 16385", [] { return createWith ([] (CorvelConfig& c) { c.max_block = 16385; }); }, -10 },
        { "bitrate 0", [] { return createWith ([] (CorvelConfig& c) { c.bitrate = 0; }); }, -10 },
        { "opus stereo 44.1k", [] { return createWith ([] (CorvelConfig& c) { c.format = 2; c.channels = 2; c.sample_rate = 44100; }); }, 0 },
        { "prepare null", [] { return corvel_audio_prepare (nullptr, 48000, 256); }, -8 },
        { "prepare 7999 Hz", [&] { return corvel_audio_prepare (a, 7999, 256); }, -6 },
        { "prepare block 16385", [&] { return corvel_audio_prepare (a, 48000, 16385); }, -6 },
        { "prepare 44.1k", [&] { return corvel_audio_prepare (a, 44100, 512); }, 0 },
        { "ingest null handle", [&] { return corvel_receiver_ingest (nullptr, 0, aoo, 4, 0); }, -8 },
        { "ingest null data", [&] { return corvel_receiver_ingest (r, 0, nullptr, 4, 0); }, -8 },
        { "ingest zero length", [&] { return corvel_receiver_ingest (r, 0, aoo, 0, 0); }, -8 },
        { "ingest aoo message", [&] { return corvel_receiver_ingest (r, 0, aoo, 4, 0); }, -20 },
        { "ingest slot 16", [&] { return corvel_receiver_ingest (r, 16, (const uint8_t*) "KTR2", 4, 0); }, -21 },
        { "note null", [] { return corvel_receiver_note_aoo (nullptr, 0); }, -8 },
        { "note inactive slot", [&] { return corvel_receiver_note_aoo (r, 0); }, 0 },
        { "poll null", [&] { return corvel_sender_poll (nullptr, 0, buffer, sizeof buffer, &u); }, -8 },
        { "poll 1199 bytes", [&] { return corvel_sender_poll (s, 0, buffer, 1199, &u); }, -8 },
        { "poll idle", [&] { return corvel_sender_poll (s, 0, buffer, sizeof buffer, &u); }, 0 },
        { "open without outputs", [&] { return corvel_control_open_slot (c, kPeerId, 4, 0, nullptr, &g); }, -8 },
        { "open peer 0", [&] { return corvel_control_open_slot (c, 0, 4, 0, &u, &g); }, -1 },
        { "open own id", [&] { return corvel_control_open_slot (c, kOwnId, 4, 0, &u, &g); }, -1 },
        { "open latency 1", [&] { return corvel_control_open_slot (c, kPeerId, 1, 0, &u, &g); }, -6 },
        { "open latency 65", [&] { return corvel_control_open_slot (c, kPeerId, 65, 0, &u, &g); }, -6 },
        { "open latency 256 before peer", [&] { return corvel_control_open_slot (c, 0, 256, 0, &u, &g); }, -6 },
        { "open mode 3", [&] { return corvel_control_open_slot (c, kPeerId, 4, 3, &u, &g); }, -6 },
        { "open", [&] { return corvel_control_open_slot (c, kPeerId, 4, 0, &u, &g); }, 0 },
        { "open again", [&] { return corvel_control_open_slot (c, kPeerId, 4, 0, &u, &g); }, -2 },
        { "close slot 16", [&] { return corvel_control_close_slot (c, 16); }, -5 },
        { "close never opened", [&] { return corvel_control_close_slot (c, 9); }, -5 },
        { "close null", [] { return corvel_control_close_slot (nullptr, 0); }, -8 },
        { "mode of inactive slot", [&] { return corvel_control_set_slot_buffer_mode (c, 9, 1); }, -5 },
        { "mode 3", [&] { return corvel_control_set_slot_buffer_mode (c, 0, 3); }, -6 },
        { "audible inactive", [&] { return corvel_control_set_slot_audible (c, 9, 1); }, -5 },
        { "audible", [&] { return corvel_control_set_slot_audible (c, 0, 7); }, 0 },
        { "slot gain 4", [&] { return corvel_control_set_slot_gain (c, 0, 4.0f); }, 0 },
        { "slot gain 4.0001", [&] { return corvel_control_set_slot_gain (c, 0, 4.0001f); }, -6 },
        { "slot gain -0", [&] { return corvel_control_set_slot_gain (c, 0, -0.0f); }, 0 },
        { "slot gain nan", [&] { return corvel_control_set_slot_gain (c, 0, nan); }, -6 },
        { "slot gain inactive", [&] { return corvel_control_set_slot_gain (c, 9, 1.0f); }, -5 },
        { "slot pan -1", [&] { return corvel_control_set_slot_pan (c, 0, -1.0f); }, 0 },
        { "slot pan 1.0001", [&] { return corvel_control_set_slot_pan (c, 0, 1.0001f); }, -6 },
        { "send gain -1", [&] { return corvel_control_set_send_gain (c, -1.0f); }, -6 },
        { "file gain inf", [&] { return corvel_control_set_file_gain (c, INFINITY); }, -6 },
        { "monitor gain 4", [&] { return corvel_control_set_self_monitor_gain (c, 4.0f); }, 0 },
        { "master gain 2", [&] { return corvel_control_set_master_gain (c, 2.0f); }, 0 },
        { "master gain 2.01", [&] { return corvel_control_set_master_gain (c, 2.01f); }, -6 },
        { "monitor pan nan", [&] { return corvel_control_set_self_monitor_pan (c, nan); }, -6 },
        { "send muted", [&] { return corvel_control_set_send_muted (c, 1); }, 0 },
        { "self monitor null", [] { return corvel_control_set_self_monitor (nullptr, 1); }, -8 },
        { "monitor muted", [&] { return corvel_control_set_monitor_muted (c, 0); }, 0 },
        { "send format 3", [&] { return corvel_control_set_send_format (c, 3, 1); }, -6 },
        { "send channels 0", [&] { return corvel_control_set_send_format (c, 1, 0); }, -6 },
        { "send format opus stereo", [&] { return corvel_control_set_send_format (c, 2, 2); }, 0 },
        { "latency 10000 ms", [&] { return corvel_control_set_device_latency (c, 10000.0f, 0.0f); }, 0 },
        { "latency -1 ms", [&] { return corvel_control_set_device_latency (c, -1.0f, 0.0f); }, -6 },
        { "latency nan", [&] { return corvel_control_set_device_latency (c, 1.0f, nan); }, -6 },
        { "stats null", [&] { return corvel_control_stats (c, nullptr); }, -8 },
        { "stats", [&] { return corvel_control_stats (c, &stats); }, 0 },
        { "meters null", [] { return corvel_control_meters (nullptr, nullptr); }, -8 },
        { "meters", [&] { return corvel_control_meters (c, &meters); }, 0 },
        { "peer info null", [&] { return corvel_control_peer_info (c, 0, 0, nullptr); }, -8 },
        { "peer info inactive", [&] { return corvel_control_peer_info (c, 9, 0, &info); }, 0 },
        { "peer info", [&] { return corvel_control_peer_info (c, 0, 0, &info); }, 1 },
        { "event null", [&] { return corvel_control_poll_event (c, nullptr); }, -8 },
        { "event idle", [&] { return corvel_control_poll_event (c, &event); }, 0 },
        { "derive without key", [&] { return corvel_derive_session ("r", 1, "s", 1, "p", 1, nullptr, &id1, &id2); }, -8 },
        { "derive invalid secret", [&] { return corvel_derive_session ("r", 1, "\xff", 1, "p", 1, key, &id1, &id2); }, -6 },
        { "derive null room", [&] { return corvel_derive_session (nullptr, 1, "s", 1, "p", 1, key, &id1, &id2); }, -6 },
        { "derive empty texts", [&] { return corvel_derive_session (nullptr, 0, nullptr, 0, nullptr, 0, key, &id1, &id2); }, 0 },
    };
    // The calls run here, not while the table is built, so each sees the state left by the rows
    // above it.
    for (const auto& t : cases)
        EXPECT_EQ (t.call(), t.status) << t.name;
    // Filled by the "peer info" row, the only one that found an open slot; the inactive row before
    // it returned 0.
    EXPECT_EQ (info.peer_id, kPeerId);
    EXPECT_EQ (info.generation, 1u);
}

// Reads the calling thread's last reason and checks that the reported length leaves out the
// terminator. The length starts at 99, so a call that wrote the text but not the length would be
// noticed.
std::string lastSetupError()
{
    char text[600];
    size_t length = 99;
    EXPECT_EQ (corvel_last_setup_error (text, sizeof text, &length), 0);
    EXPECT_EQ (length, std::strlen (text));
    return text;
}

// A failed creation or preparation keeps its reason for the calling thread until the next one.
TEST (CorvelInterface, SetupFailuresKeepTheirReason)
{
    // The valid row comes after the failing ones to show that a success clears the reason left by
    // the row before.
    const struct { const char* name; void (*change) (CorvelConfig&); int32_t status; const char* reason; } cases[] = {
        { "version 2", [] (CorvelConfig& c) { c.version = 2; }, -9, "configuration version must be 1" },
        { "channels 3", [] (CorvelConfig& c) { c.channels = 3; }, -6, "invalid send format" },
        { "own peer id 0", [] (CorvelConfig& c) { c.peer_id = 0; }, -6, "own peer id must not be 0" },
        { "latency 65", [] (CorvelConfig& c) { c.latency_frames = 65; }, -10, "latency frames must be 2..64" },
        { "rate 7999", [] (CorvelConfig& c) { c.sample_rate = 7999; }, -10, "device rate must be 8000..384000 Hz" },
        { "block 16385", [] (CorvelConfig& c) { c.max_block = 16385; }, -10, "max block must be 1..16384" },
        { "valid", [] (CorvelConfig&) {}, 0, "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (createWith (c.change), c.status) << c.name;
        // Must follow its creation directly, since the next creation or preparation on this thread
        // replaces the reason.
        EXPECT_EQ (lastSetupError(), c.reason) << c.name;
    }

    Engine e;
    // The same block limit reports -6 here and -10 at creation, with the same text.
    EXPECT_EQ (corvel_audio_prepare (e.h.audio, 48000, 0), -6);
    EXPECT_EQ (lastSetupError(), "max block must be 1..16384");
    char other = 'x';
    size_t otherLength = 0;
    // The new thread has had no failure of its own, so its reason is empty and one byte is enough
    // for the terminator. Joining first makes the length ready to read.
    std::thread ([&] { corvel_last_setup_error (&other, 1, &otherLength); }).join();
    EXPECT_EQ (otherLength, 0u) << "another thread's failure";

    // Eight bytes hold seven characters and the terminator. The length still reports the whole
    // text, 26 characters, so a caller can tell that it was cut and how much room it needs.
    char cut[8];
    size_t length = 0;
    EXPECT_EQ (corvel_last_setup_error (cut, sizeof cut, &length), 0);
    EXPECT_STREQ (cut, "max blo");
    EXPECT_EQ (length, std::strlen ("max block must be 1..16384"));
    // A buffer without room even for a terminator is refused like a null one.
    EXPECT_EQ (corvel_last_setup_error (cut, 0, &length), -8);
    EXPECT_EQ (corvel_last_setup_error (nullptr, 8, &length), -8);
    EXPECT_EQ (corvel_last_setup_error (cut, 8, nullptr), -8);

    // A successful preparation clears the reason just as a successful creation does.
    EXPECT_EQ (corvel_audio_prepare (e.h.audio, 44100, 512), 0);
    EXPECT_EQ (lastSetupError(), "");
}

TEST (CorvelInterface, StatusTexts)
{
    // Positive values count as success because some calls return more than a status, such as the
    // sender's poll with its datagram or peer info with 1. The codes have a gap: -7 lies between
    // two used ones and has no text of its own, and neither has -29, just past the last listed.
    const struct { int32_t status; const char* text; } cases[] = {
        { 0, "success" },
        { 258, "success" },
        { -1, "peer id is 0 or the engine's own" },
        { -6, "invalid argument" },
        { -10, "engine construction failed" },
        { -26, "replayed or too old datagram" },
        { -28, "receive ring full" },
        { -7, "unknown status" },
        { -29, "unknown status" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ (corvel_strerror (c.status), c.text) << c.status;
}

TEST (CorvelInterface, SlotTableLimitsAndFullRings)
{
    Engine e;
    uint32_t slot = 99, generation = 0;
    // Peers start at kPeerId + 1, so kPeerId itself is still new when the table is full. The next
    // open therefore fails with -3 for the full table and not with -2 for a repeated peer.
    for (uint64_t p = 1; p <= 16; ++p)
        ASSERT_EQ (corvel_control_open_slot (e.h.control, kPeerId + p, 4, 0, &slot, &generation), 0);
    EXPECT_EQ (corvel_control_open_slot (e.h.control, kPeerId, 4, 0, &slot, &generation), -3);

    // Nothing consumes the control ring while no audio block runs: it fills, then refuses.
    int32_t status = 0;
    // The modes cycle through 0, 1 and 2, all valid, so the first refusal can only come from the
    // ring. The limit of 300 ends the loop if the ring never fills; a ring with room for that many
    // would leave the status at 0 and fail the check below.
    for (int i = 0; i < 300 && status == 0; ++i)
        status = corvel_control_set_slot_buffer_mode (e.h.control, 0, static_cast<uint32_t> (i % 3));
    EXPECT_EQ (status, -4);
    // Closing needs room for a command as well, so it is refused for the same reason.
    EXPECT_EQ (corvel_control_close_slot (e.h.control, 0), -4);
}

// Runs 30 blocks of each size with no slot open: frames are sealed and counted whether or not a
// peer is there to get them.
TEST (CorvelInterface, FramesSentCountTheFramesEachBlockSealed)
{
    // Blocks shorter than a 120-sample frame seal one only now and then; longer ones, more.
    for (const uint32_t block : { 64u, 120u, 128u, 256u })
    {
        SCOPED_TRACE (block);
        Engine e;
        std::vector<float> input (block, 0.1f), left (block), right (block);
        const float* inputs[] = { input.data() };
        float* outputs[] = { left.data(), right.data() };
        uint64_t previous = 0;
        int quiet = 0;

        for (uint32_t k = 1; k <= 30; ++k)
        {
            corvel_audio_process (e.h.audio, inputs, 1, nullptr, outputs, 2, block);
            const auto sent = corvel_audio_frames_sent (e.h.audio);
            // Samples left over from one block go into the next, so the total counts and not the
            // single block. With 64 samples the sums 64, 128, 192 and 256 give 0, 1, 1 and 2
            // frames; with 256 the third block brings 768 samples and 6 frames.
            EXPECT_EQ (sent, k * block / 120u);
            // Counts the blocks that sealed nothing. At 64 samples 30 blocks make 1920 samples and
            // 16 frames, which leaves 14 quiet blocks. From 120 samples up each block completes at
            // least one frame, so there are none.
            quiet += sent == previous ? 1 : 0;
            previous = sent;
        }

        CorvelStats stats {};
        ASSERT_EQ (corvel_control_stats (e.h.control, &stats), 0);
        // The audio handle's count and the control handle's statistics must agree.
        EXPECT_EQ (stats.frames_sent, previous);
        EXPECT_EQ (quiet > 0, block < 120u);
    }

    EXPECT_EQ (corvel_audio_frames_sent (nullptr), 0u);
}

TEST (CorvelInterface, SessionDerivationAndPeerIds)
{
    const std::string room = "jam-42", secret = "hunter2", name = "alice";
    uint8_t key[32];
    uint64_t roomId = 0, peerId = 0;
    ASSERT_EQ (corvel_derive_session (room.data(), room.size(), secret.data(), secret.size(), name.data(), name.size(),
                                      key, &roomId, &peerId), 0);
    // Fixed results pin the derivation: a change to it would give the same texts other ids and
    // another key.
    EXPECT_EQ (roomId, 0xdc430f8f622a2c8eull);
    EXPECT_EQ (peerId, 0x931e2759d840018dull);
    EXPECT_EQ (key[0], 0xa6);
    // The peer id follows from the name alone, so it can be had without the room or the secret.
    EXPECT_EQ (corvel_peer_id (name.data(), name.size()), peerId);
    EXPECT_EQ (corvel_peer_id (nullptr, 0), 0xfc520825d57d23c3ull);
    // Here 0 stands for a refused name, a value that creation and opening do not accept as a peer
    // id. A null pointer with a length is refused, and so is a lone first byte of a two-byte UTF-8
    // character.
    EXPECT_EQ (corvel_peer_id (nullptr, 3), 0u);
    EXPECT_EQ (corvel_peer_id ("\xc3", 1), 0u);

    // The secret is not valid UTF-8, so the call fails, and the preset values show that a failure
    // leaves the outputs as they were.
    uint8_t untouched[32] = { 1, 2, 3 };
    uint64_t a = 5, b = 6;
    EXPECT_EQ (corvel_derive_session ("r", 1, "\xff", 1, "p", 1, untouched, &a, &b), -6);
    EXPECT_EQ (untouched[0], 1);
    EXPECT_EQ (a, 5u);
}

TEST (CorvelInterface, DestroyZeroesTheHandles)
{
    // Destroying a null pointer does nothing.
    corvel_engine_destroy (nullptr);
    CorvelHandles h {};
    ASSERT_EQ (corvel_engine_create (&Engine::c(), &h), 0);
    EXPECT_NE (h.audio, nullptr);
    EXPECT_NE (h.control, nullptr);
    corvel_engine_destroy (&h);
    EXPECT_EQ (h.audio, nullptr);
    EXPECT_EQ (h.receive, nullptr);
    EXPECT_EQ (h.send, nullptr);
    EXPECT_EQ (h.control, nullptr);
}

// The handles share rings and blocks; whichever is freed last frees them, exactly once (checked
// under AddressSanitizer's leak and double-free detection).
TEST (CorvelInterface, HandlesMayBeFreedInAnyOrder)
{
    // Unscoped, so inside this test the plain names audio, receive, send and control mean these
    // values.
    enum Handle { audio, receive, send, control };
    // Copies one handle and leaves the others null. Destroy passes over null members, so this
    // frees a single handle.
    const auto only = [] (const CorvelHandles& all, Handle h) {
        CorvelHandles one {};
        one.audio = h == audio ? all.audio : nullptr;
        one.receive = h == receive ? all.receive : nullptr;
        one.send = h == send ? all.send : nullptr;
        one.control = h == control ? all.control : nullptr;
        return one;
    };
    // Audio, send and receive each take a turn as the last one freed.
    const Handle orders[][4] = {
        { control, send, receive, audio }, { receive, control, audio, send }, { send, audio, control, receive },
    };
    for (const auto& order : orders)
    {
        CorvelHandles all {};
        ASSERT_EQ (corvel_engine_create (&Engine::c(), &all), 0);
        for (const auto h : order)
        {
            // Destroy zeroes only this copy, while the full set keeps its old pointers. Each
            // handle must therefore appear once in an order, or it would be freed twice.
            auto one = only (all, h);
            corvel_engine_destroy (&one);
        }
    }
}

// Two instances of one configuration draw different instance and stream ids, so their datagrams
// never share a nonce under the room key.
TEST (CorvelInterface, InstancesOfOneConfigurationUseDifferentNonces)
{
    Engine first, second;
    uint8_t a[CORVEL_DATAGRAM_MAX], b[CORVEL_DATAGRAM_MAX];
    uint32_t slot, generation, mask;
    // A sender has nothing to poll until a slot is open, so both engines open the same peer first.
    for (auto* e : { &first, &second })
        ASSERT_EQ (corvel_control_open_slot (e->h.control, kPeerId, 4, 0, &slot, &generation), 0);
    ASSERT_GT (corvel_sender_poll (first.h.send, 1, a, sizeof a, &mask), 0);
    ASSERT_GT (corvel_sender_poll (second.h.send, 1, b, sizeof b, &mask), 0);
    // Compares just the 24 bytes from offset 32. Configuration, peer and poll time are the same
    // for both engines, so a difference there comes from the instances themselves. Comparing whole
    // datagrams would let a difference elsewhere pass the test.
    EXPECT_NE (std::memcmp (a + 32, b + 32, 24), 0);
}

} // namespace
