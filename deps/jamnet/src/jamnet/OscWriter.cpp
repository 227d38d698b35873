/*
 * Collects type tags and argument bytes in two separate buffers, because all tags precede all data
 * in the finished message. Each adder extends the tags and, if the type has data, the arguments;
 * bytes() joins both behind the address and leaves the object unchanged.
 */
#include "jamnet/OscWriter.h"

#include "jamnet/BigEndian.h"
#include "jamnet/Wire.h"

namespace jamnet
{
namespace
{
    void appendPadded (std::vector<uint8_t>& out, std::string_view text)
    {
        // Without a NUL, find() gives npos and the whole text is kept.
        text = text.substr (0, text.find ('\0'));
        out.insert (out.end(), text.begin(), text.end());
        out.resize (out.size() - text.size() + wire::oscStringSize (text.size()), 0);   // the NUL and up to three more
    }

    void appendBigEndian (std::vector<uint8_t>& out, uint64_t value, int numBytes)
    {
        out.resize (out.size() + size_t (numBytes));
        bigEndian::write (out.data() + out.size() - size_t (numBytes), value, numBytes);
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
    // Each of the two padded strings grows by at most four bytes, hence the 8.
    out.reserve (address.size() + tags.size() + arguments.size() + 8);
    appendPadded (out, address);
    appendPadded (out, tags);
    out.insert (out.end(), arguments.begin(), arguments.end());
    return out;
}

} // namespace jamnet
