// The client's handling of UDP datagrams, which any sender can reach: the first byte picks the
// sender (0: the all-zero address, else a loopback port), the rest is the datagram. Whatever
// arrives, handleMessage answers one of its three values, and sending and polling stay safe.
#include "jamnet/Client.h"

#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace
{

int countSent (void* user, const uint8_t*, int size, const sockaddr*, int)
{
    ++*static_cast<int*> (user);
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    static int sent = 0;
    static jamnet::Client client (&sent, countSent, 47000);

    sockaddr_in sender;
    std::memset (&sender, 0, sizeof (sender));
    sender.sin_family = AF_INET;
    if (data[0] != 0)
    {
        sender.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        sender.sin_port = htons (static_cast<uint16_t> (40000 + data[0]));
    }

    const int answer = client.handleMessage (data + 1, static_cast<int> (size - 1), reinterpret_cast<const sockaddr*> (&sender), sizeof (sender));
    if (answer != jamnet::Client::taken && answer != jamnet::Client::notOurs && answer != jamnet::Client::malformed)
        std::abort();

    client.send();
    client.pollEvents (nullptr, nullptr);
    return 0;
}
