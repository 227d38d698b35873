// The flat C interface: argument checks, status codes and the casts between the opaque handles
// and the engine's classes. Behaviour lives in the classes; the only state kept here is each
// thread's last set-up failure text.
#include "corvel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sodium/core.h>
#include <sodium/utils.h>
#include <string_view>

#include "EngineInstance.h"
#include "packet/Datagram.h"
#include "packet/KeyDerivation.h"
#include "packet/Utf8.h"

// Pins the total sizes, so that adding or widening a field stops the build here instead of
// shifting data under a host compiled against the old layout.
static_assert (sizeof (CorvelConfig) == 80);
static_assert (sizeof (CorvelHandles) == 32);
static_assert (sizeof (CorvelEvent) == 1148);
static_assert (sizeof (CorvelPeerInfo) == 280);
static_assert (sizeof (CorvelStats) == 120);
static_assert (sizeof (CorvelMeters) == 144);
// The host reads these structures by layout: pin where each run of fields starts.
static_assert (offsetof (CorvelConfig, key) == 16 && offsetof (CorvelConfig, version) == 48
               && offsetof (CorvelConfig, bitrate) == 72);
// Checking the start of a run catches a field inserted before it even when the total size happens
// to stay the same. The last offset, 276, leaves four bytes up to the structure's end at 280.
static_assert (offsetof (CorvelPeerInfo, slot) == 176 && offsetof (CorvelPeerInfo, drift_ppm) == 240
               && offsetof (CorvelPeerInfo, ping_ms) == 244 && offsetof (CorvelPeerInfo, buffer_floor_ms) == 276);
// The offsets leave 120 bytes from text1 to text2 (148 - 28) and 1000 from text2 to the end of the
// structure (1148 - 148).
static_assert (offsetof (CorvelEvent, text1) == 28 && offsetof (CorvelEvent, text2) == 148);
static_assert (offsetof (CorvelMeters, slot) == 16 && offsetof (CorvelStats, not_for_engine) == 64);

// The header's numbers are the engine's own.
static_assert (CORVEL_SLOTS == corvel::kSlotCount && CORVEL_DATAGRAM_MAX == corvel::kMaxDatagram
               && CORVEL_KEYBYTES == corvel::kKeyBytes && CORVEL_ENGINE_VERSION == corvel::kEngineVersion);
static_assert (CORVEL_TEXT1_MAX == corvel::kMaxMessageText1 && CORVEL_TEXT2_MAX == corvel::kMaxMessageText2);
static_assert (CORVEL_FORMAT_PCM16 == corvel::kFormatPcm16 && CORVEL_FORMAT_OPUS == corvel::kFormatOpus);
static_assert (CORVEL_BUFFER_ADAPTIVE == std::uint32_t (corvel::BufferMode::adaptive)
               && CORVEL_BUFFER_GROW_ONLY == std::uint32_t (corvel::BufferMode::growOnly)
               && CORVEL_BUFFER_FIXED == std::uint32_t (corvel::BufferMode::fixed)
               && corvel::kBufferModes == 3);
// Worked through controlStatus: ok is 255, read as a signed byte it is -1, and its complement is
// 0; ownOrZeroPeer is 0 and gives -1; invalidValue is 5 and gives -6. Reordering the enumeration
// would change codes that hosts already test for, and fails here.
static_assert (CORVEL_OK == corvel::controlStatus (corvel::ControlResult::ok)
               && CORVEL_EPEER == corvel::controlStatus (corvel::ControlResult::ownOrZeroPeer)
               && CORVEL_EHASSLOT == corvel::controlStatus (corvel::ControlResult::peerHasSlot)
               && CORVEL_ENOSLOT == corvel::controlStatus (corvel::ControlResult::noFreeSlot)
               && CORVEL_EBUSY == corvel::controlStatus (corvel::ControlResult::ringFull)
               && CORVEL_ESLOT == corvel::controlStatus (corvel::ControlResult::slotInactive)
               && CORVEL_EINVAL == corvel::controlStatus (corvel::ControlResult::invalidValue));
