// Datagram intake through the C interface. One engine lives for the whole run; every input starts
// on a freshly reopened slot for the seeding peer and plays a script (IngestScript.h) of raw and
// freshly sealed datagrams, AOO notes, audio blocks, send polls and reopenings on a clock that
// starts at the same moment each time. Besides the sanitizers' findings the harness aborts when
// a result breaks the interface's contract: a status outside the datagram kind's set, a written
// input datagram, an accepted datagram that is not authentic or not the peer's, a datagram taken
// twice, a protocol report from bytes that did not open, slot counters that disagree with the
// statuses returned, a non-finite output sample, an event or a sent datagram that cannot be.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "fuzz/FuzzRoom.h"
#include "packet/ByteOrder.h"
#include "fuzz/IngestScript.h"

namespace {

using namespace corvel::fuzz;
using corvel::loadBe64;

void require (bool ok, const char* what)
{
    if (! ok)
    {
        std::fprintf (stderr, "contract broken: %s\n", what);
        std::abort();
    }
}

constexpr std::int32_t refused (std::int32_t receiveCode) { return CORVEL_ERECEIVE - receiveCode; }

bool isOneOf (std::int32_t value, std::initializer_list<std::int32_t> allowed)
{
    for (auto a : allowed)
        if (value == a)
            return true;
    return false;
}

// What the open slot's counters must read, from the statuses intake returned since it opened.
struct IntakeTally
{
    std::uint64_t bytes = 0, audio = 0, control = 0, aooNoted = 0;
    std::uint64_t malformed = 0, sender = 0, switches = 0, replay = 0, payload = 0;

    void add (std::size_t length, std::int32_t status)
    {
        bytes += length;
        switch (status)
        {
            case CORVEL_INGEST_AUDIO: ++audio; break;
            case CORVEL_INGEST_CONTROL:
            case CORVEL_INGEST_CONTROL + CORVEL_INGEST_WAKE: ++control; break;
            case refused (CORVEL_RX_MALFORMED): ++malformed; break;
            case refused (CORVEL_RX_SENDER): ++sender; break;
            case refused (CORVEL_RX_SWITCH): ++switches; break;
            case refused (CORVEL_RX_REPLAY): ++replay; break;
            case refused (CORVEL_RX_PAYLOAD): ++payload; break;
            default: break; // protocol and ring-full refusals have no counter of the slot
        }
    }

    bool matches (const CorvelPeerInfo& i) const
    {
        return i.bytes_received == bytes && i.audio_accepted == audio && i.control_accepted == control
            && i.aoo_noted == aooNoted && i.refused_malformed == malformed && i.refused_sender == sender
            && i.refused_switch == switches && i.refused_replay == replay && i.refused_payload == payload;
    }
};

class IngestRig
{
public:
    IngestRig() : config (roomConfig (kOwnId, CORVEL_FORMAT_PCM16, 1)), engine (createEngine (config))
    {
        openSlot();
    }

    void run (const std::uint8_t* data, std::size_t size)
    {
        reopen();
        now = kStartUs;
        std::size_t at = 0;
        Step step;
        while (nextStep (data, size, at, step))
        {
            now += step.delayUs;
            switch (step.action())
            {
                case Action::raw: ingest (step.slotChoice(), step.bytes, step.length); break;
                case Action::sealAudio: ingestSealed (step, kAudioNonceOffset); break;
                case Action::sealControl: ingestSealed (step, kControlNonceOffset); break;
                case Action::other: perform (step.other()); break;
            }
        }
        settle();
    }

private:
    // A command that finds a ring full is retried after the other sides have caught up.
    template <typename Command>
    std::int32_t whenRingsAllow (Command command)
    {
        std::int32_t r = command();
        for (int i = 0; i < 64 && r == CORVEL_EBUSY; ++i)
        {
            unplayedCommands = kCommandsBeforeBlock;
            settle();
            r = command();
        }
        return r;
    }

    void openSlot()
    {
        const std::int32_t r = whenRingsAllow ([this] {
            return corvel_control_open_slot (engine.control, kPeerId, config.latency_frames, CORVEL_BUFFER_ADAPTIVE,
                                             &slot, &generation);
        });
        require (r == CORVEL_OK, "opening the peer's slot");
        slotOpen = true;
    }

