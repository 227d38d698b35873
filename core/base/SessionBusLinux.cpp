#include "core/base/SessionBus.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace ravu::core
{
namespace
{
/** An address of a transport no D-Bus library knows: a connection fails at once, and a set
    address keeps GLib and libdbus from autolaunching. */
constexpr const char* nowhere = "disabled:";
} // namespace

bool sessionBusNamed()
{
    if (const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return std::strstr (address, "autolaunch:") == nullptr && std::strcmp (address, nowhere) != 0;

    const char* runtime = std::getenv ("XDG_RUNTIME_DIR");
    struct stat info {};
    return runtime != nullptr && *runtime == '/'
           && ::stat ((std::string (runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK (info.st_mode);
}

void keepOffAbsentSessionBus()
{
    if (sessionBusNamed())
        return;
    ::setenv ("GSETTINGS_BACKEND", "memory", 0);
    ::setenv ("DBUS_SESSION_BUS_ADDRESS", nowhere, 1);
}

} // namespace ravu::core
