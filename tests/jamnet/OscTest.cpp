/*
 * Pins down the OSC encoding byte by byte and the reader's refusal of whatever departs from it.
 * Messages made by OscWriter are compared with bytes put together by hand, then read back through
 * OscReader, so an error that both classes share would still show. The malformed messages are
 * built by hand, and the truncated ones are cut from a written message.
 */
#include "jamnet/OscReader.h"
#include "jamnet/OscWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace jamnet
{
namespace
{
    std::vector<uint8_t> bytesOf (std::string_view text) { return { text.begin(), text.end() }; }

    /** The argument bytes of a message "/a" with the given tags. */
    std::vector<uint8_t> message (std::string_view tags, std::string_view arguments)
    {
        // The explicit length keeps the NULs, here and in the cases below; a view made from the
        // bare literal would end at the first one.
        auto out = bytesOf (std::string_view ("/a\0\0", 4));
        std::string tagText = "," + std::string (tags);
        // Rounds up to a multiple of 4 with at least one NUL: ",s" has 2 bytes and becomes 4,
        // while ",fbN" has 4 and becomes 8.
        tagText.resize ((tagText.size() + 4) & ~size_t (3), '\0');
        out.insert (out.end(), tagText.begin(), tagText.end());
        out.insert (out.end(), arguments.begin(), arguments.end());
        return out;
    }
}

// The lengths 0, 1, 3, 4 and 7 lie around the edges of the padding: "abc" needs one NUL, but
// "abcd" needs four, because a string must end in a NUL even when it already fills its last group
// of 4.
TEST (OscWriter, PadsStringsWithOneToFourNuls)
{
    struct Case { std::string_view text; std::string_view encoded; };
    const Case cases[] = {
        { "", std::string_view ("\0\0\0\0", 4) },
        { "a", std::string_view ("a\0\0\0", 4) },
        { "abc", std::string_view ("abc\0", 4) },
        { "abcd", std::string_view ("abcd\0\0\0\0", 8) },
        { "abcdefg", std::string_view ("abcdefg\0", 8) },
        { std::string_view ("ab\0cd", 5), std::string_view ("ab\0\0", 4) },   // cut at the NUL
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.text));
        const auto bytes = OscWriter ("/a").string (c.text).bytes();
        EXPECT_EQ (bytes, message ("s", c.encoded));

        OscReader reader (bytes.data(), bytes.size());
        std::string_view back;
        ASSERT_TRUE (reader.next (back));
        // Without a NUL, find gives npos and substr keeps the whole text; "ab\0cd" comes back as
        // "ab".
        EXPECT_EQ (back, c.text.substr (0, c.text.find ('\0')));
        EXPECT_TRUE (reader.atEnd());
    }
}

