// The bridge channel's readers of what the other process wrote into the shared header: the
// handshake's check of a mapped view (as the plug-in, which never initialises) and the
// percentiles of a time histogram. The input is the header's bytes as the other side left them
// (shorter inputs leave the rest zero); its first byte, when any, also picks the mapped size.
#include "bridge/channel/BridgeChannel.h"

#include <cstring>
#include <memory>

using namespace ravu::bridge;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto view = std::make_unique<BridgeMemory>();
    std::memset (static_cast<void*> (view.get()), 0, sizeof (BridgeHeader));
    std::memcpy (static_cast<void*> (&view->header), data, std::min (size, sizeof (BridgeHeader)));
    const size_t mappedSize = size > 0 && data[0] % 4 == 3 ? channelSize - 1 : channelSize;

    const auto& header = view->header;
    if (header.state.load() == 1)
        return 0; // a header still being initialised only makes the reader wait a while
    const bool sound = mappedSize == channelSize && header.state.load() == 2 && header.magic.load() == channelMagic
                    && header.version.load() == channelVersion && header.size.load() == channelSize && header.abandoned.load() == 0;
    ChannelMapping mapping;
    const bool accepted = checkHeader (mapping, view.get(), mappedSize, false);
    if (accepted != sound || accepted != (mapping.result == channelOk) || (! accepted && mapping.error.empty()))
        __builtin_trap();
    mapping.memory = nullptr; // the view is not a mapping of its own

    for (const double percent : { 0.0, 50.0, 90.0, 99.0, 100.0 })
        if (const double p = timeHistogramPercentile (header.processHistogram, percent); p != p)
            __builtin_trap();
    return 0;
}
