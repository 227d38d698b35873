/*
 * Checks incoming text and builds the outgoing OSC messages: those for the server as byte vectors
 * through OscWriter, the peer ping in a fixed buffer.
 */
#include "jamnet/Wire.h"

#include "jamnet/BigEndian.h"
#include "jamnet/OscWriter.h"

#include <juce_cryptography/juce_cryptography.h>

namespace jamnet::wire
{

bool isUtf8 (std::string_view text) noexcept
{
    // Every sequence whole and in its shortest form, no surrogates, nothing past U+10FFFF. The
    // framework's own check lets overlong forms through, and it reads "C0 80" as a NUL that ends
    // the text there: a peer "bob\xC0\x80" would have been taken for "bob".
    for (size_t at = 0; at < text.size();)
    {
        const auto lead = uint8_t (text[at]);
        // Length 0 marks a byte that cannot begin a sequence: 80 to BF only continue one, C0 and
        // C1 could only start overlong forms, and F5 upwards lies past the last code point.
        const size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;

        if (length == 0 || text.size() - at < length)
            return false;

        // Keeps the lead's payload bits. For E2 82 AC the mask is 0F, and point goes from 2 to 82
        // to 20AC, all hexadecimal.
        uint32_t point = length == 1 ? lead : lead & (0xFFu >> (length + 1));

        for (size_t k = 1; k < length; ++k)
        {
            const auto next = uint8_t (text[at + k]);

            if ((next & 0xC0) != 0x80)
                return false;

            point = (point << 6) | (next & 0x3Fu);
        }

        // Two-byte forms need no test here, as leads from C2 on already give at least 80
        // hexadecimal.
        if ((length == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)))
            return false;

        at += length;
    }

    return true;
}

std::string passwordHash (std::string_view text)
{
    return juce::MD5 (text.data(), text.size()).toHexString().toUpperCase().toStdString();
}

std::vector<uint8_t> login (const Login& f)
{
    return OscWriter (serverLogin)
        .string (f.user).string (f.passwordHash)
        .string (f.publicIp).int32 (f.publicPort)
        .string (f.localIp).int32 (f.localPort)
        .int64 (f.token)
        .bytes();
}

std::vector<uint8_t> groupJoin (std::string_view group, std::string_view hash)
{
    return OscWriter (serverGroupJoin).string (group).string (hash).boolean (false).bytes();
}

std::vector<uint8_t> groupLeave (std::string_view group)
{
    return OscWriter (serverGroupLeave).string (group).bytes();
}

// The address takes 16 bytes and the tags 4, so the token starts at 20 and the message is 28 bytes
// long, within the capacity of 32.
ShortMessage peerHandshakePing (int64_t ownToken) noexcept
{
    constexpr std::string_view tags = ",h";
    constexpr auto tokenAt = oscStringSize (peerPing.size()) + oscStringSize (tags.size());
    static_assert (tokenAt + sizeof (ownToken) <= ShortMessage::capacity);

    ShortMessage message (peerPing, tags);
    bigEndian::write (message.buffer.data() + tokenAt, uint64_t (ownToken), int (sizeof (ownToken)));
    message.length = uint8_t (tokenAt + sizeof (ownToken));
    return message;
}

} // namespace jamnet::wire