// These numbers are also subtracted from CORVEL_ERECEIVE to key the receive entries of
// kStatusTexts, so renumbering ReceiveError alone would leave those texts attached to the wrong
// reasons.
static_assert (CORVEL_RX_NOT_ENGINE == int (corvel::ReceiveError::notEngine)
               && CORVEL_RX_BAD_SLOT == int (corvel::ReceiveError::badSlot)
               && CORVEL_RX_MALFORMED == int (corvel::ReceiveError::malformed)
               && CORVEL_RX_PROTOCOL == int (corvel::ReceiveError::protocol)
               && CORVEL_RX_SENDER == int (corvel::ReceiveError::wrongSender)
               && CORVEL_RX_SWITCH == int (corvel::ReceiveError::switchRefused)
               && CORVEL_RX_REPLAY == int (corvel::ReceiveError::replayed)
               && CORVEL_RX_PAYLOAD == int (corvel::ReceiveError::badPayload)
               && CORVEL_RX_RING_FULL == int (corvel::ReceiveError::ringFull));
// corvel_classify_datagram casts the enumeration straight to an integer, so the two sets of
// numbers must agree.
static_assert (CORVEL_KIND_FOREIGN == std::uint32_t (corvel::DatagramKind::foreign)
               && CORVEL_KIND_AUDIO == std::uint32_t (corvel::DatagramKind::audio)
               && CORVEL_KIND_CONTROL == std::uint32_t (corvel::DatagramKind::control)
               && CORVEL_KIND_AOO == std::uint32_t (corvel::DatagramKind::aoo)
               && CORVEL_KIND_AOO_PEER == std::uint32_t (corvel::DatagramKind::aooPeer)
               && CORVEL_KIND_OSC_BUNDLE == std::uint32_t (corvel::DatagramKind::oscBundle)
               && CORVEL_KIND_AOO_OTHER == std::uint32_t (corvel::DatagramKind::otherFamily));
// The statistics are 120 bytes of 64-bit counters, which makes 15. The mix and network counters
// must add up to the same number, so a counter added to either enumeration without a field in the
// structure does not compile.
static_assert (sizeof (CorvelStats) / sizeof (uint64_t) == int (corvel::MixCounter::count) + int (corvel::NetCounter::count));

