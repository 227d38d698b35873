/*
 * Checks how interface names and the default route map to wired, wifi or unknown. The fixture
 * builds a small sysfs tree in a temporary folder and passes its root to the code under test. The
 * route test works in a forked child, which hands its findings back as exit status bits.
 */
#include "core/app/net/LinkDetector.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

using namespace ravu::core::net;

namespace
{

/** A sysfs tree of its own with one interface of each kind. */
struct FakeSysfs : ::testing::Test
{
    FakeSysfs()
    {
        auto net = root.getChildFile ("class/net");
        net.getChildFile ("wlan0/wireless").createDirectory();
        net.getChildFile ("wlp2s0").createDirectory();
        // wlp2s0 has the same type, 1, as eth0, so only its phy80211 link marks it as wifi; wlan0
        // has a wireless folder and no type at all.
        root.getChildFile ("phy0").createDirectory();
        // The file it is called on is the link's target; the argument is the link to create.
        root.getChildFile ("phy0").createSymbolicLink (net.getChildFile ("wlp2s0/phy80211"), true);
        net.getChildFile ("wlp2s0/type").replaceWithText ("1\n");
        net.getChildFile ("eth0").createDirectory();
        net.getChildFile ("eth0/type").replaceWithText ("1\n");
        net.getChildFile ("lo").createDirectory();
        net.getChildFile ("lo/type").replaceWithText ("772\n");
        net.getChildFile ("tun0").createDirectory();
        net.getChildFile ("tun0/type").replaceWithText ("65534\n");
        // Bait for the name "../..": from class/net it leads to this root, where type 1 would read
        // as wired if such names were followed.
        root.getChildFile ("type").replaceWithText ("1\n");
    }
    ~FakeSysfs() override { root.deleteRecursively(); }

    juce::File root = ravu::test::uniqueTempFolder ("ravu-sysfs");
};

} // namespace

TEST_F (FakeSysfs, InterfaceKinds)
{
    const struct { const char* name; Link link; } cases[] = {
        { "wlan0", Link::wifi }, { "wlp2s0", Link::wifi }, { "eth0", Link::wired },
        { "lo", Link::unknown }, { "tun0", Link::unknown }, { "missing0", Link::unknown },
        { "..", Link::unknown }, { "../..", Link::unknown }, { "", Link::unknown },
    };
    for (const auto& c : cases)
        EXPECT_EQ (linkOfInterface (root, c.name), c.link) << c.name;
}

TEST_F (FakeSysfs, DetectLinkReadsOnlyTheInjectedTree)
{
    // Whatever the route of this machine, an interface absent from the tree is unknown.
    EXPECT_EQ (detectLink (root.getChildFile ("empty")), Link::unknown);
    // The real tree depends on the machine, so any of the three answers passes.
    const auto real = detectLink();
    EXPECT_TRUE (real == Link::unknown || real == Link::wired || real == Link::wifi);
}

TEST_F (FakeSysfs, DetectLinkFollowsTheDefaultRoute)
{
    // In a network namespace of its own, first without any route, then with the default route
    // on the loopback interface, which each tree describes differently. Nothing leaves it.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root for a network namespace";

    // Both trees describe the same interface, lo, so a different answer can only come from the
    // tree.
    auto wifi = root.getChildFile ("wifi");
    wifi.getChildFile ("class/net/lo/wireless").createDirectory();
    auto wired = root.getChildFile ("wired");
    wired.getChildFile ("class/net/lo").createDirectory();
    wired.getChildFile ("class/net/lo/type").replaceWithText ("1\n");

    // unshare changes only the process that calls it, so the test program keeps its own network.
    // The child leaves through _exit, which skips the exit handlers and buffered output inherited
    // from the parent.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (::unshare (CLONE_NEWNET) != 0)
            ::_exit (20);
        // This tree says wifi, yet without a route the answer must be unknown.
        int wrong = detectLink (wifi) == Link::unknown ? 0 : 1;
        if (std::system ("{ ip link set lo up && ip addr add 10.9.9.9/32 dev lo && ip route add default dev lo; } >/dev/null 2>&1") != 0)
            ::_exit (21);
        // Each failed check sets its own bit: status 6 means that both wifi and wired were wrong.
        // The bits reach 15 at most, so 20 and 21 stay distinct.
        wrong |= detectLink (wifi) == Link::wifi ? 0 : 2;
        wrong |= detectLink (wired) == Link::wired ? 0 : 4;
        wrong |= detectLink (root) == Link::unknown ? 0 : 8; // its lo has type 772
        ::_exit (wrong);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    // A child killed by a signal has no exit status to decode.
    ASSERT_TRUE (WIFEXITED (status));
    if (WEXITSTATUS (status) == 20)
        GTEST_SKIP() << "network namespaces are not permitted here";
    EXPECT_EQ (WEXITSTATUS (status), 0) << "bits: 1 no route, 2 wifi, 4 wired, 8 unknown type; 21 ip failed";
}
