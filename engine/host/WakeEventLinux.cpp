#include "engine/host/WakeEvent.h"

#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ravu::engine
{

WakeEvent::WakeEvent()
    : handle (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

WakeEvent::~WakeEvent()
{
    if (handle >= 0)
        ::close (handle);
}

void WakeEvent::set() noexcept
{
    if (handle < 0)
        return;

    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (handle, &one, sizeof (one));   // a saturated counter is still signalled
}

bool WakeEvent::wait (int timeoutMs) noexcept
{
    pollfd fd { handle, POLLIN, 0 };

    if (::poll (handle >= 0 ? &fd : nullptr, handle >= 0 ? 1 : 0, timeoutMs) <= 0)
        return false;

    uint64_t count = 0;
    return ::read (handle, &count, sizeof (count)) == ssize_t (sizeof (count));   // reading resets the counter
}

} // namespace ravu::engine
