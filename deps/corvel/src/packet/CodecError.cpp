/*
 * Turns a codec failure's code into a display or debug string: the three engine values have fixed
 * texts, and whatever remains is treated as a libopus code.
 */
#include "packet/CodecError.h"

#include <opus/opus.h>

namespace corvel {

std::string CodecError::text() const
{
    switch (code)
    {
        case kInvalidFormat:  return "stream format must be PCM16 or Opus, 1 or 2 channels";
        case kInvalidPayload: return "payload is not one 2.5 ms frame of the stated format";
        case kOutputTooSmall: return "output buffer too small";
        default:              return std::string ("opus: ") + opus_strerror (code);
    }
}

std::string CodecError::name() const
{
    switch (code)
    {
        case kInvalidFormat:  return "InvalidFormat";
        case kInvalidPayload: return "InvalidPayload";
        case kOutputTooSmall: return "OutputTooSmall";
        default:              return "Opus(" + std::to_string (code) + ")";
    }
}

} // namespace corvel