// The value 0x0102030405060708 has a different number in each byte, so any swap shows; -1 and the
// two minimum values check that the sign bit survives.
TEST (OscWriter, WritesIntegersBigEndian)
{
    struct Case { int64_t value; std::string_view h; int32_t value32; std::string_view i; };
    const Case cases[] = {
        { 1, std::string_view ("\0\0\0\0\0\0\0\x01", 8), 1, std::string_view ("\0\0\0\x01", 4) },
        { -1, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", -1, "\xFF\xFF\xFF\xFF" },
        { 0x0102030405060708, "\x01\x02\x03\x04\x05\x06\x07\x08", 0x0A0B0C0D, "\x0A\x0B\x0C\x0D" },
        { INT64_MIN, std::string_view ("\x80\0\0\0\0\0\0\0", 8), INT32_MIN, std::string_view ("\x80\0\0\0", 4) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto bytes = OscWriter ("/a").int64 (c.value).int32 (c.value32).bytes();
        // The tags of both values come first as ",hi", then 8 bytes and 4 bytes with no padding
        // between them.
        EXPECT_EQ (bytes, message ("hi", std::string (c.h) + std::string (c.i)));

        OscReader reader (bytes.data(), bytes.size());
        int64_t h = 0;
        int32_t i = 0;
        ASSERT_TRUE (reader.next (h));
        ASSERT_TRUE (reader.next (i));
        EXPECT_EQ (h, c.value);
        EXPECT_EQ (i, c.value32);
    }
}

TEST (OscWriter, TrueAndFalseAreTagsWithoutData)
{
    const auto bytes = OscWriter ("/t").boolean (true).boolean (false).bytes();
    EXPECT_EQ (bytes, bytesOf (std::string_view ("/t\0\0,TF\0", 8)));

    OscReader reader (bytes.data(), bytes.size());
    // Each starts as the opposite of what is expected, so a next() that returned true without
    // storing would be noticed.
    bool first = false, second = true;
    ASSERT_TRUE (reader.next (first));
    ASSERT_TRUE (reader.next (second));
    EXPECT_TRUE (first);
    EXPECT_FALSE (second);
    EXPECT_TRUE (reader.atEnd());
}

TEST (OscReader, TakesNothingOnATypeMismatch)
{
    const auto bytes = OscWriter ("/aoo/client/reply").string ("127.0.0.1").int32 (9).bytes();
    OscReader reader (bytes.data(), bytes.size());
    ASSERT_TRUE (reader.isValid());
    EXPECT_EQ (reader.address(), "/aoo/client/reply");
    EXPECT_EQ (reader.tags(), "si");

    int32_t number = 0;
    std::string_view text;
    // The string is next, so the request for an int fails and must leave the position alone;
    // otherwise the string could not be read after it.
    EXPECT_FALSE (reader.next (number));
    ASSERT_TRUE (reader.next (text));
    EXPECT_FALSE (reader.next (text));
    ASSERT_TRUE (reader.next (number));
    EXPECT_EQ (number, 9);
    EXPECT_FALSE (reader.next (number));
}

TEST (OscReader, ChecksButDoesNotReadOtherStandardTags)
{
    // f, blob of 3 bytes (padded to 4), N, then an int that stays out of reach behind them.
    const auto bytes = message ("fbNi", std::string_view ("\x3f\x80\0\0" "\0\0\0\x03" "xyz\0" "\0\0\0\x07", 16));
    OscReader reader (bytes.data(), bytes.size());
    // Validity depends on knowing the size of each argument: 4 for f, 4 + 4 for the blob, 0 for N
    // and 4 for i add up to the 16 bytes given.
    ASSERT_TRUE (reader.isValid());
    int32_t number = 0;
    EXPECT_FALSE (reader.next (number));
}

TEST (OscReader, RefusesMalformedMessages)
{
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    // Each case breaks the format at one place. The long blob claims 0x10 = 16 bytes where only 4
    // follow, and the h argument needs 8 bytes but has 4.
    const Case cases[] = {
        { "empty", {} },
        { "size not a multiple of 4", bytesOf (std::string_view ("/a\0\0,\0\0\0x", 9)) },
        { "address without slash", bytesOf (std::string_view ("a\0\0\0,\0\0\0", 8)) },
        { "address without NUL", bytesOf ("/abc") },
        { "tags without comma", bytesOf (std::string_view ("/a\0\0i\0\0\0\0\0\0\x01", 12)) },
        { "unknown tag", message ("x", std::string_view ("\0\0\0\0", 4)) },
        { "array tag", message ("[i]", std::string_view ("\0\0\0\x01", 4)) },
        { "int cut short", message ("h", std::string_view ("\0\0\0\x01", 4)) },
        { "string without NUL", message ("s", "abcd") },
        { "non-zero padding", message ("s", std::string_view ("ab\0x", 4)) },
        { "bytes after the arguments", message ("i", std::string_view ("\0\0\0\x01\0\0\0\x02", 8)) },
        { "blob longer than the message", message ("b", std::string_view ("\0\0\0\x10xyz\0", 8)) },
        { "blob of negative size", message ("b", "\xFF\xFF\xFF\xFF") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OscReader reader (c.bytes.data(), c.bytes.size());
        EXPECT_FALSE (reader.isValid());
        std::string_view text;
        // A reader that refused the message must not hand out arguments either, whatever the
        // caller asks for.
        EXPECT_FALSE (reader.next (text));
    }
}

// One cut is a proper message: the address has 21 characters and is padded to 24, so the first 24
// bytes are an address without tags. That is why a valid reader is accepted here as long as its
// tags are empty.
TEST (OscReader, EveryTruncationIsRefusedOrBare)
{
    const auto whole = OscWriter ("/aoo/client/peer/join").string ("band").string ("bob").string ("10.0.0.2")
                           .int32 (5000).string ("192.168.1.2").int32 (5001).int64 (77).bytes();

    for (size_t size = 0; size < whole.size(); ++size)
    {
        const std::vector<uint8_t> cut (whole.begin(), whole.begin() + long (size));   // exact size: no slack to read into
        OscReader reader (cut.data(), cut.size());
        EXPECT_TRUE (! reader.isValid() || reader.tags().empty()) << size;
    }
}

TEST (OscReader, RecognisesBundlesAndMessagesWithoutTags)
{
    // The 8 bytes of "#bundle" with its NUL and an 8-byte time tag make a bundle without elements.
    // It is recognised, yet isValid() is false, as that speaks of messages only.
    const auto bundle = bytesOf (std::string_view ("#bundle\0\0\0\0\0\0\0\0\x01", 16));
    EXPECT_TRUE (OscReader (bundle.data(), bundle.size()).isBundle());
    EXPECT_FALSE (OscReader (bundle.data(), bundle.size()).isValid());

    const auto bare = bytesOf (std::string_view ("/aoo\0\0\0\0", 8));
    OscReader reader (bare.data(), bare.size());
    EXPECT_TRUE (reader.isValid());
    EXPECT_TRUE (reader.atEnd());
}

} // namespace jamnet
