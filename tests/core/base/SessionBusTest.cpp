/*
 * Checks how a session bus is found from the environment, and that GLib starts none when there is
 * none to find. The first and last tests change this process's variables through BusEnvironment,
 * which restores them at the end of its scope. The middle one needs a GLib that has not yet read
 * its environment, so it runs in a child and reports by exit code.
 */
#include "core/base/SessionBus.h"

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>

namespace
{

/** Sets the two variables the bus is found by for one case, and puts them back. */
struct BusEnvironment
{
    // The saved values are member initializers, so they are read before this body overwrites the
    // variables.
    BusEnvironment (const char* address, const char* runtime)
    {
        set ("DBUS_SESSION_BUS_ADDRESS", address);
        set ("XDG_RUNTIME_DIR", runtime);
    }

    ~BusEnvironment()
    {
        set ("DBUS_SESSION_BUS_ADDRESS", savedAddress.has_value() ? savedAddress->c_str() : nullptr);
        set ("XDG_RUNTIME_DIR", savedRuntime.has_value() ? savedRuntime->c_str() : nullptr);
    }

    static void set (const char* name, const char* value)
    {
        if (value == nullptr)
            ::unsetenv (name);
        else
            ::setenv (name, value, 1);
    }

    // Unset and empty are kept apart, so that an empty variable is put back as empty. The text is
    // copied because a later setenv may invalidate the pointer getenv gave.
    static std::optional<std::string> saved (const char* name)
    {
        const char* v = std::getenv (name);
        return v != nullptr ? std::optional<std::string> (v) : std::nullopt;
    }

    std::optional<std::string> savedAddress = saved ("DBUS_SESSION_BUS_ADDRESS"), savedRuntime = saved ("XDG_RUNTIME_DIR");
};

TEST (SessionBus, IsNamedByAnAddressOrTheRuntimeFoldersSocket)
{
    const auto runtime = ravu::test::uniqueTempFolder ("ravu-bus");
    ASSERT_TRUE (runtime.createDirectory());
    const auto empty = runtime.getChildFile ("empty");
    ASSERT_TRUE (empty.createDirectory());
    const auto withSocket = runtime.getChildFile ("socket");
    ASSERT_TRUE (withSocket.createDirectory());
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy (address.sun_path, withSocket.getChildFile ("bus").getFullPathName().toRawUTF8());
    // bind creates the socket file. Nothing listens on it, so a socket at that path is enough to
    // count as a bus, answering or not.
    ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof address), 0);

    const auto withFile = runtime.getChildFile ("file");
    ASSERT_TRUE (withFile.getChildFile ("bus").create());

    // An address that is set decides, even against a socket: "disabled:" is refused with one
    // present. The folder counts when the address is unset, and then its bus entry must be a
    // socket, not a plain file.
    const struct
    {
        const char* address;
        juce::File runtime;
        bool named;
    } cases[] = {
        { "unix:path=/run/user/1000/bus", {}, true },
        { "autolaunch:", {}, false },
        { "disabled:", withSocket, false },
        { "", empty, false },
        { nullptr, empty, false },
        { nullptr, withSocket, true },
        { nullptr, withFile, false },
        { nullptr, {}, false },
    };
    for (const auto& c : cases)
    {
        const auto folder = c.runtime.getFullPathName().toStdString();
        SCOPED_TRACE (std::string (c.address != nullptr ? c.address : "(unset)") + " in " + folder);
        // An empty File stands for an unset runtime folder.
        const BusEnvironment environment (c.address, c.runtime == juce::File() ? nullptr : folder.c_str());
        EXPECT_EQ (ravu::core::sessionBusNamed(), c.named);
    }
    ::close (fd);
    runtime.deleteRecursively();
}

// In a child of its own: GLib reads the environment once per process.
TEST (SessionBus, WithoutABusGSettingsAndGDBusStartNone)
{
    ravu::test::ChildProcess child ([] {
        ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        ::unsetenv ("XDG_RUNTIME_DIR");
        ::unsetenv ("GSETTINGS_BACKEND");
        // Must come before the first GIO call below, or GLib may already have settled on a
        // backend.
        ravu::core::keepOffAbsentSessionBus();
        if (ravu::core::sessionBusNamed())
            return 1;
        // The memory backend watches no bus; the dconf one would autolaunch one for its watch.
        if (std::strcmp (G_OBJECT_TYPE_NAME (g_settings_backend_get_default()), "GMemorySettingsBackend") != 0)
            return 2;
        GError* error = nullptr;
        // Failure is the expected outcome here; the error text then tells whether dbus-launch was
        // tried on the way.
        auto* bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, &error);
        const bool spawned = error != nullptr && std::strstr (error->message, "dbus-launch") != nullptr;
        if (error != nullptr)
            g_error_free (error);
        if (bus != nullptr)
            return 3;
        return spawned ? 4 : 0;
    });
    EXPECT_EQ (child.wait(), 0) << "1: still named, 2: not the memory backend, 3: a bus answered, 4: an autolaunch was tried";
}

TEST (SessionBus, ANamedBusIsLeftAlone)
{
    // Nothing needs to exist at this path, since the test only looks at the variables and never
    // connects.
    const BusEnvironment environment ("unix:path=/run/user/1000/bus", nullptr);
    ::unsetenv ("GSETTINGS_BACKEND");
    ravu::core::keepOffAbsentSessionBus();
    EXPECT_STREQ (std::getenv ("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");
    EXPECT_EQ (std::getenv ("GSETTINGS_BACKEND"), nullptr);
}

} // namespace
