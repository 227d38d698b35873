// Writes the seed corpora of the fuzz targets: corvel_fuzz_seeds <folder> fills <folder>/classify
// and <folder>/ingest. The ingest seeds are real traffic: a seeding engine and the engine the
// fuzzer rebuilds run a session on a simulated clock until audio flows, and what the seeding
// peer sent becomes scripts of raw datagrams and of opened ones that the fuzzer seals again
// (so that mutations reach the records and the frame payloads), plus a few crafted records.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corvel/support/DatagramForge.h"
#include "fuzz/FuzzRoom.h"
#include "fuzz/IngestScript.h"

namespace {

using namespace corvel::fuzz;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// One captured datagram with its simulated send time in microseconds, which sessionScript turns
// into gaps between steps.
struct Sent
{
    std::uint64_t time = 0;
    Bytes datagram;
};

// One end of the simulated session: an engine with a single slot open for the other end. pump()
// delivers into the receiving side's own slot, so two sides that talk to each other must be built
// with their ids swapped.
struct Side
{
    CorvelHandles engine;
    std::uint32_t channels;
    std::uint32_t slot = 0;

    Side (std::uint64_t ownId, std::uint64_t peerId, std::uint32_t format, std::uint32_t ch)
        : engine (createEngine (roomConfig (ownId, format, ch))), channels (ch)
    {
        std::uint32_t generation = 0;
        if (corvel_control_open_slot (engine.control, peerId, 4, CORVEL_BUFFER_ADAPTIVE, &slot, &generation) != CORVEL_OK)
            std::abort();
    }

    ~Side() { corvel_engine_destroy (&engine); }

    void block (std::uint64_t frame, bool tone)
    {
        float in[2][kBlock];
        float out[2][kBlock];
        for (std::uint32_t i = 0; i < kBlock; ++i)
        {
            // The time comes from the sample's index in the whole session, not in the block, so
            // the sines run on without a jump where blocks meet.
            const double t = static_cast<double> (frame * kBlock + i) / kRate;
            in[0][i] = tone ? static_cast<float> (0.3 * std::sin (2 * M_PI * 440 * t)) : 0.0f;
            in[1][i] = tone ? static_cast<float> (0.2 * std::sin (2 * M_PI * 660 * t)) : 0.0f;
        }
        const float* inputs[2] = { in[0], in[1] };
        float* outputs[2] = { out[0], out[1] };
        // Both input channels are filled, but the engine is told of `channels` of them, one or
        // two; the two output channels are dropped.
        corvel_audio_process (engine.audio, inputs, channels, nullptr, outputs, 2, kBlock);
    }

