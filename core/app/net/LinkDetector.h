#pragma once

#include "core/app/net/Quality.h"

namespace ravu::core::net
{

/** The kind of link (Wi-Fi or wired) of the interface that carries the default route. Asks the
    system for the interface that routes towards 192.0.2.1 (a documentation address; nothing is
    sent) and reads its type from sysfs. Unknown on any failure. Any thread; blocks briefly. */
Link detectLink();

/** The same with sysfs read under the given root instead of "/sys". */
Link detectLink (const juce::File& sysfsRoot);

/** The link type of one interface as sysfs under the root shows it: "wireless" or "phy80211"
    gives wifi, a "type" of 1 wired, anything else unknown. */
Link linkOfInterface (const juce::File& sysfsRoot, const juce::String& interfaceName);

} // namespace ravu::core::net
