#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr;
struct sockaddr_in;

namespace jamnet
{

/** An IPv4 address and port, both in host byte order. Address 0 or port 0 means "no endpoint".
    A plain value; the conversions allocate nothing except ipText(). */
struct Endpoint
{
    uint32_t ip = 0;
    uint16_t port = 0;

    bool isValid() const noexcept { return ip != 0 && port != 0; }
    bool operator== (const Endpoint&) const = default;

    /** One 64-bit number per endpoint (0 for the invalid one), for lock-free comparison. */
    uint64_t key() const noexcept { return isValid() ? (uint64_t (ip) << 16) | port : 0; }

    /** The address alone in dotted-decimal form, "127.0.0.1". */
    std::string ipText() const;

    /** Strict dotted-decimal IPv4 text (four numbers 0..255, no signs or spaces); nullopt otherwise. */
    static std::optional<uint32_t> parseIp (std::string_view text) noexcept;

    /** An endpoint from a text address and a port; invalid when either is out of range. */
    static Endpoint fromText (std::string_view ipText, int port) noexcept;

    /** Reads an IPv4 socket address; nullopt for any other family or a short length. */
    static std::optional<Endpoint> fromSockaddr (const sockaddr* address, int length) noexcept;

    /** Fills an IPv4 socket address. */
    void toSockaddr (sockaddr_in& out) const noexcept;
};

} // namespace jamnet
