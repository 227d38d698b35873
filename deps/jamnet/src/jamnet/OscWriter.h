#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jamnet
{

/** Builds one OSC 1.0 message: the address, then the arguments in the order they are added.
    @code
    const auto bytes = OscWriter ("/aoo/server/group/leave").string ("band").bytes();
    @endcode
    A string is written up to its first NUL, which OSC cannot carry. One object per message,
    used on one thread; it allocates. */
class OscWriter
{
public:
    explicit OscWriter (std::string_view address);

    OscWriter& int32 (int32_t value);   // tag i, 4 bytes big-endian
    OscWriter& int64 (int64_t value);   // tag h, 8 bytes big-endian
    OscWriter& string (std::string_view value);   // tag s, NUL-terminated, padded to 4
    OscWriter& boolean (bool value);    // tag T or F, no data bytes

    /** The whole message: padded address, padded type tags (",..."), arguments. */
    std::vector<uint8_t> bytes() const;

private:
    std::string address, tags { "," };
    std::vector<uint8_t> arguments;
};

} // namespace jamnet
