/*
 * corvel: the sound engine's flat C interface.
 *
 * One engine instance serves one room. corvel_engine_create returns it as four opaque handles,
 * each driven by one thread of the host:
 *   audio    the audio device thread     corvel_audio_*
 *   receive  the UDP receive thread      corvel_receiver_*, corvel_classify_datagram
 *   send     the UDP send thread         corvel_sender_poll
 *   control  the message thread          corvel_control_*, create, destroy, derivation
 * The handles meet only in lock-free rings and atomics; no function blocks, and none calls back.
 * Functions return int32 status codes (CORVEL_OK and the CORVEL_E* values below, which
 * corvel_strerror names); queries return CORVEL_PRESENT or CORVEL_ABSENT. Every pointer is checked
 * first: a null one gives CORVEL_EMISSING and touches nothing of the caller's. A failed creation or
 * preparation keeps its reason for corvel_last_setup_error. The caller owns every output structure.
 */
#ifndef CORVEL_H
#define CORVEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CORVEL_ABI_VERSION 1u
#define CORVEL_ENGINE_VERSION 0x000100u /* 0.1.0 as major << 16 | minor << 8 | patch */
#define CORVEL_CONFIG_VERSION 1u

#define CORVEL_SLOTS 16
#define CORVEL_DATAGRAM_MAX 1200
#define CORVEL_RATE_MIN 8000u     /* the device rates an engine runs at, in Hz */
#define CORVEL_RATE_MAX 384000u
#define CORVEL_KEYBYTES 32
#define CORVEL_TEXT1_MAX 120
#define CORVEL_TEXT2_MAX 1000

/* Status codes. */
#define CORVEL_OK 0
#define CORVEL_EPEER (-1)        /* peer id is 0 or the engine's own */
#define CORVEL_EHASSLOT (-2)     /* the peer already has a slot */
#define CORVEL_ENOSLOT (-3)      /* all 16 slots are in use */
#define CORVEL_EBUSY (-4)        /* a command ring is full; nothing changed, retry later */
#define CORVEL_ESLOT (-5)        /* slot above 15 or not active */
#define CORVEL_EINVAL (-6)       /* invalid argument, or failed for an argument-dependent reason */
#define CORVEL_EMISSING (-8)     /* null pointer, zero length where data is required, buffer too small */
#define CORVEL_EVERSION (-9)     /* configuration version other than 1 */
#define CORVEL_ECREATE (-10)     /* engine construction failed */
#define CORVEL_ERECEIVE (-20)    /* ingest refused a datagram: CORVEL_ERECEIVE - receive error code (0..8) */

/* Receive error codes, reported by ingest as CORVEL_ERECEIVE - code. */
#define CORVEL_RX_NOT_ENGINE 0
#define CORVEL_RX_BAD_SLOT 1
#define CORVEL_RX_MALFORMED 2    /* malformed, foreign or not authentic */
#define CORVEL_RX_PROTOCOL 3     /* authentic control datagram with an unsupported protocol byte */
#define CORVEL_RX_SENDER 4       /* sender is not the slot's peer */
#define CORVEL_RX_SWITCH 5       /* new audio stream or control instance refused */
#define CORVEL_RX_REPLAY 6       /* replayed or too old datagram, or one of a replaced audio stream */
#define CORVEL_RX_PAYLOAD 7      /* bad audio payload length or malformed control records */
#define CORVEL_RX_RING_FULL 8

/* Answers of queries: peer information, event poll, AOO note (1: it raised the AOO notice). */
#define CORVEL_ABSENT 0
#define CORVEL_PRESENT 1

/* Successful ingest results. */
#define CORVEL_INGEST_AUDIO 1
#define CORVEL_INGEST_CONTROL 2
#define CORVEL_INGEST_WAKE 256   /* added to CORVEL_INGEST_CONTROL: a reply is due, wake the send thread */

