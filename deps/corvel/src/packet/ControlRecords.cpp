/*
 * Splits a control plaintext into type-length-value records and appends such records to a buffer.
 * readControlRecords walks the plaintext once and checks lengths and message texts; its records
 * point into the plaintext, which must therefore outlive the list. The accessors read fixed
 * offsets without checking, so they rely on that walk having succeeded and on the caller matching
 * accessor to type.
 */
#include "packet/ControlRecords.h"

#include "packet/ByteOrder.h"
#include "packet/Utf8.h"
#include "rt/buffer/RingRecords.h"

namespace corvel {
namespace {

// 0 means no fixed length: messages are checked separately, and unknown types are accepted with
// whatever length they state.
constexpr std::uint16_t fixedLength (std::uint8_t type)
{
    switch (static_cast<RecordType> (type))
    {
        case RecordType::hello: return 9;
        case RecordType::ping:  return 8;
        case RecordType::pong:  return 12;
        case RecordType::state: return 13;
        default:                return 0;
    }
}

bool messageIsValid (const ControlRecord& r)
{
    // An empty value has no text1 length byte, which message() would read.
    if (r.length == 0)
        return false;
    const auto m = r.message();
    // The order matters: text1 must fit in the value before its length is subtracted, or the
    // unsigned result would wrap. With length 6 and a first byte of 2, text1 has 2 bytes and text2
    // has 3.
    return m.text1Length <= kMaxMessageText1 && m.text1Length <= r.length - 1u
        && r.length - 1u - m.text1Length <= kMaxMessageText2
        && isValidUtf8 (m.text1, m.text1Length) && isValidUtf8 (m.text2, r.length - 1u - m.text1Length);
}

} // namespace

HelloRecord ControlRecord::hello() const
{
    return { value[0], loadBe32 (value + 1), value[5], value[6], loadBe16 (value + 7) };
}

std::uint64_t ControlRecord::ping() const { return loadBe64 (value); }

PongRecord ControlRecord::pong() const { return { loadBe64 (value), loadBe32 (value + 8) }; }

StateRecord ControlRecord::state() const
{
    return { loadBe32 (value), loadBe32 (value + 4), loadBe32 (value + 8), value[12] };
}

MessageRecord ControlRecord::message() const
{
    const std::size_t k = value[0];
    const std::size_t rest = length - 1u;
    // A first byte larger than the rest is clamped for text2, while text1Length keeps the stated
    // value so that messageIsValid can reject it.
    return { value + 1, k, value + 1 + (k < rest ? k : rest), k < rest ? rest - k : 0 };
}

bool ControlRecordList::contains (RecordType t) const
{
    for (std::size_t i = 0; i < count; ++i)
        if (items[i].type == static_cast<std::uint8_t> (t))
            return true;
    return false;
}

bool readControlRecords (const std::uint8_t* data, std::size_t length, ControlRecordList& out)
{
    out.count = 0;
    std::size_t at = 0;
    while (at < length)
    {
        // A record needs at least its 3-byte type and length. A 17th record fails the whole
        // plaintext; after a failure the list may still hold the records read before it.
        if (out.count == kMaxRecords || length - at < 3)
            return false;
        ControlRecord r { data[at], data + at + 3, loadBe16 (data + at + 1) };
        at += 3;
        // Compared with the bytes left rather than by adding to the position, so nothing past the
        // end is accepted.
        if (r.length > length - at)
            return false;
        at += r.length;
        const auto fixed = fixedLength (r.type);
        if (fixed != 0 && r.length != fixed)
            return false;
        if (r.type == static_cast<std::uint8_t> (RecordType::message) && ! messageIsValid (r))
            return false;
        out.items[out.count++] = r;
    }
    return true;
}

std::uint8_t* ControlRecordWriter::begin (RecordType t, std::uint16_t valueLength)
{
    std::uint8_t* p = out + used;
    p[0] = static_cast<std::uint8_t> (t);
    storeBe16 (p + 1, valueLength);
    // Counts header and value before the caller fills the value in; the destination must have room
    // for both, as in 3 + 9 = 12 bytes for a hello.
    used += 3u + valueLength;
    return p + 3;
}

void ControlRecordWriter::hello (const HelloRecord& r)
{
    auto* v = begin (RecordType::hello, 9);
    v[0] = r.flags;
    storeBe32 (v + 1, r.version);
    v[5] = r.format;
    v[6] = r.channels;
    storeBe16 (v + 7, r.frameLength);
}

void ControlRecordWriter::ping (std::uint64_t clockUs) { storeBe64 (begin (RecordType::ping, 8), clockUs); }

void ControlRecordWriter::pong (const PongRecord& r)
{
    auto* v = begin (RecordType::pong, 12);
    storeBe64 (v, r.echoed);
    storeBe32 (v + 8, r.heldUs);
}

void ControlRecordWriter::state (const StateRecord& r)
{
    auto* v = begin (RecordType::state, 13);
    storeBe32 (v, r.delayUs);
    storeBe32 (v + 4, r.inputLatencyUs);
    storeBe32 (v + 8, r.outputLatencyUs);
    v[12] = r.flags;
}

} // namespace corvel
