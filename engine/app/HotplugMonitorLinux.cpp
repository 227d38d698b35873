/*
 * Turns udev events of the "sound" subsystem into calls of one callback. The constructor opens a
 * netlink monitor and an eventfd and starts a worker once both are ready; the worker blocks in
 * poll() on the two descriptors, and the destructor writes to the eventfd to end it.
 */
#include "engine/app/HotplugMonitor.h"

#include <libudev.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace ravu::engine
{

HotplugMonitor::HotplugMonitor (std::function<void()> callback)
    : onChange (std::move (callback)),
      wakeFd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    context = udev_new();
    if (context != nullptr)
        monitor = udev_monitor_new_from_netlink (context, "udev");
    // After a failure here no thread starts and isActive() stays false, while the destructor still
    // releases whatever was created.
    if (monitor == nullptr || wakeFd < 0
        || udev_monitor_filter_add_match_subsystem_devtype (monitor, "sound", nullptr) < 0
        || udev_monitor_enable_receiving (monitor) < 0)
        return;
    worker = std::thread ([this] { pthread_setname_np (pthread_self(), "RAVU hotplug"); run(); });
}

HotplugMonitor::~HotplugMonitor()
{
    if (worker.joinable())
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write (wakeFd, &one, sizeof one);
        // run() uses the monitor and the eventfd until it returns, so both are released only after
        // the join.
        worker.join();
    }
    if (monitor != nullptr)
        udev_monitor_unref (monitor);
    if (context != nullptr)
        udev_unref (context);
    if (wakeFd >= 0)
        ::close (wakeFd);
}

void HotplugMonitor::run()
{
    pollfd fds[2] = { { udev_monitor_get_fd (monitor), POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
    for (;;)
    {
        if (::poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // A stop request wins over sound events that are ready at the same time.
        if ((fds[1].revents & POLLIN) != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;

        // A card brings several events at once; one notification covers the batch.
        while (auto* device = udev_monitor_receive_device (monitor))
            udev_device_unref (device);
        if (onChange)
            onChange();
    }
}

} // namespace ravu::engine