/* Datagram kinds of corvel_classify_datagram. */
#define CORVEL_KIND_FOREIGN 0
#define CORVEL_KIND_AUDIO 1
#define CORVEL_KIND_CONTROL 2
#define CORVEL_KIND_AOO 3        /* for the AOO client */
#define CORVEL_KIND_AOO_PEER 4   /* AOO source or sink message: note it as the peer's presence */
#define CORVEL_KIND_OSC_BUNDLE 5 /* for the AOO client */
#define CORVEL_KIND_AOO_OTHER 6  /* the AOO client's other family: note it as presence */

#define CORVEL_FORMAT_PCM16 1u
#define CORVEL_FORMAT_OPUS 2u

#define CORVEL_BUFFER_ADAPTIVE 0u
#define CORVEL_BUFFER_GROW_ONLY 1u
#define CORVEL_BUFFER_FIXED 2u

/* Event kinds. */
#define CORVEL_EVENT_LINK_UP 1     /* the peer hears this engine; value = peer engine version */
#define CORVEL_EVENT_LINK_DOWN 2   /* the peer withdrew that; value = peer engine version */
#define CORVEL_EVENT_MESSAGE 3     /* text 1 and text 2 from the peer */
#define CORVEL_EVENT_AOO_ONLY 4    /* AOO traffic but no engine hello yet; once per opening */
#define CORVEL_EVENT_PROTOCOL 5    /* unsupported control protocol; code = its byte; once per opening */

typedef struct CorvelAudio CorvelAudio;
typedef struct CorvelReceiver CorvelReceiver;
typedef struct CorvelSender CorvelSender;
typedef struct CorvelControl CorvelControl;

typedef struct CorvelConfig {
    uint64_t room_id;          /* from corvel_derive_session */
    uint64_t peer_id;          /* this engine's own peer id; never 0 */
    uint8_t key[CORVEL_KEYBYTES];
    uint32_t version;          /* CORVEL_CONFIG_VERSION */
    uint32_t sample_rate;      /* device rate, CORVEL_RATE_MIN..CORVEL_RATE_MAX Hz */
    uint32_t max_block;        /* largest device block, 1..16384 samples per channel */
    uint32_t latency_frames;   /* default jitter depth in 2.5 ms frames, 2..64 */
    uint32_t format;           /* CORVEL_FORMAT_PCM16 or CORVEL_FORMAT_OPUS */
    uint32_t channels;         /* send channels, 1 or 2 */
    uint32_t bitrate;          /* Opus bits per second */
} CorvelConfig;

typedef struct CorvelStructSizes {
    uint32_t config, handles, event, peer_info, stats, meters;
} CorvelStructSizes;

typedef struct CorvelHandles {
    CorvelAudio* audio;
    CorvelReceiver* receive;
    CorvelSender* send;
    CorvelControl* control;
} CorvelHandles;

typedef struct CorvelMeters {
    float input_left, input_right;
    float send_left, send_right;
    float slot[CORVEL_SLOTS][2]; /* left, right */
} CorvelMeters;

/* Monotonic counters since creation; indices 0..7 from the audio side, 8..14 from the network. */
typedef struct CorvelStats {
    uint64_t process_calls;
    uint64_t frames_sent;            /* handed to the send ring */
    uint64_t send_ring_full;
    uint64_t stale_frames;           /* for an unknown, inactive or older slot */
    uint64_t invalid_payloads;
    uint64_t rejected_calls;
    uint64_t over_range_samples;
    uint64_t encode_failures;
    uint64_t not_for_engine;
    uint64_t bad_slot;
    uint64_t receive_ring_full;
    uint64_t events_dropped;
    uint64_t audio_sealed;
    uint64_t no_destination;
    uint64_t send_drops;
} CorvelStats;

