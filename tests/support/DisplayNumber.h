#pragma once

#include <string>

#include <poll.h>
#include <unistd.h>

namespace ravu::test
{

/** Reads the display number an Xvfb started with -displayfd writes to the pipe once it accepts
    connections: its whole line, waiting up to timeoutMs for each part. The read end must stay
    open until the newline came, since the server ends with a fatal error when its write of the
    line fails. Empty when the server wrote nothing or the line is not a number. */
inline std::string readDisplayNumber (int fd, int timeoutMs)
{
    std::string number;
    pollfd wait { fd, POLLIN, 0 };
    char c = 0;

    while (::poll (&wait, 1, timeoutMs) == 1 && ::read (fd, &c, 1) == 1 && c != '\n')
        number += c;

    return number.find_first_not_of ("0123456789") == std::string::npos ? number : std::string();
}

} // namespace ravu::test