    void reopen()
    {
        const std::int32_t r = whenRingsAllow ([this] { return corvel_control_close_slot (engine.control, slot); });
        require (r == CORVEL_OK, "closing the peer's slot");
        slotOpen = false;
        ++unplayedCommands;
        openSlot();
        corvel_receiver_tick (engine.receive);
        tally = {};
    }

    void ingest (std::uint8_t choice, const std::uint8_t* d, std::size_t n)
    {
        const std::uint32_t target = choice == kOpenSlot ? slot : choice - 1u;
        before.assign (d, d + n);
        const std::int32_t r = corvel_receiver_ingest (engine.receive, target, d, n, now);
        unplayedFrames |= r == CORVEL_INGEST_AUDIO;
        require (n == 0 || std::memcmp (before.data(), d, n) == 0, "ingest wrote the caller's datagram");

        const std::uint32_t kind = corvel_classify_datagram (d, n);
        if (n == 0)
            require (r == CORVEL_EMISSING, "an empty datagram is missing data");
        else if (kind != CORVEL_KIND_AUDIO && kind != CORVEL_KIND_CONTROL)
            require (r == refused (CORVEL_RX_NOT_ENGINE), "a foreign datagram is not the engine's");
        else if (target != slot)
            require (r == refused (CORVEL_RX_BAD_SLOT), "a closed or unknown slot is refused");
        else
        {
            const bool audio = kind == CORVEL_KIND_AUDIO;
            if (audio)
                require (isOneOf (r, { CORVEL_INGEST_AUDIO, refused (CORVEL_RX_MALFORMED), refused (CORVEL_RX_SENDER),
                                       refused (CORVEL_RX_SWITCH), refused (CORVEL_RX_REPLAY), refused (CORVEL_RX_PAYLOAD),
                                       refused (CORVEL_RX_RING_FULL) }), "audio intake status");
            else
                require (isOneOf (r, { CORVEL_INGEST_CONTROL, CORVEL_INGEST_CONTROL + CORVEL_INGEST_WAKE,
                                       refused (CORVEL_RX_MALFORMED), refused (CORVEL_RX_PROTOCOL), refused (CORVEL_RX_SENDER),
                                       refused (CORVEL_RX_SWITCH), refused (CORVEL_RX_REPLAY), refused (CORVEL_RX_PAYLOAD) }),
                         "control intake status");
            tally.add (n, r);
            if (r > 0)
                accepted (audio, d, n);
            else if (r == refused (CORVEL_RX_PROTOCOL))
                require (isAuthenticFromPeer (kControlNonceOffset, d, n), "a protocol byte is read from the peer's sealed datagrams only");
        }
    }

    bool isAuthenticFromPeer (std::size_t nonceOffset, const std::uint8_t* d, std::size_t n)
    {
        opened.resize (n);
        return n >= kHeaderBytes + kTagBytes && peerOpen (config.key, nonceOffset, d, n, opened.data())
            && loadBe64 (d + 8) == kRoomId && loadBe64 (d + 16) == kPeerId;
    }

    // An accepted datagram is authentic, from the slot's peer in this room, and is never taken twice.
    void accepted (bool audio, const std::uint8_t* d, std::size_t n)
    {
        require (isAuthenticFromPeer (audio ? kAudioNonceOffset : kControlNonceOffset, d, n),
                 "accepted datagrams are authentic, the room's and the peer's");
        if (audio)
            require (n <= kHeaderBytes + 480 + kTagBytes, "accepted audio payload length");
        else
            require (loadBe64 (d + 24) == kOwnId, "accepted control datagrams are for this engine");
        const std::int32_t again = corvel_receiver_ingest (engine.receive, slot, d, n, now);
        require (again == refused (CORVEL_RX_REPLAY), "a datagram is taken once");
        tally.add (n, again);
    }

    void ingestSealed (const Step& step, std::size_t nonceOffset)
    {
        const std::size_t headerLength = step.length < kHeaderBytes ? step.length : kHeaderBytes;
        const std::size_t plain = step.length - headerLength;
        sealed.assign (kHeaderBytes + plain + kTagBytes, 0);
        std::memcpy (sealed.data(), step.bytes, headerLength);
        std::memcpy (sealed.data() + kHeaderBytes, step.bytes + headerLength, plain);
        peerSeal (config.key, nonceOffset, sealed.data(), plain);
        ingest (step.slotChoice(), sealed.data(), sealed.size());
    }

