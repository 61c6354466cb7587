// The platform configuration decides the reachability the network check reads.
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/NetworkReachability.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkReachability, TheConfigurationForcesTheFlags)
{
    struct Case {
        const char* text;
        unsigned flags;
    };
    const Case cases[] = {
        {"[network]\nreachability = wifi\n", 1u << 1},
        {"[network]\nreachability = cellular\n", (1u << 1) | (1u << 18)},
        {"[network]\nreachability = none\n", 0},
    };
    for (const Case& c : cases) {
        platform::LocalPlatformConfig::LoadText(c.text);
        EXPECT_EQ(platform::ReadReachabilityFlags(), c.flags) << c.text;
    }
    platform::LocalPlatformConfig::Clear();
}

TEST(NetworkReachability, AnUnknownValueFallsBackToTheMachine)
{
    unsigned flags = 7;
    EXPECT_FALSE(platform::ForcedReachabilityFlags("satellite", flags));
    EXPECT_FALSE(platform::ForcedReachabilityFlags("", flags));
    EXPECT_EQ(flags, 7u);
    platform::LocalPlatformConfig::LoadText("[network]\nreachability = satellite\n");
    // Whatever the machine has, a cellular route is never reported by a desktop.
    EXPECT_EQ(platform::ReadReachabilityFlags() & (1u << 18), 0u);
    platform::LocalPlatformConfig::Clear();
}

} // namespace
