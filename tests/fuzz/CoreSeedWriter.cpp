// Writes the seed corpora of the core's fuzz targets: core_fuzz_seeds <folder> fills
// <folder>/json, /realtime and /chat with the JSON the service sends, written by the records'
// own toJson: every record, a realtime session (hello, each event type in sequence, a gap, the
// closing codes), a chat session (history, messages, a send and its echo), an update
// manifest's payload and envelope, /manifest with signed checks of one channel and of two,
// /left_on_quit with records of each age, and /exif with picture headers of each kind.
#include "core/base/Json.h"
#include "core/model/Review.h"
#include "core/model/UserProfile.h"
#include "core/service/Realtime.h"

#include "fuzz/SeedFiles.h"
#include "update/SigningKeys.h"

using namespace ravu::core;

namespace
{

std::string compact (const juce::var& value)
{
    return juce::JSON::toString (value, true).toStdString();
}

ChatMessage chatMessage (const char* id, const char* sender, const char* text, const char* clientId = "")
{
    ChatMessage m;
    m.id = id;
    m.roomId = "room1";
    m.sender.id = sender;
    m.sender.nickname = juce::String::fromUTF8 ("연주자");
    m.text = juce::String::fromUTF8 (text);
    m.sentAt = "2026-01-02T03:04:05Z";
    m.clientId = clientId;
    return m;
}

/** A snapshot holding one of each record it can hold, so that every list and optional member is read. */
HomeSnapshot fullHome()
{
    HomeSnapshot home;
    RoomDetail room;
    room.members.push_back ({});
    home.currentRoom = room;
    home.joinRequests.push_back ({});
    home.friends.push_back ({});
    home.pendingInvites.push_back ({});
    home.sanctionNotices.push_back ({});
    home.me.suspension = Suspension {};
    home.me.socialLinks = std::vector<SocialLink> { {} };
    return home;
}

/** The data of each event type, in the order of the channel's event table. */
std::vector<std::pair<const char*, juce::var>> eventData()
{
    const auto id = [] (const char* key) { return jsonObject ({ { key, "id1" }, { "reason", "kicked" } }); };
    return {
        { "rooms.added", toJson (Room {}) },
        { "rooms.updated", toJson (Room {}) },
        { "rooms.removed", id ("room_id") },
        { "room.updated", toJson (RoomDetail {}) },
        { "room.kicked", id ("room_id") },
        { "room.closed", id ("room_id") },
        { "join_request.received", toJson (JoinRequest {}) },
        { "join_request.removed", id ("request_id") },
        { "join_request.accepted", jsonObject ({ { "room", toJson (RoomDetail {}) } }) },
        { "friend.updated", toJson (Friend {}) },
        { "friend.added", toJson (Friend {}) },
        { "friend.removed", id ("user_id") },
        { "friend_request.received", toJson (FriendRequest {}) },
        { "invite.received", toJson (Invite {}) },
        { "invite.expired", id ("invite_id") },
        { "config.updated", toJson (Config {}) },
        { "chat.message", toJson (chatMessage ("m1", "u2", "안녕하세요 \xf0\x9f\x8e\xb8")) },
        { "sanction.notice", toJson (SanctionItem {}) },
        { "suspension.updated", jsonObject ({ { "suspension", toJson (Suspension {}) } }) },
        { "room.left", id ("room_id") },
        { "notification.received", toJson (ServerNotification {}) },
    };
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: core_fuzz_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder (argv[1]);
    using ravu::fuzz::writeSeed;

    writeSeed (folder, "json", "me", compact (toJson (Me {})));
    writeSeed (folder, "json", "home", compact (toJson (HomeSnapshot {})));
    writeSeed (folder, "json", "home-full", compact (toJson (fullHome())));
    writeSeed (folder, "json", "user-profile", compact (toJson (UserProfile {})));
    writeSeed (folder, "json", "review", compact (toJson (Review {})));
    writeSeed (folder, "json", "surrogates", R"({"text":"\ud83c\udfb8 \ud83c","n":-1.5e3,"a":[null,true,{}]})");
    int n = 0;
    for (const auto& [name, data] : eventData())
        writeSeed (folder, "json", "event-" + std::to_string (n++), compact (data));

    const auto payload = ravu::test::payloadText ("https://dl.ravu.invalid/", 10200, "stable",
                                                  ",\"rollout\":50,\"revoked_keys\":[\"old-1\"],\"notes\":\"\\u00e9\"");
    const unsigned char signature[64] {};
    writeSeed (folder, "json", "manifest-payload", payload);
    writeSeed (folder, "json", "manifest-envelope",
               ravu::update::makeEnvelope (payload.data(), payload.size(), "app-3", signature, sizeof (signature)).toStdString());

    // The signed check's inputs: a byte of request and keys, the stable payload, then the beta one.
    const auto beta = ravu::test::payloadText ("https://dl.ravu.invalid/", 10300, "beta", ",\"min_os\":\"13\",\"rollout\":0");
    const std::pair<const char*, std::string> checks[] {
        { "stable", "\x00" + payload },
        { "beta-newer", "\x01" + payload + "\n" + beta },
        { "beta-forced-no-os", "\x07" + payload + "\n" + beta },
        { "revokes-current", "\x08" + ravu::test::payloadText ("https://dl.ravu.invalid/", 10201, "stable", ",\"revoked_keys\":[\"app-3\"]") },
        { "revokes-both", "\x18" + ravu::test::payloadText ("https://dl.ravu.invalid/", 10201, "stable", ",\"revoked_keys\":[\"app-3\",\"app-4\"]") },
    };
    for (const auto& [name, input] : checks)
        writeSeed (folder, "manifest", name, input);

    std::string session = "!o\n" + compact (Realtime::makeEvent ("hello", 10, toJson (fullHome()))) + "\n";
    int seq = 11;
    for (const auto& [name, data] : eventData())
        session += compact (Realtime::makeEvent (name, seq++, data)) + "\n";
    session += compact (Realtime::makeEvent ("chat.message", seq + 5, {})) + "\n!t30000\n";
    session += R"({"type":"pong"})" "\n" R"({"type":"error","code":"unauthorized"})" "\n";
    writeSeed (folder, "realtime", "session", session);
    for (const char* code : { "4000", "4001", "4002", "1006" })
        writeSeed (folder, "realtime", std::string ("close-") + code, "!o\n!c" + std::string (code) + "\n!t60000\n!o\n");

    const auto history = jsonObject ({ { "messages", toJsonArray (std::vector<ChatMessage> {
                                           chatMessage ("m1", "u2", "first"), chatMessage ("m2", "me", "mine", "c1") }) } });
    std::string chat = "h" + compact (history) + "\n";
    chat += "m" + compact (toJson (chatMessage ("m3", "u2", "hi"))) + "\n";
    chat += "shello\np" + compact (toJson (chatMessage ("m4", "me", "hello", "c2"))) + "\n";
    chat += "ssecond\np{\"error\":{\"code\":\"rate_limited\"}}\nR\nr\nh{\"messages\":[]}\nf\nF\nnsomeone joined\n";
    writeSeed (folder, "chat", "session", chat);

    // Left-on-quit records: fresh, too old, of the future, and dated beyond what 64 bits or a time hold.
    for (const auto& [name, at] : std::initializer_list<std::pair<const char*, const char*>> {
             { "fresh", "1767225590000" }, { "old", "1767225500000" }, { "future", "1767225600001" },
             { "earliest", "-9223372036854775808" }, { "beyond", "1e300" }, { "text", "\"1767225590000\"" } })
        writeSeed (folder, "left_on_quit", name,
                   std::string ("{\r\n  \"server\": \"https://api.ravu.invalid/v1\",\r\n  \"room\": \"r1\",\r\n  \"at\": ") + at + "\r\n}");

    // Picture headers: a JPEG with an EXIF orientation before its frame header, and each kind's size field.
    writeSeed (folder, "exif", "jpeg", std::vector<uint8_t> {
        0xFF, 0xD8, 0xFF, 0xE1, 0, 30, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3,
        0, 0, 0, 1, 0, 6, 0, 0, 0xFF, 0xFF, 0xC0, 0, 11, 8, 0, 20, 0, 40, 1, 1, 0x11, 0, 0xFF, 0xD9 });
    writeSeed (folder, "exif", "png", std::vector<uint8_t> {
        0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 20, 0, 0, 0, 10, 8, 6, 0, 0, 0 });
    const std::vector<uint8_t> riff = { 'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'E', 'B', 'P' };
    const std::pair<const char*, std::vector<uint8_t>> webpChunks[] = {
        { "webp-lossy", { 'V', 'P', '8', ' ', 20, 0, 0, 0, 0, 0, 0, 0x9D, 0x01, 0x2A, 20, 0, 10, 0 } },
        { "webp-lossless", { 'V', 'P', '8', 'L', 20, 0, 0, 0, 0x2F, 0x13, 0x40, 0x02, 0 } },
        { "webp-extended", { 'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0, 19, 0, 0, 9, 0, 0 } },
    };
    for (const auto& [name, chunk] : webpChunks)
    {
        auto bytes = riff;
        bytes.insert (bytes.end(), chunk.begin(), chunk.end());
        writeSeed (folder, "exif", name, bytes);
    }
    return 0;
}