    void perform (Other what)
    {
        switch (what)
        {
            case Other::noteAoo:
                require (isOneOf (corvel_receiver_note_aoo (engine.receive, slot), { CORVEL_ABSENT, CORVEL_PRESENT }), "AOO note status");
                ++tally.aooNoted;
                break;
            case Other::audioBlock: audioBlock(); break;
            case Other::sendPoll: sendPoll(); break;
            case Other::reopen: reopen(); break;
            case Other::inspect: inspect(); break;
        }
    }

    void audioBlock()
    {
        float* outs[2] = { left, right };
        corvel_audio_process (engine.audio, nullptr, 0, nullptr, outs, 2, kBlock);
        unplayedFrames = false;
        unplayedCommands = 0;
        for (std::uint32_t i = 0; i < kBlock; ++i)
            require (std::isfinite (left[i]) && std::isfinite (right[i]), "finite output samples");
    }

    // Returns false when the send side had nothing to send.
    bool sendPoll()
    {
        std::uint8_t buffer[CORVEL_DATAGRAM_MAX];
        std::uint32_t destinations = 0;
        const std::int32_t r = corvel_sender_poll (engine.send, now, buffer, sizeof buffer, &destinations);
        if (r == 0)
            return false;
        require (r >= 73 && r <= CORVEL_DATAGRAM_MAX, "sent datagram length");
        require (slotOpen && destinations == (1u << slot), "sent datagram goes to the open slot only");
        const auto kind = corvel_classify_datagram (buffer, static_cast<std::size_t> (r));
        require (kind == CORVEL_KIND_AUDIO || kind == CORVEL_KIND_CONTROL, "sent datagram kind");
        return true;
    }

    void inspect()
    {
        CorvelEvent e;
        while (corvel_control_poll_event (engine.control, &e) == CORVEL_PRESENT)
        {
            require (e.kind >= CORVEL_EVENT_LINK_UP && e.kind <= CORVEL_EVENT_PROTOCOL, "event kind");
            require (slotOpen && e.slot == slot && e.generation == generation, "event of the open slot's generation");
            require (e.text1_length <= CORVEL_TEXT1_MAX && e.text2_length <= CORVEL_TEXT2_MAX, "event text lengths");
            require (e.kind == CORVEL_EVENT_MESSAGE || (e.text1_length == 0 && e.text2_length == 0), "texts of messages only");
        }
        CorvelPeerInfo info;
        const std::int32_t present = corvel_control_peer_info (engine.control, slot, now, &info);
        require (present == (slotOpen ? CORVEL_PRESENT : CORVEL_ABSENT), "peer information while the slot is open");
        require (! slotOpen || (info.peer_id == kPeerId && info.slot == slot && info.generation == generation),
                 "peer information of the slot");
        require (! slotOpen || tally.matches (info), "the slot's intake counters");
        CorvelStats stats;
        require (corvel_control_stats (engine.control, &stats) == CORVEL_OK, "statistics");
    }

    // Lets every side apply its queued commands and empties the rings between them. The audio
    // block, the dearest part, runs only for queued frames or before the control ring fills.
    void settle()
    {
        corvel_receiver_tick (engine.receive);
        if (unplayedFrames || unplayedCommands >= kCommandsBeforeBlock)
            audioBlock();
        for (int i = 0; i < 2048 && sendPoll(); ++i) {}
        inspect();
    }

    CorvelConfig config;
    CorvelHandles engine;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool slotOpen = false;
    bool unplayedFrames = false;
    int unplayedCommands = 0; // reopenings since the last audio block
    static constexpr int kCommandsBeforeBlock = 32;
    std::uint64_t now = kStartUs;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> sealed;
    std::vector<std::uint8_t> opened;
    IntakeTally tally;
    float left[kBlock];
    float right[kBlock];
};

IngestRig* rig = nullptr; // lives until the process ends

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    require (sodium_init() >= 0, "libsodium starts");
    rig = new IngestRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    rig->run (data, size);
    return 0;
}
