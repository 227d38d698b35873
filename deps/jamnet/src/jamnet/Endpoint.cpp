/*
 * Converts endpoints between host-order numbers, dotted text and IPv4 socket addresses. Bad input
 * gives nullopt or the all-zero endpoint, never a half-read one, and byte order changes only in
 * the two sockaddr functions.
 */
#include "jamnet/Client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace jamnet
{

std::string Endpoint::ipText() const
{
    return std::to_string (ip >> 24) + "." + std::to_string ((ip >> 16) & 0xff) + "."
         + std::to_string ((ip >> 8) & 0xff) + "." + std::to_string (ip & 0xff);
}

std::optional<uint32_t> Endpoint::parseIp (std::string_view text) noexcept
{
    uint32_t result = 0;
    size_t pos = 0;

    for (int part = 0; part < 4; ++part)
    {
        if (part > 0)
        {
            if (pos >= text.size() || text[pos] != '.')
                return std::nullopt;
            ++pos;
        }

        const size_t start = pos;
        uint32_t value = 0;

        // Stops after three digits, so value stays at most 999 and cannot overflow; in
        // "1234.0.0.1" the 4 then stands where a dot is expected and the text is refused.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3)
            value = value * 10 + uint32_t (text[pos++] - '0');

        if (pos == start || value > 255)
            return std::nullopt;

        result = (result << 8) | value;
    }

    if (pos != text.size())
        return std::nullopt;

    return result;
}

Endpoint Endpoint::fromText (std::string_view ipText, int port) noexcept
{
    const auto address = parseIp (ipText);

    if (! address || port <= 0 || port > 65535)
        return {};

    return { *address, uint16_t (port) };
}

std::optional<Endpoint> Endpoint::fromSockaddr (const sockaddr* address, int length) noexcept
{
    if (address == nullptr || length < int (sizeof (sockaddr_in)) || address->sa_family != AF_INET)
        return std::nullopt;

    sockaddr_in in;
    // The copy provides a real sockaddr_in to read the fields from, without casting the caller's
    // pointer.
    std::memcpy (&in, address, sizeof (in));
    return Endpoint { ntohl (in.sin_addr.s_addr), ntohs (in.sin_port) };
}

void Endpoint::toSockaddr (sockaddr_in& out) const noexcept
{
    std::memset (&out, 0, sizeof (out));
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl (ip);
    out.sin_port = htons (port);
}

} // namespace jamnet
