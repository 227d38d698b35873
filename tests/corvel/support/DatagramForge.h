/*
 * Builds audio and control datagrams from a header and a payload, both ending in seal, which
 * encrypts the payload and authenticates the header with it. Nothing random goes in, so the same
 * arguments give the same bytes again, which also serves for a repeated datagram. A receiver has
 * to be set up with the forge's key to open them.
 */
#pragma once
// Builds sealed engine datagrams as a peer would send them, for feeding a receive handle.
#include <algorithm>
#include <cstring>
#include <sodium.h>
#include <string>
#include <vector>

#include "packet/ByteOrder.h"
#include "packet/ControlRecords.h"
#include "packet/Datagram.h"

namespace corvel::test {

using Bytes = std::vector<std::uint8_t>;

struct DatagramForge
{
    std::uint8_t key[kKeyBytes];
    std::uint64_t roomId = 0x1234;
    std::uint64_t peerId = 0x5151;

    // Fills the key with 1, 4, 7 and so on up to 94.
    DatagramForge() { for (int i = 0; i < 32; ++i) key[i] = static_cast<std::uint8_t> (3 * i + 1); }

    Bytes seal (const Bytes& header, const Bytes& payload, std::size_t nonceOffset) const
    {
        // Has room for 512 bytes beyond the largest datagram, so one over the limit can be built
        // too; the payload must fit in this buffer.
        Bytes d (kMaxDatagram + 512);
        std::memcpy (d.data(), header.data(), kHeaderBytes);
        if (! payload.empty())
            std::memcpy (d.data() + kHeaderBytes, payload.data(), payload.size());
        std::uint8_t* p = d.data() + kHeaderBytes;
        // Encrypts in place and puts the tag right after the payload. The header stays readable
        // but is authenticated, and the nonce is read from inside it, so the header must be
        // complete before this call.
        crypto_aead_xchacha20poly1305_ietf_encrypt_detached (p, p + payload.size(), nullptr, p, payload.size(),
                                                             d.data(), kHeaderBytes, nullptr, d.data() + nonceOffset, key);
        // Cuts the buffer down to what was written; kMinDatagram is the size with an empty
        // payload.
        d.resize (kMinDatagram + payload.size());
        return d;
    }

    AudioHeader audioHeader (std::uint64_t sequence, std::uint64_t stream = 1) const
    {
        // The last field counts samples, 120 per frame: sequence 5 starts at 600.
        return { 1, 1, 120, roomId, peerId, stream, stream * 7, sequence, sequence * 120 };
    }

    Bytes audio (const AudioHeader& h, const Bytes& payload) const
    {
        Bytes header (kHeaderBytes);
        writeAudioHeader (header.data(), h);
        return seal (header, payload, kAudioNonceOffset);
    }

    Bytes audio (std::uint64_t sequence, std::uint64_t stream = 1) const
    {
        return audio (audioHeader (sequence, stream), Bytes (240, 0x11));
    }

    ControlHeader controlHeader (std::uint64_t destination, std::uint64_t sequence, std::uint64_t instance = 9) const
    {
        return { kControlProtocol, roomId, peerId, destination, instance * 3, instance, sequence };
    }

    Bytes control (const ControlHeader& h, const Bytes& records) const
    {
        Bytes header (kHeaderBytes);
        writeControlHeader (header.data(), h);
        return seal (header, records, kControlNonceOffset);
    }

    // Records written with the engine's writer, e.g. records ([] (auto& w) { w.ping (5); }).
    template <typename Fill>
    static Bytes records (Fill fill)
    {
        // Whatever fill writes has to fit in these 256 bytes.
        std::uint8_t buffer[256];
        ControlRecordWriter w (buffer);
        fill (w);
        return Bytes (buffer, buffer + w.length());
    }

    // One record of any type, value and all, as the wire carries it.
    static Bytes record (std::uint8_t type, const Bytes& value)
    {
        // Three bytes precede the value: the type and a big-endian length. Type 5 with the value
        // AA BB becomes 05 00 02 AA BB. The type is not checked, so unknown ones can be made.
        Bytes r (3 + value.size());
        r[0] = type;
        storeBe16 (r.data() + 1, static_cast<std::uint16_t> (value.size()));
        std::copy (value.begin(), value.end(), r.begin() + 3);
        return r;
    }

    static Bytes message (const std::string& text1, const std::string& text2)
    {
        // Only the first text has a length byte, and the second runs to the end of the record:
        // "ab" and "xyz" give 02 and then abxyz, six bytes in all. The first text is thus limited
        // to 255 bytes.
        Bytes value { static_cast<std::uint8_t> (text1.size()) };
        value.insert (value.end(), text1.begin(), text1.end());
        value.insert (value.end(), text2.begin(), text2.end());
        return record (static_cast<std::uint8_t> (RecordType::message), value);
    }
};

} // namespace corvel::test
