#include "jamnet/OscWriter.h"

namespace jamnet
{
namespace
{
    void appendPadded (std::vector<uint8_t>& out, std::string_view text)
    {
        text = text.substr (0, text.find ('\0'));
        out.insert (out.end(), text.begin(), text.end());
        out.resize (out.size() + 4 - text.size() % 4, 0);   // the NUL and up to three more
    }

    void appendBigEndian (std::vector<uint8_t>& out, uint64_t value, int numBytes)
    {
        for (int shift = (numBytes - 1) * 8; shift >= 0; shift -= 8)
            out.push_back (uint8_t (value >> shift));
    }
}

OscWriter::OscWriter (std::string_view addressToUse)
    : address (addressToUse)
{
}

OscWriter& OscWriter::int32 (int32_t value)
{
    tags += 'i';
    appendBigEndian (arguments, uint32_t (value), 4);
    return *this;
}

OscWriter& OscWriter::int64 (int64_t value)
{
    tags += 'h';
    appendBigEndian (arguments, uint64_t (value), 8);
    return *this;
}

OscWriter& OscWriter::string (std::string_view value)
{
    tags += 's';
    appendPadded (arguments, value);
    return *this;
}

OscWriter& OscWriter::boolean (bool value)
{
    tags += value ? 'T' : 'F';
    return *this;
}

std::vector<uint8_t> OscWriter::bytes() const
{
    std::vector<uint8_t> out;
    out.reserve (address.size() + tags.size() + arguments.size() + 8);
    appendPadded (out, address);
    appendPadded (out, tags);
    out.insert (out.end(), arguments.begin(), arguments.end());
    return out;
}

} // namespace jamnet