namespace {

// The opaque C types stand for the engine's own objects: corvel_engine_create casts the pointers
// one way and these overloads cast them back. Nothing is checked here, so the functions below test
// for null before they dereference the result.
corvel::AudioHandle* impl (CorvelAudio* h) { return reinterpret_cast<corvel::AudioHandle*> (h); }
const corvel::AudioHandle* impl (const CorvelAudio* h) { return reinterpret_cast<const corvel::AudioHandle*> (h); }
corvel::Receiver* impl (CorvelReceiver* h) { return reinterpret_cast<corvel::Receiver*> (h); }
corvel::Sender* impl (CorvelSender* h) { return reinterpret_cast<corvel::Sender*> (h); }
corvel::ControlHandle* impl (CorvelControl* h) { return reinterpret_cast<corvel::ControlHandle*> (h); }

int32_t status (corvel::ControlResult r) { return corvel::controlStatus (r); }

// Construction and reconfiguration allocate; running out of memory there ends the process
// rather than letting an exception cross the C interface.
template <typename Build>
auto endProcessWithoutMemory (Build build)
{
    try
    {
        return build();
    }
    catch (const std::bad_alloc&)
    {
        std::fputs ("corvel: out of memory while building the engine\n", stderr);
        // abort does not return, so this path needs no value and the return type is deduced from
        // build() alone.
        std::abort();
    }
}

// A text argument: a zero length is the empty text whatever the pointer.
bool validText (const char* text, std::size_t length)
{
    // The validator is reached only with a non-null pointer and a non-zero length; a null pointer
    // with a non-zero length is refused.
    return length == 0 || (text != nullptr && corvel::isValidUtf8 (reinterpret_cast<const std::uint8_t*> (text), length));
}

// Gives the derivation a null pointer for an empty text, because validText accepts any pointer
// with a length of 0 and that pointer must not be carried further.
const std::uint8_t* bytes (const char* text, std::size_t length)
{
    return length == 0 ? nullptr : reinterpret_cast<const std::uint8_t*> (text);
}

// Why the calling thread's last create or prepare failed; empty after one that succeeded. Set-up
// runs on the message thread and the device's preparing thread, so each keeps its own text.
struct SetupErrorText
{
    static constexpr std::size_t kRoom = 512;
    char text[kRoom] {};
    std::size_t length = 0;
};

thread_local SetupErrorText lastSetupError;

// Resetting the length is enough: the old bytes stay in the array, but corvel_last_setup_error
// goes by the length.
void clearSetupError() { lastSetupError.length = 0; }

// How many bytes of a UTF-8 text fit in `room`, cut at a character boundary.
std::size_t fittingBytes (std::string_view text, std::size_t room)
{
    auto n = std::min (text.size(), room);
    // text[n] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut would
    // split a character, so n steps back. For the bytes 61 E2 82 AC and a room of 2, n starts at
    // 82, steps back to E2, a lead byte, and stays at 1. A text that fits whole skips the loop,
    // which also keeps text[n] within bounds.
    while (n < text.size() && n > 0 && (static_cast<unsigned char> (text[n]) & 0xc0) == 0x80)
        --n;
    return n;
}

// Keeps the text (cut when it does not fit) and returns `status`.
std::int32_t failSetup (std::int32_t status, std::string_view text)
{
    // At most 511 bytes are kept. No terminator is stored; the length alone marks the end until
    // corvel_last_setup_error adds one to the caller's copy.
    const auto n = fittingBytes (text, SetupErrorText::kRoom - 1);
    std::memcpy (lastSetupError.text, text.data(), n);
    lastSetupError.length = n;
    return status;
}

// Searched from the top by corvel_strerror. A receive failure is keyed as CORVEL_ERECEIVE minus
// its CORVEL_RX number, which gives each reason a status and text of its own. The texts are string
// literals, so a returned pointer stays valid and must not be freed.
const struct { std::int32_t status; const char* text; } kStatusTexts[] = {
    { CORVEL_EPEER, "peer id is 0 or the engine's own" },
    { CORVEL_EHASSLOT, "the peer already has a slot" },
    { CORVEL_ENOSLOT, "all 16 slots are in use" },
    { CORVEL_EBUSY, "an engine command ring is full; retry later" },
    { CORVEL_ESLOT, "slot above 15 or not active" },
    { CORVEL_EINVAL, "invalid argument" },
    { CORVEL_EMISSING, "missing argument or buffer too small" },
    { CORVEL_EVERSION, "configuration version other than 1" },
    { CORVEL_ECREATE, "engine construction failed" },
    { CORVEL_ERECEIVE - CORVEL_RX_NOT_ENGINE, "not an engine datagram" },
    { CORVEL_ERECEIVE - CORVEL_RX_BAD_SLOT, "slot above 15 or not active" },
    { CORVEL_ERECEIVE - CORVEL_RX_MALFORMED, "malformed, foreign or not authentic datagram" },
    { CORVEL_ERECEIVE - CORVEL_RX_PROTOCOL, "unsupported control protocol" },
    { CORVEL_ERECEIVE - CORVEL_RX_SENDER, "sender is not the slot's peer" },
    { CORVEL_ERECEIVE - CORVEL_RX_SWITCH, "new audio stream or control instance refused" },
    { CORVEL_ERECEIVE - CORVEL_RX_REPLAY, "replayed or too old datagram" },
    { CORVEL_ERECEIVE - CORVEL_RX_PAYLOAD, "bad audio payload length or malformed control records" },
    { CORVEL_ERECEIVE - CORVEL_RX_RING_FULL, "receive ring full" },
};

} // namespace

