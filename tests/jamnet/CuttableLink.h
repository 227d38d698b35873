#pragma once

#include "JamServerProcess.h"

#include <memory>
#include <string>

namespace jamnet::test
{

/** The test jam server at the far end of a link that the test can cut without a word to either
    side, as a pulled cable, a Wi-Fi drop or a NAT that forgot the flow does: the test thread moves
    into a network namespace of its own, joined by a veth pair to the server's, and cut() makes the
    server's side send nothing, so that what the client sends is never acknowledged. Needs root.
    Make the client on the test thread after this (its sockets and threads must be in the test's
    namespace) and destroy it first; the destructor takes the thread back home. Test thread only. */
class CuttableLink
{
public:
    static constexpr const char* clientAddress = "10.77.0.1";
    static constexpr const char* serverAddress = "10.77.0.2";

    CuttableLink();
    ~CuttableLink();

    CuttableLink (const CuttableLink&) = delete;
    CuttableLink& operator= (const CuttableLink&) = delete;

    /** Empty once the link is up, else why this machine could not make it. */
    const std::string& problem() const noexcept { return why; }

    JamServerProcess& server() noexcept { return *jam; }

    enum class Side { server, client };

    /** From now on that side sends nothing, acknowledgements included; mend() ends that. With
        the client's side cut, nothing the client sends reaches the server, which then has
        nothing to send either and never learns of the loss. */
    bool cut (Side side = Side::server);
    bool mend (Side side = Side::server);

private:
    int home = -1;   // the test thread's own network namespace
    bool moved = false;
    std::string why;
    std::unique_ptr<JamServerProcess> jam;

    bool onSide (Side side, const std::string& commands) const;
};

} // namespace jamnet::test
