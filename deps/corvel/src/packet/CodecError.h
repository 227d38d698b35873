#pragma once
// The frame codec's failure: a small signed value with a fixed text. Cheap to copy and to return
// on the audio thread (no allocation); only text() and name() build strings, for logs and tests.
#include <cstdint>
#include <string>

namespace corvel {

class CodecError
{
public:
    static constexpr std::int32_t kInvalidFormat = -11;
    static constexpr std::int32_t kInvalidPayload = -10;
    static constexpr std::int32_t kOutputTooSmall = -9;
    static constexpr std::int32_t kOpusOther = -8; // every libopus code outside -1..-7

    static constexpr CodecError invalidFormat() { return CodecError (kInvalidFormat); }
    static constexpr CodecError invalidPayload() { return CodecError (kInvalidPayload); }
    static constexpr CodecError outputTooSmall() { return CodecError (kOutputTooSmall); }

    // A libopus failure code (negative); codes below -7 are carried as -8 so they never
    // collide with the engine's own values.
    static constexpr CodecError opus (int libopusCode)
    {
        return CodecError (libopusCode <= -1 && libopusCode >= -7 ? libopusCode : kOpusOther);
    }

    constexpr std::int32_t value() const { return code; }
    constexpr bool isOpus() const { return code >= kOpusOther && code <= -1; }

    // Display form, e.g. "output buffer too small" or "opus: " and libopus's text.
    std::string text() const;
    // Debug form, e.g. "InvalidPayload" or "Opus(-3)".
    std::string name() const;

    constexpr bool operator== (const CodecError&) const = default;

private:
    constexpr explicit CodecError (std::int32_t v) : code (v) {}
    std::int32_t code;
};

} // namespace corvel
