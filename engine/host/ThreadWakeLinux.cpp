#include "engine/host/ThreadWake.h"

#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ravu::engine
{
namespace
{
    static_assert (sizeof (std::atomic<uint32_t>) == sizeof (uint32_t), "a futex is a plain 32-bit word");

    uint32_t* futexWord (std::atomic<uint32_t>& word) noexcept
    {
        return reinterpret_cast<uint32_t*> (&word);
    }
}

void ThreadWake::set() noexcept
{
    if (word.exchange (signalled) == sleeping)
        syscall (SYS_futex, futexWord (word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool ThreadWake::wait (int timeoutMs) noexcept
{
    if (word.exchange (clear) == signalled)
        return true;

    // A set() between the exchange above and this one leaves the word signalled.
    auto expected = uint32_t (clear);
    if (timeoutMs == 0 || ! word.compare_exchange_strong (expected, sleeping))
        return word.exchange (clear) == signalled;

    timespec timeout { timeoutMs / 1000, long (timeoutMs % 1000) * 1000000L };
    // Returns at once when set() changed the word first; a wake, a timeout or a signal ends it.
    syscall (SYS_futex, futexWord (word), FUTEX_WAIT_PRIVATE, uint32_t (sleeping), timeoutMs < 0 ? nullptr : &timeout, nullptr, 0);
    return word.exchange (clear) == signalled;
}

} // namespace ravu::engine
