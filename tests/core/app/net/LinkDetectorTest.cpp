#include "core/app/net/LinkDetector.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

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
        root.getChildFile ("phy0").createDirectory();
        root.getChildFile ("phy0").createSymbolicLink (net.getChildFile ("wlp2s0/phy80211"), true);
        net.getChildFile ("wlp2s0/type").replaceWithText ("1\n");
        net.getChildFile ("eth0").createDirectory();
        net.getChildFile ("eth0/type").replaceWithText ("1\n");
        net.getChildFile ("lo").createDirectory();
        net.getChildFile ("lo/type").replaceWithText ("772\n");
        net.getChildFile ("tun0").createDirectory();
        net.getChildFile ("tun0/type").replaceWithText ("65534\n");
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
    const auto real = detectLink();
    EXPECT_TRUE (real == Link::unknown || real == Link::wired || real == Link::wifi);
}
