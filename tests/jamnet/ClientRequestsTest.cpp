/*
 * Checks the answers a Client gives directly from its calls, with no server and no loop at work on
 * its requests. Each test gets a fresh client from the fixture, so an accepted request stays
 * queued and the connection state moves only through the calls the test makes. The tests cover
 * argument checks, the state rules of the requests, the sorting of datagrams into taken, malformed
 * and notOurs, a quit() before run(), and the token.
 */
#include "jamnet/Client.h"
#include "jamnet/OscWriter.h"
#include "jamnet/Wire.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

namespace jamnet
{
namespace
{
    /** A client whose loop never runs: requests only queue up. */
    struct IdleClient : ::testing::Test
    {
        Client client { nullptr, nullptr, 4000 };
    };

    sockaddr_in ipv4Sender()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (0x7f000001);
        address.sin_port = htons (5000);
        return address;
    }
}

TEST_F (IdleClient, RefusesBadRequestArguments)
{
    using namespace std::string_literals;
    const std::string longName (5000, 'x');

    struct Case { const char* what; int answer; };
    // The calls run in table order while the array is built, all on one unconnected client. A good
    // joinGroup() would answer notNow here, so these rows also fix that arguments are checked
    // before the state. The s suffix keeps the NUL inside the string: as a plain literal, "us\0er"
    // would arrive as the valid name "us".
    const Case cases[] = {
        { "empty host", client.connect ("", 10999, "user", "pw") },
        { "empty user", client.connect ("host", 10999, "", "pw") },
        { "port 0", client.connect ("host", 0, "user", "pw") },
        { "port 65536", client.connect ("host", 65536, "user", "pw") },
        { "NUL in the user name", client.connect ("host", 10999, "us\0er"s, "pw") },
        { "NUL in the password", client.connect ("host", 10999, "user", "p\0w"s) },
        { "login larger than a packet", client.connect ("host", 10999, longName, "pw") },
        { "empty group", client.joinGroup ("", "pw") },
        { "group larger than a packet", client.joinGroup (longName, "pw") },
        { "leave of an empty group", client.leaveGroup ("") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.answer, Client::invalidArgument) << c.what;
}

TEST_F (IdleClient, AnswersRequestsByConnectionState)
{
    EXPECT_EQ (client.disconnect(), Client::notNow);
    EXPECT_EQ (client.joinGroup ("band", "pw"), Client::notNow);
    EXPECT_EQ (client.leaveGroup ("band"), Client::notNow);
    // With no loop to carry it out, this request stays pending, which is why the second connect
    // and the disconnect after it both answer notNow.
    EXPECT_EQ (client.connect ("127.0.0.1", 10999, "user", "pw"), Client::queued);
    EXPECT_EQ (client.connect ("127.0.0.1", 10999, "user", "pw"), Client::notNow);
    EXPECT_EQ (client.disconnect(), Client::notNow);
    EXPECT_FALSE (client.eventsPending());
    EXPECT_EQ (client.pollEvents (nullptr, nullptr), 0);
}

TEST_F (IdleClient, SortsIncomingDatagrams)
{
    const auto streamMessage = OscWriter ("/aoo/src/data").int32 (1).bytes();
    const auto reply = OscWriter (wire::clientReply).string ("127.0.0.1").int32 (4000).bytes();
    const auto badPing = OscWriter (wire::peerPing).string ("x").bytes();
    // A complete OSC bundle of 16 bytes: the 8-byte "#bundle" string and an 8-byte time tag, with
    // no elements.
    const std::vector<uint8_t> bundle = { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1 };
    const std::vector<uint8_t> torn = { '/', 'a', 'o', 'o', '/', 'p' };

    struct Case { const char* what; std::vector<uint8_t> bytes; int answer; };
    const Case cases[] = {
        { "handshake ping", wire::peerHandshakePing (7).bytes(), Client::taken },
        { "plain ping", wire::plain<wire::peerPing>().bytes(), Client::taken },
        { "ping with a string", badPing, Client::malformed },
        { "torn message", torn, Client::malformed },
        { "empty datagram", {}, Client::malformed },
        { "stream message", streamMessage, Client::notOurs },
        { "bundle", bundle, Client::notOurs },
        { "reply from a sender that is not the server", reply, Client::notOurs },
    };

    const auto sender = ipv4Sender();
    for (const auto& c : cases)
        EXPECT_EQ (client.handleMessage (c.bytes.data(), int (c.bytes.size()), reinterpret_cast<const sockaddr*> (&sender), sizeof (sender)), c.answer) << c.what;

    // The plain ping that was taken from an IPv4 sender is notOurs from an IPv6 one: the address
    // family alone changes the answer.
    sockaddr_in6 ipv6 {};
    ipv6.sin6_family = AF_INET6;
    const auto ping = wire::plain<wire::peerPing>().bytes();
    EXPECT_EQ (client.handleMessage (ping.data(), int (ping.size()), reinterpret_cast<const sockaddr*> (&ipv6), sizeof (ipv6)), Client::notOurs);
    EXPECT_EQ (client.send(), 0);
}

TEST_F (IdleClient, QuitBeforeRunEndsRunAtOnce)
{
    // The quit must be remembered: a run() that forgot it would block this test for good.
    client.quit();
    client.run();
    EXPECT_FALSE (client.eventsPending());
}

TEST (Client, ChoosesAPositiveTokenPerObject)
{
    Client first (nullptr, nullptr, 1), second (nullptr, nullptr, 1);
    EXPECT_GE (first.token(), 1);
    EXPECT_NE (first.token(), second.token());
}

} // namespace jamnet
