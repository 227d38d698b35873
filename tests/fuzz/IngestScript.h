#pragma once
// The ingest fuzzer's input: a script of steps, each
//   uint8 op, uint16 delay (10 µs units, big-endian), uint16 length (big-endian), length bytes
// (a short last step takes what is left). The op's low two bits are the action; for the three
// datagram actions its upper six bits choose the slot: 0 the peer's open slot, n the index n - 1.
//   raw          the bytes are the datagram as it arrived
//   sealAudio    the bytes are a header and a plaintext, sealed under the room key with the
//   sealControl  audio or the control nonce before ingest (a header shorter than 56 bytes is
//                padded with zeros)
//   other        (op >> 2) % 5 picks: note AOO traffic, run one audio block, poll the send
//                side, reopen the slot (a new generation), read events and peer information.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvel::fuzz {

enum class Action : std::uint8_t { raw = 0, sealAudio = 1, sealControl = 2, other = 3 };
enum class Other : std::uint8_t { noteAoo = 0, audioBlock = 1, sendPoll = 2, reopen = 3, inspect = 4 };

constexpr std::size_t kStepHead = 5;
constexpr std::uint8_t kOpenSlot = 0;

struct Step
{
    std::uint8_t op = 0;
    std::uint32_t delayUs = 0;
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;

    Action action() const { return static_cast<Action> (op & 3); }
    std::uint8_t slotChoice() const { return static_cast<std::uint8_t> (op >> 2); }
    Other other() const { return static_cast<Other> ((op >> 2) % 5); }
};

// Reads the next step at `at`; false at the end of the script.
inline bool nextStep (const std::uint8_t* data, std::size_t size, std::size_t& at, Step& out)
{
    if (size - at < kStepHead)
        return false;
    const std::uint8_t* p = data + at;
    out.op = p[0];
    out.delayUs = 10u * static_cast<std::uint32_t> ((p[1] << 8) | p[2]);
    const std::size_t wanted = static_cast<std::size_t> ((p[3] << 8) | p[4]);
    out.bytes = p + kStepHead;
    out.length = wanted < size - at - kStepHead ? wanted : size - at - kStepHead;
    at += kStepHead + out.length;
    return true;
}

inline void appendStep (std::vector<std::uint8_t>& script, std::uint8_t op, std::uint64_t delayUs,
                        const std::uint8_t* bytes, std::size_t length)
{
    const auto delay = static_cast<std::uint32_t> (delayUs / 10 < 0xffff ? delayUs / 10 : 0xffff);
    const std::uint8_t head[kStepHead] = { op, static_cast<std::uint8_t> (delay >> 8), static_cast<std::uint8_t> (delay),
                                           static_cast<std::uint8_t> (length >> 8), static_cast<std::uint8_t> (length) };
    script.insert (script.end(), head, head + kStepHead);
    script.insert (script.end(), bytes, bytes + length);
}

constexpr std::uint8_t opFor (Action a, std::uint8_t upper = 0) { return static_cast<std::uint8_t> ((upper << 2) | static_cast<std::uint8_t> (a)); }

} // namespace corvel::fuzz
