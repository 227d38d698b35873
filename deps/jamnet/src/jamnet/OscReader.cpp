/*
 * Checks a whole message once, on construction, and then hands out its arguments by moving a tag
 * index and a byte position in step. checkArguments() walks the same layout that the next()
 * overloads read later, so those overloads test only `valid` and the tag, not the bounds. A bundle
 * sets its own flag and leaves `valid` false, which makes every next() refuse.
 */
#include "jamnet/OscReader.h"

#include "jamnet/BigEndian.h"

#include <cstring>

namespace jamnet
{
namespace
{
    // Rounds up to a multiple of four: 5 becomes 8, 8 stays 8.
    constexpr size_t padded (size_t n) noexcept { return (n + 3) & ~size_t (3); }

    /** A NUL-terminated string at pos with zero padding to a multiple of 4; returns the position
        after it, or 0 when it does not fit or is not terminated. */
    size_t readString (const uint8_t* data, size_t size, size_t pos, std::string_view& out) noexcept
    {
        // A string takes at least four bytes, so success never returns 0 and 0 can stand for
        // failure.
        if (pos >= size)
            return 0;

        const auto* start = data + pos;
        const auto* nul = static_cast<const uint8_t*> (std::memchr (start, 0, size - pos));

        if (nul == nullptr)
            return 0;

        // The NUL is counted before rounding: "abc" takes 4 bytes, "abcd" takes 8.
        const size_t end = pos + padded (size_t (nul - start) + 1);

        if (end > size)
            return 0;

        for (auto* p = nul; p < data + end; ++p)
            if (*p != 0)
                return 0;

        out = std::string_view (reinterpret_cast<const char*> (start), size_t (nul - start));
        return end;
    }

    /** Data size of a fixed-size tag; -1 for tags that are not fixed-size. */
    int fixedSize (char tag) noexcept
    {
        switch (tag)
        {
            case 'i': case 'f': case 'c': case 'r': case 'm': return 4;
            case 'h': case 'd': case 't': return 8;
            case 'T': case 'F': case 'N': case 'I': return 0;
            default: return -1;
        }
    }
}

OscReader::OscReader (const uint8_t* bytes, size_t numBytes) noexcept
    : data (bytes), size (numBytes)
{
    if (data == nullptr || size == 0 || size % 4 != 0)
        return;

    if (size >= 8 && std::memcmp (data, "#bundle", 8) == 0)
    {
        bundle = true;
        return;
    }

    if (data[0] != '/')
        return;

    size_t pos = readString (data, size, 0, addressText);

    if (pos == 0)
        return;

    // A message that ends after its address is accepted and has no tags.
    if (pos < size)
    {
        pos = readString (data, size, pos, tagText);

        if (pos == 0 || tagText.empty() || tagText[0] != ',')
            return;

        tagText.remove_prefix (1);
    }

    position = pos;
    valid = checkArguments (pos);
}

bool OscReader::checkArguments (size_t pos) const noexcept
{
    for (char tag : tagText)
    {
        const int fixed = fixedSize (tag);

        if (fixed >= 0)
        {
            pos += size_t (fixed);
        }
        else if (tag == 's' || tag == 'S')
        {
            std::string_view ignored;
            pos = readString (data, size, pos, ignored);
            if (pos == 0)
                return false;
        }
        else if (tag == 'b')
        {
            // pos never exceeds size here, so the subtraction cannot wrap.
            if (size - pos < 4)
                return false;
            const auto length = bigEndian::read (data + pos, 4);
            // The cap keeps padded() from wrapping where size_t has 32 bits. A blob of 5 bytes
            // then advances pos by 4 + 8 = 12.
            if (length > 0x7fffffff)
                return false;
            pos += 4 + padded (size_t (length));
        }
        else
        {
            return false;
        }

        if (pos > size)
            return false;
    }

    // Bytes left over after the last argument make the message invalid too.
    return pos == size;
}

bool OscReader::next (int32_t& value) noexcept
{
    if (! valid || nextTag() != 'i')
        return false;

    value = int32_t (uint32_t (bigEndian::read (data + position, 4)));
    position += 4;
    ++tagIndex;
    return true;
}

bool OscReader::next (int64_t& value) noexcept
{
    if (! valid || nextTag() != 'h')
        return false;

    value = int64_t (bigEndian::read (data + position, 8));
    position += 8;
    ++tagIndex;
    return true;
}

bool OscReader::next (std::string_view& value) noexcept
{
    if (! valid || nextTag() != 's')
        return false;

    // This cannot return 0: the constructor already parsed the same string at this position.
    position = readString (data, size, position, value);
    ++tagIndex;
    return true;
}

bool OscReader::next (bool& value) noexcept
{
    const char tag = nextTag();

    if (! valid || (tag != 'T' && tag != 'F'))
        return false;

    // The value is the tag itself, so the byte position stays where it is.
    value = tag == 'T';
    ++tagIndex;
    return true;
}

} // namespace jamnet
