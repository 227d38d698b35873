#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/** The messages the client sends to the jam server and to its peers, and the names of those it
    reads. Builders allocate; any thread. */
namespace jamnet::wire
{

inline constexpr size_t maxPacketSize = 4096;

inline constexpr std::string_view serverRequest = "/aoo/server/request";
inline constexpr std::string_view serverLogin = "/aoo/server/login";
inline constexpr std::string_view serverPing = "/aoo/server/ping";
inline constexpr std::string_view serverGroupJoin = "/aoo/server/group/join";
inline constexpr std::string_view serverGroupLeave = "/aoo/server/group/leave";
inline constexpr std::string_view clientPrefix = "/aoo/client/";
inline constexpr std::string_view clientReply = "/aoo/client/reply";
inline constexpr std::string_view clientLogin = "/aoo/client/login";
inline constexpr std::string_view clientPing = "/aoo/client/ping";
inline constexpr std::string_view clientGroupJoin = "/aoo/client/group/join";
inline constexpr std::string_view clientGroupLeave = "/aoo/client/group/leave";
inline constexpr std::string_view clientPeerJoin = "/aoo/client/peer/join";
inline constexpr std::string_view clientPeerLeave = "/aoo/client/peer/leave";
inline constexpr std::string_view peerPrefix = "/aoo/peer/";
inline constexpr std::string_view peerPing = "/aoo/peer/ping";

/** Whether the bytes are UTF-8 text, as every name and text the server sends must be. */
bool isUtf8 (std::string_view text) noexcept;

/** Upper-case hexadecimal MD5 of the text's bytes: how user and group passwords travel. */
std::string passwordHash (std::string_view text);

struct Login
{
    std::string user, passwordHash, publicIp;
    int publicPort = 0;
    std::string localIp;
    int localPort = 0;
    int64_t token = 0;
};

std::vector<uint8_t> login (const Login& fields);
std::vector<uint8_t> groupJoin (std::string_view group, std::string_view passwordHash);
std::vector<uint8_t> groupLeave (std::string_view group);

/** Bytes an OSC string of that length takes: itself, its NUL and the padding to a multiple of 4. */
constexpr size_t oscStringSize (size_t length) noexcept { return (length + 4) & ~size_t (3); }

/** A message whose size is fixed when the program is built, at most `capacity` bytes. Every UDP
    message of the client is one, so none can be longer than the send queue's records: a builder
    below that would make a longer one does not compile. A plain value; no allocation. */
class ShortMessage
{
public:
    static constexpr size_t capacity = 32;

    ShortMessage() = default;

    const uint8_t* data() const noexcept { return buffer.data(); }
    size_t size() const noexcept { return length; }
    std::vector<uint8_t> bytes() const { return { buffer.begin(), buffer.begin() + length }; }

private:
    std::array<uint8_t, capacity> buffer {};
    uint8_t length = 0;

    constexpr ShortMessage (std::string_view address, std::string_view tags) noexcept
    {
        append (address);
        append (tags);
    }

    constexpr void append (std::string_view text) noexcept
    {
        for (size_t i = 0; i < text.size(); ++i)
            buffer[length + i] = uint8_t (text[i]);

        length = uint8_t (length + oscStringSize (text.size()));   // the buffer is zero already
    }

    template <const std::string_view& address>
    friend constexpr ShortMessage plain() noexcept;
    friend ShortMessage peerHandshakePing (int64_t ownToken) noexcept;
};

/** A message without arguments, such as plain<serverRequest>() or plain<serverPing>(). */
template <const std::string_view& address>
constexpr ShortMessage plain() noexcept
{
    static_assert (oscStringSize (address.size()) + oscStringSize (1) <= ShortMessage::capacity);
    return ShortMessage (address, ",");
}

/** The handshake ping to a peer, carrying the sender's own token. */
ShortMessage peerHandshakePing (int64_t ownToken) noexcept;

} // namespace jamnet::wire