    // Sends everything due to `to`; returns the datagrams.
    std::vector<Bytes> pump (std::uint64_t now, Side& to)
    {
        std::vector<Bytes> sent;
        std::uint8_t buffer[CORVEL_DATAGRAM_MAX];
        std::uint32_t destinations = 0;
        std::int32_t n;
        while ((n = corvel_sender_poll (engine.send, now, buffer, sizeof buffer, &destinations)) > 0)
        {
            // The datagram is copied out because the next poll writes into the same buffer; n is
            // its length, and a poll that returns zero or less ends the loop.
            sent.emplace_back (buffer, buffer + n);
            corvel_receiver_ingest (to.engine.receive, to.slot, buffer, static_cast<std::size_t> (n), now);
        }
        return sent;
    }
};

// What the seeding peer (Opus or PCM, `channels`) sent until `audioWanted` audio datagrams went out.
std::vector<Sent> session (std::uint32_t format, std::uint32_t channels, int audioWanted)
{
    // Only the peer varies in format and channels. The fuzzed side stays mono PCM16, the same
    // configuration that opened() takes its key from.
    Side peer (kPeerId, kOwnId, format, channels);
    Side fuzzed (kOwnId, kPeerId, CORVEL_FORMAT_PCM16, 1);
    std::vector<Sent> captured;
    int audio = 0;
    std::uint64_t now = kStartUs;
    // A turn is 2.5 ms of simulated time, so the limit of 2000 turns gives up after 5 seconds. The
    // audio count is tested between turns, so a turn that sends several audio datagrams can end
    // above audioWanted.
    for (std::uint64_t frame = 0; frame < 2000 && audio < audioWanted; ++frame, now += 2500)
    {
        // Every 20 turns is a receiver tick each 50 ms of simulated time.
        if (frame % 20 == 0)
        {
            corvel_receiver_tick (peer.engine.receive);
            corvel_receiver_tick (fuzzed.engine.receive);
        }
        peer.block (frame, true);
        fuzzed.block (frame, false);
        for (auto& d : peer.pump (now, fuzzed))
        {
            // The kind has to be read before the next line moves the bytes out of d.
            audio += corvel_classify_datagram (d.data(), d.size()) == CORVEL_KIND_AUDIO ? 1 : 0;
            captured.push_back ({ now, std::move (d) });
        }
        // The fuzzed side's datagrams are delivered too, but not kept: the seeds hold only what
        // the peer sent.
        fuzzed.pump (now, peer);
    }
    if (audio < audioWanted)
    {
        std::fprintf (stderr, "corvel_fuzz_seeds: the seeding session carried no audio\n");
        std::exit (1);
    }
    return captured;
}

bool isAudio (const Bytes& d) { return corvel_classify_datagram (d.data(), d.size()) == CORVEL_KIND_AUDIO; }

// Header and plaintext of one of the session's datagrams.
Bytes opened (const Bytes& d)
{
    // The nonce offset must be the one for the datagram's kind, or opening fails and the writer
    // aborts. The result keeps the header in front and is kTagBytes shorter than the datagram.
    const CorvelConfig c = roomConfig (kOwnId, CORVEL_FORMAT_PCM16, 1);
    Bytes plain (d.size() - kTagBytes);
    if (! peerOpen (c.key, isAudio (d) ? kAudioNonceOffset : kControlNonceOffset, d.data(), d.size(), plain.data()))
        std::abort();
    return plain;
}

// Uses the same audio or control split as opened(), so a plaintext is sealed again as the kind it
// was opened as.
std::uint8_t sealOp (const Bytes& d) { return opFor (isAudio (d) ? Action::sealAudio : Action::sealControl); }

constexpr std::uint8_t kAudioBlockOp = opFor (Action::other, static_cast<std::uint8_t> (Other::audioBlock));
constexpr std::uint8_t kSendPollOp = opFor (Action::other, static_cast<std::uint8_t> (Other::sendPoll));
constexpr std::uint8_t kInspectOp = opFor (Action::other, static_cast<std::uint8_t> (Other::inspect));

// The whole session as one script, raw or opened, with an audio block after each audio datagram.
Bytes sessionScript (const std::vector<Sent>& sent, bool open)
{
    Bytes script;
    std::uint64_t clock = kStartUs;
    for (const auto& s : sent)
    {
        const Bytes body = open ? opened (s.datagram) : s.datagram;
        // Steps carry the time since the previous one, not absolute times: datagrams sent at
        // kStartUs, kStartUs and kStartUs + 5000 get 0, 0 and 5000. Send times never go back, so
        // the unsigned difference cannot wrap.
        appendStep (script, open ? sealOp (s.datagram) : opFor (Action::raw), s.time - clock, body.data(), body.size());
        clock = s.time;
        if (isAudio (s.datagram))
            appendStep (script, kAudioBlockOp, 0, nullptr, 0);
    }
    appendStep (script, kSendPollOp, 0, nullptr, 0);
    appendStep (script, kInspectOp, 0, nullptr, 0);
    return script;
}

void record (Bytes& r, std::uint8_t type, const Bytes& value)
{
    const auto one = corvel::test::DatagramForge::record (type, value);
    r.insert (r.end(), one.begin(), one.end());
}

Bytes text (const std::string& s) { return Bytes (s.begin(), s.end()); }

// Control plaintexts the engine never sends itself, under the header of the session's first
// control datagram with a fresh sequence number each.
std::vector<Bytes> craftedControl (const Bytes& firstControl)
{
    const Bytes greeting = text ("안녕"), body = text ("hello, room");
    // One length byte, the greeting, then the body up to the record's end: in UTF-8 that is 1 + 6
    // + 11 = 18 bytes. The length counts bytes, not characters.
    Bytes message { static_cast<std::uint8_t> (greeting.size()) };
    message.insert (message.end(), greeting.begin(), greeting.end());
    message.insert (message.end(), body.begin(), body.end());
    Bytes withMessage, unknownType, sixteenPings, badText;
    record (withMessage, 5, message);
    record (unknownType, 9, { 1, 2, 3 });
    // A type the session does use follows the unknown one, so a reader has to step over the first
    // record to reach it. The parentheses matter: this is eight bytes of value 7, while braces
    // would give the two bytes 8 and 7.
    record (unknownType, 2, Bytes (8, 7));
    for (int i = 0; i < 16; ++i)
        record (sixteenPings, 2, Bytes (8, static_cast<std::uint8_t> (i)));
    // The length byte claims one byte of text, 0xff, which never occurs in UTF-8; the 'x' after it
    // is the body.
    record (badText, 5, { 1, 0xff, 'x' });

    std::vector<Bytes> out;
    std::uint8_t sequence = 200;
    for (const auto& records : { withMessage, unknownType, sixteenPings, badText })
    {
        Bytes d (firstControl.begin(), firstControl.begin() + kHeaderBytes);
        // The four datagrams get 200 to 203 here; the rest of the copied header stays as the
        // session sent it. Their order in the list also sets the number in the crafted file names.
        d[55] = sequence++;
        d.insert (d.end(), records.begin(), records.end());
        out.push_back (std::move (d));
    }
    return out;
}

void write (const fs::path& file, const Bytes& bytes)
{
    std::ofstream f (file, std::ios::binary);
    f.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    // A file that could not be opened fails this test as well, so the opening needs no check of
    // its own.
    if (! f)
    {
        std::fprintf (stderr, "corvel_fuzz_seeds: cannot write %s\n", file.c_str());
        std::exit (1);
    }
}

// A script of one step without delay and then an inspect step, so that a seed exercises one
// datagram alone.
Bytes single (std::uint8_t op, const Bytes& body)
{
    Bytes script;
    appendStep (script, op, 0, body.data(), body.size());
    appendStep (script, kInspectOp, 0, nullptr, 0);
    return script;
}

void writeIngestSeeds (const fs::path& folder)
{
    struct Kind { const char* name; std::uint32_t format, channels; };
    for (const Kind k : { Kind { "pcm", CORVEL_FORMAT_PCM16, 1 }, Kind { "opus", CORVEL_FORMAT_OPUS, 2 } })
    {
        // Six audio datagrams are asked for, and the control traffic sent up to then is captured
        // with them.
        const auto sent = session (k.format, k.channels, 6);
        const std::string base = k.name;
        write (folder / ("session-raw-" + base), sessionScript (sent, false));
        write (folder / ("session-open-" + base), sessionScript (sent, true));
        int n = 0;
        // Each datagram of the session also becomes a small script of its own, opened so that the
        // fuzzer can change its plaintext before it is sealed.
        for (const auto& s : sent)
            write (folder / ("one-" + base + "-" + std::to_string (n++)), single (sealOp (s.datagram), opened (s.datagram)));
        const auto firstControl = std::find_if (sent.begin(), sent.end(), [] (const Sent& s) { return ! isAudio (s.datagram); });
        n = 0;
        for (const auto& d : craftedControl (opened (firstControl->datagram)))
            write (folder / ("crafted-" + base + "-" + std::to_string (n++)), single (opFor (Action::sealControl), d));
    }
    Bytes otherProtocol = text ("KTC1");
    // The text is four bytes long, so it has to grow before index 4 can be set. The step is raw:
    // these bytes go in without being sealed.
    otherProtocol.resize (100, 0);
    otherProtocol[4] = 2;
    write (folder / "protocol-2", single (opFor (Action::raw), otherProtocol));
}

void writeClassifySeeds (const fs::path& folder)
{
    // These are bare datagram beginnings, not scripts. The bundle entry gives its length, 10,
    // because a string built from the literal alone would stop at the first zero byte and keep 7.
    // The last entry differs from "/aoo" in one letter.
    const std::string seeds[] = { "KTR2\x01\x01", "KTC1\x01", "/aoo", "/aoo/src/x", "/aoo/sink/y", "/aoo/peer",
                                  std::string ("#bundle\0\0\0", 10), "/sb/ping", "/aox" };
    int n = 0;
    for (const auto& s : seeds)
        write (folder / ("prefix-" + std::to_string (n++)), text (s));
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: corvel_fuzz_seeds <folder>\n");
        return 2;
    }
    // Must come before the sessions, which seal and open datagrams. sodium_init returns 1 when the
    // library is already set up, so only a negative result is a failure.
    if (sodium_init() < 0)
        return 1;
    const fs::path root = argv[1];
    // The folders are made first because write() creates none.
    for (const char* target : { "classify", "ingest" })
        fs::create_directories (root / target);
    writeClassifySeeds (root / "classify");
    writeIngestSeeds (root / "ingest");
    return 0;
}
