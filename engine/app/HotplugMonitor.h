#pragma once

#include <functional>
#include <thread>

struct udev;
struct udev_monitor;

namespace ravu::engine
{

/** Tells when sound hardware comes or goes: a udev monitor on the "sound" subsystem, whose
    events stand in for the device-list notifications that the ALSA device type never sends.

    The callback runs on the monitor's own thread, once per batch of events. The destructor
    wakes that thread and joins it. Without udev (a container) it stays inactive. */
class HotplugMonitor
{
public:
    explicit HotplugMonitor (std::function<void()> onChange);
    ~HotplugMonitor();

    HotplugMonitor (const HotplugMonitor&) = delete;
    HotplugMonitor& operator= (const HotplugMonitor&) = delete;

    bool isActive() const { return worker.joinable(); }

private:
    void run();

    std::function<void()> onChange;
    ::udev* context = nullptr;
    ::udev_monitor* monitor = nullptr;
    int wakeFd = -1;
    std::thread worker;
};

} // namespace ravu::engine
