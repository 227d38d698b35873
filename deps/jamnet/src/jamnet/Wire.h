#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/** The messages the client sends to the jam server and to its peers, and the names of those it
    reads. Builders allocate; any thread. */
namespace jamnet::wire
{

constexpr size_t maxPacketSize = 4096;

constexpr std::string_view serverRequest = "/aoo/server/request";
constexpr std::string_view serverLogin = "/aoo/server/login";
constexpr std::string_view serverPing = "/aoo/server/ping";
constexpr std::string_view serverGroupJoin = "/aoo/server/group/join";
constexpr std::string_view serverGroupLeave = "/aoo/server/group/leave";
constexpr std::string_view clientPrefix = "/aoo/client/";
constexpr std::string_view clientReply = "/aoo/client/reply";
constexpr std::string_view clientLogin = "/aoo/client/login";
constexpr std::string_view clientPing = "/aoo/client/ping";
constexpr std::string_view clientGroupJoin = "/aoo/client/group/join";
constexpr std::string_view clientGroupLeave = "/aoo/client/group/leave";
constexpr std::string_view clientPeerJoin = "/aoo/client/peer/join";
constexpr std::string_view clientPeerLeave = "/aoo/client/peer/leave";
constexpr std::string_view peerPrefix = "/aoo/peer/";
constexpr std::string_view peerPing = "/aoo/peer/ping";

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

/** A message without arguments, such as serverRequest or serverPing. */
std::vector<uint8_t> plain (std::string_view address);

/** The handshake ping to a peer, carrying the sender's own token. */
std::vector<uint8_t> peerHandshakePing (int64_t ownToken);

} // namespace jamnet::wire
