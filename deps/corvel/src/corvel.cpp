// The flat C interface: argument checks, status codes and the casts between the opaque handles
// and the engine's classes. Behaviour lives in the classes; nothing here keeps state.
#include "corvel.h"

#include "net/Receiver.h"
#include "net/Sender.h"
#include "packet/Datagram.h"
#include "packet/KeyDerivation.h"
#include "packet/Utf8.h"

static_assert (sizeof (CorvelConfig) == 80);
static_assert (sizeof (CorvelHandles) == 32);
static_assert (sizeof (CorvelEvent) == 1148);
static_assert (sizeof (CorvelPeerInfo) == 280);
static_assert (sizeof (CorvelStats) == 120);
static_assert (sizeof (CorvelMeters) == 144);

namespace {

corvel::Receiver* impl (CorvelReceiver* h) { return reinterpret_cast<corvel::Receiver*> (h); }
corvel::Sender* impl (CorvelSender* h) { return reinterpret_cast<corvel::Sender*> (h); }

// A text argument: a zero length is the empty text whatever the pointer.
bool validText (const char* text, std::size_t length)
{
    return length == 0 || (text != nullptr && corvel::isValidUtf8 (reinterpret_cast<const std::uint8_t*> (text), length));
}

const std::uint8_t* bytes (const char* text, std::size_t length)
{
    return length == 0 ? nullptr : reinterpret_cast<const std::uint8_t*> (text);
}

} // namespace

extern "C" {

uint32_t corvel_abi_version (void) { return CORVEL_ABI_VERSION; }

uint32_t corvel_engine_version (void) { return CORVEL_ENGINE_VERSION; }

int32_t corvel_struct_sizes (CorvelStructSizes* out)
{
    if (out == nullptr)
        return CORVEL_EMISSING;
    *out = { sizeof (CorvelConfig), sizeof (CorvelHandles), sizeof (CorvelEvent),
             sizeof (CorvelPeerInfo), sizeof (CorvelStats), sizeof (CorvelMeters) };
    return CORVEL_OK;
}

uint32_t corvel_classify_datagram (const uint8_t* data, size_t length)
{
    return static_cast<uint32_t> (corvel::classifyDatagram (data, length));
}

int32_t corvel_receiver_ingest (CorvelReceiver* receive, uint32_t slot, const uint8_t* data, size_t length, uint64_t now_us)
{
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
    if (send == nullptr)
        return CORVEL_EMISSING;
    return impl (send)->poll (now_us, buffer, capacity, destinations);
}

int32_t corvel_derive_session (const char* room, size_t room_length, const char* secret, size_t secret_length,
                               const char* peer_name, size_t peer_name_length, uint8_t key_out[CORVEL_KEYBYTES],
                               uint64_t* room_id_out, uint64_t* peer_id_out)
{
    if (key_out == nullptr || room_id_out == nullptr || peer_id_out == nullptr)
        return CORVEL_EMISSING;
    if (! validText (room, room_length) || ! validText (secret, secret_length) || ! validText (peer_name, peer_name_length))
        return CORVEL_EINVAL;
    corvel::deriveRoomKey (bytes (room, room_length), room_length, bytes (secret, secret_length), secret_length,
                           *reinterpret_cast<std::uint8_t (*)[CORVEL_KEYBYTES]> (key_out));
    *room_id_out = corvel::deriveId (corvel::IdLabel::room, bytes (room, room_length), room_length);
    *peer_id_out = corvel::deriveId (corvel::IdLabel::peer, bytes (peer_name, peer_name_length), peer_name_length);
    return CORVEL_OK;
}

uint64_t corvel_peer_id (const char* name, size_t length)
{
    if (! validText (name, length))
        return 0;
    return corvel::deriveId (corvel::IdLabel::peer, bytes (name, length), length);
}

} // extern "C"