typedef struct CorvelPeerInfo {
    uint64_t peer_id;
    uint64_t audio_accepted;
    uint64_t frames_concealed;
    uint64_t audio_sent;
    uint64_t frames_decoded;
    uint64_t late_frames;
    uint64_t duplicate_frames;       /* duplicate or too old */
    uint64_t decode_failures;
    uint64_t resyncs;
    uint64_t control_accepted;
    uint64_t control_sent;
    uint64_t bytes_received;
    uint64_t bytes_sent;
    uint64_t refused_malformed;      /* malformed or not authentic */
    uint64_t refused_sender;
    uint64_t refused_replay;
    uint64_t refused_payload;
    uint64_t refused_switch;         /* refused stream or session switches */
    uint64_t messages_received;
    uint64_t messages_sent;
    uint64_t messages_dropped;
    uint64_t aoo_noted;
    uint32_t slot;
    uint32_t generation;
    uint32_t peer_hears_us;
    uint32_t we_hear_peer;
    uint32_t receiving;
    uint32_t sending;
    uint32_t report_present;
    uint32_t peer_sends;
    uint32_t peer_wants_audio;
    uint32_t aoo_only;
    uint32_t no_report;
    uint32_t peer_channels;
    uint32_t peer_engine_version;
    uint32_t peer_control_protocol;
    uint32_t depth_increases;
    uint32_t depth_reductions;
    int32_t drift_ppm;
    float ping_ms;
    float last_ping_ms;
    float round_trip_ms;
    float jitter_buffer_ms;
    float peer_playout_delay_ms;
    float peer_input_latency_ms;
    float peer_output_latency_ms;
    float queue_ms;
    float buffer_floor_ms;
} CorvelPeerInfo;

typedef struct CorvelEvent {
    uint32_t kind;           /* CORVEL_EVENT_* */
    uint32_t slot;
    uint32_t generation;
    uint32_t value;          /* link up / down: the peer's engine version */
    uint32_t code;           /* protocol: the protocol byte */
    uint32_t text1_length;   /* message: bytes used in text1 */
    uint32_t text2_length;   /* message: bytes used in text2 */
    uint8_t text1[CORVEL_TEXT1_MAX]; /* UTF-8, not terminated */
    uint8_t text2[CORVEL_TEXT2_MAX]; /* UTF-8, not terminated */
} CorvelEvent;

/* Version and layout; any thread. */
uint32_t corvel_abi_version (void);
uint32_t corvel_engine_version (void);
int32_t corvel_struct_sizes (CorvelStructSizes* out);

/* A fixed English text for a status code, e.g. "invalid argument"; "success" for 0 and every
   positive result. Never null; any thread. */
const char* corvel_strerror (int32_t status);

/* Lifecycle; message thread, while no other thread uses the handles. The own peer id must not be
   0 (CORVEL_EINVAL). */
int32_t corvel_engine_create (const CorvelConfig* config, CorvelHandles* out);
void corvel_engine_destroy (CorvelHandles* handles);

/* Why the calling thread's last corvel_engine_create or corvel_audio_prepare failed, e.g.
   "latency frames must be 2..64": copied into text as UTF-8 with a terminating zero, cut at a
   character boundary to at most capacity - 1 bytes; *length gets the whole text's length without the zero, 0 when that
   call succeeded. CORVEL_OK, or CORVEL_EMISSING when text or length is null or capacity is 0. */
int32_t corvel_last_setup_error (char* text, size_t capacity, size_t* length);

/* Audio thread. */
int32_t corvel_audio_prepare (CorvelAudio* audio, uint32_t sample_rate, uint32_t max_block);
void corvel_audio_process (CorvelAudio* audio, const float* const* inputs, uint32_t input_count,
                           const float* const* file_pair, float* const* outputs, uint32_t output_count,
                           uint32_t frames);
/* The same with the block's start on the caller's monotonic clock in microseconds, read once per
   device block; a caller that cuts the block into pieces passes each piece the block's start plus
   the duration of the samples before it. A frame whose place was concealed in a block that began
   late (or in the blocks catching up on one) does not deepen the playout. The starts and the
   now_us given to corvel_receiver_ingest, which must be on the same clock, time the peers'
   clocks against the device's to the microsecond. A start of 0 is no clock, as in
   corvel_audio_process. */
