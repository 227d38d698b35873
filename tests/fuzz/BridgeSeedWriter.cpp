// Writes the seed corpora of the bridge's and the chat layout's fuzz targets:
// bridge_fuzz_seeds <folder> fills <folder>/header with channel headers as the program leaves
// them (ready, abandoned, of another version, still initialising, with a filled histogram) and
// <folder>/chat_layout with received messages (links, emoji clusters, line ends, a long word).
#include "bridge/channel/BridgeChannel.h"

#include "fuzz/SeedFiles.h"

#include <cstring>

using namespace ravu::bridge;

namespace
{

std::vector<uint8_t> bytesOf (const BridgeHeader& header)
{
    std::vector<uint8_t> bytes (sizeof (BridgeHeader));
    std::memcpy (bytes.data(), static_cast<const void*> (&header), bytes.size());
    return bytes;
}

void writeHeader (const std::filesystem::path& folder, const char* name, uint32_t state, uint32_t version, uint32_t abandoned, bool timed)
{
    BridgeHeader header {};
    header.state.store (state);
    header.magic.store (channelMagic);
    header.version.store (version);
    header.size.store (channelSize);
    header.abandoned.store (abandoned);
    header.pluginBuild.store (10154);
    header.sampleRate.store (48000);
    header.blockSize.store (256);
    header.channels.store (2);
    std::strcpy (header.hostText, "Host 1.0");
    if (timed)
        for (const int64_t ns : { 50000, 120000, 900000, 3000000, 25000000 })
            timeHistogramAdd (header.processHistogram, ns);
    ravu::fuzz::writeSeed (folder, "header", name, bytesOf (header));
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: bridge_fuzz_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder (argv[1]);
    writeHeader (folder, "ready", 2, channelVersion, 0, true);
    writeHeader (folder, "abandoned", 2, channelVersion, 1, false);
    writeHeader (folder, "other-version", 2, channelVersion + 1, 0, false);
    writeHeader (folder, "initialising", 1, channelVersion, 0, false);

    // The chat layout's inputs: a byte of width and alignment, then the message.
    const char* const messages[] {
        "\x40" "hello https://example.com/a?b=c&d=%20 and www.test.org",
        "\xc0" "\xec\x95\x88\xeb\x85\x95\xed\x95\x98\xec\x84\xb8\xec\x9a\x94 \xf0\x9f\x8e\xb8\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 \xf0\x9f\x87\xb0\xf0\x9f\x87\xb7",
        "\x08" "line one\r\nline two\rline three\n\n",
        "\x10" "averyveryverylongwordwithoutanyspacesthatmustwrapcharacterbycharacter https://x.y/zzzzzzzzzzzzzzzzzzzz",
        "\x7f" "1\xef\xb8\x8f\xe2\x83\xa3 \xe2\x9d\xa4\xef\xb8\x8f \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd \xf0\xa0\x80\x80",
    };
    int n = 0;
    for (const char* message : messages)
        ravu::fuzz::writeSeed (folder, "chat_layout", "message-" + std::to_string (++n), std::string_view (message));
    return 0;
}
