/*
 * Checks the datagram layer: the exact bytes of both 56-byte headers, sealing and opening, and the
 * sorting of incoming data by its first bytes. A datagram is sealed in place: the caller writes
 * the header, puts the payload right behind it, and sealDatagram encrypts that payload and appends
 * the tag. The nonce is read out of the header at the given offset, so the header must be complete
 * before sealing. Expected ciphertext comes from direct libsodium calls, which keeps the sealing
 * code from being measured against itself. Each SubkeyCache carries state from one call to the
 * next, and several tests exist to stress that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sodium.h>
#include <string>
#include <vector>

#include "packet/Datagram.h"

namespace corvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes carry no terminating zero, which is why the "#bundle" case that needs one is spelled
// out byte by byte.
Bytes text (const std::string& s) { return Bytes (s.begin(), s.end()); }

// A fixed 32-byte key, 0xa0 up to 0xbf, so each byte is different and a swapped or shortened key
// would change the output.
struct RoomKey
{
    std::uint8_t key[kKeyBytes];
    RoomKey() { for (int i = 0; i < 32; ++i) key[i] = static_cast<std::uint8_t> (0xa0 + i); }
};

// The last two values belong together: sequence 5 at 120 samples a frame starts at sample 5 * 120
// = 600, which is 0x0258 in the final bytes below.
const AudioHeader kAudio { 2, 1, 120, 0x0102030405060708ull, 0x1112131415161718ull,
                           0x2122232425262728ull, 0x3132333435363738ull, 5, 600 };

// The bytes an audio header of kAudio must produce, written out by hand.
const Bytes kAudioBytes = {
    'K', 'T', 'R', '2', 0x02, 0x01, 0x00, 0x78,
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38,
    0, 0, 0, 0, 0, 0, 0, 0x05,
    0, 0, 0, 0, 0, 0, 0x02, 0x58,
};

TEST (DatagramHeader, AudioHeaderBytesAreExact)
{
    Bytes out (kHeaderBytes);
    writeAudioHeader (out.data(), kAudio);
    EXPECT_EQ (out, kAudioBytes);
    // Reads the handwritten bytes and not the writer's output, so a mistake shared by writer and
    // reader cannot cancel out.
    const auto back = readAudioHeader (kAudioBytes.data());
    EXPECT_EQ (back.streamFirst, kAudio.streamFirst);
    EXPECT_EQ (back.streamSecond, kAudio.streamSecond);
    EXPECT_EQ (back.samplePosition, 600u);
    EXPECT_EQ (back.frameLength, 120);
}

TEST (DatagramHeader, ControlHeaderBytesAreExact)
{
    const ControlHeader h { 1, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f };
    const Bytes expected = {
        'K', 'T', 'C', '1', 0x01, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0x0a,
        0, 0, 0, 0, 0, 0, 0, 0x0b,
        0, 0, 0, 0, 0, 0, 0, 0x0c,
        0, 0, 0, 0, 0, 0, 0, 0x0d,
        0, 0, 0, 0, 0, 0, 0, 0x0e,
        0, 0, 0, 0, 0, 0, 0, 0x0f,
    };
    // Filled with 0xff so that the three zero bytes after the version only match if the writer
    // stores them itself.
    Bytes out (kHeaderBytes, 0xff);
    writeControlHeader (out.data(), h);
    EXPECT_EQ (out, expected);
    EXPECT_EQ (readControlHeader (expected.data()).instanceFirst, 0x0eu);
}

// Sealing is HChaCha20 over nonce bytes 0..15, then IETF ChaCha20-Poly1305 with the nonce
// 0000 || nonce bytes 16..23 and the 56 header bytes as associated data; tag behind the payload.
TEST (DatagramSealing, MatchesTheXChaChaConstructionForBothNonceOffsets)
{
    RoomKey k;
    // The same header serves both offsets. Sealing treats it as 56 opaque bytes, so an audio
    // header may be sealed at the control offset here.
    for (const std::size_t nonceOffset : { kAudioNonceOffset, kControlNonceOffset })
    {
        Bytes datagram (kMaxDatagram);
        std::memcpy (datagram.data(), kAudioBytes.data(), kHeaderBytes);
        const Bytes payload = text ("forty-eight bytes of 16-bit pcm would go here..");
        std::memcpy (datagram.data() + kHeaderBytes, payload.data(), payload.size());
        SubkeyCache subkeys;
        const auto total = sealDatagram (k.key, subkeys, nonceOffset, datagram.data(), payload.size());
        ASSERT_EQ (total, kHeaderBytes + payload.size() + kTagBytes);
        // The header stays readable, since the receiver needs its nonce before it can decrypt. It
        // is covered by the tag but not encrypted.
        EXPECT_EQ (Bytes (datagram.begin(), datagram.begin() + kHeaderBytes), kAudioBytes);

        const std::uint8_t* nonce = kAudioBytes.data() + nonceOffset;
        // The zero initializer supplies the four leading zero bytes of the 12-byte nonce; the copy
        // below fills only bytes 4..11.
        std::uint8_t subkey[32], ietfNonce[12] = {};
        // A null last argument selects the standard ChaCha constants.
        crypto_core_hchacha20 (subkey, nonce, k.key, nullptr);
        std::memcpy (ietfNonce + 4, nonce + 16, 8);
        Bytes cipher (payload.size()), tag (kTagBytes);
        crypto_aead_chacha20poly1305_ietf_encrypt_detached (cipher.data(), tag.data(), nullptr, payload.data(),
                                                            payload.size(), kAudioBytes.data(), kHeaderBytes,
                                                            nullptr, ietfNonce, subkey);
        EXPECT_EQ (Bytes (datagram.begin() + kHeaderBytes, datagram.begin() + kHeaderBytes + payload.size()), cipher);
        EXPECT_EQ (Bytes (datagram.begin() + kHeaderBytes + payload.size(), datagram.begin() + total), tag);

        Bytes plain (payload.size());
        // A cache of its own, so the opening side has to derive the subkey from the header and
        // cannot lean on what sealing left behind.
        SubkeyCache peerSubkeys;
        ASSERT_TRUE (openDatagram (k.key, peerSubkeys, nonceOffset, datagram.data(), total, plain.data()));
        EXPECT_EQ (plain, payload);
    }
}

// One cache on each side through datagrams whose streams and sequences change back and forth:
// every datagram is what the one-shot XChaCha20-Poly1305 makes of it, and opens.
TEST (DatagramSealing, KeptSubkeysFollowEveryStreamChange)
{
    RoomKey k;
    SubkeyCache sealing, opening;
    // The changes alter one stream value at a time and come back to streams used before. Sequence
    // 7 appears under two streams in a row, and so does 8, so a subkey kept too long would show up
    // as wrong ciphertext. No combination of streams and sequence repeats, because that would
    // reuse a nonce under the same key.
    const struct { std::uint64_t streamSecond, streamFirst, sequence; } order[] = {
        { 1, 2, 5 }, { 1, 2, 6 }, { 1, 3, 0 }, { 1, 2, 7 }, { 9, 2, 7 }, { 9, 2, 8 }, { 1, 2, 8 },
    };
    std::vector<Bytes> sealed;
    const Bytes payload = text ("a frame's worth of samples");
    for (const auto& o : order)
    {
        Bytes datagram (kMaxDatagram);
        writeAudioHeader (datagram.data(), { 1, 1, 120, 7, 8, o.streamSecond, o.streamFirst, o.sequence, o.sequence * 120 });
        // Copied after the header is written and before the payload is, so both buffers share the
        // header while the rest of expected is filled by libsodium alone.
        Bytes expected (datagram.begin(), datagram.begin() + kHeaderBytes + payload.size() + kTagBytes);
        std::memcpy (datagram.data() + kHeaderBytes, payload.data(), payload.size());
        const auto total = sealDatagram (k.key, sealing, kAudioNonceOffset, datagram.data(), payload.size());
        ASSERT_EQ (total, expected.size());
        crypto_aead_xchacha20poly1305_ietf_encrypt_detached (expected.data() + kHeaderBytes,
                                                             expected.data() + kHeaderBytes + payload.size(), nullptr,
                                                             payload.data(), payload.size(), expected.data(), kHeaderBytes,
                                                             nullptr, expected.data() + kAudioNonceOffset, k.key);
        EXPECT_EQ (Bytes (datagram.begin(), datagram.begin() + total), expected) << "sequence " << o.sequence;
        sealed.push_back (expected);
    }
    // Opens in reverse, so the opening cache meets the stream changes in another order than the
    // sealing cache did. The decrement sits in the condition because i is unsigned and could not
    // go below 0 to end the loop.
    for (std::size_t i = sealed.size(); i-- > 0;)
    {
        Bytes plain (payload.size());
        EXPECT_TRUE (openDatagram (k.key, opening, kAudioNonceOffset, sealed[i].data(), sealed[i].size(), plain.data())) << i;
        EXPECT_EQ (plain, payload);
    }
}

// Every payload length, from empty to the largest, so that each way a keystream and the tag's
// padding can end is met: sealed as the one-shot XChaCha20-Poly1305 seals it, opened back, and
// refused with its last ciphertext byte or its tag changed, the plaintext buffer left as it was.
TEST (DatagramSealing, EveryPayloadLengthSealsAsTheOneShotConstructionAndOpens)
{
    RoomKey k;
    SubkeyCache sealing, opening;
    for (std::size_t n = 0; n <= kMaxSealedPayload; ++n)
    {
        Bytes payload (n);
        for (std::size_t i = 0; i < n; ++i)
            payload[i] = static_cast<std::uint8_t> (i * 7 + n);
        Bytes datagram (kMaxDatagram), expected (kMinDatagram + n);
        // The length doubles as the sequence, which gives each payload its own nonce. The streams
        // stay the same, so both caches can keep one subkey through the loop.
        writeAudioHeader (datagram.data(), { 1, 2, 120, 7, 8, 3, 4, n, n * 120 });
        std::memcpy (expected.data(), datagram.data(), kHeaderBytes);
        std::copy (payload.begin(), payload.end(), datagram.begin() + kHeaderBytes);
        ASSERT_EQ (sealDatagram (k.key, sealing, kAudioNonceOffset, datagram.data(), n), kMinDatagram + n);
        crypto_aead_xchacha20poly1305_ietf_encrypt_detached (expected.data() + kHeaderBytes, expected.data() + kHeaderBytes + n,
                                                             nullptr, payload.data(), n, expected.data(), kHeaderBytes,
                                                             nullptr, expected.data() + kAudioNonceOffset, k.key);
        ASSERT_EQ (Bytes (datagram.begin(), datagram.begin() + kMinDatagram + n), expected) << n << " bytes";

        // One byte more than the payload, as a guard: if openDatagram writes past n, the 0xee at
        // the end is lost. It also keeps the buffer from being empty when n is 0.
        Bytes plain (n + 1, 0xee);
        ASSERT_TRUE (openDatagram (k.key, opening, kAudioNonceOffset, expected.data(), expected.size(), plain.data())) << n;
        EXPECT_EQ (Bytes (plain.begin(), plain.begin() + n), payload) << n << " bytes";
        EXPECT_EQ (plain[n], 0xee) << "written past the payload of " << n << " bytes";

        // Picks the last ciphertext byte and the last tag byte. For n = 1 these are bytes 56 and
        // 72. For n = 0 there is no ciphertext, so nothing is subtracted and byte 56 is the first
        // byte of the tag.
        for (const auto changed : { kHeaderBytes + n - (n > 0 ? 1 : 0), expected.size() - 1 })
        {
            Bytes altered = expected, untouched (n + 1, 0xee), refused = untouched;
            altered[changed] ^= 0x80;
            EXPECT_FALSE (openDatagram (k.key, opening, kAudioNonceOffset, altered.data(), altered.size(), refused.data()))
                << n << " bytes, byte " << changed;
            // Shows that a refused datagram leaves no unauthenticated plaintext in the caller's
            // buffer.
            EXPECT_EQ (refused, untouched) << n << " bytes, byte " << changed;
        }
    }
}

TEST (DatagramSealing, AnyChangedByteFailsAndLeavesTheDatagramAlone)
{
    RoomKey k;
    Bytes datagram (kMaxDatagram);
    std::memcpy (datagram.data(), kAudioBytes.data(), kHeaderBytes);
    datagram[kHeaderBytes] = 0x42;
    SubkeyCache subkeys;
    const auto total = sealDatagram (k.key, subkeys, kAudioNonceOffset, datagram.data(), 1);
    // Runs over 56 + 1 + 16 = 73 bytes, so the flipped bit lands in the header, the ciphertext and
    // the tag in turn. Header bytes outside the nonce count too, as they are associated data.
    for (std::size_t i = 0; i < total; ++i)
    {
        Bytes copy (datagram.begin(), datagram.begin() + total);
        copy[i] ^= 0x01;
        const Bytes before = copy;
        std::uint8_t plain[1];
        EXPECT_FALSE (openDatagram (k.key, subkeys, kAudioNonceOffset, copy.data(), total, plain)) << "byte " << i;
        EXPECT_EQ (copy, before);
    }
}

TEST (DatagramSealing, SizeLimits)
{
    RoomKey k;
    SubkeyCache subkeys;
    // One byte above the limit, so the oversized calls below still stay inside real memory and are
    // refused for their length alone.
    Bytes buffer (kMaxDatagram + 1);
    EXPECT_EQ (sealDatagram (k.key, subkeys, kControlNonceOffset, buffer.data(), kMaxSealedPayload), kMaxDatagram);
    // A refusal is reported as a length of 0, which a successful seal cannot return because header
    // and tag are always present.
    EXPECT_EQ (sealDatagram (k.key, subkeys, kControlNonceOffset, buffer.data(), kMaxSealedPayload + 1), 0u);
    std::uint8_t plain[1];
    // kMinDatagram is header plus tag with an empty payload, so one byte less cannot hold both.
    EXPECT_FALSE (openDatagram (k.key, subkeys, kControlNonceOffset, buffer.data(), kMinDatagram - 1, plain));
    EXPECT_FALSE (openDatagram (k.key, subkeys, kControlNonceOffset, buffer.data(), kMaxDatagram + 1, plain));
}

TEST (DatagramKind, Classification)
{
    // Sorting looks at the prefix only: a bare "KTR2" counts as audio although it is far too short
    // to open. A family name has to end at the end of the data or at a slash, so "/aoo" and
    // "/aoo/" match and "/aoox" does not. The peer kind needs the slash after src or sink, and a
    // bundle needs its zero byte.
    const struct { Bytes data; DatagramKind kind; } cases[] = {
        { {}, DatagramKind::foreign },
        { text ("KTR"), DatagramKind::foreign },
        { text ("KTR2"), DatagramKind::audio },
        { text ("KTC1 and more"), DatagramKind::control },
        { text ("/aoo"), DatagramKind::aoo },
        { text ("/aoox"), DatagramKind::foreign },
        { text ("/aoo/"), DatagramKind::aoo },
        { text ("/aoo/src"), DatagramKind::aoo },
        { text ("/aoo/src/"), DatagramKind::aooPeer },
        { text ("/aoo/src/x"), DatagramKind::aooPeer },
        { text ("/aoo/sink/"), DatagramKind::aooPeer },
        { text ("/aoo/sink"), DatagramKind::aoo },
        { Bytes { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0 }, DatagramKind::oscBundle },
        { text ("#bundle"), DatagramKind::foreign },
        { text ("/sb/ping"), DatagramKind::otherFamily },
        { text ("/sb"), DatagramKind::foreign },
        { text ("hello world"), DatagramKind::foreign },
    };
    for (const auto& c : cases)
        EXPECT_EQ (classifyDatagram (c.data.data(), c.data.size()), c.kind)
            << std::string (c.data.begin(), c.data.end());
    // A null pointer has to be turned away before the bytes are looked at, even when the size
    // claims that 8 are there.
    EXPECT_EQ (classifyDatagram (nullptr, 8), DatagramKind::foreign);
    EXPECT_EQ (classifyDatagram (nullptr, 0), DatagramKind::foreign);
}

} // namespace
} // namespace corvel