extern "C" {

uint32_t corvel_abi_version (void) { return CORVEL_ABI_VERSION; }

uint32_t corvel_engine_version (void) { return CORVEL_ENGINE_VERSION; }

// Reports the sizes this library was compiled with, so that a host can compare them with its own.
// The initialisers are matched by position and must follow the field order of CorvelStructSizes.
int32_t corvel_struct_sizes (CorvelStructSizes* out)
{
    if (out == nullptr)
        return CORVEL_EMISSING;
    *out = { sizeof (CorvelConfig), sizeof (CorvelHandles), sizeof (CorvelEvent),
             sizeof (CorvelPeerInfo), sizeof (CorvelStats), sizeof (CorvelMeters) };
    return CORVEL_OK;
}

const char* corvel_strerror (int32_t status)
{
    // CORVEL_OK is 0 and larger values count as success too, so a non-negative result can be
    // passed in without a test.
    if (status >= CORVEL_OK)
        return "success";
    for (const auto& entry : kStatusTexts)
        if (entry.status == status)
            return entry.text;
    // Reached for a negative status that has no entry in the table.
    return "unknown status";
}

// Reports the stored length rather than the copied one, so the caller can notice a cut: a 40-byte
// text read with a capacity of 16 copies at most 15 bytes and a terminator but sets length to 40.
// Without a stored failure it succeeds with an empty string. It must be called on the thread whose
// set-up failed.
int32_t corvel_last_setup_error (char* text, size_t capacity, size_t* length)
{
    // A capacity of 0 has to be refused before the subtraction below, where capacity - 1 would
    // wrap round to the largest size_t.
    if (text == nullptr || length == nullptr || capacity == 0)
        return CORVEL_EMISSING;
    const auto n = fittingBytes ({ lastSetupError.text, lastSetupError.length }, capacity - 1);
    std::memcpy (text, lastSetupError.text, n);
    text[n] = '\0';
    *length = lastSetupError.length;
    return CORVEL_OK;
}

// The arguments are checked before anything is built, and each refusal leaves its text for
// corvel_last_setup_error. The handles are written only after construction has succeeded, so a
// failed call leaves them untouched. On success the caller owns the four objects until
// corvel_engine_destroy.
int32_t corvel_engine_create (const CorvelConfig* config, CorvelHandles* out)
{
    if (config == nullptr || out == nullptr)
        return failSetup (CORVEL_EMISSING, "configuration or handles missing");
    if (config->version != CORVEL_CONFIG_VERSION)
        return failSetup (CORVEL_EVERSION, "configuration version must be 1");
    if ((config->format != CORVEL_FORMAT_PCM16 && config->format != CORVEL_FORMAT_OPUS)
        || (config->channels != 1 && config->channels != 2))
        return failSetup (CORVEL_EINVAL, "invalid send format");
    // 0 is also what corvel_peer_id returns for an invalid name, so it cannot serve as a real
    // peer's id.
    if (config->peer_id == 0)
        return failSetup (CORVEL_EINVAL, "own peer id must not be 0");
    // Picks libsodium's implementations and readies its random source before anything is sealed.
    if (sodium_init() < 0)
        return failSetup (CORVEL_ECREATE, "libsodium could not be initialised");

    corvel::EngineParameters p;
    std::memcpy (p.key, config->key, sizeof p.key);
    p.roomId = config->room_id;
    p.ownPeerId = config->peer_id;
    p.maxBlock = config->max_block;
    p.latencyFrames = config->latency_frames;
    p.deviceRate = config->sample_rate;
    p.bitrate = config->bitrate;
    p.sendOpus = config->format == CORVEL_FORMAT_OPUS;
    // The channel count was checked above to be 1 or 2, so narrowing it loses nothing.
    p.sendChannels = static_cast<std::uint8_t> (config->channels);
    auto built = endProcessWithoutMemory ([&p] { return corvel::EngineInstance::construct (p); });
    // Placed before the result is examined, so that this local copy of the key is wiped whether
    // construction succeeded or returned an error. The caller's configuration still holds its own
    // copy.
    sodium_memzero (p.key, sizeof p.key);
    if (! built.ok())
        return failSetup (CORVEL_ECREATE, built.error().describe());
    clearSetupError();

    auto& e = built.value();
    // release() ends the unique_ptr's ownership; without it the objects would be deleted when the
    // local result goes out of scope. None of these steps can fail, so the caller gets all four
    // handles or none.
    out->audio = reinterpret_cast<CorvelAudio*> (e.audio.release());
    out->receive = reinterpret_cast<CorvelReceiver*> (e.receive.release());
    out->send = reinterpret_cast<CorvelSender*> (e.send.release());
    out->control = reinterpret_cast<CorvelControl*> (e.control.release());
    return CORVEL_OK;
}

// Null members are allowed, since deleting a null pointer does nothing, and clearing the structure
// makes a second call on it do nothing as well. The threads that use the handles must have
// finished with them first, and pointers copied out of the structure dangle afterwards.
void corvel_engine_destroy (CorvelHandles* handles)
{
    if (handles == nullptr)
        return;
    delete impl (handles->audio);
    delete impl (handles->receive);
    delete impl (handles->send);
    delete impl (handles->control);
    *handles = {};
}

int32_t corvel_audio_prepare (CorvelAudio* audio, uint32_t sample_rate, uint32_t max_block)
{
    if (audio == nullptr)
        return failSetup (CORVEL_EMISSING, "audio handle missing");
    // The result tests true when there is an error to describe, so the empty case is success. A
    // refusal here is CORVEL_EINVAL, whereas the same kind of failure during creation is
    // CORVEL_ECREATE.
    const auto failure = endProcessWithoutMemory ([&] { return impl (audio)->prepare (sample_rate, max_block); });
    if (failure)
        return failSetup (CORVEL_EINVAL, failure->describe());
    clearSetupError();
    return CORVEL_OK;
}

void corvel_audio_process (CorvelAudio* audio, const float* const* inputs, uint32_t input_count,
                           const float* const* file_pair, float* const* outputs, uint32_t output_count, uint32_t frames)
{
    // Forwards with a start time of 0, so both entry points share one path.
    corvel_audio_process_at (audio, inputs, input_count, file_pair, outputs, output_count, frames, 0);
}

void corvel_audio_process_at (CorvelAudio* audio, const float* const* inputs, uint32_t input_count,
                              const float* const* file_pair, float* const* outputs, uint32_t output_count,
                              uint32_t frames, uint64_t start_us)
{
    // There is no status to return, so a call without a handle or without outputs is dropped and
    // writes nothing.
    if (audio != nullptr && outputs != nullptr)
        impl (audio)->process (inputs, input_count, file_pair, outputs, output_count, frames, start_us);
}

uint64_t corvel_audio_frames_sent (const CorvelAudio* audio)
{
    // Reads the counter from the shared mix block. A missing handle gives 0, which the caller
    // cannot tell from a count of 0.
    return audio != nullptr ? corvel::read (impl (audio)->mixBlock()->counter (corvel::MixCounter::framesSent)) : 0;
}

// Takes no handle, so a datagram can be sorted before it is matched to a slot or an engine.
uint32_t corvel_classify_datagram (const uint8_t* data, size_t length)
{
    return static_cast<uint32_t> (corvel::classifyDatagram (data, length));
}

int32_t corvel_receiver_ingest (CorvelReceiver* receive, uint32_t slot, const uint8_t* data, size_t length, uint64_t now_us)
{
    // An empty datagram is refused here, so ingest receives a non-null pointer and at least one
    // byte. Its own result is passed on unchanged.
    if (receive == nullptr || data == nullptr || length == 0)
        return CORVEL_EMISSING;
    return impl (receive)->ingest (slot, data, length, now_us);
}

int32_t corvel_receiver_note_aoo (CorvelReceiver* receive, uint32_t slot)
{
    if (receive == nullptr)
        return CORVEL_EMISSING;
    return impl (receive)->noteAoo (slot);
}

void corvel_receiver_tick (CorvelReceiver* receive)
{
    if (receive != nullptr)
        impl (receive)->tick();
}

int32_t corvel_sender_poll (CorvelSender* send, uint64_t now_us, uint8_t* buffer, size_t capacity, uint32_t* destinations)
{
    // Only the handle is tested here; the buffer, its capacity and the destinations go to the
    // sender as given, and its result is returned unchanged.
    if (send == nullptr)
        return CORVEL_EMISSING;
    return impl (send)->poll (now_us, buffer, capacity, destinations);
}

int32_t corvel_control_open_slot (CorvelControl* control, uint64_t peer_id, uint32_t latency_frames,
                                  uint32_t buffer_mode, uint32_t* slot_out, uint32_t* generation_out)
{
    // Both outputs are passed on as references, so they must be known to be non-null before they
    // are dereferenced.
    if (control == nullptr || slot_out == nullptr || generation_out == nullptr)
        return CORVEL_EMISSING;
    return status (impl (control)->openSlot (peer_id, latency_frames, buffer_mode, *slot_out, *generation_out));
}

int32_t corvel_control_close_slot (CorvelControl* control, uint32_t slot)
{
    // A missing handle is answered here; otherwise the class decides and its result becomes 0 or a
    // negative code. The setters that return a ControlResult follow the same pattern and leave
    // range checks to the class.
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->closeSlot (slot));
}

