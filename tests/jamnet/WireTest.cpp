/*
 * Pins down the bytes that the client puts on the wire: OSC messages to the server and to peers,
 * the password hash, and a SLIP-framed login. Messages are built with the wire helpers and then
 * measured, compared with OscWriter's output, parsed back by OscReader or matched against literal
 * bytes. The remaining tests cover the checks on incoming text: UTF-8 validity and dotted IPv4
 * addresses.
 */
#include "jamnet/Client.h"
#include "jamnet/OscReader.h"
#include "jamnet/OscWriter.h"
#include "jamnet/SlipFramer.h"
#include "jamnet/Wire.h"

#include <gtest/gtest.h>

#include <string>

namespace jamnet
{

TEST (Wire, MessageSizes)
{
    struct Case { const char* what; std::vector<uint8_t> bytes; size_t size; };
    // OSC pads strings with NULs to a multiple of four. The plain ping is 16 bytes for
    // "/aoo/peer/ping" and 4 for the empty tag string, 20 in all; the handshake ping adds an
    // 8-byte int64, which makes 28.
    const Case cases[] = {
        { "address request", wire::plain<wire::serverRequest>().bytes(), 24 },
        { "handshake ping", wire::peerHandshakePing (42).bytes(), 28 },
        { "plain ping", wire::plain<wire::peerPing>().bytes(), 20 },
        { "server reply", OscWriter (wire::clientReply).string ("127.0.0.1").int32 (10999).bytes(), 40 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.bytes.size(), c.size) << c.what;
}

TEST (Wire, FixedSizeUdpMessagesMatchTheGeneralWriter)
{
    // ShortMessage has a fixed capacity and its own way of building, so it could drift from
    // OscWriter; equal bytes tie the two together. The negative token has eight different bytes,
    // which shows up a wrong byte order or a lost sign.
    const struct { const char* what; wire::ShortMessage fixed; std::vector<uint8_t> written; } cases[] = {
        { "address request", wire::plain<wire::serverRequest>(), OscWriter (wire::serverRequest).bytes() },
        { "server ping", wire::plain<wire::serverPing>(), OscWriter (wire::serverPing).bytes() },
        { "plain ping", wire::plain<wire::peerPing>(), OscWriter (wire::peerPing).bytes() },
        { "handshake ping", wire::peerHandshakePing (-0x0123456789ABCDEF), OscWriter (wire::peerPing).int64 (-0x0123456789ABCDEF).bytes() },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.fixed.bytes(), c.written) << c.what;
        EXPECT_LE (c.fixed.size(), wire::ShortMessage::capacity) << c.what;
    }
}

TEST (Wire, RequestsCarryTheirAddressesAndTags)
{
    struct Case { std::vector<uint8_t> bytes; std::string_view address, tags; };
    // The F at the end of the join's tags is OSC's False, a value that lives in the tag string
    // alone and adds no argument bytes.
    const Case cases[] = {
        { wire::groupJoin ("band", wire::passwordHash ("pw")), "/aoo/server/group/join", "ssF" },
        { wire::groupLeave ("band"), "/aoo/server/group/leave", "s" },
        { wire::plain<wire::serverPing>().bytes(), "/aoo/server/ping", "" },
        { wire::peerHandshakePing (42).bytes(), "/aoo/peer/ping", "h" },
    };

    for (const auto& c : cases)
    {
        OscReader message (c.bytes.data(), c.bytes.size());
        ASSERT_TRUE (message.isValid()) << c.address;
        EXPECT_EQ (message.address(), c.address);
        EXPECT_EQ (message.tags(), c.tags) << c.address;
    }
}

TEST (Wire, ServerTextsMustBeUtf8)
{
    struct Case { std::string_view text; bool utf8; };
    // The false cases in the first two rows are a byte that UTF-8 does not use, a lead byte with
    // its continuation missing, a continuation byte with no lead, and a three-byte character cut
    // after two.
    const Case cases[] = {
        { "", true }, { "band", true }, { "\xED\x95\x9C\xEA\xB8\x80", true },
        { "\xFF", false }, { "ba\xC3", false }, { "\x80", false }, { "\xED\x95", false },
        // Overlong forms (a NUL among them), a surrogate, past U+10FFFF; the largest code point is text.
        { "bob\xC0\x80", false }, { "\xC1\xBF", false }, { "\xE0\x9F\xBF", false }, { "\xF0\x8F\xBF\xBF", false },
        { "\xED\xA0\x80", false }, { "\xF4\x90\x80\x80", false }, { "\xF4\x8F\xBF\xBF", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (wire::isUtf8 (c.text), c.utf8) << c.text;
}

TEST (Wire, PasswordsTravelAsUpperCaseMd5)
{
    EXPECT_EQ (wire::passwordHash ("secret"), "5EF50BDFAEBA5BE9DABDC9804099A663");
    // An empty password is hashed like the others and does not travel as an empty string.
    EXPECT_EQ (wire::passwordHash (""), "D495655882F9D46F63A4F23FEACB0C09");
    EXPECT_EQ (wire::passwordHash ("\xED\x95\x9C"), "F700BE4EAE3AADE0F37C8526E123E61A");   // UTF-8 bytes
}

TEST (Wire, LoginFrameByteForByte)
{
    // The token's bytes 0xC0 and 0xDB come out escaped.
    const auto frame = SlipFramer::encode (wire::login ({ "ab", wire::passwordHash ("secret"), "1.2.3.4", 0x1234,
                                                          "10.0.0.5", 0x5678, 0x00C0DB0000000001 }));
    // The literal is split so that a "\0" is not followed by a digit in the same piece: "\0" and
    // "5EBE" written together would read as the octal escape \05. A text whose length is a
    // multiple of four still gets four NULs, as after the 32-digit hash.
    constexpr char expected[] = "\xC0"
                                "/aoo/server/login\0\0\0"
                                ",sssisih\0\0\0\0"
                                "ab\0\0"
                                "5EF50BDFAEBA5BE9DABDC9804099A663\0\0\0\0"
                                "1.2.3.4\0"
                                "\0\0\x12\x34"
                                "10.0.0.5\0\0\0\0"
                                "\0\0\x56\x78"
                                "\0\xDB\xDC\xDB\xDD\0\0\0\0\x01"
                                "\xC0";
    // 108 message bytes, one more for each of the two escaped token bytes, and two ENDs make 112.
    // The NULs inside rule out strlen, and the - 1 leaves out the literal's own terminator.
    static_assert (sizeof (expected) - 1 == 112);
    EXPECT_EQ (frame, std::vector<uint8_t> (expected, expected + sizeof (expected) - 1));
}

TEST (Endpoint, ParsesOnlyDottedDecimalIpv4)
{
    struct Case { std::string_view text; std::optional<uint32_t> ip; };
    const Case cases[] = {
        { "127.0.0.1", 0x7f000001 },
        { "255.255.255.255", 0xffffffff },
        { "0.0.0.0", 0 },
        { "256.0.0.1", std::nullopt },
        { "1.2.3", std::nullopt },
        { "1.2.3.4.5", std::nullopt },
        { "1..2.3", std::nullopt },
        { " 1.2.3.4", std::nullopt },
        { "1.2.3.4x", std::nullopt },
        { "1.2.3.0004", std::nullopt },
        { "::1", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Endpoint::parseIp (c.text), c.ip) << c.text;

    EXPECT_EQ (Endpoint::fromText ("10.0.0.5", 80), (Endpoint { 0x0a000005, 80 }));
    // 65536 is one past the largest port; squeezed into 16 bits it would become port 0, so it has
    // to be refused before it is narrowed.
    EXPECT_FALSE (Endpoint::fromText ("10.0.0.5", 65536).isValid());
    EXPECT_EQ ((Endpoint { 0x0a000005, 80 }).ipText(), "10.0.0.5");
}

} // namespace jamnet
