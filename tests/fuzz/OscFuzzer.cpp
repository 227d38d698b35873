// The jam server's OSC reader on arbitrary bytes. A message it calls valid must read to its end
// by its own tags (i h s T F; any other tag stops the reading with a failing next()), every text
// lying inside the message, and a message it does not read must offer nothing.
#include "jamnet/OscReader.h"

#include <cstdlib>

namespace
{

bool inside (std::string_view text, const uint8_t* data, size_t size)
{
    const auto* begin = reinterpret_cast<const char*> (data);
    return text.empty() || (text.data() >= begin && text.data() + text.size() <= begin + size);
}

} // namespace

// libFuzzer hands each input over in a heap block of exactly its size, so AddressSanitizer
// catches any read past the length.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    jamnet::OscReader message (data, size);
    int32_t i = 0;
    int64_t h = 0;
    std::string_view s;
    bool b = false;

    if (! message.isValid())
    {
        if (message.next (i) || message.next (h) || message.next (s) || message.next (b))
            std::abort();
        return 0;
    }

    if (! inside (message.address(), data, size) || ! inside (message.tags(), data, size))
        std::abort();

    for (const char tag : message.tags())
    {
        bool read = false;
        switch (tag)
        {
            case 'i': read = message.next (i); break;
            case 'h': read = message.next (h); break;
            case 's': read = message.next (s) && inside (s, data, size); break;
            case 'T':
            case 'F': read = message.next (b) && b == (tag == 'T'); break;
            default:
                if (message.next (i) || message.next (h) || message.next (s) || message.next (b))
                    std::abort();
                return 0;
        }
        if (! read)
            std::abort();
    }
    if (! message.atEnd())
        std::abort();
    return 0;
}