int32_t corvel_control_set_slot_buffer_mode (CorvelControl* control, uint32_t slot, uint32_t mode)
{
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setBufferMode (slot, mode));
}

int32_t corvel_control_set_slot_audible (CorvelControl* control, uint32_t slot, int32_t audible)
{
    // Flags cross the C interface as 32-bit integers, and any non-zero value counts as true.
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setSlotAudible (slot, audible != 0));
}

int32_t corvel_control_set_slot_gain (CorvelControl* control, uint32_t slot, float gain)
{
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setSlotGain (slot, gain));
}

int32_t corvel_control_set_slot_pan (CorvelControl* control, uint32_t slot, float pan)
{
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setSlotPan (slot, pan));
}

int32_t corvel_control_set_send_gain (CorvelControl* control, float gain)
{
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setSendGain (gain));
}

int32_t corvel_control_set_file_gain (CorvelControl* control, float gain)
{
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setFileGain (gain));
}

int32_t corvel_control_set_self_monitor_gain (CorvelControl* control, float gain)
{
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setSelfMonitorGain (gain));
}

int32_t corvel_control_set_master_gain (CorvelControl* control, float gain)
{
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setMasterGain (gain));
}

int32_t corvel_control_set_self_monitor_pan (CorvelControl* control, float pan)
{
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setSelfMonitorPan (pan));
}

