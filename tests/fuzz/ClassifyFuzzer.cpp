// Classification of arbitrary bytes against an independent table of the routing prefixes:
// the first entry whose prefix the datagram starts with (and whose exact length matches, where
// one is given) names its kind. Any difference aborts.
#include <cstdlib>
#include <cstring>

#include "corvel.h"

namespace {

struct Route
{
    const char* prefix;
    size_t prefixLength;
    size_t exactLength; // 0: any length from the prefix's on
    uint32_t kind;
};

constexpr Route kRoutes[] = {
    { "KTR2", 4, 0, CORVEL_KIND_AUDIO },
    { "KTC1", 4, 0, CORVEL_KIND_CONTROL },
    { "/aoo/src/", 9, 0, CORVEL_KIND_AOO_PEER },
    { "/aoo/sink/", 10, 0, CORVEL_KIND_AOO_PEER },
    { "/aoo", 4, 4, CORVEL_KIND_AOO },
    { "/aoo/", 5, 0, CORVEL_KIND_AOO },
    { "#bundle\0", 8, 0, CORVEL_KIND_OSC_BUNDLE },
    { "/sb/", 4, 0, CORVEL_KIND_AOO_OTHER },
};

uint32_t expectedKind (const uint8_t* data, size_t size)
{
    for (const auto& r : kRoutes)
    {
        const bool lengthFits = r.exactLength != 0 ? size == r.exactLength : size >= r.prefixLength;
        if (lengthFits && std::memcmp (data, r.prefix, r.prefixLength) == 0)
            return r.kind;
    }
    return CORVEL_KIND_FOREIGN;
}

} // namespace

// libFuzzer hands each input over in a heap block of exactly its size, so AddressSanitizer
// catches any read past the length.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (corvel_classify_datagram (data, size) != expectedKind (data, size))
        std::abort();
    if (size > 0 && corvel_classify_datagram (nullptr, size) != CORVEL_KIND_FOREIGN)
        std::abort();
    return 0;
}
