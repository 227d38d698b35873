/*
 * Checks control records, which lie back to back as a type byte, a two-byte length with the high
 * byte first, and the value. One test writes records with ControlRecordWriter and reads them back
 * in order; the others build the bytes by hand, so that malformed input can reach
 * readControlRecords. The reader gives one verdict for the entire buffer, so a bad record refuses
 * it even when good ones come first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvel/support/DatagramForge.h"
#include "packet/ControlRecords.h"

namespace corvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes record (std::uint8_t type, const Bytes& value) { return test::DatagramForge::record (type, value); }

// Builds one type 5 record: a byte with the length of text 1, then both texts with nothing between
// them. Text 2 has no length of its own and runs to the end of the value. The cast keeps only the
// low byte, so text1 must stay below 256.
Bytes message (std::size_t text1, std::size_t text2)
{
    Bytes v { static_cast<std::uint8_t> (text1) };
    v.insert (v.end(), text1 + text2, 'a');
    return record (5, v);
}

Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

TEST (ControlRecords, WriterOutputReadsBackInOrder)
{
    std::uint8_t buffer[64];
    ControlRecordWriter w (buffer);
    w.hello ({ kHelloHeardPeer, kEngineVersion, 2, 2, 120 });
    w.pong ({ 0x0102030405060708ull, 77 });
    w.state ({ 10000, 2500, 3000, kStateSending | kStateWantsAudio });
    ASSERT_EQ (w.length(), 12u + 15u + 16u);
    // Type 1, length 9, one byte of flags, four of version, two single bytes, then 120 in two
    // bytes: 3 + 9 = 12.
    const Bytes expectedHello { 1, 0, 9, 0x01, 0, 0, 1, 0, 2, 2, 0, 120 };
    EXPECT_EQ (Bytes (buffer, buffer + 12), expectedHello);

    ControlRecordList list;
    ASSERT_TRUE (readControlRecords (buffer, w.length(), list));
    ASSERT_EQ (list.count, 3u);
    EXPECT_EQ (list.items[0].hello().format, 2);
    EXPECT_EQ (list.items[1].pong().echoed, 0x0102030405060708ull);
    EXPECT_EQ (list.items[1].pong().heldUs, 77u);
    EXPECT_EQ (list.items[2].state().outputLatencyUs, 3000u);
    EXPECT_TRUE (list.contains (RecordType::pong));
    EXPECT_FALSE (list.contains (RecordType::ping));
}

TEST (ControlRecords, Validation)
{
    Bytes sixteen, seventeen;
    for (int i = 0; i < 16; ++i)
        sixteen = join ({ sixteen, record (2, Bytes (8)) });
    seventeen = join ({ sixteen, record (9, {}) });

    // { 2, 0 } ends inside the length, and { 2, 0, 8, 1, 2 } promises 8 bytes but holds 2. Among
    // the text cases, 0xc3 opens a two-byte sequence that is never finished, ed a0 80 encodes
    // U+D800, and c0 af spells a slash in two bytes. The Korean case puts one three-byte syllable
    // in each text.
    const struct { const char* name; Bytes data; bool ok; } cases[] = {
        { "unknown type skipped", join ({ record (42, { 1, 2, 3 }), record (2, Bytes (8)) }), true },
        { "sixteen records", sixteen, true },
        { "seventeenth record", seventeen, false },
        { "truncated type and length", Bytes { 2, 0 }, false },
        { "value past the end", Bytes { 2, 0, 8, 1, 2 }, false },
        { "hello of 8 bytes", record (1, Bytes (8)), false },
        { "ping of 9 bytes", record (2, Bytes (9)), false },
        { "pong of 11 bytes", record (3, Bytes (11)), false },
        { "state of 14 bytes", record (4, Bytes (13 + 1)), false },
        { "empty message", record (5, {}), false },
        { "largest message", message (120, 1000), true },
        { "text 1 too long", message (121, 0), false },
        { "text 2 too long", message (0, 1001), false },
        { "text 1 past the record", record (5, { 3, 'a', 'b' }), false },
        { "text 1 invalid utf-8", record (5, { 1, 0xff }), false },
        { "text 2 invalid utf-8", record (5, { 0, 0xc3 }), false },
        { "korean text", record (5, { 3, 0xed, 0x95, 0x9c, 0xea, 0xb8, 0x80 }), true },
        { "surrogate", record (5, { 0, 0xed, 0xa0, 0x80 }), false },
        { "overlong", record (5, { 0, 0xc0, 0xaf }), false },
    };
    for (const auto& c : cases)
    {
        ControlRecordList list;
        EXPECT_EQ (readControlRecords (c.data.data(), c.data.size(), list), c.ok) << c.name;
    }
}

TEST (ControlRecords, LargestMessageTexts)
{
    const auto data = message (120, 1000);
    // 3 bytes of type and length, 1 for the length of text 1, then 120 + 1000.
    ASSERT_EQ (data.size(), 1124u); // 56 + 1124 + 16 = 1196 bytes on the wire
    ControlRecordList list;
    ASSERT_TRUE (readControlRecords (data.data(), data.size(), list));
    const auto m = list.items[0].message();
    EXPECT_EQ (m.text1Length, 120u);
    EXPECT_EQ (m.text2Length, 1000u);
    EXPECT_EQ (m.text2, m.text1 + 120);
}

} // namespace
} // namespace corvel