int32_t corvel_control_set_send_muted (CorvelControl* control, int32_t muted)
{
    if (control == nullptr)
        return CORVEL_EMISSING;
    // This setter returns nothing, so once the handle is present the call reports success.
    impl (control)->setSendMuted (muted != 0);
    return CORVEL_OK;
}

int32_t corvel_control_set_self_monitor (CorvelControl* control, int32_t enabled)
{
    if (control == nullptr)
        return CORVEL_EMISSING;
    impl (control)->setSelfMonitor (enabled != 0);
    return CORVEL_OK;
}

int32_t corvel_control_set_monitor_muted (CorvelControl* control, int32_t muted)
{
    if (control == nullptr)
        return CORVEL_EMISSING;
    impl (control)->setMonitorMuted (muted != 0);
    return CORVEL_OK;
}

int32_t corvel_control_set_send_format (CorvelControl* control, uint32_t format, uint32_t channels)
{
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setSendFormat (format, channels));
}

int32_t corvel_control_set_device_latency (CorvelControl* control, float input_ms, float output_ms)
{
    return control == nullptr ? CORVEL_EMISSING : status (impl (control)->setDeviceLatency (input_ms, output_ms));
}

int32_t corvel_control_stats (CorvelControl* control, CorvelStats* out)
{
    if (control == nullptr || out == nullptr)
        return CORVEL_EMISSING;
    impl (control)->stats (*out);
    return CORVEL_OK;
}

int32_t corvel_control_meters (CorvelControl* control, CorvelMeters* out)
{
    if (control == nullptr || out == nullptr)
        return CORVEL_EMISSING;
    impl (control)->meters (*out);
    return CORVEL_OK;
}

int32_t corvel_control_peer_info (CorvelControl* control, uint32_t slot, uint64_t now_us, CorvelPeerInfo* out)
{
    if (control == nullptr || out == nullptr)
        return CORVEL_EMISSING;
    // There are three outcomes: a missing argument, an inactive slot, which leaves the output
    // untouched, and a filled structure.
    return impl (control)->peerInfo (slot, now_us, *out) ? CORVEL_PRESENT : CORVEL_ABSENT;
}

int32_t corvel_control_poll_event (CorvelControl* control, CorvelEvent* out)
{
    if (control == nullptr || out == nullptr)
        return CORVEL_EMISSING;
    // One call delivers at most one event, so a host empties the queue by calling until it gets
    // CORVEL_ABSENT.
    return impl (control)->pollEvent (*out) ? CORVEL_PRESENT : CORVEL_ABSENT;
}

int32_t corvel_derive_session (const char* room, size_t room_length, const char* secret, size_t secret_length,
                               const char* peer_name, size_t peer_name_length, uint8_t key_out[CORVEL_KEYBYTES],
                               uint64_t* room_id_out, uint64_t* peer_id_out)
{
    // Outputs and texts are all checked before the first output is written, so a refused call
    // changes none of them.
    if (key_out == nullptr || room_id_out == nullptr || peer_id_out == nullptr)
        return CORVEL_EMISSING;
    if (! validText (room, room_length) || ! validText (secret, secret_length) || ! validText (peer_name, peer_name_length))
        return CORVEL_EINVAL;
    // An array parameter is really a pointer; the cast restores the array type of CORVEL_KEYBYTES
    // bytes, and the caller must provide that much room. The key depends on room and secret, the
    // room id on the room alone and the peer id on the name alone.
    corvel::deriveRoomKey (bytes (room, room_length), room_length, bytes (secret, secret_length), secret_length,
                           *reinterpret_cast<std::uint8_t (*)[CORVEL_KEYBYTES]> (key_out));
    *room_id_out = corvel::deriveId (corvel::IdLabel::room, bytes (room, room_length), room_length);
    *peer_id_out = corvel::deriveId (corvel::IdLabel::peer, bytes (peer_name, peer_name_length), peer_name_length);
    return CORVEL_OK;
}

// Uses the same label and derivation as corvel_derive_session, so a name gives the same id through
// either function. A result of 0 marks a text that is not valid UTF-8.
uint64_t corvel_peer_id (const char* name, size_t length)
{
    if (! validText (name, length))
        return 0;
    return corvel::deriveId (corvel::IdLabel::peer, bytes (name, length), length);
}

} // extern "C"
