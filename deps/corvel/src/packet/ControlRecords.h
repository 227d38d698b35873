#pragma once
// The typed records inside a control datagram: uint8 type, uint16 value length, the value.
// The reader checks a whole plaintext before anything acts on it; the writer appends the
// records the send side emits (hello, ping, pong, state). No allocation; any thread.
#include <cstddef>
#include <cstdint>

#include "packet/Datagram.h"

namespace corvel {

enum class RecordType : std::uint8_t { hello = 1, ping = 2, pong = 3, state = 4, message = 5 };

constexpr std::size_t kMaxRecords = 16;
constexpr std::uint32_t kEngineVersion = 0x000100;

// Hello flags.
constexpr std::uint8_t kHelloHeardPeer = 0x01;      // sender has the destination's hello of this generation
constexpr std::uint8_t kHelloPeerConfirmed = 0x02;  // destination confirmed the sender's hello
// State flags.
constexpr std::uint8_t kStateSending = 0x01;
constexpr std::uint8_t kStateWantsAudio = 0x02;

struct HelloRecord
{
    std::uint8_t flags = 0;
    std::uint32_t version = kEngineVersion;
    std::uint8_t format = kFormatPcm16;
    std::uint8_t channels = 1;
    std::uint16_t frameLength = kFrameSamples;
};

struct PongRecord
{
    std::uint64_t echoed = 0; // the ping's clock value
    std::uint32_t heldUs = 0; // how long the ping waited for its answer
};

struct StateRecord
{
    std::uint32_t delayUs = 0;
    std::uint32_t inputLatencyUs = 0;
    std::uint32_t outputLatencyUs = 0;
    std::uint8_t flags = 0;
};

struct MessageRecord
{
    const std::uint8_t* text1 = nullptr;
    std::size_t text1Length = 0;
    const std::uint8_t* text2 = nullptr;
    std::size_t text2Length = 0;
};

// One record of a checked plaintext; the typed accessors read its value.
struct ControlRecord
{
    std::uint8_t type = 0;
    const std::uint8_t* value = nullptr;
    std::uint16_t length = 0;

    HelloRecord hello() const;
    std::uint64_t ping() const;
    PongRecord pong() const;
    StateRecord state() const;
    MessageRecord message() const;
};

struct ControlRecordList
{
    std::size_t count = 0;
    ControlRecord items[kMaxRecords];

    bool contains (RecordType t) const;
};

// Splits and checks a plaintext; false when it is malformed (see the table of record rules:
// truncated records, wrong fixed lengths, bad message texts, more than 16 records).
bool readControlRecords (const std::uint8_t* data, std::size_t length, ControlRecordList& out);

class ControlRecordWriter
{
public:
    explicit ControlRecordWriter (std::uint8_t* destination) : out (destination) {}

    void hello (const HelloRecord& r);
    void ping (std::uint64_t clockUs);
    void pong (const PongRecord& r);
    void state (const StateRecord& r);

    std::size_t length() const { return used; }

private:
    std::uint8_t* begin (RecordType t, std::uint16_t valueLength);

    std::uint8_t* out;
    std::size_t used = 0;
};

} // namespace corvel