void corvel_audio_process_at (CorvelAudio* audio, const float* const* inputs, uint32_t input_count,
                              const float* const* file_pair, float* const* outputs, uint32_t output_count,
                              uint32_t frames, uint64_t start_us);
/* The frames handed to the send ring since the engine was created (frames_sent of the stats), a
   count that only grows: a host wakes its send thread after a block only when it moved. 0 for a
   null handle. */
uint64_t corvel_audio_frames_sent (const CorvelAudio* audio);

/* UDP receive thread (classification needs no handle and may run anywhere). */
uint32_t corvel_classify_datagram (const uint8_t* data, size_t length);
int32_t corvel_receiver_ingest (CorvelReceiver* receive, uint32_t slot, const uint8_t* data, size_t length,
                                uint64_t now_us);
int32_t corvel_receiver_note_aoo (CorvelReceiver* receive, uint32_t slot);
void corvel_receiver_tick (CorvelReceiver* receive);

/* UDP send thread: one datagram per call (length, 0 for none); *destinations = slot bit mask.
   The buffer must hold CORVEL_DATAGRAM_MAX bytes. */
int32_t corvel_sender_poll (CorvelSender* send, uint64_t now_us, uint8_t* buffer, size_t capacity,
                            uint32_t* destinations);

/* Message thread. */
int32_t corvel_control_open_slot (CorvelControl* control, uint64_t peer_id, uint32_t latency_frames,
                                  uint32_t buffer_mode, uint32_t* slot_out, uint32_t* generation_out);
int32_t corvel_control_close_slot (CorvelControl* control, uint32_t slot);
int32_t corvel_control_set_slot_buffer_mode (CorvelControl* control, uint32_t slot, uint32_t mode);
int32_t corvel_control_set_slot_audible (CorvelControl* control, uint32_t slot, int32_t audible);
int32_t corvel_control_set_slot_gain (CorvelControl* control, uint32_t slot, float gain);   /* 0..4 */
int32_t corvel_control_set_slot_pan (CorvelControl* control, uint32_t slot, float pan);     /* -1..1 */
int32_t corvel_control_set_send_gain (CorvelControl* control, float gain);                  /* 0..4 */
int32_t corvel_control_set_file_gain (CorvelControl* control, float gain);                  /* 0..4 */
int32_t corvel_control_set_self_monitor_gain (CorvelControl* control, float gain);          /* 0..4 */
int32_t corvel_control_set_master_gain (CorvelControl* control, float gain);                /* 0..2 */
int32_t corvel_control_set_self_monitor_pan (CorvelControl* control, float pan);            /* -1..1 */
int32_t corvel_control_set_send_muted (CorvelControl* control, int32_t muted);
int32_t corvel_control_set_self_monitor (CorvelControl* control, int32_t enabled);
int32_t corvel_control_set_monitor_muted (CorvelControl* control, int32_t muted);
int32_t corvel_control_set_send_format (CorvelControl* control, uint32_t format, uint32_t channels);
int32_t corvel_control_set_device_latency (CorvelControl* control, float input_ms, float output_ms);
int32_t corvel_control_stats (CorvelControl* control, CorvelStats* out);
int32_t corvel_control_meters (CorvelControl* control, CorvelMeters* out);
int32_t corvel_control_peer_info (CorvelControl* control, uint32_t slot, uint64_t now_us, CorvelPeerInfo* out);
int32_t corvel_control_poll_event (CorvelControl* control, CorvelEvent* out);

/* Session values; pure, any thread. A zero length is the empty text whatever the pointer. */
int32_t corvel_derive_session (const char* room, size_t room_length, const char* secret, size_t secret_length,
                               const char* peer_name, size_t peer_name_length, uint8_t key_out[CORVEL_KEYBYTES],
                               uint64_t* room_id_out, uint64_t* peer_id_out);
uint64_t corvel_peer_id (const char* name, size_t length);

#ifdef __cplusplus
}
#endif

#endif /* CORVEL_H */
