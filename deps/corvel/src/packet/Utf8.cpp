/*
 * Walks the text one code point at a time, letting the lead byte decide how many bytes follow, and
 * stops at the first violation; empty text is valid.
 */
#include "packet/Utf8.h"

namespace corvel {

bool isValidUtf8 (const std::uint8_t* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n)
    {
        const auto c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint8_t low = 0x80, high = 0xbf; // allowed range of the second byte
        if (c >= 0xc2 && c <= 0xdf)
            extra = 1;
        else if (c >= 0xe0 && c <= 0xef)
        {
            extra = 2;
            // 0xe0 0xa0 0x80 is U+0800, the lowest code point that needs three bytes.
            if (c == 0xe0) low = 0xa0;
            if (c == 0xed) high = 0x9f;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            extra = 3;
            if (c == 0xf0) low = 0x90;
            if (c == 0xf4) high = 0x8f;
        }
        else
            return false;
        // The count left includes the lead byte, so extra = 2 needs at least 3; testing it first
        // keeps the reads inside the text.
        if (n - i <= extra || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace corvel
