// Writes the seed corpora of the jam-server client's fuzz targets: jamnet_fuzz_seeds <folder>
// fills <folder>/osc, /slip, /client and /stream with the messages the client and the server exchange,
// made by the client's own message builders.
#include "jamnet/OscWriter.h"
#include "jamnet/SlipFramer.h"
#include "jamnet/Wire.h"

#include "fuzz/SeedFiles.h"

using namespace jamnet;
using Bytes = std::vector<uint8_t>;

/** The bytes after a first byte that the fuzz target reads as a setting. */
static Bytes prefixed (uint8_t first, const Bytes& bytes)
{
    // Braces make this a vector holding the single byte `first`; with parentheses it would be
    // `first` zero bytes. So prefixed (7, framed) yields 07 followed by the frame.
    Bytes out { first };
    out.insert (out.end(), bytes.begin(), bytes.end());
    return out;
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: jamnet_fuzz_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder (argv[1]);

    // Each name becomes a seed name in all four folders, so names must differ from one another and
    // from "stream", which is used after the loop. The eleven messages give five seeds each, 57
    // with the two stream seeds.
    const std::vector<std::pair<const char*, Bytes>> messages = {
        { "login", wire::login ({ "alice", wire::passwordHash ("pw"), "203.0.113.5", 5000, "192.168.1.2", 5001, 77 }) },
        { "group-join", wire::groupJoin ("band", wire::passwordHash ("secret")) },
        { "group-leave", wire::groupLeave ("band") },
        { "server-ping", wire::plain<wire::serverPing>().bytes() },
        { "peer-ping", wire::peerHandshakePing (42).bytes() },
        { "reply", OscWriter (wire::clientReply).string ("127.0.0.1").int32 (10999).bytes() },
        { "login-answer", OscWriter (wire::clientLogin).int32 (1).string ("").bytes() },
        { "join-answer", OscWriter (wire::clientGroupJoin).string ("band").int32 (0).string ("wrong password").bytes() },
        { "peer-join", OscWriter (wire::clientPeerJoin).string ("band").string ("bob").string ("10.0.0.2").int32 (5000)
                           .string ("192.168.1.2").int32 (5001).int64 (78).bytes() },
        { "peer-leave", OscWriter (wire::clientPeerLeave).string ("band").string ("bob").bytes() },
        { "flags", OscWriter ("/aoo/client/x").boolean (true).boolean (false).int64 (-1).bytes() },
    };

    // Gathers the frames in table order without setting bytes, since a setting byte belongs once
    // at the front of an input, not between frames.
    Bytes stream;
    for (const auto& [name, message] : messages)
    {
        ravu::fuzz::writeSeed (folder, "osc", name, message);
        // Only slip and stream take the framed form; osc and client get the bare message.
        const auto framed = SlipFramer::encode (message);
        ravu::fuzz::writeSeed (folder, "slip", name, prefixed (7, framed));
        ravu::fuzz::writeSeed (folder, "stream", name, framed);
        stream.insert (stream.end(), framed.begin(), framed.end());
        // Every message is seeded under both setting bytes, 0 and 1, whichever side would normally
        // send it.
        ravu::fuzz::writeSeed (folder, "client", std::string (name) + "-server", prefixed (0, message));
        ravu::fuzz::writeSeed (folder, "client", std::string (name) + "-peer", prefixed (1, message));
    }
    // One input with all eleven frames back to back, so a frame is also followed directly by
    // another.
    ravu::fuzz::writeSeed (folder, "slip", "stream", prefixed (3, stream));
    ravu::fuzz::writeSeed (folder, "stream", "stream", stream);
    return 0;
}
